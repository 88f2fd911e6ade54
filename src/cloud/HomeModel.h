#pragma once

#include "cloud/Result.h"

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A home of the user. Its "name", when present, must be text; it is not kept.
class HomeModel
{
    Q_GADGET
    QML_VALUE_TYPE(homeModel)
    Q_PROPERTY(qint64 id MEMBER id)
public:
    qint64 id = 0;

    static Result<HomeModel> fromJson(const QJsonObject &map);
    static Result<QList<HomeModel>> listFromJson(const QJsonValue &list);
    QJsonObject toJson() const;

    bool operator==(const HomeModel &) const = default;
};

// The home counters: unread messages and devices shared to the user.
class HomeMsgModel
{
    Q_GADGET
    QML_VALUE_TYPE(homeMsgModel)
    Q_PROPERTY(int noReadMsgCount MEMBER noReadMsgCount)
    Q_PROPERTY(int sharMeDeviceCount MEMBER sharMeDeviceCount)
public:
    int noReadMsgCount = 0;
    int sharMeDeviceCount = 0;

    static Result<HomeMsgModel> fromJson(const QJsonObject &map);
    QJsonObject toJson() const;

    bool operator==(const HomeMsgModel &) const = default;
};
