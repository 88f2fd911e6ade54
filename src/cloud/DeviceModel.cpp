#include "DeviceModel.h"

#include "JsonFields.h"

Result<DeviceModel> DeviceModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "DeviceModel");
    DeviceModel d;
    d.id = f.integer("id");
    d.productName = f.text("productName");
    d.myIcon = f.text("myIcon", QStringLiteral("logo"));
    d.deviceName = f.text("deviceName");
    d.onStatus = f.flag("onStatus");
    d.otaStatus = f.flag("otaStatus");
    d.sleepStatus = f.flag("sleepStatus");
    d.type = f.text("type");
    d.roomName = f.text("roomName");
    d.roomId = f.integer("roomId");
    d.chipId = f.text("chipId");
    d.lastMsg = f.mapOrJsonText("lastMsg");
    d.lastTime = f.integer("lastTime");
    d.token = f.text("token");
    d.share = f.smallInteger("share");
    d.mode = f.text("mode");
    if (d.mode.isEmpty())
        d.mode = QStringLiteral("app");
    if (!f.ok())
        return Result<DeviceModel>::failure(f.error());
    d.derive();
    return d;
}

Result<QList<DeviceModel>> DeviceModel::listFromJson(const QJsonValue &list)
{
    return decodeList<DeviceModel>(list, QStringLiteral("devices"));
}

void DeviceModel::derive()
{
    if (!productName.isEmpty() && !token.isEmpty()) {
        const QString base = QStringLiteral("su/") + productName + QLatin1Char('/') + token;
        serverTopic = base + QStringLiteral("/server");
        clientTopic = base + QStringLiteral("/client");
    } else {
        serverTopic.clear();
        clientTopic.clear();
    }
    clientId = productName + QLatin1Char('_') + chipId;
    uuid = productName + QLatin1Char('_') + token;
}

DeviceModel DeviceModel::zero()
{
    DeviceModel d;
    d.myIcon = QString();
    d.derive();
    // The empty record names no device: its ids stay empty rather than "_".
    d.clientId = QString();
    d.uuid = QString();
    return d;
}

QJsonObject DeviceModel::toJson() const
{
    return QJsonObject{
        {"id", id},
        {"productName", productName},
        {"myIcon", myIcon},
        {"deviceName", deviceName},
        {"onStatus", onStatus},
        {"otaStatus", otaStatus},
        {"sleepStatus", sleepStatus},
        {"type", type},
        {"roomName", roomName},
        {"roomId", roomId},
        {"clientTopic", clientTopic},
        {"serverTopic", serverTopic},
        {"chipId", chipId},
        {"token", token},
        {"lastMsg", lastMsg},
        {"clientId", clientId},
        {"share", share},
        {"uuid", uuid},
        {"mode", mode},
    };
}

QString DeviceModel::toJsonText() const
{
    return JsonFields::orderedText({
        {"id", id},
        {"productName", productName},
        {"myIcon", myIcon},
        {"deviceName", deviceName},
        {"onStatus", onStatus},
        {"otaStatus", otaStatus},
        {"sleepStatus", sleepStatus},
        {"type", type},
        {"roomName", roomName},
        {"roomId", roomId},
        {"clientTopic", clientTopic},
        {"serverTopic", serverTopic},
        {"chipId", chipId},
        {"token", token},
        {"lastMsg", lastMsg},
        {"clientId", clientId},
        {"share", share},
        {"uuid", uuid},
        {"mode", mode},
    });
}
