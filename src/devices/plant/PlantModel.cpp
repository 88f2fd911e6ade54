/*
 * Turns a plant sensor's status payload into six rated readings: a value, a rating word, a tone
 * and colours for each. Each reading's number is looked up in a band table, and the band gives
 * both the word and the tone, so the two always agree. fromPayload reads member by member, and it
 * can carry a reading over from a previous model when the member has the wrong type. PlantReadings
 * follows one live-state record and rebuilds its model whenever the record's last message changes.
 * It hands the current model in as the previous one.
 */
#include "devices/plant/PlantModel.h"

#include <QJsonValue>
#include <QLocale>
#include <QVariantMap>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

// One band of a rating rule: from its lower bound (inclusive) up to the next band's.
struct Band
{
    // The first band of every rule starts at minus infinity, so every number falls into some band.
    double from;
    const char *word;
    PlantModel::Tone tone;
};

constexpr double kBelowAll = -std::numeric_limits<double>::infinity();

// The rating rules. Temperatures from 10 up to 15 count as moderate, the same for soil and air.
constexpr Band kLight[] = {
    {kBelowAll, "弱", PlantModel::Fair}, {20, "适中", PlantModel::Good}, {95, "强", PlantModel::Fair}};
// Trace for moisture 34: the bands from 10 and from 30 are reached and 50 is not, so "适中" with
// Good applies; 80 and above is Poor again.
constexpr Band kMoisture[] = {{kBelowAll, "干", PlantModel::Poor},
                              {10, "稍润", PlantModel::Fair},
                              {30, "适中", PlantModel::Good},
                              {50, "潮", PlantModel::Fair},
                              {80, "湿", PlantModel::Poor}};
constexpr Band kFertility[] = {
    {kBelowAll, "贫瘠", PlantModel::Poor}, {10, "适中", PlantModel::Good}, {60, "肥沃", PlantModel::Good}};
// The bands from 10 and from 15 carry the same word and tone, so everything from 10 to just under
// 25 reads alike.
constexpr Band kTemperature[] = {{kBelowAll, "低", PlantModel::Fair},
                                 {10, "适中", PlantModel::Good},
                                 {15, "适中", PlantModel::Good},
                                 {25, "高", PlantModel::Fair}};
constexpr Band kBattery[] = {
    {kBelowAll, "即将耗尽", PlantModel::Poor}, {10, "需要充电", PlantModel::Fair}, {30, "电量充足", PlantModel::Good}};

// Walks all bands and keeps the last one whose lower bound the value reaches, which relies on each
// rule's bounds rising. A NaN reaches no bound, not even minus infinity, and so gets the first
// band.
template<std::size_t N>
const Band &bandOf(const Band (&rule)[N], double value)
{
    const Band *found = &rule[0];
    for (const Band &b : rule) {
        if (value >= b.from)
            found = &b;
    }
    return *found;
}

// Payload keys indexed by Reading, so their order must follow the enum: index 0 is Light's "sl",
// index 5 Battery's "p".
const char *const kReadingKeys[] = {"sl", "sm", "f", "st", "at", "p"};

bool isTemperature(int reading)
{
    return reading == PlantModel::SoilTemp || reading == PlantModel::AirTemp;
}

// What a payload member says about its reading.
struct Member
{
    enum Kind { Absent, NotAvailable, Value, Wrong } kind = Absent;
    double value = 0;
};

// A missing or null member is Absent. Temperatures accept a trimmed number text or a JSON number,
// and it must be finite. Every other reading must be a JSON number with no fraction and a
// magnitude within int range, so 34.5 or "34" is Wrong. The -99 check runs after parsing, so a
// temperature text "-99.0" is NotAvailable as well.
Member readMember(const QJsonObject &payload, int reading)
{
    const QJsonValue v = payload.value(QLatin1String(kReadingKeys[reading]));
    if (v.isUndefined() || v.isNull())
        return {};
    double d = 0;
    if (isTemperature(reading)) {
        // A text holding a decimal number; a plain number says the same.
        if (v.isString()) {
            bool ok = false;
            // The C locale makes the point the decimal separator whatever the user's language.
            d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
            if (!ok)
                return {Member::Wrong};
        } else if (v.isDouble()) {
            d = v.toDouble();
        } else {
            return {Member::Wrong};
        }
        if (!std::isfinite(d))
            return {Member::Wrong};
    } else {
        if (!v.isDouble())
            return {Member::Wrong};
        d = v.toDouble();
        // The int bound keeps the later int(v) casts in fromPayload within range.
        if (d != std::floor(d) || std::fabs(d) > double(std::numeric_limits<int>::max()))
            return {Member::Wrong};
    }
    if (d == -99)
        return {Member::NotAvailable};
    return {Member::Value, d};
}

} // namespace

QString PlantModel::_sunlightTip(int value)
{
    return QString::fromUtf8(bandOf(kLight, value).word);
}

QString PlantModel::_soilMoistureTip(int value)
{
    return QString::fromUtf8(bandOf(kMoisture, value).word);
}

QString PlantModel::_fertilityTip(int value)
{
    return QString::fromUtf8(bandOf(kFertility, value).word);
}

QString PlantModel::_soilTempTip(double value)
{
    return QString::fromUtf8(bandOf(kTemperature, value).word);
}

QString PlantModel::_airTempTip(double value)
{
    return _soilTempTip(value);
}

QString PlantModel::_powerTip(int value)
{
    return QString::fromUtf8(bandOf(kBattery, value).word);
}

// Uses the same band tables as the word functions, so a word and its tone always come from one
// band; a reading outside the enum is Unknown.
PlantModel::Tone PlantModel::toneOf(int reading, double value)
{
    switch (reading) {
    case Light:
        return bandOf(kLight, value).tone;
    case SoilMoisture:
        return bandOf(kMoisture, value).tone;
    case Fertility:
        return bandOf(kFertility, value).tone;
    case SoilTemp:
    case AirTemp:
        return bandOf(kTemperature, value).tone;
    case Battery:
        return bandOf(kBattery, value).tone;
    default:
        return Unknown;
    }
}

// A reading outside the enum is ignored.
void PlantModel::setWord(int reading, const QString &word)
{
    switch (reading) {
    case Light:
        sunlightWord = word;
        break;
    case SoilMoisture:
        soilMoistureWord = word;
        break;
    case Fertility:
        fertilityWord = word;
        break;
    case SoilTemp:
        soilTempWord = word;
        break;
    case AirTemp:
        airTempWord = word;
        break;
    case Battery:
        powerWord = word;
        break;
    default:
        break;
    }
}

PlantModel PlantModel::fromPayload(const QJsonObject &payload)
{
    // With a default previous model, wrong-typed members fall back to the default values and
    // words, and they are not available.
    return fromPayload(payload, PlantModel());
}

PlantModel PlantModel::fromPayload(const QJsonObject &payload, const PlantModel &previous)
{
    // Holds the default words that an absent or -99 reading falls back to.
    const PlantModel blank;
    PlantModel m;
    for (int r = 0; r < ReadingCount; ++r) {
        const Member member = readMember(payload, r);
        // Reading r owns bit 1 << r, for example Fertility (2) owns 0b100.
        const quint8 bit = quint8(1u << r);
        switch (member.kind) {
        case Member::Wrong:
            // Nothing learnt: the reading stays as the previous status left it.
            switch (r) {
            case Light:
                m.sl = previous.sl;
                break;
            case SoilMoisture:
                m.sm = previous.sm;
                break;
            case Fertility:
                m.f = previous.f;
                break;
            case SoilTemp:
                m.st = previous.st;
                break;
            case AirTemp:
                m.at = previous.at;
                break;
            case Battery:
                m.p = previous.p;
                break;
            default:
                break;
            }
            m.setWord(r, previous.word(r));
            // Copies only this reading's bit from the previous model, so a wrong member that was
            // available before stays available.
            m.m_available = quint8((m.m_available & ~bit) | (previous.m_available & bit));
            break;
        // The value stays 0 and the bit stays clear; only the word is reset to its default.
        case Member::Absent:
        case Member::NotAvailable:
            m.setWord(r, blank.word(r));
            break;
        case Member::Value: {
            const double v = member.value;
            switch (r) {
            case Light:
                // The cast is exact here, because readMember accepted only whole numbers within
                // int range.
                m.sl = int(v);
                m.sunlightWord = _sunlightTip(m.sl);
                break;
            case SoilMoisture:
                m.sm = int(v);
                m.soilMoistureWord = _soilMoistureTip(m.sm);
                break;
            case Fertility:
                m.f = int(v);
                m.fertilityWord = _fertilityTip(m.f);
                break;
            case SoilTemp:
                m.st = v;
                m.soilTempWord = _soilTempTip(v);
                break;
            case AirTemp:
                m.at = v;
                m.airTempWord = _airTempTip(v);
                break;
            case Battery:
                m.p = int(v);
                m.powerWord = _powerTip(m.p);
                break;
            default:
                break;
            }
            m.m_available |= bit;
            break;
        }
        }
    }
    // Follows the bits, so a payload whose members are all wrong stays filled only when the
    // previous model had some reading.
    m.filled = m.m_available != 0;
    return m;
}

bool PlantModel::available(int reading) const
{
    // The range check comes first, so a negative or too large reading is never used as a shift.
    return reading >= 0 && reading < ReadingCount && (m_available & (1u << reading));
}

QString PlantModel::temperatureText(double value)
{
    // Twelve significant digits in 'g' format: 23 gives "23" and gets ".0", 23.5 stays as it is,
    // 1e+20 keeps its exponent, and nan or inf are recognised by their 'n' and left alone.
    QString text = QString::number(value, 'g', 12);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

QString PlantModel::valueText(int reading) const
{
    // Light has no unit; moisture, fertility and battery get a percent sign and temperatures get
    // no unit.
    if (!available(reading))
        return QStringLiteral("--");
    switch (reading) {
    case Light:
        return QString::number(sl);
    case SoilMoisture:
        return QString::number(sm) + QLatin1Char('%');
    case Fertility:
        return QString::number(f) + QLatin1Char('%');
    case SoilTemp:
        return temperatureText(st);
    case AirTemp:
        return temperatureText(at);
    case Battery:
        return QString::number(p) + QLatin1Char('%');
    default:
        return {};
    }
}

QString PlantModel::word(int reading) const
{
    switch (reading) {
    case Light:
        return sunlightWord;
    case SoilMoisture:
        return soilMoistureWord;
    case Fertility:
        return fertilityWord;
    case SoilTemp:
        return soilTempWord;
    case AirTemp:
        return airTempWord;
    case Battery:
        return powerWord;
    default:
        return {};
    }
}

int PlantModel::tone(int reading) const
{
    // An unavailable reading is Unknown whatever value the model still holds for it.
    if (!available(reading))
        return Unknown;
    switch (reading) {
    case Light:
        return toneOf(reading, sl);
    case SoilMoisture:
        return toneOf(reading, sm);
    case Fertility:
        return toneOf(reading, f);
    case SoilTemp:
        return toneOf(reading, st);
    case AirTemp:
        return toneOf(reading, at);
    case Battery:
        return toneOf(reading, p);
    default:
        return Unknown;
    }
}

QString PlantModel::titleKey(int reading)
{
    switch (reading) {
    case Light:
        return QStringLiteral("光照");
    case SoilMoisture:
        return QStringLiteral("土壤湿度");
    case Fertility:
        return QStringLiteral("土壤肥力");
    case SoilTemp:
        return QStringLiteral("土壤温度");
    case AirTemp:
        return QStringLiteral("空气温度");
    case Battery:
        return QStringLiteral("电池电量");
    default:
        return {};
    }
}

// Each card calls tone(r) for its tone and both colours, so the three always agree.
QVariantList PlantModel::cards() const
{
    QVariantList out;
    out.reserve(ReadingCount);
    for (int r = 0; r < ReadingCount; ++r) {
        out.append(QVariantMap{{QStringLiteral("reading"), r},
                               {QStringLiteral("title"), titleKey(r)},
                               {QStringLiteral("value"), valueText(r)},
                               {QStringLiteral("word"), available(r) ? word(r) : QStringLiteral("无数据")},
                               {QStringLiteral("tone"), tone(r)},
                               {QStringLiteral("lightColor"), toneColor(tone(r), false)},
                               {QStringLiteral("darkColor"), toneColor(tone(r), true)},
                               {QStringLiteral("available"), available(r)}});
    }
    return out;
}

// Good, Fair and Poor each have a light and a dark variant; any other tone, Unknown included, gets
// one colour for both themes.
QColor PlantModel::toneColor(int tone, bool dark)
{
    switch (tone) {
    case Good:
        return dark ? QColor(0x66, 0xBB, 0x6A) : QColor(0x2E, 0x7D, 0x32);
    case Fair:
        return dark ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xE6, 0x51, 0x00);
    case Poor:
        return dark ? QColor(0xEF, 0x53, 0x50) : QColor(0xC6, 0x28, 0x28);
    default:
        return QColor(0x9E, 0x9E, 0x9E);
    }
}

// ---- PlantReadings ---------------------------------------------------------------------------

PlantReadings::PlantReadings(QObject *parent)
    : QObject(parent)
{}

// A new record is parsed without a previous model, so nothing carries over from the earlier
// device. Both signals fire even when the new model equals the old one.
void PlantReadings::setLiveState(SubDataModel *record)
{
    if (m_record == record)
        return;
    if (m_record)
        disconnect(m_record, nullptr, this, nullptr);
    m_record = record;
    if (m_record)
        connect(m_record, &SubDataModel::lastMsgChanged, this, &PlantReadings::follow);
    // Another device's readings start afresh.
    const QJsonObject last = m_record ? m_record->lastMsg() : QJsonObject();
    m_model = last.isEmpty() ? PlantModel() : PlantModel::fromPayload(last);
    Q_EMIT liveStateChanged();
    Q_EMIT modelChanged();
}

// Parses against the current model, so wrong-typed members keep their readings. An empty last
// message resets to the blank model, and an unchanged result emits nothing.
void PlantReadings::follow()
{
    const QJsonObject last = m_record ? m_record->lastMsg() : QJsonObject();
    const PlantModel next = last.isEmpty() ? PlantModel() : PlantModel::fromPayload(last, m_model);
    if (next == m_model)
        return;
    m_model = next;
    Q_EMIT modelChanged();
}
