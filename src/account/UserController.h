#pragma once

#include "cloud/SessionHooks.h"
#include "cloud/UserInfoModel.h"
#include "core/CommonController.h"

#include <QJsonObject>
#include <QVariantMap>
#include <functional>

// The user session: whether a user is signed in and the user record (with the session token and the
// broker credentials). It is restored from the settings store ("user_info") at start and ended by
// removeSignInInfo/signOut. While registered it answers the request pipeline's session questions
// (signed in?, token, remove the sign-in information).
class UserController : public CommonController, public SessionHooks
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered at start")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(UserInfoModel userInfo READ userInfo NOTIFY userInfoChanged)
public:
    // The store key of the session record: the answer "body" of the last sign-in, sign-up or
    // profile call, unchanged.
    static constexpr const char *storeKey = "user_info";

    explicit UserController(QObject *parent = nullptr);
    ~UserController() override;

    bool signedIn() const override { return m_signedIn; }
    UserInfoModel userInfo() const { return m_userInfo; }
    QString token() const override { return m_userInfo.token; }

    // The common start, then syncUserInfo; from then on the pipeline asks this session.
    void onInit() override;
    void onClose() override;

    // Restores the session from the store: signed in only when the stored record decodes and
    // carries broker credentials ("auth" → "user" not empty).
    Q_INVOKABLE void syncUserInfo();
    // Takes an answer body as the session and stores it unchanged. A body that does not decode as
    // a user record changes nothing and answers false.
    bool updateUserInfo(const QJsonObject &body);
    Q_INVOKABLE bool updateUserInfo(const QVariantMap &body)
    {
        return updateUserInfo(QJsonObject::fromVariantMap(body));
    }
    // Ends the session: empty record, the account data of the settings store erased (the
    // installation's own settings stay), signed out.
    Q_INVOKABLE void removeSignInInfo() override;
    // removeSignInInfo, then the start screen alone.
    Q_INVOKABLE void signOut();

    // Fetches "user/user_profile"; on code 200 with a non-empty body the record is replaced. done
    // (and refreshFinished) receive the outcome.
    void getNetData(std::function<void(int code)> done);
    Q_INVOKABLE void getNetData() { getNetData(std::function<void(int)>()); }

Q_SIGNALS:
    void signedInChanged();
    void userInfoChanged();
    // The user page's pull-to-refresh ends: successful when the profile call answered 200.
    void refreshFinished(bool success);
    // The code getNetData answered.
    void netDataFinished(int code);

private:
    void setSignedIn(bool value);

    bool m_signedIn = false;
    UserInfoModel m_userInfo;
};
