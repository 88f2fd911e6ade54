/*
 * Decodes the user record from cloud JSON in two passes, the top level and then its "auth" map,
 * and writes it back flat with the credentials as authKey and authSecret. toJson and toJsonText
 * share one member list, so the map and the ordered text always hold the same keys.
 */
#include "cloud/UserInfoModel.h"

#include "cloud/JsonFields.h"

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
    // Stops before reading auth, which f.map answered as empty if it had the wrong type.
    if (!f.ok())
        return Result<UserInfoModel>::failure(f.error());
    JsonFields a(auth, "UserInfoModel.auth");
    u.authKey = a.text("user");
    u.authSecret = a.text("pass");
    if (!a.ok())
        return Result<UserInfoModel>::failure(a.error());
    // Taken at decode time, not from the answer, so two decodes of one answer can compare unequal.
    u.loginTime = QDateTime::currentSecsSinceEpoch();
    return u;
}

UserInfoModel UserInfoModel::zero()
{
    return {};
}

namespace {
// The members of toJson() and toJsonText(), in the text's order.
JsonFields::Members userMembers(const UserInfoModel &r)
{
    return {
        {"uid", r.uid},
        {"nickname", r.nickname},
        {"email", r.email},
        {"telphone", r.telphone},
        {"telCode", r.telCode},
        {"token", r.token},
        {"avatar", r.avatar},
        {"authKey", r.authKey},
        {"authSecret", r.authSecret},
        {"loginTime", r.loginTime},
    };
}
} // namespace

QJsonObject UserInfoModel::toJson() const
{
    return JsonFields::object(userMembers(*this));
}

QString UserInfoModel::toJsonText() const
{
    // Keeps the list's order, unlike toJson, whose QJsonObject sorts the keys.
    return JsonFields::orderedText(userMembers(*this));
}
