/*
 * Keeps the signed-in user's session: the decoded user record, the signed-in flag and the record's
 * copy in the cache under storeKey. onInit loads the stored record and installs the controller as
 * the current session in SessionHooks; onClose and the destructor remove it only while it is still
 * current. Profile refresh and field updates go through HttpsUtils and guard the controller with a
 * QPointer, so an answer arriving after it is gone touches no member. The avatar runs selectImg,
 * imagePickRequested, takePickedFile, cropping, updateCropImage and then userUpdate; credentials
 * are masked for display.
 */
#include "account/UserController.h"

#include "account/user/AvatarPicture.h"
#include "cloud/HttpsUtils.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/LocaleState.h"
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
    // The stored record is loaded before the controller becomes the current session, so it is
    // never current with an empty record from the store.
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
    // Repeating the same value emits nothing.
    if (m_signedIn == value)
        return;
    m_signedIn = value;
    Q_EMIT signedInChanged();
}

void UserController::syncUserInfo()
{
    const QJsonValue stored = m_cache->readJson(QString::fromLatin1(storeKey));
    // A missing key or a non-object value counts as a failed decode.
    Result<UserInfoModel> decoded = stored.isObject() ? UserInfoModel::fromJson(stored.toObject())
                                                      : Result<UserInfoModel>::failure(QStringLiteral("no session"));
    // Without broker credentials the home cannot connect: such a session counts as signed out.
    if (!decoded || decoded->authKey.isEmpty()) {
        // The zero record replaces any earlier one; userInfoChanged fires on both branches.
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
    // A body that does not decode changes neither memory nor the store, and the caller gets false.
    Result<UserInfoModel> decoded = UserInfoModel::fromJson(body);
    if (!decoded)
        return false;
    m_userInfo = std::move(decoded).value();
    setSignedIn(true);
    // The answer body is stored as received, not re-encoded from the model.
    m_cache->writeJson(QString::fromLatin1(storeKey), body);
    Q_EMIT userInfoChanged();
    return true;
}

void UserController::removeSignInInfo()
{
    // Listeners see the empty record before the account data is cleared and the flag drops last.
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
                          // Only a 200 with a non-empty object body updates the record;
                          // refreshFinished is true for any 200, and done runs even after the
                          // controller is gone.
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

void UserController::setCropping(bool value)
{
    if (m_cropping == value)
        return;
    m_cropping = value;
    Q_EMIT croppingChanged();
}

void UserController::selectImg(int source)
{
    // A desktop asks for no permission to read the user's own files; the screen's picker is the
    // photo library, and with no camera support here the camera source opens it as well.
    Q_EMIT imagePickRequested(source == Camera ? Library : source);
}

bool UserController::takePickedFile(const QUrl &file)
{
    // A non-local URL is passed on as its text form.
    const QImage image = AvatarPicture::fromFile(file.isLocalFile() ? file.toLocalFile() : file.toString());
    if (image.isNull()) {
        Utils::toast(LocaleState::tr(QStringLiteral("文件不是图片")));
        return false;
    }
    m_pickedImage = image;
    Q_EMIT pickedImageChanged();
    setCropping(true);
    Q_EMIT imagePicked();
    return true;
}

void UserController::updateCropImage(const QByteArray &png)
{
    // Cropping ends before the upload; an empty PNG is refused with a "no change" toast inside
    // userUpdate.
    setCropping(false);
    userUpdate(QStringLiteral("avatar"), png);
}

void UserController::userUpdate(const QString &key, const QVariant &value)
{
    // Only "avatar" and "nickname" are sent; any other key returns with no request and no signal.
    const bool avatar = key == QLatin1String("avatar");
    QJsonObject body{{QStringLiteral("key"), key}};
    if (avatar) {
        const QByteArray png = value.toByteArray();
        if (png.isEmpty()) {
            Utils::toast(LocaleState::tr(QStringLiteral("无改变")));
            return;
        }
        // The picture travels Base64-encoded in "_avatar" while "value" stays empty.
        body.insert(QStringLiteral("value"), QString());
        body.insert(QStringLiteral("_avatar"), QString::fromLatin1(png.toBase64()));
        body.insert(QStringLiteral("avatarExt"), QStringLiteral("png"));
    } else if (key == QLatin1String("nickname")) {
        const QString text = value.toString();
        if (text.isEmpty() || text == m_userInfo.nickname) {
            Utils::toast(LocaleState::tr(QStringLiteral("无改变")));
            return;
        }
        // One to three characters are refused; four or more pass.
        if (text.size() < 4) {
            Utils::toast(LocaleState::tr(QStringLiteral("昵称太短，需要大于4个字符")));
            return;
        }
        body.insert(QStringLiteral("value"), text);
    } else {
        return;
    }

    QPointer<UserController> self(this);
    HttpsPostOptions options;
    // The loading indicator opens on send and closes on error or on any answer.
    options.sendCallback = [] { Utils::showLoading(); };
    options.errorCallback = [](int, const QJsonValue &) { Utils::closeAllLoading(); };
    options.context = this;
    // A picture's Base64 is large: its exchange runs on the background worker.
    options.thread = avatar;
    HttpsUtils().post(
        RequestBodyModel::of(QStringLiteral("user/user_update"), body),
        [self, key, avatar, text = value.toString()](const QJsonObject &answer) {
            Utils::closeAllLoading();
            // The server's message is shown even when the controller is gone or the code is not
            // 200.
            Utils::toast(answer.value(QStringLiteral("msg")).toString());
            if (!self)
                return;
            const int code = answer.value(QStringLiteral("code")).toInt();
            if (code == 200) {
                if (avatar) {
                    // The new avatar address comes back in body.value and replaces the local one.
                    const QString url =
                        answer.value(QStringLiteral("body")).toObject().value(QStringLiteral("value")).toString();
                    self->m_userInfo.avatar = url;
                    self->storeField(QStringLiteral("avatar"), url);
                } else {
                    self->m_userInfo.nickname = text;
                    self->storeField(QStringLiteral("nickname"), text);
                }
                Q_EMIT self->userInfoChanged();
                if (!avatar)
                    Q_EMIT self->nicknameSaved();
            }
            // Emitted for every answer code.
            Q_EMIT self->userUpdateFinished(key, code);
        },
        options);
}

void UserController::storeField(const QString &key, const QString &value)
{
    const QString name = QString::fromLatin1(storeKey);
    QJsonObject stored = m_cache->readJson(name).toObject();
    // With no stored record, e.g. after sign-out, one field is never written as a record of its
    // own.
    if (stored.isEmpty())
        return;
    stored.insert(key, value);
    m_cache->writeJson(name, stored);
}

void UserController::renewToken(const QString &token)
{
    m_userInfo.token = token;
    Q_EMIT userInfoChanged();
    // The whole record is re-encoded from the model and flushed at once.
    m_cache->writeJson(QString::fromLatin1(storeKey), m_userInfo.toJson());
    m_cache->flush();
}

QString UserController::credential(const QString &which) const
{
    if (which == QLatin1String("key"))
        return m_userInfo.authKey;
    if (which == QLatin1String("secret"))
        return m_userInfo.authSecret;
    return {};
}

// E.g. 35 characters give the first 10, "****", then the last 5; 20 characters give the first 10
// and "****"; 10 or fewer are shown unchanged.
QString UserController::maskCredential(const QString &value)
{
    // Characters 11 to 30 hidden; a shorter credential is hidden from the 11th to its end.
    if (value.size() <= 10)
        return value;
    const qsizetype end = std::min<qsizetype>(value.size(), 30);
    return value.left(10) + QStringLiteral("****") + value.mid(end);
}

QString UserController::maskedCredential(const QString &which) const
{
    return maskCredential(credential(which));
}

void UserController::copyCredential(const QString &which) const
{
    const QString value = credential(which);
    // An unknown name or an empty credential copies nothing.
    if (!value.isEmpty())
        Utils::copyPassword(value);
}
