#pragma once

#include "cloud/Result.h"

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A room of the user's home; id 0 stands for "no room".
class RoomModel
{
    Q_GADGET
    QML_VALUE_TYPE(roomModel)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString roomName MEMBER roomName)
public:
    qint64 id = 0;
    QString roomName;

    static Result<RoomModel> fromJson(const QJsonObject &map);
    static Result<QList<RoomModel>> listFromJson(const QJsonValue &list);
    QJsonObject toJson() const;

    bool operator==(const RoomModel &) const = default;
};
