/*
 * Reads whether the card is online and its HomeKit flag from its live-state record, and turns the
 * two buttons into toasts and, for unpairing, a command to the card. The constructor follows the
 * live state once at start and again whenever the record or the device changes. Each follow drops
 * the watch on the previous record before watching the new one, so only the current record's
 * updates feed the read. The button handlers return the toast they show, so the caller can tell
 * which case was taken.
 */
#include "devices/pcswitch/homekit/PCSWHomeKitController.h"

#include "controls/Utils.h"
#include "core/Config.h"
#include "messaging/SubDataModel.h"

#include <QRegularExpression>

PCSWHomeKitController::PCSWHomeKitController(QObject *parent)
    : SensorController(parent)
{
    connect(this, &SensorController::liveStateChanged, this, &PCSWHomeKitController::followLiveState);
    connect(this, &SensorController::deviceChanged, this, &PCSWHomeKitController::followLiveState);
    followLiveState();
}

void PCSWHomeKitController::followLiveState()
{
    SubDataModel *record = liveState();
    // Without this, a record left behind after a device change would keep writing its status into
    // this controller.
    QObject::disconnect(m_watch);
    auto read = [this, record] {
        // With no record the default values apply, so the card reads as offline with HomeKit flag
        // 0.
        const SubDataModel::Values v = record ? record->values() : SubDataModel::Values{};
        const bool online = record && v.onStatus == 1;
        // The HomeKit flag of the card's last status.
        const QJsonValue hm = v.lastMsg.value(QStringLiteral("hm"));
        // A missing or non-numeric "hm" counts as 0, which enableHomeKit treats as not yet in
        // HomeKit mode.
        setHm(hm.isDouble() ? hm.toInt() : 0);
        // liveChanged is emitted only when the online state actually flips, not on every update.
        if (online != m_online) {
            m_online = online;
            Q_EMIT liveChanged();
        }
    };
    if (record)
        m_watch = connect(record, &SubDataModel::updated, this, read);
    // Reads at once so the properties match the record without waiting for its next update; a null
    // record resets the card to offline.
    read();
}

bool PCSWHomeKitController::moreControls() const
{
    return m_device.productName == QLatin1String("pcSw1") || m_device.productName == QLatin1String("pcSw3");
}

QString PCSWHomeKitController::formatSetupCode(const QString &configured)
{
    QString digits = configured;
    digits.remove(QLatin1Char('-'));
    static const QRegularExpression eight(QStringLiteral("^[0-9]{8}$"));
    if (!eight.match(digits).hasMatch())
        return configured;
    // Dashes are stripped first, so an already formatted or differently grouped code is regrouped:
    // "1112-2333" gives "11122333" and then "111-22-333".
    return digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5);
}

QString PCSWHomeKitController::setupCode()
{
    return formatSetupCode(Config::homekitCode());
}

QString PCSWHomeKitController::offlineSwitchText()
{
    return QStringLiteral("设备离线状态，不能切换");
}

QString PCSWHomeKitController::alreadyHomeKitText()
{
    return QStringLiteral("已经是HomeKit模式");
}

QString PCSWHomeKitController::sentText()
{
    return QStringLiteral("指令已发送");
}

QString PCSWHomeKitController::offlineUnpairText()
{
    return QStringLiteral("设备离线状态，不能解除配对，请长按配网键直到闪烁，然后重新上电解除。");
}

void PCSWHomeKitController::reset()
{
    Utils::toast(sentText());
    publishCommand(QStringLiteral("HT"));
}

// No command is sent here. The offline check comes first, so an offline card whose last status had
// hm 1 still gets the offline text.
QString PCSWHomeKitController::enableHomeKit()
{
    QString shown;
    if (!m_online)
        shown = offlineSwitchText();
    else if (hm() == 1)
        shown = alreadyHomeKitText();
    if (!shown.isEmpty())
        Utils::toast(shown);
    return shown;
}

QString PCSWHomeKitController::unpair()
{
    if (m_online) {
        // reset shows the sent toast and publishes "HT"; the same text is returned.
        reset();
        return sentText();
    }
    Utils::toast(offlineUnpairText());
    return offlineUnpairText();
}
