// What the account screens refuse before anything is sent: the password form's checks in their
// order, nickname and avatar changes that change nothing, and the masking of the broker
// credentials on the developer page. Each refusal must show its message and send no request
// (the cloud address points at a closed loopback port, so a request would end in a
// network-failure toast instead).
#include "TestSupport.h"
#include "account/UserController.h"
#include "account/security/UserAccountSecurityController.h"
#include "app/MyApp.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Each case checks a screen's refusal: the toast text shown and, where a request could start, that
// its finished signal does not arrive within a short wait. The cases share one signed-in
// UserController registered in initTestCase and one toast log that init empties before every case.
class TestUserSecurity : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A QPointer turns null if the registry deletes the controller, so a case cannot reach a
    // deleted object through it.
    QPointer<UserController> m_user;
    // Holds the text of each toast while it is visible, in the order shown. Cases compare the
    // whole list, so an extra toast fails them as surely as a wrong one.
    QStringList m_toasts;

    // A complete user record. Its 36-character auth pass is long enough that the developer page
    // shows both a head and a tail around the stars.
    static QJsonObject userBody(const QString &nickname)
    {
        return QJsonObject{{"uid", 7},
                           {"nickname", nickname},
                           {"telphone", "13812345678"},
                           {"telCode", "+86"},
                           {"token", "session-token"},
                           {"auth", QJsonObject{{"user", "u7"}, {"pass", "0123456789abcdefghijklmnopqrstuvwxyz"}}}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(TestSupport::freshStore(m_dir));
        // Only the cases that expect a request to go out wait for its failure, and they accept any
        // status code other than 200.
        Config::set(QStringLiteral("apiUrl"), QStringLiteral("https://127.0.0.1:1/api"));
        MyApp::installRoutes();
        auto &registry = ControllerRegistry::instance();
        // Runs each scheduled callback at once, so work the controllers defer to a later frame
        // finishes inside the call that caused it.
        registry.setFrameScheduler([](std::function<void()> f) { f(); });
        m_user = registry.put<UserController>(new UserController(nullptr), true);
        // "Alice" is the baseline nickname. The "unchanged" refusal row repeats it, and later
        // cases check that it is still there after each refused or failed change.
        QVERIFY(m_user->updateUserInfo(userBody(QStringLiteral("Alice"))));
        // Only visible toasts are recorded, so a change that hides a toast adds nothing to the
        // list.
        connect(ToastLayer::instance(), &ToastLayer::toastChanged, this, [this] {
            if (ToastLayer::instance()->toastVisible())
                m_toasts << ToastLayer::instance()->toastText();
        });
    }

    void cleanupTestCase()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    // Emptied per case so each comparison sees only the toasts its own case caused.
    void init() { m_toasts.clear(); }

    void passwordCheck_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message"); // empty: the form may be sent
        // The rows follow the order in which the checks are applied: code present, code has six
        // digits, password present, repeat present, the two equal, then length. Each failing row
        // breaks only its own step and passes all earlier ones.
        QTest::newRow("no code") << ""
                                 << "secret1"
                                 << "secret1"
                                 << "输入手机验证码";
        QTest::newRow("five digits") << "12345"
                                     << "secret1"
                                     << "secret1"
                                     << "手机验证码错误";
        // Six characters but no digits gives the same message as five digits, so the check counts
        // digits, not characters.
        QTest::newRow("letters") << "abcdef"
                                 << "secret1"
                                 << "secret1"
                                 << "手机验证码错误";
        QTest::newRow("no password") << "123456"
                                     << ""
                                     << "secret1"
                                     << "输入密码";
        QTest::newRow("no repeat") << "123456"
                                   << "secret1"
                                   << ""
                                   << "再次输入密码";
        // Different passwords are told before their length.
        QTest::newRow("different short ones") << "123456"
                                              << "abc"
                                              << "abd"
                                              << "密码不同";
        // Equal but three characters long, so the length step is reached. "secret1" has seven
        // characters and passes it.
        QTest::newRow("same short ones") << "123456"
                                         << "abc"
                                         << "abc"
                                         << "密码太短";
        QTest::newRow("good") << "123456"
                              << "secret1"
                              << "secret1"
                              << "";
        // Six digits anywhere in the code pass the form's check; the cloud judges the code.
        QTest::newRow("digits inside") << "x123456y"
                                       << "secret1"
                                       << "secret1"
                                       << "";
    }
    // A new controller per row, so no form value or toast from an earlier row carries over.
    void passwordCheck()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        UserAccountSecurityController security;
        security.setFormValue("smsCode", code);
        security.setFormValue("password", password);
        security.setFormValue("rePassword", repeat);
        // The form holds only the three password fields. An unknown key adds nothing, so the size
        // stays 3.
        security.setFormValue("other", "ignored");
        QCOMPARE(security.passwordForm().size(), 3);
        // The check returns true exactly when the row expects no message. A failing check shows
        // one translated toast, and a passing one shows none.
        QCOMPARE(security.updatePasswordCheck(), message.isEmpty());
        QCOMPARE(m_toasts, message.isEmpty() ? QStringList() : QStringList{LocaleState::tr(message)});
    }

    // A refused form sends nothing: no answer ever arrives.
    void refusedPasswordFormSendsNothing()
    {
        // Only the code is set, so the form's first unmet step is the missing password, and that
        // is the one toast expected.
        UserAccountSecurityController security;
        QSignalSpy finished(&security, &UserAccountSecurityController::passwordFinished);
        security.setFormValue("smsCode", "123456");
        security.updatePasswordSumit();
        QCOMPARE(m_toasts, QStringList{LocaleState::tr(QStringLiteral("输入密码"))});
        // 300 ms without passwordFinished is taken as proof that the submit sent nothing.
        QVERIFY(!finished.wait(300));
    }

    void haveCodeShowsTheFormWithoutSending()
    {
        UserAccountSecurityController security;
        QSignalSpy sms(&security, &UserAccountSecurityController::smsFinished);
        QVERIFY(!security.smsSent());
        // Setting the flag by hand only shows the form. No request starts, so neither smsFinished
        // nor a toast follows.
        security.setSmsSent(true);
        QVERIFY(security.smsSent());
        QVERIFY(!sms.wait(300));
        QVERIFY(m_toasts.isEmpty());
    }

    // An SMS request that cannot reach the cloud returns the screen to the SMS step.
    void failedSmsRequestReturnsToTheSmsStep()
    {
        UserAccountSecurityController security;
        QSignalSpy sms(&security, &UserAccountSecurityController::smsFinished);
        // smsSent turns true before any answer arrives. The unreachable cloud's failure then turns
        // it back.
        security.sendSms();
        QVERIFY(security.smsSent()); // the form shows at once
        QVERIFY(sms.wait(15000));
        // The first signal argument is the status code. Anything other than 200 returns the screen
        // to the SMS step.
        QVERIFY(sms.first().first().toInt() != 200);
        QVERIFY(!security.smsSent());
    }

    // An empty nickname counts as no change rather than as too short. Three Chinese characters are
    // nine UTF-8 bytes yet get the same too-short message as "Bob", so the length is counted in
    // characters.
    void nicknameRefusals_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("message");
        QTest::newRow("unchanged") << "Alice"
                                   << "无改变";
        QTest::newRow("empty") << ""
                               << "无改变";
        QTest::newRow("three characters") << "Bob"
                                          << "昵称太短，需要大于4个字符";
        QTest::newRow("three Chinese characters") << "小明明"
                                                  << "昵称太短，需要大于4个字符";
    }
    void nicknameRefusals()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, message);
        // The spy proves that no update finished, in addition to the toast and the unchanged
        // nickname.
        QSignalSpy finished(m_user.data(), &UserController::userUpdateFinished);
        m_user->userUpdate("nickname", nickname);
        QCOMPARE(m_toasts, QStringList{LocaleState::tr(message)});
        QVERIFY(!finished.wait(200));
        QCOMPARE(m_user->userInfo().nickname, QStringLiteral("Alice"));
    }

    // Four characters are enough: the request goes out (and fails here, nothing listening).
    void fourCharacterNicknameIsSent()
    {
        QSignalSpy finished(m_user.data(), &UserController::userUpdateFinished);
        // Four characters pass the length rule, so a request goes out and fails against the closed
        // port.
        m_user->userUpdate("nickname", "Anna");
        QVERIFY(finished.wait(15000));
        // For this signal the status code is the second argument. The nickname stays "Alice"
        // because a failed update is not applied.
        QVERIFY(finished.first().at(1).toInt() != 200);
        QCOMPARE(m_user->userInfo().nickname, QStringLiteral("Alice"));
    }

    void emptyAvatarIsNoChange()
    {
        QSignalSpy finished(m_user.data(), &UserController::userUpdateFinished);
        // Empty image bytes count as no change. Cropping is off afterwards and no update is sent.
        m_user->updateCropImage(QByteArray());
        QCOMPARE(m_toasts, QStringList{LocaleState::tr(QStringLiteral("无改变"))});
        QVERIFY(!m_user->cropping());
        QVERIFY(!finished.wait(200));
    }

    void pickingAFileThatIsNoPicture()
    {
        QSignalSpy picked(m_user.data(), &UserController::imagePicked);
        // A file that is not an image returns false, shows one toast, leaves cropping off and the
        // picked image null, and emits no imagePicked.
        QVERIFY(!m_user->takePickedFile(QUrl::fromLocalFile(TestSupport::fixture("account/not-a-picture.png"))));
        QCOMPARE(m_toasts, QStringList{LocaleState::tr(QStringLiteral("文件不是图片"))});
        QVERIFY(!m_user->cropping());
        QVERIFY(m_user->pickedImage().isNull());
        QCOMPARE(picked.size(), 0);

        // A real 240×160 picture turns cropping on and emits imagePicked once. cancelPick then
        // turns cropping off, so later cases start from the same state.
        QVERIFY(m_user->takePickedFile(QUrl::fromLocalFile(TestSupport::fixture("account/landscape.png"))));
        QVERIFY(m_user->cropping());
        QCOMPARE(m_user->pickedImage().size(), QSize(240, 160));
        QCOMPARE(picked.size(), 1);
        m_user->cancelPick();
        QVERIFY(!m_user->cropping());
    }

    void masking_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("masked");
        // Traced rows: up to ten characters come back unchanged. Eleven and thirty characters give
        // the first ten plus four stars. Thirty-six characters also keep the last six after the
        // stars.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ten") << "0123456789"
                             << "0123456789";
        QTest::newRow("eleven") << "0123456789a"
                                << "0123456789****";
        QTest::newRow("thirty") << "0123456789abcdefghijklmnopqrst"
                                << "0123456789****";
        QTest::newRow("longer") << "0123456789abcdefghijklmnopqrstuvwxyz"
                                << "0123456789****uvwxyz";
    }
    void masking()
    {
        QFETCH(QString, value);
        QFETCH(QString, masked);
        // A static call, so the result depends only on the value and not on any session.
        QCOMPARE(UserController::maskCredential(value), masked);
    }

    void developerPageCopiesTheFullSecret()
    {
        // "secret" selects the auth pass of userBody: 36 characters, shown as the first ten, four
        // stars and the last six.
        QCOMPARE(m_user->maskedCredential("secret"), QStringLiteral("0123456789****uvwxyz"));
        // "key" returns the auth user. "token" returns an empty string even though the session
        // holds a token, so only the two broker credentials are served here.
        QCOMPARE(m_user->credential("key"), QStringLiteral("u7"));
        QCOMPARE(m_user->credential("token"), QString());
        // The copy puts the full unmasked pass on the clipboard and shows exactly one success
        // toast.
        m_user->copyCredential("secret");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(m_toasts, QStringList{LocaleState::tr(QStringLiteral("复制成功"))});
    }
};

QTEST_MAIN(TestUserSecurity)
#include "tst_usersecurity.moc"
