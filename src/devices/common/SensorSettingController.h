#pragma once

#include "devices/common/SensorController.h"

#include <functional>

// The device controller of the settings screens and the share screen: unbinding the device,
// sharing it with a phone number and setting its indicator light.
class SensorSettingController : public SensorController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the route or the settings block")
    Q_PROPERTY(QString sharePhone READ sharePhone WRITE setSharePhone NOTIFY sharePhoneChanged)
public:
    explicit SensorSettingController(QObject *parent = nullptr);

    QString sharePhone() const { return m_sharePhone; }
    void setSharePhone(const QString &phone);

    // "device/device_unbind"; on success the device is told to reset ("RT"), the screens above
    // the home screen close, the broker session starts afresh and the list is reloaded from the
    // cloud. done (and unbindFinished) receive whether the device was unbound.
    void deviceUnbind(std::function<void(bool)> done);
    Q_INVOKABLE void deviceUnbind() { deviceUnbind({}); }
    // "device/share_add" with the device's token and sharePhone, after checking the number.
    Q_INVOKABLE void shareAdd();
    // The indicator-light command "B" with the mode (1 on, 0 off, 2 blinking).
    Q_INVOKABLE void ledSetting(int mode);

    // Whether this user id is the developer account's (a configuration setting; none: nobody).
    Q_INVOKABLE static bool isDeveloperUid(qint64 uid);
    // A settings section is shown when its route parameter is absent or "true".
    Q_INVOKABLE static bool sectionShown(const QVariant &parameter);

Q_SIGNALS:
    void sharePhoneChanged();
    void unbindFinished(bool unbound);
    void ledSet(int mode);

private:
    QString m_sharePhone;
};
