#pragma once

#include "cloud/Result.h"

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A device's network record as the cloud keeps it ("device/device_net"). "clientId", "gatewayIP",
// "ipv6", "wanIp" and "method" may come along as texts; they are checked for their type and not
// kept. Id 0 means that no record has been loaded.
class DeviceNetModel
{
    Q_GADGET
    QML_VALUE_TYPE(deviceNetModel)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString ssid MEMBER ssid)
    Q_PROPERTY(int rssi MEMBER rssi)
    Q_PROPERTY(QString mac MEMBER mac)
    Q_PROPERTY(QString lanIp MEMBER lanIp)
public:
    qint64 id = 0;
    QString ssid;
    int rssi = 0;
    QString mac;
    QString lanIp;

    static Result<DeviceNetModel> fromJson(const QJsonObject &map);
    QJsonObject toJson() const;

    bool operator==(const DeviceNetModel &) const = default;
};
