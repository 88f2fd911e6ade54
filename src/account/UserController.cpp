#include "account/UserController.h"

#include "cloud/HttpsUtils.h"
#include "core/CacheUtils.h"
#include "core/Navigator.h"

#include <QJsonValue>
#include <QPointer>

UserController::UserController(QObject *parent)
    : CommonController(parent)
{}

UserController::~UserController()
{
    // The pipeline must never ask a session that is gone.
    if (SessionHooks::current() == this)
        SessionHooks::install(nullptr);
}

void UserController::onInit()
{
    CommonController::onInit();
    syncUserInfo();
    SessionHooks::install(this);
}

void UserController::onClose()
{
    if (SessionHooks::current() == this)
        SessionHooks::install(nullptr);
    CommonController::onClose();
}

void UserController::setSignedIn(bool value)
{
    if (m_signedIn == value)
        return;
    m_signedIn = value;
    Q_EMIT signedInChanged();
}

void UserController::syncUserInfo()
{
    const QJsonValue stored = m_cache->readJson(QString::fromLatin1(storeKey));
    Result<UserInfoModel> decoded = stored.isObject() ? UserInfoModel::fromJson(stored.toObject())
                                                      : Result<UserInfoModel>::failure(QStringLiteral("no session"));
    // Without broker credentials the home cannot connect: such a session counts as signed out.
    if (!decoded || decoded->authKey.isEmpty()) {
        m_userInfo = UserInfoModel::zero();
        setSignedIn(false);
    } else {
        m_userInfo = std::move(decoded).value();
        setSignedIn(true);
    }
    Q_EMIT userInfoChanged();
}

bool UserController::updateUserInfo(const QJsonObject &body)
{
    Result<UserInfoModel> decoded = UserInfoModel::fromJson(body);
    if (!decoded)
        return false;
    m_userInfo = std::move(decoded).value();
    setSignedIn(true);
    m_cache->writeJson(QString::fromLatin1(storeKey), body);
    Q_EMIT userInfoChanged();
    return true;
}

void UserController::removeSignInInfo()
{
    m_userInfo = UserInfoModel::zero();
    Q_EMIT userInfoChanged();
    m_cache->clearAccountData();
    setSignedIn(false);
}

void UserController::signOut()
{
    removeSignInInfo();
    Navigator::instance()->replaceAll(QStringLiteral("/"));
}

void UserController::getNetData(std::function<void(int code)> done)
{
    QPointer<UserController> self(this);
    HttpsUtils().post(RequestBodyModel::of(QStringLiteral("user/user_profile")),
                      [self, done](const QJsonObject &answer) {
                          const int code = answer.value(QStringLiteral("code")).toInt();
                          const QJsonValue body = answer.value(QStringLiteral("body"));
                          if (self && code == 200 && body.isObject() && !body.toObject().isEmpty())
                              self->updateUserInfo(body.toObject());
                          if (self) {
                              Q_EMIT self->refreshFinished(code == 200);
                              Q_EMIT self->netDataFinished(code);
                          }
                          if (done)
                              done(code);
                      });
}
