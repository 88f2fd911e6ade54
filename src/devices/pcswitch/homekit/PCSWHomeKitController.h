#pragma once

#include "devices/common/SensorController.h"

// The HomeKit screen of a power-switch card: the setup code, whether the card is online and in
// HomeKit mode (both read from its live state), and what the two buttons do. The switch into
// HomeKit mode is made at the card itself; the application can only clear the card's pairing.
class PCSWHomeKitController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the HomeKit route")
    Q_PROPERTY(bool online READ online NOTIFY liveChanged)
    Q_PROPERTY(QString setupCode READ setupCode CONSTANT)
    // The "更多控制" section: the cards whose remote keys do more than switch modes.
    Q_PROPERTY(bool moreControls READ moreControls NOTIFY deviceChanged)
public:
    explicit PCSWHomeKitController(QObject *parent = nullptr);

    bool online() const { return m_online; }
    bool moreControls() const;
    // The configured code as three, two and three digits joined by "-" ("11122333" →
    // "111-22-333"); a code that is not eight digits is shown as configured.
    static QString formatSetupCode(const QString &configured);
    static QString setupCode();

    // Clears the card's pairing: {"c": "HT"} on its client topic.
    Q_INVOKABLE void reset();
    // "启用HomeKit": answers the toast shown ("" when nothing is shown).
    Q_INVOKABLE QString enableHomeKit();
    // "解除配对": resets an online card, explains the offline procedure otherwise; answers the toast.
    Q_INVOKABLE QString unpair();

    static QString offlineSwitchText();
    static QString alreadyHomeKitText();
    static QString sentText();
    static QString offlineUnpairText();

Q_SIGNALS:
    void liveChanged();

private:
    void followLiveState();

    bool m_online = false;
    QMetaObject::Connection m_watch;
};
