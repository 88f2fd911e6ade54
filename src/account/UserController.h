#pragma once

#include "cloud/SessionHooks.h"
#include "cloud/UserInfoModel.h"
#include "core/CommonController.h"
#include "core/RegisteredSingleton.h"

#include <QImage>
#include <QJsonObject>
#include <QUrl>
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
    // QML reads the registered instance by the class name.
    QML_SINGLETON
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(UserInfoModel userInfo READ userInfo NOTIFY userInfoChanged)
    // The cropper is shown on the profile screen, with pickedImage in it.
    Q_PROPERTY(bool cropping READ cropping WRITE setCropping NOTIFY croppingChanged)
    Q_PROPERTY(QImage pickedImage READ pickedImage NOTIFY pickedImageChanged)
public:
    static UserController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<UserController>(); }
    // The store key of the session record: the answer "body" of the last sign-in, sign-up or
    // profile call, unchanged.
    static constexpr const char *storeKey = "user_info";

    // Not default-constructible: QML would make its own instance of a default-constructible
    // singleton type instead of asking create() for the registered one.
    explicit UserController(QObject *parent);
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

    bool cropping() const { return m_cropping; }
    void setCropping(bool value);
    QImage pickedImage() const { return m_pickedImage; }

    // Picture sources of selectImg.
    enum ImageSource { Camera = 1, Library = 2 };
    Q_ENUM(ImageSource)
    // Starts picking an avatar: the screen is asked (imagePickRequested) to show its picker; what
    // the user picks comes back through takePickedFile, a cancel through cancelPick. A desktop
    // has no camera here, so a camera request picks from the files as well.
    Q_INVOKABLE void selectImg(int source);
    // Reads a picked picture file: a file that is no picture toasts "文件不是图片" and changes
    // nothing; a large photo is scaled down. On success the cropper is shown.
    Q_INVOKABLE bool takePickedFile(const QUrl &file);
    Q_INVOKABLE void cancelPick() { setCropping(false); }
    // The square the cropper rendered (PNG bytes): hides the cropper and uploads it.
    Q_INVOKABLE void updateCropImage(const QByteArray &png);
    // Changes the nickname ("nickname", text) or the avatar ("avatar", PNG bytes) on the cloud
    // and, on success, in the session and its stored record.
    Q_INVOKABLE void userUpdate(const QString &key, const QVariant &value);

    // The broker credentials of the developer page ("key" or "secret"): in full only when asked
    // for, masked from the 11th character to the 30th otherwise.
    Q_INVOKABLE QString credential(const QString &which) const;
    Q_INVOKABLE QString maskedCredential(const QString &which) const;
    Q_INVOKABLE void copyCredential(const QString &which) const;
    static QString maskCredential(const QString &value);

    // Replaces the session token (a password change renews it) and stores the record's own JSON
    // form; the running session goes on, the next start asks for a new sign-in.
    void renewToken(const QString &token);

Q_SIGNALS:
    void signedInChanged();
    void userInfoChanged();
    // The user page's pull-to-refresh ends: successful when the profile call answered 200.
    void refreshFinished(bool success);
    // The code getNetData answered.
    void netDataFinished(int code);
    void croppingChanged();
    void pickedImageChanged();
    // The screen shows its picture picker for that source.
    void imagePickRequested(int source);
    // A picture was taken: the avatar sheet closes.
    void imagePicked();
    // The cloud took the new nickname: the nickname sheet closes.
    void nicknameSaved();
    // The outcome of a user/user_update call (tests and screens follow it).
    void userUpdateFinished(const QString &key, int code);

private:
    void setSignedIn(bool value);

    void storeField(const QString &key, const QString &value);

    bool m_signedIn = false;
    UserInfoModel m_userInfo;
    bool m_cropping = false;
    QImage m_pickedImage;
};
