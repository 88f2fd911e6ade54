// The user's profile and account against the running local stack: a nickname change seen after a
// restart, avatars picked from files, cropped and uploaded then fetched back from the cloud's file
// server, the cloud refusing avatars that are no PNG, the password change with a wrong and a right
// SMS code, and the account's deletion (sign-in refused, broker credentials refused, a share to the
// account gone).
#include "AppStack.h"

#include "TestSupport.h"
#include "account/UserController.h"
#include "account/security/UserAccountSecurityController.h"
#include "account/user/AvatarPicture.h"
#include "account/user/Cropper.h"
#include "app/MyApp.h"
#include "cloud/HttpsUtils.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/Navigator.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace stacktest;

// Drives UserController and UserAccountSecurityController against a running local stack with one
// account per run. The slots depend on their order: each builds on the session, password and
// avatar the one before left, and the last deletes the account.
class TestUserStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    // Holds the settings file and the generated picture files for the whole run.
    QTemporaryDir m_dir;
    QString m_storePath;
    QPointer<UserController> m_user;
    QString m_phone;
    // Replaced when the password change succeeds, so later sign-ins use whichever password is
    // current.
    QString m_password = QStringLiteral("first-pass-1");

    // An empty result means the development endpoint did not answer 200.
    QString smsCode(const QString &type)
    {
        QUrlQuery q;
        q.addQueryItem("phone", m_phone);
        q.addQueryItem("type", type);
        const Reply r = get(m_stack, m_stack.baseUrl + "/dev/sms?" + q.toString(QUrl::FullyEncoded));
        return r.code() == 200 ? r.body().toObject().value("code").toString() : QString();
    }

    // Signs in directly against the cloud, so the application's session and store are left
    // untouched.
    Reply signIn(const QString &phone, const QString &password)
    {
        return call(m_stack, "user/signin", {{"telphone", phone}, {"password", password}, {"device", QJsonObject{}}});
    }

    // Besides the token, this sends the parameter text HttpsUtils::paramText makes from the body,
    // for the update and share calls below.
    Reply signedCall(const QString &path, const QJsonObject &body, const QString &token)
    {
        return call(m_stack, path, body, token, HttpsUtils::paramText(body));
    }

    // A new run of the application: the store opened again and a fresh session read from it.
    void restart()
    {
        // Flushing before the reset puts every queued save of the old store in the file that the
        // new store reads.
        CacheUtils::instance()->flush();
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
        CacheUtils::open(m_storePath);
        // Runs frame callbacks at once, so the controller's ready step happens during put.
        ControllerRegistry::instance().setFrameScheduler([](std::function<void()> f) { f(); });
        m_user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
    }

    // Returns 0 when no signal arrives within 20 seconds; otherwise it returns the second argument
    // of the latest emission, the result code.
    int waitUpdate(QSignalSpy &spy)
    {
        if (!spy.wait(20000))
            return 0;
        return spy.last().at(1).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
        QCOMPARE(applyStackConfig(m_stack), QString());
        QVERIFY(m_dir.isValid());
        m_storePath = QDir(m_dir.path()).filePath("settings.json");
        // Opened before the routes and controllers exist, so they all use the temporary file and
        // not the default one.
        CacheUtils::open(m_storePath);
        MyApp::installRoutes();
        restart();

        // A fresh account of its own: this test deletes it.
        m_phone = QStringLiteral("136%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
        QCOMPARE(call(m_stack, "sms/signup", {{"telphone", m_phone}}).code(), 200);
        const QString code = smsCode("signup");
        QCOMPARE(code.size(), 6);
        const Reply up =
            call(m_stack, "user/signup",
                 {{"telphone", m_phone}, {"smsCode", code}, {"password", m_password}, {"device", QJsonObject{}}});
        QCOMPARE(up.code(), 200);
        // The sign-up reply is applied the way the application applies one, which signs the
        // session in and stores it.
        QVERIFY(m_user->updateUserInfo(up.body().toObject()));
        QVERIFY(m_user->signedIn());
    }

    void cleanupTestCase()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    void nicknameChangeIsSeenAfterARestart()
    {
        // The clock suffix makes the name differ from earlier runs, so the checks cannot pass on a
        // stale value.
        const QString nickname = QStringLiteral("Tester %1").arg(QDateTime::currentMSecsSinceEpoch() % 10000);
        QSignalSpy updated(m_user.data(), &UserController::userUpdateFinished);
        QSignalSpy saved(m_user.data(), &UserController::nicknameSaved);
        m_user->userUpdate("nickname", nickname);
        QCOMPARE(waitUpdate(updated), 200);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(m_user->userInfo().nickname, nickname);

        // After the restart, the first check reads the stored record and the second reads the
        // profile fetched again from the cloud.
        restart();
        QVERIFY(m_user->signedIn());
        QCOMPARE(m_user->userInfo().nickname, nickname); // from the store
        QSignalSpy fetched(m_user.data(), &UserController::netDataFinished);
        m_user->getNetData();
        QVERIFY(fetched.wait(20000));
        QCOMPARE(fetched.first().first().toInt(), 200);
        QCOMPARE(m_user->userInfo().nickname, nickname); // from the cloud
    }

    void avatarFromAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        // The rows are a small PNG, a portrait JPEG and a 6000x4500 photo that has to be scaled
        // down to AvatarPicture::maxSide.
        QTest::newRow("png") << "pick.png" << QSize(240, 160) << QByteArray("PNG");
        QTest::newRow("jpeg") << "pick.jpg" << QSize(480, 640) << QByteArray("JPG");
        QTest::newRow("huge photo") << "huge.jpg" << QSize(6000, 4500) << QByteArray("JPG");
    }
    void avatarFromAFile()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 90));
        const QString path = QDir(m_dir.path()).filePath(name);
        QVERIFY(picture.save(path, format.constData()));

        QVERIFY(m_user->takePickedFile(QUrl::fromLocalFile(path)));
        QVERIFY(m_user->cropping());
        QVERIFY(m_user->pickedImage().width() <= AvatarPicture::maxSide);
        QVERIFY(m_user->pickedImage().height() <= AvatarPicture::maxSide);

        // The cropper as the screen uses it: moved and zoomed, then cropped.
        Cropper cropper;
        cropper.setImage(m_user->pickedImage());
        cropper.setSize(QSizeF(414, 414));
        // Zooms by 1.6 around the point (100, 100) and then shifts the picture, so the crop is not
        // just the middle of the original.
        cropper.zoomBy(1.6, 100, 100);
        cropper.moveBy(-30, 20);
        const QByteArray png = cropper.crop();
        QVERIFY(!png.isEmpty());

        const QString before = m_user->userInfo().avatar;
        QSignalSpy updated(m_user.data(), &UserController::userUpdateFinished);
        // The crop step ends as soon as the PNG is handed over, before the upload answers.
        m_user->updateCropImage(png);
        QVERIFY(!m_user->cropping());
        QCOMPARE(waitUpdate(updated), 200);
        const QString url = m_user->userInfo().avatar;
        QVERIFY(url.startsWith(m_stack.baseUrl + "/files/"));
        QVERIFY(url != before);
        QCOMPARE(CacheUtils::instance()->readJson("user_info").toObject().value("avatar").toString(), url);

        // Shown from the cloud: the file server gives back the very picture.
        const Reply served = get(m_stack, url);
        QCOMPARE(served.http, 200);
        const QImage back = QImage::fromData(served.raw, "PNG");
        QVERIFY(!back.isNull());
        // The served file must decode to the same pixels as the PNG the cropper made.
        QCOMPARE(back, QImage::fromData(png, "PNG"));
        // The profile answers the same address.
        QCOMPARE(call(m_stack, "user/user_profile", {}, m_user->token()).body().toObject().value("avatar").toString(),
                 url);
    }

    void fileThatIsNoPictureSendsNothing()
    {
        QSignalSpy updated(m_user.data(), &UserController::userUpdateFinished);
        const QString avatar = m_user->userInfo().avatar;
        // The fixture has a .png name but holds no picture: takePickedFile refuses it, no crop
        // starts, and no update arrives within half a second.
        QVERIFY(!m_user->takePickedFile(QUrl::fromLocalFile(TestSupport::fixture("account/not-a-picture.png"))));
        QVERIFY(!m_user->cropping());
        QVERIFY(!updated.wait(500));
        QCOMPARE(m_user->userInfo().avatar, avatar);
    }

    void cloudRefusesAvatarsThatAreNoPng_data()
    {
        QTest::addColumn<QByteArray>("data"); // the "_avatar" member as sent
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        const QString bad = QStringLiteral("Invalid avatar picture");
        // The PNG file signature; the two size rows start with it, so only their length sets them
        // apart from a real PNG.
        const QByteArray pngStart("\x89PNG\r\n\x1a\n", 8);
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(image.save(&buffer, "JPG"));
        QTest::newRow("jpeg") << jpeg.toBase64() << 400 << bad;
        QTest::newRow("text") << QByteArray("hello").toBase64() << 400 << bad;
        QTest::newRow("not base64") << QByteArray("%%%not base64%%%") << 400 << bad;
        // Filler after the signature: 2500 KiB is expected back as 400 with the avatar message,
        // and 3500 KiB, about 4.8 MB once base64-encoded, as 413 with its own message.
        QTest::newRow("over the avatar limit") << (pngStart + QByteArray(2500 * 1024, 'x')).toBase64() << 400 << bad;
        QTest::newRow("over the request limit")
            << (pngStart + QByteArray(3500 * 1024, 'x')).toBase64() << 413 << QStringLiteral("Request too large");
    }
    void cloudRefusesAvatarsThatAreNoPng()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, code);
        QFETCH(QString, msg);
        const QString avatar = m_user->userInfo().avatar;
        // The picture goes base64-encoded in "_avatar" with an empty value; after each refusal the
        // profile must still give the old address.
        const QJsonObject body{
            {"key", "avatar"}, {"value", ""}, {"_avatar", QString::fromLatin1(data)}, {"avatarExt", "png"}};
        const Reply r = signedCall("user/user_update", body, m_user->token());
        QCOMPARE(r.code(), code);
        QCOMPARE(r.json.value("msg").toString(), msg);
        QCOMPARE(call(m_stack, "user/user_profile", {}, m_user->token()).body().toObject().value("avatar").toString(),
                 avatar);
    }

    void passwordChangeWithTheSmsCode()
    {
        UserAccountSecurityController security;
        QSignalSpy sms(&security, &UserAccountSecurityController::smsFinished);
        security.sendSms();
        QVERIFY(sms.wait(20000));
        QCOMPARE(sms.first().first().toInt(), 200);
        QVERIFY(security.smsSent());
        const QString code = smsCode("update_password");
        QCOMPARE(code.size(), 6);

        const QString oldToken = m_user->token();
        const QString newPassword = QStringLiteral("second-pass-2");
        QSignalSpy done(&security, &UserAccountSecurityController::passwordFinished);
        // A wrong code first: refused, nothing changes.
        QString wrong = code;
        // Raises only the first digit by one, wrapping 9 to 0, so the code keeps six digits but
        // never matches: 482913 becomes 582913.
        wrong[0] = QChar(u'0' + (code.at(0).digitValue() + 1) % 10);
        security.setFormValue("smsCode", wrong);
        security.setFormValue("password", newPassword);
        security.setFormValue("rePassword", newPassword);
        security.updatePasswordSumit();
        QVERIFY(done.wait(20000));
        QCOMPARE(done.last().first().toInt(), 400);
        QCOMPARE(m_user->token(), oldToken);
        // After the refusal, the old password still signs in.
        QCOMPARE(signIn(m_phone, m_password).code(), 200);

        security.setFormValue("smsCode", code);
        security.updatePasswordSumit();
        QVERIFY(done.wait(20000));
        QCOMPARE(done.last().first().toInt(), 200);
        QCOMPARE(security.passwordForm(), UserAccountSecurityController::emptyForm());
        // The session goes on with the new token; the old one is over.
        QVERIFY(!m_user->token().isEmpty());
        QVERIFY(m_user->token() != oldToken);
        QVERIFY(m_user->signedIn());
        QCOMPARE(call(m_stack, "user/user_profile", {}, m_user->token()).code(), 200);
        // Once the change succeeds, the old token no longer opens the profile.
        QVERIFY(call(m_stack, "user/user_profile", {}, oldToken).code() != 200);
        // Only the new password signs in.
        QVERIFY(signIn(m_phone, m_password).code() != 200);
        const Reply in = signIn(m_phone, newPassword);
        QCOMPARE(in.code(), 200);
        // Later slots sign in with the new password.
        m_password = newPassword;

        // The stored record is the record's own form: the next start asks for a sign-in.
        restart();
        QVERIFY(!m_user->signedIn());
        // The fresh sign-in reply restores the session that the deletion test needs.
        QVERIFY(m_user->updateUserInfo(in.body().toObject()));
    }

    void deletedAccountIsGone()
    {
        QVERIFY(m_user->signedIn());
        // The broker pair is read before the deletion so the same pair can be tried afterwards.
        const QString brokerUser = m_user->credential("key");
        const QString brokerPass = m_user->credential("secret");
        const QString token = m_user->token();
        {
            // The inner scope closes this broker connection before the account is deleted.
            Broker before(m_stack, brokerUser, brokerPass, "user-stack-before-" + m_phone);
            QCOMPARE(before.error(), QString());
        }

        // The demo account shares a device with this account.
        const Reply demo = signIn(m_stack.demo.phone, m_stack.demo.password);
        QCOMPARE(demo.code(), 200);
        const QString demoToken = demo.body().toObject().value("token").toString();
        const QJsonArray devices =
            call(m_stack, "device/device_list_v2", {}, demoToken).body().toObject().value("deviceList").toArray();
        QVERIFY(!devices.isEmpty());
        const QJsonObject share{{"token", devices.first().toObject().value("token").toString()}, {"telphone", m_phone}};
        QCOMPARE(signedCall("device/share_add", share, demoToken).code(), 200);
        // A second identical share is refused, which shows that the first one took effect.
        QCOMPARE(signedCall("device/share_add", share, demoToken).json.value("msg").toString(),
                 QStringLiteral("Already shared with this user"));

        // Opening the route the way the screen would lets the registry create the security
        // controller, which find then returns.
        Navigator::instance()->open("/user/destory_account");
        auto *security = ControllerRegistry::instance().find<UserAccountSecurityController>();
        QVERIFY(security);
        QSignalSpy done(security, &UserAccountSecurityController::destoryFinished);
        security->destoryAccount();
        QVERIFY(done.wait(20000));
        QCOMPARE(done.first().first().toInt(), 200);

        // Signed out, the store empty, the start screen alone.
        QTRY_VERIFY_WITH_TIMEOUT(!m_user->signedIn(), 5000);
        // Either an absent key or a stored null counts as no session record.
        QVERIFY(CacheUtils::instance()->readJson("user_info").isUndefined()
                || CacheUtils::instance()->readJson("user_info").isNull());
        QCOMPARE(Navigator::instance()->stackNames(), QStringList{"/"});

        // The cloud knows the account no more.
        QVERIFY(signIn(m_phone, m_password).code() != 200);
        QVERIFY(call(m_stack, "user/user_profile", {}, token).code() != 200);
        // The same share now fails because the account is gone, not because it was already shared.
        QCOMPARE(signedCall("device/share_add", share, demoToken).json.value("msg").toString(),
                 QStringLiteral("The other party has no account"));
        // The broker refuses the old credentials at once.
        Broker after(m_stack, brokerUser, brokerPass, "user-stack-after-" + m_phone);
        // A non-empty error means the broker refused the connection.
        QVERIFY(!after.error().isEmpty());
    }
};

QTEST_MAIN(TestUserStack)
#include "tst_user_stack.moc"
