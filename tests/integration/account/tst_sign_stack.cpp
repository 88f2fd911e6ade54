// Sign-up, sign-in, restart, sign-out and password recovery against the running local stack: the
// sign-in controller drives the real cloud over HTTPS, the SMS codes come from the cloud's
// development path on loopback, and the session lives in a real settings store between "runs".
#include "AppStack.h"

#include "TestSupport.h"
#include "account/UserController.h"
#include "account/UserSignController.h"
#include "app/MyApp.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>
#include <QtTest>

using namespace stacktest;

class TestSignStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    QString m_storePath;
    QPointer<UserController> m_user;
    QString m_phone;
    QStringList m_toasts;
    QString m_token;

    static constexpr const char *firstPassword = "first-pass-1";
    static constexpr const char *secondPassword = "second-pass-2";

    // Opens a sign-in route as the screen would and answers its controller in the route's mode.
    UserSignController *openSign(const QString &route, const QString &mode)
    {
        Navigator::instance()->open(route, QVariant(), Navigator::ResultCallback());
        auto *sign = ControllerRegistry::instance().find<UserSignController>();
        if (sign)
            sign->changeType(mode);
        return sign;
    }

    // The code the cloud "sent" to the number, read from its loopback-only development path.
    QString smsCode(const QString &type)
    {
        QUrlQuery q;
        q.addQueryItem("phone", m_phone);
        q.addQueryItem("type", type);
        const Reply r = get(m_stack, m_stack.baseUrl + "/dev/sms?" + q.toString(QUrl::FullyEncoded));
        return r.code() == 200 ? r.body().toObject().value("code").toString() : QString();
    }

    // Asks for an SMS code through the controller and answers the code the cloud made.
    QString askSms(UserSignController *sign, const QString &type)
    {
        sign->setFormValue(type, "telphone", m_phone);
        sign->sendSms(type);
        if (!QTest::qWaitFor([&] { return sign->countdownRunning(); }, 15000))
            return {};
        return smsCode(type);
    }

    int profileCode()
    {
        int code = 0;
        m_user->getNetData([&](int c) { code = c; });
        // 0 when no answer came in time; the caller compares the code.
        (void)QTest::qWaitFor([&] { return code != 0; }, 15000);
        return code;
    }

    QJsonObject storeOnDisk()
    {
        CacheUtils::instance()->flush();
        QFile f(m_storePath);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject{{"unreadable", true}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
        QCOMPARE(applyStackConfig(m_stack), QString());
        QVERIFY(m_dir.isValid());
        m_storePath = QDir(m_dir.path()).filePath("settings.json");
        CacheUtils::open(m_storePath);
        MyApp::installRoutes();
        auto &registry = ControllerRegistry::instance();
        // Screens are "shown" at once: the sign-in controller's ready step runs on registration.
        registry.setFrameScheduler([](std::function<void()> f) { f(); });
        m_user = registry.put<UserController>(new UserController(nullptr), true);
        QVERIFY(!m_user->signedIn());
        connect(ToastLayer::instance(), &ToastLayer::toastChanged, this, [this] {
            if (ToastLayer::instance()->toastVisible())
                m_toasts << ToastLayer::instance()->toastText();
        });
        // A number nobody has: the stack may have served earlier runs.
        m_phone = QStringLiteral("135%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
    }

    void cleanupTestCase()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    void signUpWithTheSmsCode()
    {
        UserSignController *sign = openSign("/user/signup", "signup");
        QVERIFY(sign);
        const QString code = askSms(sign, "signup");
        QVERIFY2(code.size() == 6, "no SMS code for the sign-up");
        // A second request while the countdown runs is refused here, not by the cloud.
        m_toasts.clear();
        sign->sendSms("signup");
        QCOMPARE(m_toasts, QStringList{LocaleState::tr("验证等待", {{"sec", sign->countdownSeconds()}})});

        sign->setFormValue("signup", "smsCode", code);
        sign->setFormValue("signup", "password", firstPassword);
        sign->setAgreed(true);
        sign->signUpSubmit();
        QVERIFY(QTest::qWaitFor([&] { return m_user->signedIn(); }, 15000));
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance()->stackNames(), QStringList{"/"}, 5000);
        QCOMPARE(m_user->userInfo().telphone, m_phone);
        QVERIFY(!m_user->token().isEmpty());
        QVERIFY(!m_user->userInfo().authKey.isEmpty());
        QCOMPARE(CacheUtils::instance()->readJson("user_info").toObject().value("token").toString(), m_user->token());
        QCOMPARE(profileCode(), 200);
    }

    // The account's data goes; the installation's language and theme stay.
    void signOutErasesTheAccountData()
    {
        QVERIFY(m_user->signedIn());
        CacheUtils::instance()->write("app_locale", "en");
        CacheUtils::instance()->write("app_theme", "dark");
        m_user->signOut();
        QVERIFY(!m_user->signedIn());
        const QJsonObject onDisk = storeOnDisk();
        QVERIFY(!onDisk.contains("user_info"));
        QCOMPARE(onDisk.value("app_locale").toString(), QStringLiteral("en"));
        QCOMPARE(onDisk.value("app_theme").toString(), QStringLiteral("dark"));
        QCOMPARE(LocaleState::instance()->localeString(), QStringLiteral("en"));
        CacheUtils::instance()->remove("app_locale");
        CacheUtils::instance()->remove("app_theme");
        // Signed out, a call that needs the token is not sent.
        QCOMPARE(profileCode(), 203);
    }

    void signInWithThePassword()
    {
        UserSignController *sign = openSign("/user/signin", "signin");
        QVERIFY(sign);
        sign->setFormValue("signin", "telphone", m_phone);
        sign->setFormValue("signin", "password", firstPassword);
        sign->signInSubmit();
        QVERIFY(QTest::qWaitFor([&] { return m_user->signedIn(); }, 15000));
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance()->depth(), 1, 5000);
        m_token = m_user->token();
        QVERIFY(!m_token.isEmpty());
        QCOMPARE(profileCode(), 200);
    }

    void restartKeepsTheSession()
    {
        CacheUtils::instance()->flush();
        // The secrets of the session never reach the file in the clear.
        QFile f(m_storePath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains(m_token.toUtf8()));
        f.close();

        // A new run: the store opened again and a new session object restored from it.
        ControllerRegistry::instance().reset();
        CacheUtils::open(m_storePath);
        ControllerRegistry::instance().setFrameScheduler([](std::function<void()> f) { f(); });
        m_user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        QVERIFY(m_user->signedIn());
        QCOMPARE(m_user->token(), m_token);
        QCOMPARE(m_user->userInfo().telphone, m_phone);
        QCOMPARE(profileCode(), 200);

        m_user->signOut();
        QVERIFY(!m_user->signedIn());
        QVERIFY(!storeOnDisk().contains("user_info"));
    }

    void recoverThePasswordAndSignInWithTheNewOne()
    {
        UserSignController *sign = openSign("/user/recover", "recover");
        QVERIFY(sign);
        const QString code = askSms(sign, "recover");
        QVERIFY2(code.size() == 6, "no SMS code for the recovery");
        sign->setFormValue("recover", "smsCode", code);
        sign->setFormValue("recover", "newPassword", secondPassword);
        sign->recoverSubmit();
        QVERIFY(QTest::qWaitFor([&] { return sign->mode() == QLatin1String("signin"); }, 15000));
        QCOMPARE(sign->signInForm().value("telphone").toString(), m_phone);
        QCOMPARE(sign->recoverForm().value("newPassword").toString(), QString());
        QVERIFY(!m_user->signedIn());

        // The old password no longer opens the account: the cloud's message, no session.
        m_toasts.clear();
        sign->setFormValue("signin", "password", firstPassword);
        sign->signInSubmit();
        QVERIFY(QTest::qWaitFor([&] { return !m_toasts.isEmpty(); }, 15000));
        QVERIFY(!m_user->signedIn());
        QCOMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/user/recover"));

        sign->setFormValue("signin", "password", secondPassword);
        sign->signInSubmit();
        QVERIFY(QTest::qWaitFor([&] { return m_user->signedIn(); }, 15000));
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance()->depth(), 1, 5000);
        QCOMPARE(m_user->userInfo().telphone, m_phone);
        QVERIFY(m_user->token() != m_token);
        QCOMPARE(profileCode(), 200);
    }
};

QTEST_MAIN(TestSignStack)
#include "tst_sign_stack.moc"
