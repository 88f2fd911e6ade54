/*
 * Turns the live record of a PC power-switch card, or of a PC monitor, into the properties its
 * screens show. A record change reaches followRecord, which pulls the record's values. One of two
 * folds then reads them and sets fields through assign, and flush emits one signal per group that
 * changed. Requests to the PC client go out as "M2PC" messages on the device's server topic, with
 * "start" choosing what the client pushes and "stop" ending it. Client summaries ("PC2M") also
 * fill per-kind detail models. openDetail and leaveDetail switch the client between detail and
 * summary pushes.
 */
#include "devices/pcswitch/PCSWController.h"

#include "cloud/DatesUtils.h"
#include "cloud/NumberUtils.h"
#include "controls/EasyRefreshController.h"
#include "controls/Utils.h"
#include "core/Config.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcswitch/PcScreenDecoder.h"
#include "devices/pcswitch/PcTelemetryHistory.h"
#include "messaging/MQTTState.h"

#include <QDateTime>
#include <QtMath>

namespace {

// The message-kind key that every fold and check dispatches on, for example "M", "PC2M", "PCOFF"
// or "PCSCR".
const QString kT = QStringLiteral("t");

// -99 stands for a figure the sender does not have.
bool unavailable(const QJsonValue &v)
{
    return v.isDouble() && v.toDouble() == -99;
}

bool present(const QJsonValue &v)
{
    // Absent, null and the -99 marker count as missing; 0, false and an empty text are present.
    return !v.isUndefined() && !v.isNull() && !unavailable(v);
}

// A number in its plain decimal form (46, 46.5, 953869), without exponent.
QString plain(double d)
{
    // NaN and infinity would otherwise print as words; they show as "0".
    if (qIsNaN(d) || qIsInf(d))
        return QStringLiteral("0");
    // Whole numbers print without a fraction, so 953869.0 becomes "953869". The bound keeps the
    // value well inside qint64.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Fractions print with six decimals, and trailing zeros and a bare point are then cut: 46.5
    // goes "46.500000" → "46.5".
    QString text = QString::number(d, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// A value as text: numbers plainly, texts as they are, anything else empty.
QString text(const QJsonValue &v)
{
    if (v.isDouble())
        return plain(v.toDouble());
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Arrays, objects, null and missing values all give an empty text.
    return {};
}

// A summary temperature: the figure above 0, "/" for 0 or less.
QString temperature(const QJsonValue &v)
{
    return v.toDouble() > 0 ? plain(v.toDouble()) : QStringLiteral("/");
}

QJsonArray listOf(const QJsonObject &message, const QString &key)
{
    const QJsonValue v = message.value(key);
    // A key that is missing or not an array gives an empty list, so callers can test sizes without
    // type checks.
    return v.isArray() ? v.toArray() : QJsonArray();
}

// The first element of a detail list, when it is a record.
bool recordList(const QJsonArray &list)
{
    // The same key ("CPU", "HDD", …) carries a summary array of numbers in one message and a list
    // of records in another; only the latter counts as detail.
    return !list.isEmpty() && list.first().isObject();
}

QString textOr(const QJsonObject &record, const QString &key, const QString &fallback)
{
    const QJsonValue v = record.value(key);
    if (!present(v))
        return fallback;
    const QString t = text(v);
    // A present array or object gives an empty text and so falls back as well; only texts, numbers
    // and booleans are shown.
    return v.isString() || v.isDouble() || v.isBool() ? t : fallback;
}

qint64 secondsOf(qint64 ms)
{
    return ms / 1000;
}

} // namespace

PCSWController::PCSWController(QObject *parent)
    : SensorController(parent)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_refresh(new EasyRefreshController(this))
{
    // When the base class switches to another live record, the controller rewires itself to follow
    // it.
    connect(this, &SensorController::liveStateChanged, this, &PCSWController::followRecord);
}

PCSWController::~PCSWController() = default;

void PCSWController::setClock(Clock clock)
{
    // An empty clock restores the wall clock, so a replaced clock can be reset.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

const QList<QPair<QString, QString>> &PCSWController::minClientVersions()
{
    // Minimum PC client versions per platform; a platform not in this table is never judged
    // outdated, and "newWindows" is chosen only under the monitor fold.
    static const QList<QPair<QString, QString>> table{{QStringLiteral("macos"), QStringLiteral("1.0.0")},
                                                      {QStringLiteral("windows"), QStringLiteral("1.0.0.3")},
                                                      {QStringLiteral("linux"), QStringLiteral("1.0.0")},
                                                      {QStringLiteral("newWindows"), QStringLiteral("1.0.0")}};
    return table;
}

QVariantMap PCSWController::minClientVersionsMap()
{
    QVariantMap map;
    for (const auto &[platform, version] : minClientVersions())
        map.insert(platform, version);
    return map;
}

void PCSWController::onInit()
{
    // The figures are cleared and flushed first, so screens start from placeholders. The card is
    // then asked with "M", the client is asked for "all", and finally the current record is
    // pulled.
    SensorController::onInit();
    if (homeController())
        PcTelemetryHistory::instance()->watch(homeController()->mqtt());
    pcDataClear();
    flush();
    publishCommand(QStringLiteral("M"));
    pcPush(QStringLiteral("all"));
    followRecord();
}

void PCSWController::onClose()
{
    if (m_refresh)
        m_refresh->deleteLater();
    // The client is told to stop pushing before the base class closes; this request is the one
    // sent with quality of service 1.
    pcStop();
    SensorController::onClose();
}

bool PCSWController::publishToClient(const QJsonObject &request, int qualityOfService)
{
    // The signal fires before the topic check, so listeners see every request even when it cannot
    // be sent; the result is false without a server topic.
    Q_EMIT pcRequested(request);
    if (m_device.serverTopic.isEmpty())
        return false;
    return mqtt()->officePublishJson(m_device.serverTopic, request, qualityOfService);
}

void PCSWController::pcPush(const QString &kind)
{
    // The token is derived from the device's token and product name and the kind "M2PC", so each
    // request carries it.
    publishToClient(
        QJsonObject{{kT, QStringLiteral("M2PC")},
                    {QStringLiteral("s"), QStringLiteral("start")},
                    {QStringLiteral("type"), kind},
                    {QStringLiteral("tk"), getTK(m_device.token, m_device.productName, QStringLiteral("M2PC"))}},
        0);
}

void PCSWController::pcStop()
{
    publishToClient(
        QJsonObject{{kT, QStringLiteral("M2PC")},
                    {QStringLiteral("s"), QStringLiteral("stop")},
                    {QStringLiteral("tk"), getTK(m_device.token, m_device.productName, QStringLiteral("M2PC"))}},
        1);
}

void PCSWController::pcDataClear()
{
    // "_" and -1 are the placeholders blockIsShow treats as no data, so clearing also keeps panels
    // from being raised again until real figures arrive.
    const QString none = QStringLiteral("_");
    assign(m_hddTemp, none, Telemetry);
    assign(m_gpuTemp, none, Telemetry);
    assign(m_cpuTemp, none, Telemetry);
    assign(m_boardTemp, none, Telemetry);
    assign(m_downloadSpeed, none, Telemetry);
    assign(m_uploadSpeed, none, Telemetry);
    assign(m_ramLoad, -1.0, Telemetry);
    assign(m_loadAverage, QString(), Telemetry);
    setScreenImage(QString());
    assign(m_cpuItems, QVariantList(), Items);
    assign(m_gpuItems, QVariantList(), Items);
    assign(m_hddItems, QVariantList(), Items);
    assign(m_netItems, QVariantList(), Items);
    assign(m_battItems, QVariantList(), Items);
    // Panels are lowered only here; blockIsShow can only raise them.
    for (bool *flag :
         {&m_showCpu, &m_showGpu, &m_showRam, &m_showHdd, &m_showNet, &m_showBattery, &m_showBoard, &m_showOs})
        assign(*flag, false, Panels);
}

void PCSWController::followRecord()
{
    SubDataModel *record = liveState();
    // The same record again does nothing, which avoids a second connection and a second update per
    // change.
    if (record == m_followed)
        return;
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = record;
    if (!record)
        return;
    connect(record, &SubDataModel::updated, this, [this] {
        if (m_followed)
            pullData(m_followed);
    });
    pullData(record);
}

SubDataModel *PCSWController::pullData(SubDataModel *record)
{
    // A missing record folds empty values, so the screens fall to the offline state instead of
    // keeping stale figures.
    pullValues(record ? record->values() : SubDataModel::Values());
    return record;
}

void PCSWController::pullValues(const SubDataModel::Values &values)
{
    if (m_fold == Fold::PcMonitor)
        foldPcMonitor(values);
    else
        foldPowerSwitch(values);
    // A single flush after the whole fold means each changed group emits its signal once per
    // update, however many fields changed.
    flush();
}

void PCSWController::flush()
{
    // The dirty bits gathered since the last flush are taken and cleared in one step, so a signal
    // handler that changes more fields starts a new set.
    const int dirty = std::exchange(m_dirty, 0);
    if (dirty & State)
        Q_EMIT stateChanged();
    if (dirty & Telemetry)
        Q_EMIT telemetryChanged();
    if (dirty & Panels)
        Q_EMIT panelsChanged();
    if (dirty & Items)
        Q_EMIT itemsChanged();
}

void PCSWController::foldPowerSwitch(const SubDataModel::Values &values)
{
    const QJsonObject &latest = values.latestMsg;
    const QJsonObject &last = values.lastMsg;
    const QString code = latest.value(kT).toString();

    assign(m_otaStatus, values.otaStatus == 1, State);
    assign(m_sleeping, values.sleepStatus == 1, State);
    assign(m_online, values.onStatus == 1, State);
    // A card seen online moves the device to "app" mode through a changed copy passed to
    // setDevice; this is done only when the mode differs.
    if (m_online && m_device.mode != QLatin1String("app")) {
        DeviceModel updated = m_device;
        updated.mode = QStringLiteral("app");
        setDevice(updated);
    }

    if (!latest.isEmpty()) {
        // The card's own status fields come from its last status message, and only once some
        // message has arrived. A non-number "lc" becomes -1 and a non-number "hm" becomes 0.
        assign(m_autoPowerOn, last.value(QStringLiteral("au")).toInt() == 1, State);
        assign(m_pcOn, last.value(QStringLiteral("ps")).toInt() == 1, State);
        const QJsonValue lc = last.value(QStringLiteral("lc"));
        assign(m_lockState, lc.isDouble() ? lc.toInt() : -1, State);
        const QJsonValue hmValue = last.value(QStringLiteral("hm"));
        setHm(hmValue.isDouble() ? hmValue.toInt() : 0);
    }

    // The PC being switched off drops all client figures and the client's online and outdated
    // marks.
    if (code == QLatin1String("PCOFF")) {
        pcDataClear();
        assign(m_clientOnline, false, State);
        assign(m_clientOutdated, false, State);
    }

    updateBox(latest);

    // The card reports PC load, so the PC client is running: ask it for the summary again (or,
    // while a detail page is open, for that page's kind, which the summary would otherwise
    // replace every few seconds).
    if (code == QLatin1String("M") && latest.contains(QStringLiteral("cpu")))
        pcPush(m_openDetail.isEmpty() || m_openDetail == QLatin1String("os") ? QStringLiteral("all") : m_openDetail);

    // For the card, a summary counts as complete when it carries a version or "Uptime"; without
    // either, foldClientMessage first clears the old figures.
    if (code == QLatin1String("PC2M"))
        foldClientMessage(latest, latest.contains(QStringLiteral("v")) || latest.contains(QStringLiteral("Uptime")));

    // Panels and the state line are worked out after the client message, so they see this
    // message's figures.
    blockIsShow();
    stateLineOf(values);

    // A thumbnail is taken only while both the card and the PC are on; otherwise the last picture
    // stays.
    if (m_online && m_pcOn && code == QLatin1String("PCSCR")) {
        const QJsonValue img = latest.value(QStringLiteral("img"));
        setScreenImage(img.isString() ? img.toString() : QString());
    }
    // Details are built last, after the summary fields that they do not depend on.
    if (code == QLatin1String("PC2M"))
        buildDetails(latest);
}

void PCSWController::foldPcMonitor(const SubDataModel::Values &values)
{
    const QJsonObject &latest = values.latestMsg;
    const QString code = latest.value(kT).toString();
    assign(m_otaStatus, values.otaStatus == 1, State);
    assign(m_sleeping, values.sleepStatus == 1, State);
    assign(m_online, values.onStatus == 1, State);
    // The monitor has no power card status, so only "ps" is read from its last message. The box
    // temperature, signal, lock and automatic power-on fields are left alone here.
    if (!values.lastMsg.isEmpty())
        assign(m_pcOn, values.lastMsg.value(QStringLiteral("ps")).toInt() == 1, State);
    if (code == QLatin1String("PCOFF")) {
        pcDataClear();
        assign(m_clientOnline, false, State);
        assign(m_clientOutdated, false, State);
    }
    if (code == QLatin1String("M") && latest.contains(QStringLiteral("cpu")))
        pcPush(m_openDetail.isEmpty() || m_openDetail == QLatin1String("os") ? QStringLiteral("all") : m_openDetail);
    if (code == QLatin1String("PC2M"))
        foldClientMessage(latest, latest.contains(QStringLiteral("v")) || latest.contains(QStringLiteral("RAM")));
    blockIsShow();

    // The monitor's state line: running time while the client reports it, "..." before. A status
    // or thumbnail between two summaries carries no running time and keeps the last one, so the
    // line does not flicker to "..." while the PC client is reporting.
    if (!m_online) {
        QString line = LocaleState::tr(QStringLiteral("设备已离线"));
        // The last-online time is added only when lastTime is above the fixed cutoff.
        if (values.lastTime > 1640966400000LL)
            line += QLatin1Char(' ') + LocaleState::tr(QStringLiteral("上次在线")) + QStringLiteral(": ")
                + DatesUtils::humFormat(values.lastTime, nowMs());
        assign(m_stateText, line, State);
        assign(m_upSeconds, qint64(0), State);
    } else {
        const QJsonArray up = listOf(latest, QStringLiteral("Uptime"));
        if (!up.isEmpty() && up.first().isDouble()) {
            assign(m_upSeconds, qint64(up.first().toDouble()), State);
            assign(m_stateText, LocaleState::tr(QStringLiteral("开机时长")), State);
        } else if (!m_clientOnline || m_upSeconds < 1) {
            assign(m_upSeconds, qint64(0), State);
            assign(m_stateText, QStringLiteral("..."), State);
        }
    }
    // The monitor's line is always grey: it has no shutdown warnings.
    assign(m_stateColor, QStringLiteral("grey"), State);
    if (code == QLatin1String("PC2M"))
        buildDetails(latest);
}

void PCSWController::foldClientMessage(const QJsonObject &latest, bool hasVersionKey)
{
    // A client message without the marker key is taken as a fresh start: all figures are cleared
    // and the outdated mark is reset before the version is checked.
    if (!hasVersionKey) {
        pcDataClear();
        assign(m_clientOutdated, false, State);
    }
    assign(m_clientOnline, true, State);
    const QJsonValue v = latest.value(QStringLiteral("v"));
    const QJsonValue pf = latest.value(QStringLiteral("pf"));
    if (v.isString() && pf.isString()) {
        QString platform = pf.toString();
        // The newer Windows client numbers its versions with six parts.
        if (m_fold == Fold::PcMonitor && platform == QLatin1String("windows")
            && v.toString().split(QLatin1Char('.')).size() == 6)
            platform = QStringLiteral("newWindows");
        for (const auto &[key, minimum] : minClientVersions()) {
            if (key != platform)
                continue;
            // When Utils::compareVersion(minimum, version) is true, the client is marked outdated
            // and the required minimum is kept for display. Only the first row with the platform
            // is checked.
            if (Utils::compareVersion(minimum, v.toString())) {
                assign(m_clientOutdated, true, State);
                assign(m_requiredVersion, minimum, State);
            }
            break;
        }
    }
    // An outdated client's figures are not shown at all.
    if (!m_clientOutdated)
        updateFlowMsg(latest);
}

void PCSWController::updateBox(const QJsonObject &payload)
{
    // Only a card report "M" that carries the signal key "r" updates the box, so other messages
    // keep the last box temperature and signal.
    if (payload.isEmpty() || payload.value(kT).toString() != QLatin1String("M")
        || !payload.contains(QStringLiteral("r")))
        return;
    const QJsonValue tp = payload.value(QStringLiteral("tp"));
    // The -99 marker shows "_", a number or text shows as text, and anything else keeps the old
    // value.
    if (unavailable(tp))
        assign(m_boxTemp, QStringLiteral("_"), State);
    else if (tp.isDouble() || tp.isString())
        assign(m_boxTemp, text(tp), State);
    const QJsonValue r = payload.value(QStringLiteral("r"));
    if (r.isDouble())
        assign(m_rssi, r.toInt(), State);
}

void PCSWController::updateFlowMsg(const QJsonObject &message)
{
    // Loads and temperatures of processor and graphics: [load, temperature].
    auto loadTemp = [&](const QString &key, double &load, QString &temp) {
        const QJsonArray list = listOf(message, key);
        if (list.size() != 2 || !list.at(0).isDouble())
            return;
        if (present(list.at(0)))
            assign(load, list.at(0).toDouble(), Telemetry);
        if (list.at(1).isDouble() && present(list.at(1)))
            assign(temp, temperature(list.at(1)), Telemetry);
    };
    loadTemp(QStringLiteral("CPU"), m_cpuLoad, m_cpuTemp);

    // The RAM list must hold exactly three entries: load, then total and free as text.
    const QJsonArray ram = listOf(message, QStringLiteral("RAM"));
    if (ram.size() == 3 && ram.at(0).isDouble()) {
        if (present(ram.at(0)))
            assign(m_ramLoad, ram.at(0).toDouble(), Telemetry);
        if (present(ram.at(1)) && !text(ram.at(1)).isEmpty())
            assign(m_ramTotal, text(ram.at(1)), Telemetry);
        if (present(ram.at(2)) && !text(ram.at(2)).isEmpty())
            assign(m_ramFree, text(ram.at(2)), Telemetry);
    }

    const QJsonArray hdd = listOf(message, QStringLiteral("HDD"));
    // The HDD list holds load, total, free, temperature and warning. Each entry after the load is
    // used only when the list is long enough and the entry is a present number.
    if (!hdd.isEmpty() && hdd.at(0).isDouble()) {
        if (present(hdd.at(0)))
            assign(m_hddLoad, hdd.at(0).toDouble(), Telemetry);
        if (hdd.size() > 1 && hdd.at(1).isDouble() && present(hdd.at(1)))
            assign(m_hddTotal, NumberUtils::toGB(hdd.at(1).toDouble(), 2), Telemetry);
        if (hdd.size() > 2 && hdd.at(2).isDouble() && present(hdd.at(2)))
            assign(m_hddFree, NumberUtils::toGB(hdd.at(2).toDouble(), 2), Telemetry);
        if (hdd.size() > 3 && hdd.at(3).isDouble() && present(hdd.at(3)))
            assign(m_hddTemp, temperature(hdd.at(3)), Telemetry);
        if (hdd.size() == 5) {
            const QJsonValue warn = hdd.at(4);
            // A null warning resets it to 0, while a -99 warning keeps the previous value.
            if (warn.isNull())
                assign(m_hddWarn, 0, Telemetry);
            else if (warn.isDouble() && present(warn))
                assign(m_hddWarn, warn.toInt(), Telemetry);
        }
    }

    const QJsonArray battery = listOf(message, QStringLiteral("Battery"));
    if (battery.size() == 2) {
        const QJsonValue c = battery.at(0);
        const QJsonValue p = battery.at(1);
        // Battery is [charging, percent], and either entry may be null. A null percent becomes
        // -99, which keeps the battery panel hidden in blockIsShow.
        if ((c.isBool() || c.isNull()) && (p.isDouble() || p.isNull())) {
            assign(m_charging, c.isBool() && c.toBool(), Telemetry);
            assign(m_batteryPercent, p.isNull() ? -99 : p.toInt(), Telemetry);
        }
    }

    const QJsonArray network = listOf(message, QStringLiteral("Network"));
    // Network is [upload, download]; both must be present numbers or neither speed changes.
    if (network.size() >= 2 && network.at(0).isDouble() && network.at(1).isDouble() && present(network.at(0))
        && present(network.at(1))) {
        assign(m_uploadSpeed, NumberUtils::byteToGB(network.at(0).toDouble()), Telemetry);
        assign(m_downloadSpeed, NumberUtils::byteToGB(network.at(1).toDouble()), Telemetry);
    }

    const QJsonArray board = listOf(message, QStringLiteral("MBD"));
    if (!board.isEmpty() && board.at(0).isDouble() && present(board.at(0)))
        assign(m_boardTemp, plain(board.at(0).toDouble()), Telemetry);

    loadTemp(QStringLiteral("GPU"), m_gpuLoad, m_gpuTemp);

    const QJsonArray up = listOf(message, QStringLiteral("Uptime"));
    // Uptime entries 1 to 3 are the load averages; [3600, 0.5, 0.4, 0.3] gives " 0.5, 0.4, 0.3"
    // with a leading space.
    if (up.size() >= 4 && up.at(1).isDouble() && up.at(2).isDouble() && up.at(3).isDouble())
        assign(m_loadAverage,
               QLatin1Char(' ') + text(up.at(1)) + QStringLiteral(", ") + text(up.at(2)) + QStringLiteral(", ")
                   + text(up.at(3)),
               Telemetry);
}

void PCSWController::blockIsShow()
{
    // Panels are raised only while the device is online and either the client reports or the PC is
    // on with a client that is not outdated.
    if (!m_online || !(m_clientOnline || (m_pcOn && !m_clientOutdated)))
        return;
    const QString none = QStringLiteral("_");
    auto raise = [this](bool &flag, bool when) {
        if (when)
            assign(flag, true, Panels);
    };
    raise(m_showHdd, m_hddTemp != none);
    raise(m_showCpu, m_cpuTemp != none);
    raise(m_showGpu, m_gpuTemp != none);
    // -1 is the cleared RAM value, so any real load from 0 up raises the panel.
    raise(m_showRam, m_ramLoad > -1);
    raise(m_showNet, m_uploadSpeed != none && m_downloadSpeed != none);
    raise(m_showBoard, m_boardTemp != none);
    raise(m_showBattery, m_batteryPercent != -99);
    raise(m_showOs, !m_loadAverage.isEmpty());
}

void PCSWController::stateLineOf(const SubDataModel::Values &values)
{
    // The cases are checked in order: device offline, in firmware update or asleep; PC off; no
    // message kind; client summary with running time; card shutting down; another client message;
    // any other message after a gap.
    const qint64 now = secondsOf(nowMs());
    const QJsonObject &latest = values.latestMsg;
    if (values.onStatus != 1) {
        QString line;
        if (values.otaStatus == 1)
            line = LocaleState::tr(QStringLiteral("固件更新"));
        else if (values.sleepStatus == 1)
            line = LocaleState::tr(QStringLiteral("设备休眠"));
        else
            line = LocaleState::tr(QStringLiteral("设备已离线"));
        // The last-online time is added only for a plain offline device past the fixed cutoff, not
        // during a firmware update or sleep.
        if (values.otaStatus != 1 && values.sleepStatus != 1 && values.lastTime > 1640966400000LL)
            line += QLatin1Char(' ') + LocaleState::tr(QStringLiteral("上次在线")) + QStringLiteral(": ")
                + DatesUtils::humFormat(values.lastTime, nowMs());
        assign(m_stateText, line, State);
        assign(m_stateColor, QStringLiteral("grey"), State);
        assign(m_upSeconds, qint64(0), State);
        return;
    }
    if (!m_pcOn) {
        // With the PC off, the card's "ut" figure is used as the running time, and the client is
        // taken as offline.
        const QJsonValue ut = latest.value(QStringLiteral("ut"));
        if (ut.isDouble())
            assign(m_upSeconds, qint64(ut.toDouble()), State);
        assign(m_clientOnline, false, State);
        assign(m_stateText, LocaleState::tr(QStringLiteral("设备在线")), State);
        assign(m_stateColor, QStringLiteral("grey"), State);
        return;
    }
    // A message without a kind leaves the line as it was.
    if (latest.isEmpty() || !latest.contains(kT))
        return;
    const QString code = latest.value(kT).toString();
    const QJsonArray up = listOf(latest, QStringLiteral("Uptime"));
    if (code == QLatin1String("PC2M") && latest.contains(QStringLiteral("Uptime"))) {
        // The time of this summary is kept so that later card messages can tell whether the client
        // is still reporting.
        assign(m_uptimeSeenAt, now, State);
        if (!up.isEmpty() && up.first().isDouble())
            assign(m_upSeconds, qint64(up.first().toDouble()), State);
        assign(m_stateText, LocaleState::tr(QStringLiteral("开机时长")), State);
        assign(m_stateColor, QStringLiteral("grey"), State);
        assign(m_clientOnline, true, State);
        return;
    }
    // The card's shutdown state is in its last status, whatever message came after it.
    const QJsonObject &status = values.lastMsg;
    if (status.value(QStringLiteral("cl")).toInt() == 1) {
        const qint64 put = qint64(status.value(QStringLiteral("put")).toDouble());
        // While shutting down, "put" chooses the line. From 121 to 169 it is a red warning. From
        // 170 to 184 it is an orange countdown: 175 adds "10". Anything else is the grey
        // shutting-down line.
        if (put > 120 && put < 170) {
            assign(m_stateText, LocaleState::tr(QStringLiteral("关机可能遇到问题，请尝试使用强制关机")), State);
            assign(m_stateColor, QStringLiteral("red"), State);
        } else if (put >= 170 && put < 185) {
            assign(m_stateText, LocaleState::tr(QStringLiteral("即将重置关机状态")) + QString::number(185 - put),
                   State);
            assign(m_stateColor, QStringLiteral("orange"), State);
        } else {
            assign(m_stateText, LocaleState::tr(QStringLiteral("正在关机")), State);
            assign(m_stateColor, QStringLiteral("grey"), State);
        }
        assign(m_upSeconds, qint64(0), State);
        return;
    }
    // A message of the PC client (a detail kind carries no "Uptime") proves it is reporting; only
    // another message more than 2 seconds after its last summary takes it as gone.
    if (code == QLatin1String("PC2M")) {
        assign(m_uptimeSeenAt, now, State);
        return;
    }
    // Only a message that comes more than 2 seconds after the last client summary marks the client
    // as gone; the card's "put" then becomes the running time.
    if (now - m_uptimeSeenAt > 2) {
        const QJsonValue put = latest.value(QStringLiteral("put"));
        if (put.isDouble())
            assign(m_upSeconds, qint64(put.toDouble()), State);
        assign(m_clientOnline, false, State);
        assign(m_stateText, LocaleState::tr(QStringLiteral("开机时长")), State);
        assign(m_stateColor, QStringLiteral("grey"), State);
    }
}

QString PCSWController::stateLine() const
{
    // Without a running time the line is the state text alone; 3600 seconds append ": " and
    // coverRunTime(3600).
    if (m_upSeconds < 1)
        return m_stateText;
    return m_stateText + QStringLiteral(": ") + coverRunTime(m_upSeconds);
}

void PCSWController::openSettings() const
{
    // The card's own settings screen where it is installed, the common one otherwise.
    const QString own = QStringLiteral("/sensor/pcsw/setting");
    // The card's own settings route is used only when the navigator has it registered.
    Navigator::instance()->open(Navigator::instance()->routeNames().contains(own) ? own
                                                                                  : QStringLiteral("/sensor/setting"),
                                QVariant::fromValue(m_device));
}

void PCSWController::openClientUpdatePage() const
{
    Utils::launchWebView(Config::webPage(QStringLiteral("pcClientUpdate")));
}

void PCSWController::openHistory(int figure)
{
    Navigator::instance()->open(QStringLiteral("/sensor/pcsw/history"),
                                QVariantMap{{QStringLiteral("figure"), figure}});
}

bool PCSWController::boxTempHot(const QString &boxTemp)
{
    bool ok = false;
    const int whole = boxTemp.toInt(&ok);
    // Only a whole-number text counts: "61" is hot, while "_", "" and "45.5" read as 0 and are
    // not.
    return (ok ? whole : 0) >= 61;
}

void PCSWController::setScreenImage(const QString &image)
{
    if (m_screenImage == image)
        return;
    m_screenImage = image;
    Q_EMIT screenImageChanged();
    // The generation moves on even when the picture is cleared, so a decode still in flight cannot
    // bring the old picture back.
    const int generation = ++m_decodeGeneration;
    if (image.isEmpty()) {
        if (!m_screenPicture.isNull()) {
            m_screenPicture = QImage();
            Q_EMIT screenPictureChanged();
        }
        return;
    }
    // Decoded away from the interface thread, once per new thumbnail; a later thumbnail wins.
    PcScreenDecoder::decode(image, this, [this, generation](const QImage &picture) {
        // A result from an older thumbnail is dropped, so only the newest one is shown.
        if (generation != m_decodeGeneration)
            return;
        // A failed decode while no picture is shown changes nothing and emits nothing.
        if (picture.isNull() && m_screenPicture.isNull())
            return;
        m_screenPicture = picture;
        Q_EMIT screenPictureChanged();
    });
}

// ---- details ---------------------------------------------------------------------------------

void PCSWController::showCpuItem(const QJsonArray &list)
{
    // A summary array of numbers under the same key leaves the items as they were.
    if (!recordList(list))
        return;
    QVariantList items;
    for (const QJsonValue &v : list) {
        const QJsonObject r = v.toObject();
        // Every key gets a default ("/", "0", "64" or empty), so rows can read any field of any
        // processor.
        QVariantMap item{{"Name", textOr(r, "Name", "/")},        {"CoreNum", textOr(r, "CoreNum", "0")},
                         {"Bitness", textOr(r, "Bitness", "64")}, {"Kernel", QString()},
                         {"Temp", textOr(r, "Temp", "/")},        {"Load", textOr(r, "Load", "/")},
                         {"Power", textOr(r, "Power", "/")},      {"LoadPer", 0.0}};
        const QJsonValue kernel = r.value(QStringLiteral("Kernel"));
        // "Kernel" may be a record with its own kernel and bitness, or a plain value; a record's
        // bitness overrides the default.
        if (kernel.isObject()) {
            const QJsonObject k = kernel.toObject();
            item.insert("Kernel", textOr(k, "Kernel", QString()));
            item.insert("Bitness", textOr(k, "Bitness", item.value("Bitness").toString()));
        } else if (present(kernel)) {
            item.insert("Kernel", text(kernel));
        }
        const QJsonValue load = r.value(QStringLiteral("Load"));
        // LoadPer is the load as a fraction: 37 gives 0.37. It stays 0 when the load is missing or
        // not a number.
        if (load.isDouble() && present(load))
            item.insert("LoadPer", load.toDouble() / 100.0);
        items << item;
    }
    assign(m_cpuItems, items, Items);
}

void PCSWController::showGpuItem(const QJsonArray &list)
{
    if (!recordList(list))
        return;
    QVariantList items;
    for (const QJsonValue &v : list) {
        const QJsonObject r = v.toObject();
        // Memory figures default to " / " and are converted with toGB at 0 decimals only when they
        // are present numbers.
        QVariantMap memory{{"Total", " / "}, {"Free", " / "}, {"Used", " / "}};
        const QJsonObject m = r.value(QStringLiteral("Memory")).toObject();
        for (const char *key : {"Total", "Free", "Used"}) {
            const QJsonValue figure = m.value(QLatin1String(key));
            if (figure.isDouble() && present(figure))
                memory.insert(QLatin1String(key), NumberUtils::toGB(figure.toDouble(), 0));
        }
        QVariantMap item{{"Name", textOr(r, "Name", "/")},
                         {"Temp", textOr(r, "Temp", "/")},
                         {"Load", textOr(r, "Load", "/")},
                         {"Power", textOr(r, "Power", "/")},
                         {"LoadPer", 0.0},
                         {"Memory", memory}};
        const QJsonValue load = r.value(QStringLiteral("Load"));
        if (load.isDouble() && present(load))
            item.insert("LoadPer", load.toDouble() / 100.0);
        items << item;
    }
    assign(m_gpuItems, items, Items);
}

void PCSWController::showHDDItem(const QJsonArray &list)
{
    if (!recordList(list))
        return;
    QVariantList items;
    for (const QJsonValue &v : list) {
        const QJsonObject r = v.toObject();
        QVariantMap item;
        // Each field starts as its text or "/", and the label, sizes and load are replaced below.
        for (const char *key : {"Name", "Letter", "Label", "Format", "Health", "Temp", "Free", "Total", "PHO", "Load"})
            item.insert(QLatin1String(key), textOr(r, QLatin1String(key), QStringLiteral("/")));
        item.insert("LoadPer", 0.0);
        const QJsonValue label = r.value(QStringLiteral("Label"));
        const QJsonValue letter = r.value(QStringLiteral("Letter"));
        // The shown label is "Label (Letter)", falling back to the translated default name when
        // the label is empty or not text.
        QString shown = label.isString() && !label.toString().isEmpty() ? label.toString()
                                                                        : LocaleState::tr(QStringLiteral("本地磁盘"));
        if (letter.isString() && !letter.toString().isEmpty())
            shown += QStringLiteral(" (") + letter.toString() + QLatin1Char(')');
        item.insert("Label", shown);
        const QJsonValue free = r.value(QStringLiteral("Free"));
        const QJsonValue total = r.value(QStringLiteral("Total"));
        // With a positive total the load is worked out from free space: total 1000 and free 250
        // give "75.00" and LoadPer 0.75. The rounded text is divided so the bar matches the shown
        // number.
        if (free.isDouble() && total.isDouble() && present(free) && present(total) && total.toDouble() > 0) {
            item.insert("Free", NumberUtils::toGB(free.toDouble(), 2));
            item.insert("Total", NumberUtils::toGB(total.toDouble(), 2));
            const double load = (total.toDouble() - free.toDouble()) / total.toDouble() * 100.0;
            item.insert("Load", QString::number(load, 'f', 2));
            item.insert("LoadPer", QString::number(load, 'f', 2).toDouble() / 100.0);
        }
        items << item;
    }
    assign(m_hddItems, items, Items);
}

void PCSWController::showNetworkItem(const QJsonArray &list)
{
    if (!recordList(list))
        return;
    QVariantList items;
    for (const QJsonValue &v : list) {
        const QJsonObject r = v.toObject();
        QVariantMap item{{"Name", textOr(r, "Name", "/")}, {"Upload", "/"}, {"Download", "/"}};
        for (const char *key : {"Upload", "Download"}) {
            const QJsonValue speed = r.value(QLatin1String(key));
            if (speed.isDouble() && present(speed))
                item.insert(QLatin1String(key), NumberUtils::byteToGB(speed.toDouble()));
        }
        items << item;
    }
    assign(m_netItems, items, Items);
}

void PCSWController::showBattItem(const QJsonArray &list)
{
    if (!recordList(list))
        return;
    QVariantList items;
    for (const QJsonValue &v : list) {
        const QJsonObject r = v.toObject();
        QVariantMap item;
        for (const char *key :
             {"isCharging", "cycleCount", "stateOfcharge", "fullyCharged", "health", "acConnected", "acWatts"}) {
            // Only keys the client sent are copied, keeping their JSON types; rows later read
            // missing ones as false or empty.
            if (r.contains(QLatin1String(key)))
                item.insert(QLatin1String(key), r.value(QLatin1String(key)).toVariant());
        }
        items << item;
    }
    assign(m_battItems, items, Items);
}

void PCSWController::showMBDItem(const QJsonObject &payload)
{
    const QJsonArray list = listOf(payload, QStringLiteral("MBD"));
    if (!recordList(list))
        return;
    const QJsonObject r = list.first().toObject();
    // New fields are merged onto the previous board item, so a message without a name or
    // temperature keeps the last one. Fans are replaced only when a "Fan" array is sent.
    QVariantMap item =
        m_boardItem.isEmpty() ? QVariantMap{{"name", "/"}, {"temp", "/"}, {"fan", QVariantList()}} : m_boardItem;
    const QJsonValue name = r.value(QStringLiteral("Name"));
    if (present(name) && (name.isString() || name.isDouble()))
        item.insert("name", text(name));
    const QJsonValue temp = r.value(QStringLiteral("Temp"));
    if (present(temp) && (temp.isString() || temp.isDouble()))
        item.insert("temp", text(temp));
    const QJsonValue fan = r.value(QStringLiteral("Fan"));
    if (fan.isArray()) {
        QVariantList fans;
        for (const QJsonValue &speed : fan.toArray()) {
            if (speed.isDouble() && present(speed))
                fans << speed.toDouble();
        }
        item.insert("fan", fans);
    }
    assign(m_boardItem, item, Items);
}

PcswDetailModel *PCSWController::detailModel(const QString &kind)
{
    // Unknown kinds give null. Models are created once per kind with this controller as their
    // parent and reused afterwards.
    static const QStringList kinds{"os", "cpu", "gpu", "hdd", "net", "batt", "mbd"};
    if (!kinds.contains(kind))
        return nullptr;
    PcswDetailModel *&model = m_details[kind];
    if (!model)
        model = new PcswDetailModel(this);
    return model;
}

void PCSWController::openDetail(const QString &kind, const QString &title)
{
    m_openDetail = kind;
    // "os" needs no push of its own: its rows come from the "Uptime" list of the "all" summary.
    if (kind != QLatin1String("os"))
        pcPush(kind);
    // The model is created before the screen opens, so the detail page finds it even before the
    // first detail message.
    detailModel(kind);
    Navigator *nav = Navigator::instance();
    nav->open(QStringLiteral("/sensor/pcsw/detail"),
              QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("type"), kind}});
    // However the detail screen is left (its back button, Escape, the mouse's back button, a jump
    // to the start screen), the PC client is asked for the summary again; otherwise it would keep
    // sending the detail, which replaces the summary panel.
    m_detailRouteId = nav->currentRouteId();
    // Only one detail route is watched at a time; opening another replaces the previous watch.
    disconnect(m_detailWatch);
    m_detailWatch = connect(nav, &Navigator::routeRemoved, this, [this](int routeId) {
        if (routeId == m_detailRouteId)
            leaveDetail();
    });
}

void PCSWController::leaveDetail()
{
    // The watch is dropped first, so a later removal of another route with the same id cannot
    // trigger a second summary request.
    disconnect(m_detailWatch);
    m_detailRouteId = -1;
    m_openDetail.clear();
    pcPush(QStringLiteral("all"));
}

void PCSWController::buildDetails(const QJsonObject &latest)
{
    using Row = PcswDetailModel::Row;
    const QJsonArray up = listOf(latest, QStringLiteral("Uptime"));
    // The OS row needs at least six Uptime entries: running time, the three load averages, then
    // system name and version.
    if (up.size() >= 6) {
        Row row;
        row.title = text(up.at(4));
        row.subtitleKey = QStringLiteral("操作系统详情副标题");
        row.params = {{"version", text(up.at(5))},
                      {"min5", text(up.at(1))},
                      {"min10", text(up.at(2))},
                      {"min15", text(up.at(3))}};
        row.value = QStringLiteral("/");
        // Each section below runs only when its key holds records, so a message for one kind
        // leaves the other models as they were.
        detailModel("os")->setRows({row});
    }
    const QJsonArray cpu = listOf(latest, QStringLiteral("CPU"));
    if (recordList(cpu)) {
        showCpuItem(cpu);
        QList<Row> rows;
        // Rows are built from the items just parsed, so they share their defaults and conversions.
        for (const QVariant &v : std::as_const(m_cpuItems)) {
            const QVariantMap i = v.toMap();
            Row row;
            row.title = i.value("Name").toString();
            row.subtitleKey = QStringLiteral("中央处理器详情副标题");
            row.params = {{"coreNum", i.value("CoreNum")}, {"kernel", i.value("Kernel")},
                          {"bitness", i.value("Bitness")}, {"load", i.value("Load")},
                          {"power", i.value("Power")},     {"temp", i.value("Temp")}};
            row.value = i.value("Temp").toString();
            row.unit = QStringLiteral("℃");
            row.fraction = i.value("LoadPer").toDouble();
            row.temperatureColouring = true;
            rows << row;
        }
        detailModel("cpu")->setRows(rows);
    }
    const QJsonArray gpu = listOf(latest, QStringLiteral("GPU"));
    if (recordList(gpu)) {
        showGpuItem(gpu);
        QList<Row> rows;
        for (const QVariant &v : std::as_const(m_gpuItems)) {
            const QVariantMap i = v.toMap();
            const QVariantMap m = i.value("Memory").toMap();
            Row row;
            row.title = i.value("Name").toString();
            row.subtitleKey = QStringLiteral("显卡详情副标题");
            row.params = {{"power", i.value("Power")},
                          {"load", i.value("Load")},
                          {"totalMemory", m.value("Total")},
                          {"freeMemory", m.value("Free")},
                          {"usedMemory", m.value("Used")}};
            row.value = i.value("Temp").toString();
            row.unit = QStringLiteral("℃");
            row.fraction = i.value("LoadPer").toDouble();
            rows << row;
        }
        detailModel("gpu")->setRows(rows);
    }
    const QJsonArray hdd = listOf(latest, QStringLiteral("HDD"));
    if (recordList(hdd)) {
        showHDDItem(hdd);
        QList<Row> rows;
        for (const QVariant &v : std::as_const(m_hddItems)) {
            const QVariantMap i = v.toMap();
            Row row;
            row.title = i.value("Label").toString();
            row.subtitleKey = QStringLiteral("本地磁盘详情副标题");
            row.params = {{"name", i.value("Name")}, {"format", i.value("Format")}, {"health", i.value("Health")},
                          {"free", i.value("Free")}, {"total", i.value("Total")},   {"load", i.value("Load")},
                          {"PHO", i.value("PHO")}};
            row.value = i.value("Temp").toString();
            row.unit = QStringLiteral("℃");
            row.fraction = i.value("LoadPer").toDouble();
            row.temperatureColouring = true;
            // A drive whose health reads "bad" is flagged on its row.
            row.warning = i.value("Health").toString() == QLatin1String("bad");
            rows << row;
        }
        detailModel("hdd")->setRows(rows);
    }
    const QJsonArray net = listOf(latest, QStringLiteral("Network"));
    if (recordList(net)) {
        showNetworkItem(net);
        QList<Row> rows;
        for (const QVariant &v : std::as_const(m_netItems)) {
            const QVariantMap i = v.toMap();
            Row row;
            row.title = i.value("Name").toString();
            row.subtitleKey = QStringLiteral("本地网络副标题");
            row.params = {{"uploadSpeed", i.value("Upload")}, {"downloadSpeed", i.value("Download")}};
            row.networkStyle = true;
            rows << row;
        }
        detailModel("net")->setRows(rows);
    }
    const QJsonArray batt = listOf(latest, QStringLiteral("Battery"));
    if (recordList(batt)) {
        showBattItem(batt);
        QList<Row> rows;
        for (const QVariant &v : std::as_const(m_battItems)) {
            const QVariantMap i = v.toMap();
            auto yesNo = [&i](const char *key) { return QVariant(i.value(QLatin1String(key)).toBool()); };
            const QVariant charge = i.value("stateOfcharge");
            // A missing or null charge shows "/", and its fraction is then 0 because the invalid
            // value reads as 0.
            const QString chargeText =
                charge.isValid() && !charge.isNull() ? plain(charge.toDouble()) : QStringLiteral("/");
            Row row;
            row.title = QStringLiteral("电池");
            row.titleIsKey = true;
            row.subtitleKey = QStringLiteral("电池详情副标题");
            row.params = {{"isCharging", yesNo("isCharging")},
                          {"fullyCharged", yesNo("fullyCharged")},
                          {"acConnected", yesNo("acConnected")},
                          {"per", chargeText},
                          {"health", i.value("health").toString()},
                          {"cycleCount", i.value("cycleCount").toString()},
                          {"acWatts", i.contains("acWatts") ? i.value("acWatts").toString() : QStringLiteral("0")}};
            row.value = chargeText;
            row.unit = QStringLiteral("%");
            row.fraction = charge.toDouble() / 100.0;
            row.batteryColouring = true;
            rows << row;
        }
        detailModel("batt")->setRows(rows);
    }
    const QJsonArray board = listOf(latest, QStringLiteral("MBD"));
    if (recordList(board)) {
        // The board item is parsed from the whole message, and the row reads the merged result, so
        // kept fields carry over.
        showMBDItem(latest);
        Row row;
        row.title = m_boardItem.value("name").toString();
        row.value = m_boardItem.value("temp").toString();
        row.unit = QStringLiteral("℃");
        row.temperatureColouring = true;
        PcswDetailModel *model = detailModel("mbd");
        model->setRows({row});
        // Fan speeds go to the model apart from the row, as the list kept on the board item.
        model->setFans(m_boardItem.value("fan").toList());
    }
}
