#include "UserInfoModel.h"

#include "JsonFields.h"

#include <QDateTime>

Result<UserInfoModel> UserInfoModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "UserInfoModel");
    UserInfoModel u;
    u.uid = f.integer("uid");
    u.nickname = f.text("nickname");
    u.email = f.text("email");
    u.telphone = f.text("telphone");
    u.telCode = f.text("telCode");
    u.token = f.text("token");
    u.avatar = f.text("avatar");
    const QJsonObject auth = f.map("auth");
    if (!f.ok())
        return Result<UserInfoModel>::failure(f.error());
    JsonFields a(auth, "UserInfoModel.auth");
    u.authKey = a.text("user");
    u.authSecret = a.text("pass");
    if (!a.ok())
        return Result<UserInfoModel>::failure(a.error());
    u.loginTime = QDateTime::currentSecsSinceEpoch();
    return u;
}

UserInfoModel UserInfoModel::zero()
{
    return {};
}

QJsonObject UserInfoModel::toJson() const
{
    return QJsonObject{
        {"uid", uid},
        {"nickname", nickname},
        {"email", email},
        {"telphone", telphone},
        {"telCode", telCode},
        {"token", token},
        {"avatar", avatar},
        {"authKey", authKey},
        {"authSecret", authSecret},
        {"loginTime", loginTime},
    };
}

QString UserInfoModel::toJsonText() const
{
    return JsonFields::orderedText({
        {"uid", uid},
        {"nickname", nickname},
        {"email", email},
        {"telphone", telphone},
        {"telCode", telCode},
        {"token", token},
        {"avatar", avatar},
        {"authKey", authKey},
        {"authSecret", authSecret},
        {"loginTime", loginTime},
    });
}
