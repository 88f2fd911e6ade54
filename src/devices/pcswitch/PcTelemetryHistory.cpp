/*
 * Keeps per-device sample rings in a hash keyed by device uuid. watch connects to message states,
 * and each live-state change passes the record's latest message to add, stamped with m_clock. add
 * keeps only "PC2M" summaries, picks out the ten figures, drops an exact repeat, then appends to
 * the ring or overwrites its oldest slot. Every query (count, points, summary, csv) reads through
 * samples(), which keeps only samples inside the window that ends at m_clock's now; top() picks a
 * figure's chart scale.
 */
#include "devices/pcswitch/PcTelemetryHistory.h"

#include "messaging/MQTTState.h"

#include <QDateTime>
#include <QJsonArray>
#include <QQmlEngine>
#include <QSaveFile>
#include <cstring>
#include <limits>

namespace {

// NaN marks a gap; every query skips it with std::isnan.
constexpr float kGap = std::numeric_limits<float>::quiet_NaN();

// Item index of the array named key; a missing array, a short array, a non-number or -99 each give
// a gap.
float figureOf(const QJsonObject &message, const char *key, int index)
{
    const QJsonValue list = message.value(QLatin1String(key));
    if (!list.isArray())
        return kGap;
    const QJsonArray items = list.toArray();
    if (index >= items.size() || !items.at(index).isDouble())
        return kGap;
    const double v = items.at(index).toDouble();
    return v == -99 ? kGap : float(v);
}

// Text of a figure: a plain decimal form without exponent.
QByteArray number(float v)
{
    // The 'f' form always has a dot, so trimming zeros stops there: 12.50 gives "12.5", 100.00
    // gives "100", 0.00 gives "0".
    QByteArray text = QByteArray::number(double(v), 'f', 2);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

// One RFC 4180 field: quoted when it holds a comma, a quote or a line break.
QByteArray field(const QByteArray &text)
{
    // Example: a text with a comma such as a,b becomes "a,b" in quotes, and an inner quote is
    // doubled.
    if (!text.contains(',') && !text.contains('"') && !text.contains('\r') && !text.contains('\n'))
        return text;
    QByteArray quoted = text;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

struct FigureInfo
{
    const char *key;
    const char *title;
    const char *unit;
};

// Must stay in Figure enum order: key is the name used by csv and figureKey, title a translation
// key, unit the unit text.
const FigureInfo kFigures[PcTelemetryHistory::FigureCount] = {
    {"cpuLoad", "中央处理器负载", "%"}, {"gpuLoad", "显卡负载", "%"},       {"ramLoad", "内存负载", "%"},
    {"hddLoad", "本地磁盘负载", "%"},   {"cpuTemp", "中央处理器温度", "℃"}, {"gpuTemp", "显卡温度", "℃"},
    {"hddTemp", "本地磁盘温度", "℃"},   {"boardTemp", "主板温度", "℃"},     {"upload", "上传速度", "B/s"},
    {"download", "下载速度", "B/s"},
};

} // namespace

PcTelemetryHistory::PcTelemetryHistory(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{}

PcTelemetryHistory *PcTelemetryHistory::instance()
{
    // Created on first call and never deleted; create hands this same object to QML, marked
    // C++-owned so the engine never deletes it.
    static PcTelemetryHistory *history = new PcTelemetryHistory;
    return history;
}

PcTelemetryHistory *PcTelemetryHistory::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void PcTelemetryHistory::setClock(std::function<qint64()> clock)
{
    // An empty function restores the system clock.
    m_clock = clock ? std::move(clock) : std::function<qint64()>([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void PcTelemetryHistory::watch(MQTTState *state)
{
    if (!state)
        return;
    // Drops states already destroyed (null QPointers) so the list holds only live ones.
    m_watched.removeAll(nullptr);
    for (const auto &watched : std::as_const(m_watched)) {
        if (watched == state)
            return;
    }
    m_watched << state;
    QPointer<MQTTState> guard(state);
    // The sample's time is m_clock's now when the record changes, not a time taken from the
    // message.
    connect(state, &MQTTClass::liveStateChanged, this, [this, guard](const QString &uuid) {
        if (!guard)
            return;
        if (const SubDataModel *record = guard->liveState(uuid))
            add(uuid, record->latestMsg(), m_clock());
    });
}

void PcTelemetryHistory::add(const QString &uuid, const QJsonObject &message, qint64 ms)
{
    // A summary carries the version or the running time; detail messages carry neither.
    if (message.value(QStringLiteral("t")).toString() != QLatin1String("PC2M")
        || !(message.contains(QStringLiteral("v")) || message.contains(QStringLiteral("Uptime"))))
        return;
    Sample s;
    s.ms = ms;
    // Same order as kFigures: temperatures are the second items of CPU and GPU, the disk
    // temperature is the fourth HDD item, the speeds are the Network pair.
    s.values = {figureOf(message, "CPU", 0),    figureOf(message, "GPU", 0), figureOf(message, "RAM", 0),
                figureOf(message, "HDD", 0),    figureOf(message, "CPU", 1), figureOf(message, "GPU", 1),
                figureOf(message, "HDD", 3),    figureOf(message, "MBD", 0), figureOf(message, "Network", 0),
                figureOf(message, "Network", 1)};
    // operator[] creates an empty ring for a device seen for the first time.
    Ring &ring = m_rings[uuid];
    // The same message heard twice (a redraw of the record) is one sample.
    if (!ring.samples.empty()) {
        // While filling, the newest sample is back(); once full it is the slot before head, e.g.
        // head 0 gives slot 3599.
        const Sample &last = ring.samples.size() < size_t(kCapacity)
            ? ring.samples.back()
            : ring.samples[(ring.head + kCapacity - 1) % kCapacity];
        // memcmp compares bits, so two gaps (the same NaN) match, where == on NaN would never be
        // equal.
        if (last.ms == ms && std::memcmp(last.values.data(), s.values.data(), sizeof(float) * FigureCount) == 0)
            return;
    }
    if (ring.samples.size() < size_t(kCapacity)) {
        // Capacity grows 64, 128, … 2048, then 3600, never past kCapacity.
        if (ring.samples.capacity() == ring.samples.size())
            ring.samples.reserve(qMin<size_t>(size_t(kCapacity), qMax<size_t>(64, ring.samples.size() * 2)));
        ring.samples.push_back(s);
    } else {
        // Once full, head is the oldest slot; it is overwritten and head moves on.
        ring.samples[ring.head] = s;
        ring.head = (ring.head + 1) % kCapacity;
    }
    Q_EMIT changed(uuid);
}

void PcTelemetryHistory::clear()
{
    m_rings.clear();
}

QList<PcTelemetryHistory::Sample> PcTelemetryHistory::samples(const QString &uuid) const
{
    QList<Sample> out;
    const auto it = m_rings.constFind(uuid);
    if (it == m_rings.constEnd())
        return out;
    const Ring &ring = *it;
    // The window ends at the clock's now, not at the newest sample, so a device that has gone
    // quiet gives an empty list.
    const qint64 from = m_clock() - kWindowMs;
    const size_t n = ring.samples.size();
    // Once full, the oldest sample sits at head and n equals kCapacity, so the modulo walks the
    // ring in time order.
    const size_t start = n < size_t(kCapacity) ? 0 : size_t(ring.head);
    out.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        const Sample &s = ring.samples[(start + i) % n];
        if (s.ms >= from)
            out << s;
    }
    return out;
}

int PcTelemetryHistory::count(const QString &uuid) const
{
    return int(samples(uuid).size());
}

qsizetype PcTelemetryHistory::memoryBytes() const
{
    qsizetype bytes = 0;
    for (const Ring &ring : m_rings)
        bytes += qsizetype(ring.samples.capacity() * sizeof(Sample)) + qsizetype(sizeof(Ring));
    return bytes;
}

QVariantList PcTelemetryHistory::figures()
{
    QVariantList list;
    for (int i = 0; i < FigureCount; ++i)
        list << QVariantMap{{"figure", i},
                            {"title", QString::fromUtf8(kFigures[i].title)},
                            {"unit", QString::fromUtf8(kFigures[i].unit)}};
    return list;
}

QString PcTelemetryHistory::figureKey(int figure)
{
    return figure >= 0 && figure < FigureCount ? QString::fromLatin1(kFigures[figure].key) : QString();
}

// Callers check figure first; top indexes the values without checking it.
double PcTelemetryHistory::top(const QString &uuid, int figure) const
{
    // Loads are percentages with a fixed top of 100; this relies on the enum order.
    if (figure <= HddLoad)
        return 100;
    double max = 0;
    for (const Sample &s : samples(uuid)) {
        const float v = s.values[size_t(figure)];
        if (!std::isnan(v))
            max = qMax(max, double(v));
    }
    // Temperatures round up to the next ten, at least 100: 104.3 gives 110, 65 gives 100.
    if (figure <= BoardTemp)
        return qMax(100.0, std::ceil(max / 10) * 10);
    // Speeds: the next step of 1, 2 or 5 times a power of ten above the highest figure.
    double step = 1;
    // Example: max 3400 stops with step 1000, and f = 5 gives 5000; max 0 gives 1.
    while (step * 10 <= max)
        step *= 10;
    for (double f : {1.0, 2.0, 5.0, 10.0}) {
        if (step * f >= max)
            return qMax(1.0, step * f);
    }
    return qMax(1.0, max);
}

QList<QPointF> PcTelemetryHistory::points(const QString &uuid, int figure, double width, double height) const
{
    QList<QPointF> out;
    if (figure < 0 || figure >= FigureCount || width <= 0 || height <= 0)
        return out;
    const qint64 now = m_clock();
    const double scaleTop = top(uuid, figure);
    for (const Sample &s : samples(uuid)) {
        const float v = s.values[size_t(figure)];
        if (std::isnan(v))
            continue;
        // Example: width 300, a sample 15 minutes old gives x 150; a sample from slightly ahead of
        // now is clamped to width.
        const double x = width * double(s.ms - (now - kWindowMs)) / double(kWindowMs);
        // y grows downward, so a value of 50 against a top of 100 in a height of 200 lands at 100.
        const double y = height * (1.0 - qBound(0.0, double(v) / scaleTop, 1.0));
        out << QPointF(qBound(0.0, x, width), y);
    }
    return out;
}

QVariantMap PcTelemetryHistory::summary(const QString &uuid, int figure) const
{
    // With no figures inside the window, count is 0 and min, max and last stay 0.
    QVariantMap map{{"count", 0}, {"top", 100.0}};
    if (figure < 0 || figure >= FigureCount)
        return map;
    int n = 0;
    double min = 0, max = 0, last = 0;
    for (const Sample &s : samples(uuid)) {
        const float v = s.values[size_t(figure)];
        if (std::isnan(v))
            continue;
        min = n == 0 ? v : qMin(min, double(v));
        max = n == 0 ? v : qMax(max, double(v));
        last = v;
        ++n;
    }
    map.insert("count", n);
    map.insert("min", min);
    map.insert("max", max);
    map.insert("last", last);
    map.insert("top", top(uuid, figure));
    return map;
}

QByteArray PcTelemetryHistory::csv(const QString &uuid, int figure) const
{
    // The header is written even for an unknown device or figure.
    QByteArray out = "timestamp,figure,value\r\n";
    if (figure < 0 || figure >= FigureCount)
        return out;
    const QByteArray name = field(QByteArray(kFigures[figure].key));
    for (const Sample &s : samples(uuid)) {
        const float v = s.values[size_t(figure)];
        if (std::isnan(v))
            continue;
        out += field(QDateTime::fromMSecsSinceEpoch(s.ms, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1());
        out += ',' + name + ',' + field(number(v)) + "\r\n";
    }
    return out;
}

bool PcTelemetryHistory::exportCsv(const QString &uuid, int figure, const QUrl &file) const
{
    if (!file.isLocalFile())
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file
    // untouched.
    QSaveFile out(file.toLocalFile());
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(csv(uuid, figure));
    return out.commit();
}
