/*
 * Converts a device network record between JSON and DeviceNetModel. fromJson reads the five kept
 * fields and type-checks five more through JsonFields. If any check failed, it returns a failure
 * carrying the JsonFields error. toJson writes back only the kept fields.
 */
#include "admin/DeviceNetModel.h"

#include "cloud/JsonFields.h"

Result<DeviceNetModel> DeviceNetModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "DeviceNetModel");
    DeviceNetModel n;
    n.id = f.integer("id");
    n.ssid = f.text("ssid");
    n.rssi = f.smallInteger("rssi");
    n.mac = f.text("mac");
    n.lanIp = f.text("lanIp");
    f.expectText("clientId");
    f.expectText("gatewayIP");
    f.expectText("ipv6");
    f.expectText("wanIp");
    f.expectText("method");
    if (!f.ok())
        return Result<DeviceNetModel>::failure(f.error());
    return n;
}

QJsonObject DeviceNetModel::toJson() const
{
    return QJsonObject{{"id", id}, {"ssid", ssid}, {"rssi", rssi}, {"mac", mac}, {"lanIp", lanIp}};
}
