/*
 * Decodes a room or a list of rooms from cloud JSON through JsonFields and decodeList, and writes
 * a room back with the same two keys.
 */
#include "cloud/RoomModel.h"

#include "cloud/JsonFields.h"

Result<RoomModel> RoomModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "RoomModel");
    RoomModel r;
    r.id = f.integer("id");
    r.roomName = f.text("roomName");
    // Absent members give id 0 and an empty name; a wrong type fails the room.
    if (!f.ok())
        return Result<RoomModel>::failure(f.error());
    return r;
}

Result<QList<RoomModel>> RoomModel::listFromJson(const QJsonValue &list)
{
    return decodeList<RoomModel>(list, QStringLiteral("rooms"));
}

QJsonObject RoomModel::toJson() const
{
    return QJsonObject{{"id", id}, {"roomName", roomName}};
}
