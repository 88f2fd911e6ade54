/*
 * Builds the map the card's home block shows from a device record and the home controller's load
 * maps. view first settles the offline states, then stores the load figures of a card status ("M"
 * with cpu) or a PC summary ("PC2M") with the current second. It then shows those figures only
 * while they are at most 2 seconds old, and the power mode otherwise. The tone helpers pass on to
 * PcswDetailModel, except loadTone, which has its own thresholds.
 */
#include "devices/pcswitch/PcswHomeLoad.h"

#include "cloud/NumberUtils.h"
#include "devices/pcswitch/details/PcswDetailModel.h"
#include "home/HomeController.h"
#include "messaging/SubDataModel.h"

#include <QDateTime>
#include <QJsonArray>
#include <QQmlEngine>

namespace {
double numberOr0(const QJsonValue &v)
{
    // A non-number, or -99, counts as 0.
    return v.isDouble() && v.toDouble() != -99 ? v.toDouble() : 0.0;
}
double firstOf(const QJsonObject &m, const char *key)
{
    const QJsonArray list = m.value(QLatin1String(key)).toArray();
    return list.isEmpty() ? 0.0 : numberOr0(list.first());
}
} // namespace

PcswHomeLoad::PcswHomeLoad(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{}

PcswHomeLoad *PcswHomeLoad::instance()
{
    static PcswHomeLoad *one = new PcswHomeLoad;
    return one;
}

PcswHomeLoad *PcswHomeLoad::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void PcswHomeLoad::setClock(std::function<qint64()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<qint64()>([] { return QDateTime::currentMSecsSinceEpoch(); });
}

QString PcswHomeLoad::loadTone(double fraction)
{
    if (fraction >= 1)
        return QStringLiteral("red");
    if (fraction >= 0.9)
        return QStringLiteral("orange");
    return QStringLiteral("primary");
}

QString PcswHomeLoad::barTone(double fraction)
{
    return PcswDetailModel::barTone(fraction);
}

QString PcswHomeLoad::valueTone(const QString &value, double fraction, bool temperature, bool battery)
{
    return PcswDetailModel::valueTone(value, fraction, temperature, battery);
}

bool PcswHomeLoad::fanHot(double rpm)
{
    return PcswDetailModel::fanHot(rpm);
}

QVariantMap PcswHomeLoad::view(HomeController *home, SubDataModel *record) const
{
    QVariantMap out{{"mode", "offline"}, {"pcOn", false},  {"cpu", 0.0},        {"ram", 0.0},
                    {"hddLoad", 0.0},    {"hddTotal", ""}, {"hddTotalMb", 0.0}, {"hddWarn", 0}};
    // Firmware update wins over sleep, which wins over plain offline.
    if (!record || record->onStatus() != 1) {
        if (record && record->otaStatus() == 1)
            out.insert({{"offlineKey", "固件更新"}, {"offlineTone", "red"}});
        else if (record && record->sleepStatus() == 1)
            out.insert({{"offlineKey", "设备休眠"}, {"offlineTone", "cyan"}});
        else
            out.insert({{"offlineKey", "设备已离线"}, {"offlineTone", "grey"}});
        return out;
    }
    const QJsonObject latest = record->latestMsg();
    const QString code = latest.value(QStringLiteral("t")).toString();
    const QString uuid = record->uuid();
    // Whole seconds: the millisecond clock is truncated.
    const qint64 now = m_clock() / 1000;
    if (home) {
        // A card status's hdd array is stored as it stands.
        if (code == QLatin1String("M") && latest.contains(QStringLiteral("cpu"))) {
            home->setLoadSeenAt(uuid, now);
            const QJsonValue hdd = latest.value(QStringLiteral("hdd"));
            home->setLoadSummary(uuid,
                                 {numberOr0(latest.value(QStringLiteral("cpu"))),
                                  numberOr0(latest.value(QStringLiteral("ram"))),
                                  hdd.isArray() ? hdd.toArray().toVariantList() : QVariantList()});
        } else if (code == QLatin1String("PC2M")) {
            home->setLoadSeenAt(uuid, now);
            const QJsonArray hdd = latest.value(QStringLiteral("HDD")).toArray();
            QVariantList disk;
            // Only a five-item HDD array yields a disk row: items 0, 1 and 4 (load, total,
            // warning); any other length leaves disk empty and the mode "load".
            if (hdd.size() == 5)
                disk = {hdd.at(0).toVariant(), hdd.at(1).toVariant(), hdd.at(4).toVariant()};
            home->setLoadSummary(uuid, {firstOf(latest, "CPU"), firstOf(latest, "RAM"), disk});
        }
    }
    // Without a controller, seen is 0 and the block shows the power mode.
    const qint64 seen = home ? home->loadSeenAt(uuid) : 0;
    // The PC's power comes from the card's last status: a thumbnail or a summary that arrived
    // after it carries no "ps" and says nothing about the power.
    out.insert("pcOn", record->lastMsg().value(QStringLiteral("ps")).toInt() == 1);
    // Example: figures stored at second 1000 still show at 1002 and give way to the power button
    // at 1003.
    if (now - seen > 2) {
        out.insert("mode", "power");
        return out;
    }
    QVariantList summary = home ? home->loadSummary(uuid) : QVariantList();
    // A summary of any other shape reads as zero loads with no disk.
    if (summary.size() != 3)
        summary = {0.0, 0.0, QVariantList()};
    out.insert("cpu", summary.at(0).toDouble());
    out.insert("ram", summary.at(1).toDouble());
    const QVariantList disk = summary.at(2).toList();
    if (disk.isEmpty()) {
        out.insert("mode", "load");
        return out;
    }
    out.insert("mode", "loadHdd");
    out.insert("hddLoad", disk.value(0).toDouble());
    // hddTotal is NumberUtils::toGB's text for the total, which is also passed as the raw number
    // hddTotalMb.
    out.insert("hddTotal", NumberUtils::toGB(disk.value(1).toDouble(), 0));
    out.insert("hddTotalMb", disk.value(1).toDouble());
    out.insert("hddWarn", disk.value(2).toInt());
    return out;
}
