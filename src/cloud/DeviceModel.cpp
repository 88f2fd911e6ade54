/*
 * Decodes, derives and encodes one device record. fromJson reads each member through JsonFields
 * and checks ok() once after all reads. Only a record that passes gets derive(), which fills the
 * topics and ids from productName, token and chipId. toJson and toJsonText both take their members
 * from deviceMembers, so the two encodings carry the same keys.
 */
#include "cloud/DeviceModel.h"

#include "cloud/JsonFields.h"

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
    // Covers both an absent "mode" and an explicit empty one.
    if (d.mode.isEmpty())
        d.mode = QStringLiteral("app");
    // A failed record returns before derive(), so no topics are built from partial members.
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
    // Topics need both parts: productName "P" and token "T" give "su/P/T/server" and
    // "su/P/T/client"; either part empty clears both.
    if (!productName.isEmpty() && !token.isEmpty()) {
        const QString base = QStringLiteral("su/") + productName + QLatin1Char('/') + token;
        serverTopic = base + QStringLiteral("/server");
        clientTopic = base + QStringLiteral("/client");
    } else {
        serverTopic.clear();
        clientTopic.clear();
    }
    // Built even from empty parts, which gives "_" when both are empty; zero() therefore clears
    // these afterwards.
    clientId = productName + QLatin1Char('_') + chipId;
    uuid = productName + QLatin1Char('_') + token;
}

DeviceModel DeviceModel::zero()
{
    DeviceModel d;
    // The empty record drops the default "logo" icon.
    d.myIcon = QString();
    d.derive();
    // The empty record names no device: its ids stay empty rather than "_".
    d.clientId = QString();
    d.uuid = QString();
    return d;
}

namespace {
// The members of toJson() and toJsonText(), in the text's order.
JsonFields::Members deviceMembers(const DeviceModel &r)
{
    return {
        {"id", r.id},
        {"productName", r.productName},
        {"myIcon", r.myIcon},
        {"deviceName", r.deviceName},
        {"onStatus", r.onStatus},
        {"otaStatus", r.otaStatus},
        {"sleepStatus", r.sleepStatus},
        {"type", r.type},
        {"roomName", r.roomName},
        {"roomId", r.roomId},
        {"clientTopic", r.clientTopic},
        {"serverTopic", r.serverTopic},
        {"chipId", r.chipId},
        {"token", r.token},
        {"lastMsg", r.lastMsg},
        {"clientId", r.clientId},
        {"share", r.share},
        {"uuid", r.uuid},
        {"mode", r.mode},
    };
}
} // namespace

QJsonObject DeviceModel::toJson() const
{
    // QJsonObject keeps its keys sorted, so the table's order survives only in toJsonText.
    return JsonFields::object(deviceMembers(*this));
}

QString DeviceModel::toJsonText() const
{
    return JsonFields::orderedText(deviceMembers(*this));
}
