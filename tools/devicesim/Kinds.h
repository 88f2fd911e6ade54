#pragma once

#include "PcTelemetry.h"
#include "SimDevice.h"

#include <QElapsedTimer>
#include <memory>

// The device kinds of the family.
namespace devicesim {

// The outlet ("SW" with "on" 1/0) and the wall switch ("SW" with "s" 2 on, 1 off): one relay.
class RelayDevice : public SimDevice
{
    Q_OBJECT
public:
    enum class Kind { Outlet, WallSwitch };
    RelayDevice(Kind kind, const DeviceContext &ctx, const QString &productName, const QString &chipId,
                const QString &fw, QObject *parent = nullptr);

protected:
    QJsonObject status() override;
    bool command(const QString &code, const QJsonObject &message) override;

private:
    void setOn(bool on);
    Kind m_kind;
    bool m_on = false;
    QElapsedTimer m_onSince;
};

// Light, soil moisture, fertility, soil and air temperature: each swings between its lowest and
// highest value and back within a few minutes, passing through every band the application rates
// (each at its own pace, starting at a moderate value). The battery drains slowly; the stack's
// control sets it ("battery": percent).
class PlantDevice : public SimDevice
{
    Q_OBJECT
public:
    PlantDevice(const DeviceContext &ctx, const QString &productName, const QString &chipId, const QString &fw,
                QObject *parent = nullptr);

    // One reading's swing: from lo to hi and back in period seconds, at start at value `start` (rising).
    struct Swing
    {
        double lo;
        double hi;
        double period;
        double start;
        double at(double seconds) const;
    };

protected:
    QJsonObject status() override;
    void tick() override;
    void controlKind(const QJsonObject &settings) override;

private:
    QElapsedTimer m_clock;
    double m_light = 46, m_moisture = 34, m_fertility = 22, m_soilTemp = 21.5, m_airTemp = 23.0, m_battery = 78;
};

// The PC client registered on its own: reports the PC, takes shut-down (1) and restart (3).
class PcMonitorDevice : public SimDevice
{
    Q_OBJECT
public:
    PcMonitorDevice(const DeviceContext &ctx, const QString &productName, const QString &chipId, const QString &fw,
                    QObject *parent = nullptr);

protected:
    QJsonObject status() override;
    bool command(const QString &code, const QJsonObject &message) override;
    void serverMessage(const QJsonObject &message) override;
    QStringList topics() const override;
    void onOnline(bool online) override;

private:
    void powerCycle(int offMs);
    // Between a shutdown or restart command and the computer going, nothing answers any more.
    bool m_goingDown = false;
    PcTelemetry m_telemetry{true};
    PcClientAgent m_agent;
    QElapsedTimer m_pcBoot;
};

// The power-switch card inside a PC, the PC it switches, and that PC's client program, which holds a
// broker session of its own on the card's server topic while the PC runs.
class PcSwitchCard : public SimDevice
{
    Q_OBJECT
public:
    struct Pc
    {
        QString clientVersion = QStringLiteral("1.0.0.5");
        QString platform = QStringLiteral("windows");
        bool laptop = false; // a laptop reports its battery
        bool on = true;
    };
    // How long a PC takes from the power button to its client reporting, and a normal shutdown.
    static constexpr int kBootMs = 10000;
    static constexpr int kShutdownMs = 9000;
    // The card gives up a shutdown that has not ended after this many seconds.
    static constexpr int kShutdownResetSeconds = 185;

    PcSwitchCard(const DeviceContext &ctx, const QString &productName, const QString &chipId, const QString &fw,
                 const Pc &pc, QObject *parent = nullptr);


protected:
    QJsonObject status() override;
    bool command(const QString &code, const QJsonObject &message) override;
    void onRegistered(const QString &token) override;
    void tick() override;
    // Control keys: "stuckShutdown": seconds — a shutdown that hangs (the PC never goes off),
    // counting from those seconds, so that the stuck-shutdown hint and the countdown before the
    // card gives up can be seen (without the key a hanging shutdown ends and the PC recovers);
    // "clientVersion": the version the PC client reports (absent: the fleet's), "1.0.0.2" brings
    // the application's update hint; "homekit": true puts the card into HomeKit mode (its status
    // carries "hm" 1 until the application clears the pairing), false takes it out; "button": a
    // switch code (2 on, 1 shut down, 3 restart, 4 force off) presses the card's own button once;
    // "mainsReturn": true cuts the mains and brings it back (the card restarts and, with power-on
    // at mains return set, powers the PC on); "bindClient": true binds the PC client again after
    // it was unbound. "homekit" absent leaves the mode as it is.
    void controlKind(const QJsonObject &settings) override;
    void onOnline(bool online) override;

private:
    // One power operation the card carried out, as its status names it ("ops").
    struct Operation
    {
        int s = 0;
        qint64 at = 0; // milliseconds since 1970
        QString src;   // "app", "job", "button" or "mains"
    };
    static constexpr int kOperationsKept = 8;
    // Carries out a switch code; answers whether it was carried out (a locked card, a PC already
    // in that state, or a code that is no power operation changes nothing).
    bool power(int s, const QString &source);
    void noteOperation(int s, const QString &source);
    void powerOn(int delayMs);
    void powerOff(bool graceful);
    void clientUp();
    void clientDown(bool signOff);
    void later(int ms, std::function<void()> step);
    void beginShutdown(bool stuck, int fromSeconds);
    qint64 shutdownSeconds() const;

    PcTelemetry m_telemetry;
    MqttLink m_clientLink;
    PcClientAgent m_agent;
    QString m_clientUser, m_clientPass;
    bool m_pcOn = true;
    bool m_closing = false;
    int m_autoPower = 0;
    int m_lock = 0;
    double m_caseTemp = 33.5;
    QElapsedTimer m_pcBoot;
    QElapsedTimer m_shutdownSince;
    int m_shutdownOffset = 0;
    bool m_stuck = false;
    bool m_clientUnbound = false; // the PC client unbound itself and stays off the broker
    QString m_fleetClientVersion;
    int m_pcGeneration = 0; // invalidates delayed PC steps when a new command overrides them
    QList<Operation> m_operations;
    bool m_mainsCut = false; // the mains came back: the next connection may power the PC on
};

} // namespace devicesim
