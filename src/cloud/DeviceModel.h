#pragma once

#include "cloud/Result.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One entry of the user's device list as the cloud service describes it. The topics, the broker
// client id and the uuid (which keys the device's live state) are derived from the product name,
// the token and the chip id.
class DeviceModel
{
    Q_GADGET
    QML_VALUE_TYPE(deviceModel)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString productName MEMBER productName)
    Q_PROPERTY(QString myIcon MEMBER myIcon)
    Q_PROPERTY(QString deviceName MEMBER deviceName)
    Q_PROPERTY(int onStatus MEMBER onStatus)
    Q_PROPERTY(int otaStatus MEMBER otaStatus)
    Q_PROPERTY(int sleepStatus MEMBER sleepStatus)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString roomName MEMBER roomName)
    Q_PROPERTY(qint64 roomId MEMBER roomId)
    Q_PROPERTY(QString serverTopic MEMBER serverTopic)
    Q_PROPERTY(QString clientTopic MEMBER clientTopic)
    Q_PROPERTY(QString chipId MEMBER chipId)
    Q_PROPERTY(QJsonObject lastMsg MEMBER lastMsg)
    Q_PROPERTY(qint64 lastTime MEMBER lastTime)
    Q_PROPERTY(QString token MEMBER token)
    Q_PROPERTY(QString clientId MEMBER clientId)
    Q_PROPERTY(int share MEMBER share)
    Q_PROPERTY(QString uuid MEMBER uuid)
    Q_PROPERTY(QString mode MEMBER mode)
public:
    qint64 id = 0;
    QString productName;
    QString myIcon = QStringLiteral("logo");
    QString deviceName;
    int onStatus = 0;
    int otaStatus = 0;
    int sleepStatus = 0;
    QString type;
    QString roomName;
    qint64 roomId = 0;
    QString serverTopic;
    QString clientTopic;
    QString chipId;
    QJsonObject lastMsg;
    qint64 lastTime = 0;
    QString token;
    QString clientId = QStringLiteral("_");
    int share = 0;
    QString uuid = QStringLiteral("_");
    QString mode = QStringLiteral("app");

    // Missing or null members take their defaults; "onStatus", "otaStatus" and "sleepStatus" may be
    // booleans; "lastMsg" may be a map, a text holding a JSON map, or the empty text. Absent
    // "lastMsg" gives an empty map. A member of another type fails the whole record.
    static Result<DeviceModel> fromJson(const QJsonObject &map);
    static Result<QList<DeviceModel>> listFromJson(const QJsonValue &list);
    // Every text "", every integer 0, an empty lastMsg, mode "app".
    static DeviceModel zero();

    // The keys "id", "productName", "myIcon", "deviceName", "onStatus", "otaStatus", "sleepStatus",
    // "type", "roomName", "roomId", "clientTopic", "serverTopic", "chipId", "token", "lastMsg",
    // "clientId", "share", "uuid", "mode" (no "lastTime").
    Q_INVOKABLE QJsonObject toJson() const;
    // The JSON text of toJson() with the members in that order.
    Q_INVOKABLE QString toJsonText() const;

    // Recomputes the derived members from productName, token and chipId.
    void derive();

    bool operator==(const DeviceModel &) const = default;
};
