#pragma once

#include "controls/EasyRefreshController.h"
#include "devices/common/SensorController.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// How one relay kind is switched and drawn. The outlet and the wall switch report the same status
// ("ps", "put", "ut") and differ only here.
struct RelayKind
{
    // The member of the switch command that carries the value ("on" for the outlet, "s" for the
    // wall switch), and the values that switch the relay on and off.
    QString key;
    int onValue = 1;
    int offValue = 0;
    // The screen is green whenever the relay is on (wall switch), or only while also online (outlet).
    bool onColourWhileOffline = false;
    // The routes its screens open.
    QString settingRoute;
    QString sceneRoute;

    static RelayKind outlet();
    static RelayKind wallSwitch();
};

// The device controller of a one-relay device: the state its screen and home card show, derived
// from the device's live-state record each time that record changes, and the switch command.
//
// Switching shows at once: after a command has gone to the broker, `shownOn` is the state asked
// for while `pending` holds. The device answers with a status; one whose "ps" is the state asked
// for ends the wait. A status that crossed the command on its way may still carry the old state,
// so only when no confirming status has come within `confirmWait` milliseconds (or the device
// goes offline) does the switch fall back to what the device last reported.
//
// A member of the wrong type in a status ("ps": "1", "put": true) changes nothing: the state keeps
// what it showed before.
class RelayController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An outlet or a wall switch")
    Q_PROPERTY(bool otaStatus READ otaStatus NOTIFY stateChanged)
    Q_PROPERTY(bool sleeping READ sleeping NOTIFY stateChanged)
    Q_PROPERTY(bool online READ online NOTIFY stateChanged)
    // The relay as the device last reported it.
    Q_PROPERTY(bool powerOn READ powerOn NOTIFY stateChanged)
    // What the switch shows: the state asked for while a command waits, otherwise powerOn.
    Q_PROPERTY(bool shownOn READ shownOn NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    // The green screen of an outlet that is on and online, or of a wall switch that is on.
    Q_PROPERTY(bool screenOn READ screenOn NOTIFY stateChanged)
    // The state line: its text (translated) and the running time beside it.
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(qint64 upSeconds READ upSeconds NOTIFY stateChanged)
    // coverRunTime of upSeconds; empty below one second.
    Q_PROPERTY(QString runTimeText READ runTimeText NOTIFY stateChanged)
    // Signal bars 1 to 4 from the status's "r" (dBm); 0 when the status carries no usable signal.
    Q_PROPERTY(int wifiLevel READ wifiLevel NOTIFY stateChanged)
    Q_PROPERTY(EasyRefreshController *refreshController READ refreshController CONSTANT)
    Q_PROPERTY(int confirmWait READ confirmWait WRITE setConfirmWait NOTIFY confirmWaitChanged)
    Q_PROPERTY(QString settingRoute READ settingRoute CONSTANT)
    Q_PROPERTY(QString sceneRoute READ sceneRoute CONSTANT)
public:
    // The time a switch command waits for its confirming status.
    static constexpr int defaultConfirmWait = 5000;
    // Last-online times before this (2022-01-01) are not shown.
    static constexpr qint64 lastOnlineFloorMs = 1640966400000;

    // The state shown, as derived from the live-state record.
    struct State
    {
        bool otaStatus = false;
        bool sleeping = false;
        bool online = false;
        bool powerOn = false;
        QString stateKey;
        qint64 upSeconds = 0;
        qint64 lastTime = 0;
        int wifiLevel = 0;

        bool operator==(const State &) const = default;
    };
    // One step of the derivation: the record's values applied to the state shown before.
    static State derive(const State &previous, const SubDataModel::Values &record);

    const RelayKind &kind() const { return m_kind; }
    void onInit() override;

    bool otaStatus() const { return m_state.otaStatus; }
    bool sleeping() const { return m_state.sleeping; }
    bool online() const { return m_state.online; }
    bool powerOn() const { return m_state.powerOn; }
    bool shownOn() const { return m_pending ? m_pendingOn : m_state.powerOn; }
    bool pending() const { return m_pending; }
    bool screenOn() const { return shownOn() && (m_state.online || m_kind.onColourWhileOffline); }
    QString stateText() const;
    qint64 upSeconds() const { return m_state.upSeconds; }
    QString runTimeText() const;
    int wifiLevel() const { return m_state.wifiLevel; }
    EasyRefreshController *refreshController() const { return m_refresh; }
    int confirmWait() const { return m_confirmWait; }
    void setConfirmWait(int ms);
    QString settingRoute() const { return m_kind.settingRoute; }
    QString sceneRoute() const { return m_kind.sceneRoute; }

    // The value of the switch command that asks for this state.
    Q_INVOKABLE int switchValue(bool on) const { return on ? m_kind.onValue : m_kind.offValue; }
    // Publishes {"c": "SW", key: value, "tk": …} to the device, then asks for its state. When the
    // command reached the broker, the switch shows the state asked for until confirmed.
    Q_INVOKABLE void powerSwitchAction(const DeviceModel &device, int value);
    // The tap on the power button: asks for the opposite of what the switch shows. Ignored while
    // the device is not online.
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void stateChanged();
    void confirmWaitChanged();

protected:
    RelayController(const RelayKind &kind, QObject *parent);

private:
    void followRecord();
    void follow();
    void askForStatus(const DeviceModel &device);
    void endPending();

    RelayKind m_kind;
    State m_state;
    EasyRefreshController *m_refresh = nullptr;
    QPointer<SubDataModel> m_record;
    QTimer m_confirmTimer;
    QTimer m_askTimer;
    int m_confirmWait = defaultConfirmWait;
    bool m_pending = false;
    bool m_pendingOn = false;
};
