/*
 * Builds the PC monitor home card's view from the device record's latest message. The work is done
 * in a static query, and the singleton object exists only so QML can reach it. A record that is
 * absent or not online yields the offline map. The card report "M" and the client summary "PC2M"
 * supply loads and disk figures in two different shapes. Any other message kind reports loads of 0
 * in "load" mode.
 */
#include "devices/pcmonitor/PcMonitorHomeLoad.h"

#include "home/HomeController.h"
#include "messaging/SubDataModel.h"

#include <QJsonArray>
#include <QQmlEngine>

namespace {

// A load figure: a number, otherwise 0 (-99 is the client's "not available").
double load(const QJsonValue &v)
{
    // A missing key, a text, or the -99 marker all read as 0, so the card never shows -99 as a
    // load.
    return v.isDouble() && v.toDouble() != -99 ? v.toDouble() : 0.0;
}

double firstNumber(const QJsonObject &message, const QString &key)
{
    // A missing or non-array key gives an empty list and so 0; for example "CPU": [37, 55] gives
    // 37, the load and not the temperature.
    const QJsonArray list = message.value(key).toArray();
    return list.isEmpty() ? 0.0 : load(list.first());
}

} // namespace

PcMonitorHomeLoad::PcMonitorHomeLoad(QObject *parent)
    : QObject(parent)
{}

PcMonitorHomeLoad *PcMonitorHomeLoad::instance()
{
    // Created on first use and never deleted, so it outlives any QML engine that hands it out.
    static PcMonitorHomeLoad *one = new PcMonitorHomeLoad;
    return one;
}

PcMonitorHomeLoad *PcMonitorHomeLoad::create(QQmlEngine *, QJSEngine *)
{
    // The shared instance stays owned by C++, so an engine tearing down cannot delete it while
    // another caller still uses instance().
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QVariantMap PcMonitorHomeLoad::view(HomeController *home, SubDataModel *record)
{
    QVariantMap out{{"mode", "offline"}, {"cpu", 0.0},        {"ram", 0.0},
                    {"hddLoad", 0.0},    {"hddTotalMb", 0.0}, {"hddWarn", 0}};
    // Everything except the mode keeps the zero defaults here, so the card can bind every key in
    // any mode.
    if (!record || record->onStatus() != 1)
        return out;
    const QJsonObject latest = record->latestMsg();
    const QString code = latest.value(QStringLiteral("t")).toString();
    double cpu = 0;
    double ram = 0;
    QVariantList disk;
    // The card's own report carries plain numbers and passes its "hdd" array through unchanged, so
    // its first three entries become load, total and warning.
    if (code == QLatin1String("M")) {
        cpu = load(latest.value(QStringLiteral("cpu")));
        ram = load(latest.value(QStringLiteral("ram")));
        const QJsonValue hdd = latest.value(QStringLiteral("hdd"));
        if (hdd.isArray())
            disk = hdd.toArray().toVariantList();
    } else if (code == QLatin1String("PC2M")) {
        // In the client summary each figure is a list whose first entry is the load.
        cpu = firstNumber(latest, QStringLiteral("CPU"));
        ram = firstNumber(latest, QStringLiteral("RAM"));
        const QJsonArray hdd = latest.value(QStringLiteral("HDD")).toArray();
        // Only a five-entry HDD summary is used, keeping entries 0, 1 and 4; [40, 953869, 120000,
        // 35, 1] becomes hddLoad 40, hddTotalMb 953869, hddWarn 1.
        if (hdd.size() == 5)
            disk = {hdd.at(0).toVariant(), hdd.at(1).toVariant(), hdd.at(4).toVariant()};
        // Only the client summary updates the home controller's load summary, and only when a
        // controller is passed.
        if (home)
            home->setLoadSummary(record->uuid(), {cpu, ram, disk});
    }
    out.insert("cpu", cpu);
    out.insert("ram", ram);
    // Without disk figures the card shows loads alone; "M" without an "hdd" array or a summary
    // with a differently sized HDD list lands here.
    if (disk.isEmpty()) {
        out.insert("mode", "load");
        return out;
    }
    out.insert("mode", "loadHdd");
    out.insert("hddLoad", disk.value(0).toDouble());
    out.insert("hddTotalMb", disk.value(1).toDouble());
    out.insert("hddWarn", disk.value(2).toInt());
    return out;
}
