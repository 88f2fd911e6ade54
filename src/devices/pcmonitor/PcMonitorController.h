#pragma once

#include "devices/common/SensorController.h"

#include <QString>

// Adds a PC monitor: the PC client program registered on its own, without a power-switch card. The
// route argument is the product record of the catalogue; the user names the computer and the cloud
// binds it. After a successful bind the add screen and the catalogue close, the broker session is
// started afresh so that the new device's topics are subscribed, and the device list is reloaded.
class PcMonitorController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the route")
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    // The cloud's reason when it refuses the name for something the user can fix (code 203).
    Q_PROPERTY(QString bindMessage READ bindMessage NOTIFY bindMessageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit PcMonitorController(QObject *parent = nullptr);

    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString &name);
    QString bindMessage() const { return m_bindMessage; }
    bool busy() const { return m_busy; }

    // Binds the named PC monitor.
    Q_INVOKABLE void addPcMonitorDevice();
    // The maker's PC client download page, in the in-app web view.
    Q_INVOKABLE static void openClientDownloadPage();

Q_SIGNALS:
    void deviceNameChanged();
    void bindMessageChanged();
    void busyChanged();
    // A bind answer arrived (tests follow the outcome).
    void bindFinished(int code);

private:
    void setBindMessage(const QString &message);
    void setBusy(bool busy);

    QString m_deviceName;
    QString m_bindMessage;
    bool m_busy = false;
};
