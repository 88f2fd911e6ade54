#pragma once

#include "MqttLink.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

// One simulated device: its own registration, broker session and firmware behaviour. The frame is
// common to every kind (status "M" on request and on a timer, command tokens, restart, indicator
// light, HomeKit reset, system and network information, sleep, owner id, firmware update); each kind
// adds its own status members and commands.
namespace devicesim {

class Registrar;

struct DeviceContext
{
    QString mqttHost = QStringLiteral("127.0.0.1");
    int mqttPort = 1315;
    QString caFile;
    Registrar *registrar = nullptr;
    int statusSeconds = 4; // a status at least this often (the application takes 10 s of silence as offline)
};

QString md5Hex(const QString &text);

class SimDevice : public QObject
{
    Q_OBJECT
public:
    // How long a firmware update keeps the device silent (statuses pause meanwhile).
    static constexpr int kFirmwareUpdateMs = 6000;

    SimDevice(const DeviceContext &ctx, const QString &productName, const QString &chipId, const QString &fw,
              QObject *parent = nullptr);

    // Registers with the cloud (claimUid: the user who provisioned it), then opens the broker session.
    void start(qint64 claimUid = 0);
    // Leaves the broker (a clean disconnect) and forgets nothing.
    void stop();
    bool online() const { return m_link.connected(); }
    bool started() const { return m_started; }
    QString productName() const { return m_productName; }
    QString chipId() const { return m_chipId; }
    QString clientId() const { return m_productName + QLatin1Char('_') + m_chipId; }
    QString token() const { return m_token; }
    QString serverTopic() const;
    QString clientTopic() const;
    // When set, a reset ("RT") sends the device back to provisioning instead of restarting it.
    void setResetToProvisioning(bool on) { m_resetToProvisioning = on; }
    // The stack's control of the device (a JSON object; keys absent take their defaults):
    //   "ignoreCommands": true   commands are heard but not carried out (the state request "M" is
    //                            still answered, so the device stays online)
    //   "status": {member: value} members put into every status (null leaves a member out)
    // and the kind's own keys (controlKind).
    void control(const QJsonObject &settings);

signals:
    void onlineChanged(bool online);
    void registered();
    void resetToProvisioning();

protected:
    // The kind's status members ("t" is added).
    virtual QJsonObject status() = 0;
    // The kind's own commands; answers true when the command was the kind's.
    virtual bool command(const QString &code, const QJsonObject &message);
    // A message on the device's own server topic (the PC client of a PC monitor listens there).
    virtual void serverMessage(const QJsonObject &message);
    // Every second while started.
    virtual void tick();
    virtual void onRegistered(const QString &token);
    virtual void onOnline(bool online);
    virtual QStringList topics() const;
    // The kind's own control keys.
    virtual void controlKind(const QJsonObject &settings);

    void publishStatus();
    bool publish(const QJsonObject &message, int qos = 0);
    // The command token: lowercase hex MD5 of device token + product name + code.
    bool tokenValid(const QJsonObject &message, const QString &code) const;
    int rssi() const { return m_rssi; }
    qint64 uptimeSeconds() const;
    bool asleep() const { return m_asleep; }
    bool updating() const { return m_updating; }
    void restart(int offlineMs);

    DeviceContext m_ctx;
    MqttLink m_link;
    QString m_productName;
    QString m_chipId;
    QString m_fw;
    QString m_token;
    QString m_brokerUser;
    QString m_brokerPass;
    int m_led = 1;
    int m_hm = 0;
    qint64 m_ownerUid = 0;

private:
    void onMessage(const QString &topic, const QJsonObject &message);
    void generic(const QString &code, const QJsonObject &message);
    void openLink();
    void startFirmwareUpdate();
    void sleepCycle();

    QTimer m_statusTimer;
    QTimer m_tick;
    QElapsedTimer m_boot;
    int m_rssi = -52;
    int m_statusSeconds = 4;
    bool m_started = false;
    bool m_updating = false;
    bool m_sleepMode = false;
    bool m_asleep = false;
    int m_sleepSeconds = 60;
    int m_generation = 0; // invalidates delayed steps of an earlier run
    bool m_resetToProvisioning = false;
    bool m_ignoreCommands = false;
    QJsonObject m_statusOverride;
};

} // namespace devicesim
