/*
 * Converts the home records between JSON maps and value types through JsonFields, which keeps the
 * first field error; fromJson returns that error instead of a partly filled record.
 */
#include "cloud/HomeModel.h"

#include "cloud/JsonFields.h"

Result<HomeModel> HomeModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "HomeModel");
    HomeModel h;
    h.id = f.integer("id");
    f.expectText("name");
    if (!f.ok())
        return Result<HomeModel>::failure(f.error());
    return h;
}

Result<QList<HomeModel>> HomeModel::listFromJson(const QJsonValue &list)
{
    return decodeList<HomeModel>(list, QStringLiteral("homes"));
}

QJsonObject HomeModel::toJson() const
{
    // Only the id is written, so a fromJson and toJson round trip drops the name.
    return QJsonObject{{"id", id}};
}

Result<HomeMsgModel> HomeMsgModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "HomeMsgModel");
    HomeMsgModel m;
    m.noReadMsgCount = f.smallInteger("noReadMsgCount");
    m.sharMeDeviceCount = f.smallInteger("sharMeDeviceCount");
    if (!f.ok())
        return Result<HomeMsgModel>::failure(f.error());
    return m;
}

QJsonObject HomeMsgModel::toJson() const
{
    return QJsonObject{{"noReadMsgCount", noReadMsgCount}, {"sharMeDeviceCount", sharMeDeviceCount}};
}
