#include "devices/outlet/RelayController.h"

#include "cloud/DatesUtils.h"
#include "core/LocaleState.h"
#include "messaging/MQTTState.h"

#include <QJsonValue>
#include <cmath>
#include <optional>

RelayKind RelayKind::outlet()
{
    return RelayKind{QStringLiteral("on"),
                     1,
                     0,
                     false,
                     QStringLiteral("/sensor/outlet/setting"),
                     QStringLiteral("/sensor/outlet/scene")};
}

RelayKind RelayKind::wallSwitch()
{
    return RelayKind{QStringLiteral("s"),
                     2,
                     1,
                     true,
                     QStringLiteral("/sensor/switch/setting"),
                     QStringLiteral("/sensor/switch/scene")};
}

namespace {

// A whole number of the status, or nothing when the member is absent, of another type, or not a
// whole number.
std::optional<qint64> wholeNumber(const QJsonObject &message, const QString &key)
{
    const QJsonValue v = message.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

// A running time in seconds: a whole number, not negative (-99 is "not available").
std::optional<qint64> seconds(const QJsonObject &message, const QString &key)
{
    const auto n = wholeNumber(message, key);
    if (!n || *n < 0)
        return std::nullopt;
    return n;
}

} // namespace

RelayController::RelayController(const RelayKind &kind, QObject *parent)
    : SensorController(parent)
    , m_kind(kind)
    , m_refresh(new EasyRefreshController(this))
{
    m_confirmTimer.setSingleShot(true);
    connect(&m_confirmTimer, &QTimer::timeout, this, &RelayController::endPending);
    m_askTimer.setSingleShot(true);
    connect(&m_askTimer, &QTimer::timeout, this, [this] {
        if (m_pending)
            askForStatus(m_device);
    });
    // The record is made by a seed or the first message, and another device means another record.
    connect(this, &SensorController::liveStateChanged, this, &RelayController::followRecord);
    connect(LocaleState::instance(), &LocaleState::languageChanged, this, &RelayController::stateChanged);
    followRecord();
}

void RelayController::onInit()
{
    SensorController::onInit();
    getMessage();
}

void RelayController::setConfirmWait(int ms)
{
    ms = qMax(0, ms);
    if (m_confirmWait == ms)
        return;
    m_confirmWait = ms;
    Q_EMIT confirmWaitChanged();
}

RelayController::State RelayController::derive(const State &previous, const SubDataModel::Values &record)
{
    State s = previous;
    s.otaStatus = record.otaStatus == 1;
    s.sleeping = record.sleepStatus == 1;
    s.online = record.onStatus == 1;
    s.lastTime = record.lastTime;

    // "ps": 1 is on and any other number off; a "ps" of another type tells nothing.
    if (!record.latestMsg.isEmpty()) {
        if (const auto ps = wholeNumber(record.lastMsg, QStringLiteral("ps")))
            s.powerOn = *ps == 1;
    }

    const QJsonValue r = record.lastMsg.value(QStringLiteral("r"));
    if (r.isUndefined() || r.isNull()) {
        s.wifiLevel = 0;
    } else if (const auto rssi = wholeNumber(record.lastMsg, QStringLiteral("r"))) {
        s.wifiLevel = *rssi == -99 || *rssi > 0 ? 0 : rssiPerToThree(int(qMax<qint64>(*rssi, -200)));
    }

    const QJsonObject &latest = record.latestMsg;
    if (s.online) {
        if (s.powerOn) {
            const auto put = seconds(latest, QStringLiteral("put"));
            if (latest.contains(QStringLiteral("t")) && put) {
                s.upSeconds = *put;
                s.stateKey = QStringLiteral("开机时长");
            }
        } else if (const auto ut = seconds(latest, QStringLiteral("ut"))) {
            s.upSeconds = *ut;
            s.stateKey = QStringLiteral("设备在线");
        }
    } else {
        s.upSeconds = 0;
        s.stateKey = s.otaStatus ? QStringLiteral("固件更新")
            : s.sleeping         ? QStringLiteral("设备休眠")
                                 : QStringLiteral("设备已离线");
    }
    return s;
}

QString RelayController::stateText() const
{
    if (m_state.online)
        return m_state.upSeconds < 1 || m_state.stateKey.isEmpty()
            ? QString()
            : LocaleState::tr(m_state.stateKey) + QStringLiteral(": ");
    QString text = LocaleState::tr(m_state.stateKey);
    if (m_state.lastTime > lastOnlineFloorMs)
        text += QLatin1Char(' ') + LocaleState::tr(QStringLiteral("上次在线")) + QStringLiteral(": ")
            + DatesUtils::humFormat(m_state.lastTime);
    return text;
}

QString RelayController::runTimeText() const
{
    if (!m_state.online || m_state.upSeconds < 1 || m_state.stateKey.isEmpty())
        return {};
    return coverRunTime(m_state.upSeconds);
}

void RelayController::followRecord()
{
    SubDataModel *record = liveState();
    if (record != m_record) {
        if (m_record)
            disconnect(m_record, nullptr, this, nullptr);
        m_record = record;
        if (m_record)
            connect(m_record, &SubDataModel::updated, this, &RelayController::follow);
    }
    follow();
}

void RelayController::follow()
{
    const SubDataModel::Values values = m_record ? m_record->values() : SubDataModel::Values{};
    const State next = derive(m_state, values);
    bool changed = !(next == m_state);
    m_state = next;
    if (m_pending) {
        // A status with the state asked for confirms it; a device gone offline cannot.
        const bool status = values.latestMsg.value(QStringLiteral("t")).toString() == QLatin1String("M");
        if (!m_state.online || (status && m_state.powerOn == m_pendingOn)) {
            m_pending = false;
            m_confirmTimer.stop();
            m_askTimer.stop();
            changed = true;
        }
    }
    if (changed)
        Q_EMIT stateChanged();
}

void RelayController::endPending()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_confirmTimer.stop();
    m_askTimer.stop();
    Q_EMIT stateChanged();
}

void RelayController::askForStatus(const DeviceModel &device)
{
    const QString m = QStringLiteral("M");
    mqtt()->officePublishJson(device.clientTopic,
                              QJsonObject{{"c", m}, {"tk", getTK(device.token, device.productName, m)}});
}

void RelayController::powerSwitchAction(const DeviceModel &device, int value)
{
    if (device.clientTopic.isEmpty())
        return;
    const QString sw = QStringLiteral("SW");
    const QJsonObject command{{"c", sw}, {m_kind.key, value}, {"tk", getTK(device.token, device.productName, sw)}};
    if (!mqtt()->officePublishJson(device.clientTopic, command))
        return; // dropped while the broker session is down: the switch keeps showing the device's state

    if (device.uuid != m_device.uuid || (value != m_kind.onValue && value != m_kind.offValue)) {
        askForStatus(device);
        return;
    }
    const bool wasShown = shownOn();
    const bool wasPending = m_pending;
    m_pendingOn = value == m_kind.onValue;
    m_pending = true;
    m_confirmTimer.start(m_confirmWait);
    // The device answers the command with its status at once. A firmware that only reports on its
    // own timer is asked for its status when no answer came within a second, so that it still
    // confirms within the wait; asking at once would only put a second exchange in the way.
    m_askTimer.start(qMin(1000, m_confirmWait / 2));
    if (wasShown != shownOn() || !wasPending)
        Q_EMIT stateChanged();
}

void RelayController::toggle()
{
    if (!m_record || m_record->onStatus() != 1)
        return;
    powerSwitchAction(m_device, switchValue(!shownOn()));
}
