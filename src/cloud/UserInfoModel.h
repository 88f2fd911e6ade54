#pragma once

#include "cloud/Result.h"

#include <QJsonObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The signed-in user and the session: the session token that the request pipeline sends and the
// broker credentials ("auth" → "user"/"pass"). The token and the credentials are secrets.
class UserInfoModel
{
    Q_GADGET
    QML_VALUE_TYPE(userInfoModel)
    Q_PROPERTY(qint64 uid MEMBER uid)
    Q_PROPERTY(QString nickname MEMBER nickname)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString telphone MEMBER telphone)
    Q_PROPERTY(QString telCode MEMBER telCode)
    Q_PROPERTY(QString avatar MEMBER avatar)
    Q_PROPERTY(qint64 loginTime MEMBER loginTime)
    // token, authKey and authSecret are deliberately not properties: screens have no business
    // reading them (the developer page asks the session for them explicitly).
public:
    qint64 uid = 0;
    QString nickname;
    QString email;
    QString telphone;
    QString telCode;
    QString token;
    QString avatar;
    QString authKey;
    QString authSecret;
    qint64 loginTime = 0;

    // loginTime is set to the current time in seconds since 1970. "auth" absent: empty credentials.
    static Result<UserInfoModel> fromJson(const QJsonObject &map);
    static UserInfoModel zero();
    // Keys "uid", "nickname", "email", "telphone", "telCode", "token", "avatar", "authKey",
    // "authSecret", "loginTime".
    QJsonObject toJson() const;
    QString toJsonText() const;

    bool operator==(const UserInfoModel &) const = default;
};
