// The sign-in controller: the three checks, the SMS button and its countdown, and the three submits
// against a scripted HTTPS cloud on loopback.
#include "LoopbackCloud.h"
#include "TestSupport.h"
#include "account/UserController.h"
#include "account/UserSignController.h"
#include "app/AppRoutes.h"
#include "app/MyApp.h"
#include "cloud/HttpsUtils.h"
#include "controls/ToastLayer.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/DeviceInfo.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks up the UTF-8 key in the current locale and fills in the named parameters, as the
// controllers do when they show a message.
QString t(const char *key, const QVariantMap &params = {})
{
    return LocaleState::tr(QString::fromUtf8(key), params);
}

// A complete user record for the given number and token. The auth user "u7" is what sign-in stores
// as authKey.
QJsonObject userBody(const QString &phone, const QString &token)
{
    return QJsonObject{{"uid", 7},
                       {"nickname", "n"},
                       {"telphone", phone},
                       {"token", token},
                       {"auth", QJsonObject{{"user", "u7"}, {"pass", "p7"}}}};
}

} // namespace

// Each case starts from an emptied store, no scripted handler, a fresh registry holding a
// signed-out UserController, and an empty toast list. The LoopbackCloud started once records every
// request, which lets cases count what was sent.
class TestUserSign : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        const QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        MyApp::installRoutes();
        // Toasts are what the user learns: record every one shown.
        connect(ToastLayer::instance(), &ToastLayer::toastChanged, this, [this] {
            if (ToastLayer::instance()->toastVisible())
                m_toasts << ToastLayer::instance()->toastText();
        });
    }

    void init()
    {
        m_toasts.clear();
        m_cloud.clearRequests();
        m_cloud.setHandler({});
        // Set on every init because smsPipelineFailureSaysRetry points the address at a closed
        // port.
        Config::set(QStringLiteral("apiUrl"), m_cloud.url());
        Navigator::instance()->reset();
        auto &registry = ControllerRegistry::instance();
        registry.reset();
        registry.setFrameScheduler([](std::function<void()> f) { f(); });
        // The store is cleared before the UserController is created, so every case begins signed
        // out.
        CacheUtils::instance()->clear();
        m_user = registry.put<UserController>(new UserController(nullptr), true);
    }

    void cleanup()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
        // A submit raises a loading indicator. Closing all of them keeps loadingCount from
        // carrying into the next case.
        ToastLayer::instance()->closeAllLoading();
    }

    void checks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("telphone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("message"); // empty: the check passes

        const QString good = QStringLiteral("13812345678");
        // Sign-in checks the number first: it must be present and eleven digits starting with 1.
        // Then only the password's presence matters, so one character passes and the agreement is
        // not needed.
        QTest::newRow("sign-in: no number") << "signin"
                                            << ""
                                            << ""
                                            << "secret" << false << "输入手机号";
        QTest::newRow("sign-in: 10 digits") << "signin"
                                            << "1381234567"
                                            << ""
                                            << "secret" << false << "手机号错误";
        QTest::newRow("sign-in: 12 digits") << "signin"
                                            << "138123456789"
                                            << ""
                                            << "secret" << false << "手机号错误";
        QTest::newRow("sign-in: 11 digits from 2") << "signin"
                                                   << "23812345678"
                                                   << ""
                                                   << "secret" << false << "手机号错误";
        QTest::newRow("sign-in: no password") << "signin" << good << ""
                                              << "" << false << "输入密码";
        QTest::newRow("sign-in: one-character password") << "signin" << good << ""
                                                         << "x" << false << "";

        // Sign-up checks, in order: number, code present, code has six digits, password present,
        // password length, agreement. Five characters are too short and six pass.
        QTest::newRow("sign-up: no number") << "signup"
                                            << ""
                                            << "123456"
                                            << "secret" << true << "输入手机号";
        QTest::newRow("sign-up: 12 digits") << "signup"
                                            << "138123456789"
                                            << "123456"
                                            << "secret" << true << "手机号错误";
        QTest::newRow("sign-up: no code") << "signup" << good << ""
                                          << "secret" << true << "输入手机验证码";
        QTest::newRow("sign-up: five digits") << "signup" << good << "12345"
                                              << "secret" << true << "手机验证码错误";
        // "a123456" passes, so the code check looks for six digits and ignores other characters.
        QTest::newRow("sign-up: letter and six digits") << "signup" << good << "a123456"
                                                        << "secret" << true << "";
        QTest::newRow("sign-up: no password") << "signup" << good << "123456"
                                              << "" << true << "输入密码";
        QTest::newRow("sign-up: five-character password") << "signup" << good << "123456"
                                                          << "12345" << true << "密码太短";
        // Every other field is valid, so the missing agreement is the only failure left.
        QTest::newRow("sign-up: not agreed") << "signup" << good << "123456"
                                             << "123456" << false << "同意协议";
        QTest::newRow("sign-up: all good") << "signup" << good << "654321"
                                           << "123456" << true << "";

        // Recovery uses "newPassword" and its own message for it. "abc" is too short, "abcdef"
        // passes, and agreement plays no part.
        QTest::newRow("recover: no number") << "recover"
                                            << ""
                                            << "123456"
                                            << "secret" << false << "输入手机号";
        QTest::newRow("recover: 10 digits") << "recover"
                                            << "1381234567"
                                            << "123456"
                                            << "secret" << false << "手机号错误";
        QTest::newRow("recover: no code") << "recover" << good << ""
                                          << "secret" << false << "输入手机验证码";
        QTest::newRow("recover: five digits") << "recover" << good << "12345"
                                              << "secret" << false << "手机验证码错误";
        QTest::newRow("recover: no new password") << "recover" << good << "123456"
                                                  << "" << false << "输入新密码";
        QTest::newRow("recover: short new password") << "recover" << good << "123456"
                                                     << "abc" << false << "密码太短";
        QTest::newRow("recover: all good, agreement not needed") << "recover" << good << "a123456"
                                                                 << "abcdef" << false << "";
    }
    void checks()
    {
        QFETCH(QString, form);
        QFETCH(QString, telphone);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(bool, agreed);
        QFETCH(QString, message);

        UserSignController sign;
        sign.setUserController(m_user);
        sign.setAgreed(agreed);
        sign.setFormValue(form, "telphone", telphone);
        sign.setFormValue(form, "smsCode", code);
        sign.setFormValue(form, form == "recover" ? "newPassword" : "password", password);
        // Each form has its own check method. The row's form name selects it.
        const bool ok = form == "signin" ? sign.signInCheck()
            : form == "signup"           ? sign.signUpCheck()
                                         : sign.recoverCheck();
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(m_toasts, message.isEmpty() ? QStringList() : QStringList{t(message.toUtf8().constData())});

        // A failed check sends nothing: a later request that is sent arrives alone.
        if (!ok) {
            // Any request that does get through is answered 400.
            m_cloud.setHandler([](const LoopbackCloud::Request &) { return LoopbackCloud::answer(400, "no"); });
            // The refused submit runs the same check again and must send nothing.
            form == "signin" ? sign.signInSubmit() : form == "signup" ? sign.signUpSubmit() : sign.recoverSubmit();
            bool done = false;
            // A probe request after the submit. When its callback runs, the cloud's log must hold
            // the probe alone.
            HttpsUtils().post(RequestBodyModel::of("public/app_update"), [&](const QJsonObject &) { done = true; });
            QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
            QCOMPARE(m_cloud.requests().size(), 1);
            QCOMPARE(m_cloud.requests().first().path, QStringLiteral("public/app_update"));
        }
    }

    // Traced rows: every mode other than signup and signin gets the recovery title.
    void titles_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("signup") << "signup"
                                << "注册";
        QTest::newRow("signin") << "signin"
                                << "登录";
        QTest::newRow("recover") << "recover"
                                 << "找回密码";
        QTest::newRow("anything else") << "other"
                                       << "找回密码";
    }
    void titles()
    {
        QFETCH(QString, mode);
        QFETCH(QString, title);
        UserSignController sign;
        // A new controller starts in sign-in mode with an empty title. The title is set only by
        // changeType.
        QCOMPARE(sign.mode(), QStringLiteral("signin"));
        QCOMPARE(sign.title(), QString());
        sign.changeType(mode);
        // The mode is stored as given, even the unknown "other".
        QCOMPARE(sign.mode(), mode);
        QCOMPARE(sign.title(), t(title.toUtf8().constData()));
    }

    void smsCountdown()
    {
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            return r.path == "sms/signup" ? LoopbackCloud::answer(200, "sent") : LoopbackCloud::answer(404, "?");
        });
        UserSignController sign;
        QCOMPARE(sign.smsButtonText(), t("获取验证码"));
        QCOMPARE(sign.countdownSeconds(), 60);
        QVERIFY(!sign.countdownRunning());
        QStringList texts;
        connect(&sign, &UserSignController::smsButtonTextChanged, this, [&] { texts << sign.smsButtonText(); });

        // No ticks of their own until the waiting case is seen.
        sign.setTickInterval(24 * 3600 * 1000);
        sign.setFormValue("signup", "telphone", "13812345678");
        // The sign-up request carries type 0 and the sign-up form's number. The countdown starts
        // only once the 200 answer arrives.
        sign.sendSms("signup");
        QTRY_VERIFY_WITH_TIMEOUT(sign.countdownRunning(), 20000);
        const auto sent = m_cloud.requestsTo("sms/signup");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, (QJsonObject{{"type", 0}, {"telphone", "13812345678"}}));
        // The requested type is recorded in the recover form even for a sign-up SMS.
        QCOMPARE(sign.recoverForm().value("type").toString(), QStringLiteral("signup"));
        // One text change showing 60 s, while the counter already reads 59: the text shows the
        // value before each decrement.
        QCOMPARE(texts, QStringList{t("验证等待按钮", {{"sec", 60}})});
        QCOMPARE(sign.countdownSeconds(), 59);
        // The toast is the cloud's own message, not a translated one.
        QCOMPARE(m_toasts, QStringList{"sent"});

        // While it runs: the waiting toast, nothing sent.
        m_toasts.clear();
        // While the countdown runs, a second send shows the waiting toast with the 59 s still left
        // and sends nothing.
        sign.sendSms("signup");
        QCOMPARE(m_toasts, QStringList{t("验证等待", {{"sec", 59}})});

        // The countdown runs down on its own: 60 … 1, then the normal text.
        sign.setTickInterval(1);
        QTRY_VERIFY_WITH_TIMEOUT(!sign.countdownRunning(), 20000);
        // The texts run from 60 down to 1, then the normal button text returns and the counter is
        // back at 60.
        QStringList expected;
        for (int s = 60; s >= 1; --s)
            expected << t("验证等待按钮", {{"sec", s}});
        expected << t("获取验证码");
        QCOMPARE(texts, expected);
        QCOMPARE(sign.countdownSeconds(), 60);

        // After it ended a new request goes out; the one refused while waiting never did.
        sign.sendSms("signup");
        QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo("sms/signup").size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(sign.countdownRunning(), 20000);
        // Two requests in all: the first and this one. The send refused during the countdown never
        // reached the cloud.
        QCOMPARE(m_cloud.requests().size(), 2);
    }

    void smsRefusedNumbers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("telphone");
        QTest::addColumn<QString>("message");
        QTest::newRow("sign-up, empty") << "signup"
                                        << ""
                                        << "输入手机号";
        QTest::newRow("sign-up, 10 digits") << "signup"
                                            << "1381234567"
                                            << "手机号错误";
        QTest::newRow("recover, empty") << "recover"
                                        << ""
                                        << "输入手机号";
        QTest::newRow("recover, from 2") << "recover"
                                         << "23812345678"
                                         << "手机号错误";
    }
    // A refused number shows its message, starts no countdown and leaves the recover form's type
    // unset, so the refusal comes before the type is recorded.
    void smsRefusedNumbers()
    {
        QFETCH(QString, type);
        QFETCH(QString, telphone);
        QFETCH(QString, message);
        UserSignController sign;
        // The other form's number is not the one asked for.
        sign.setFormValue(type == "signup" ? "recover" : "signup", "telphone", "13812345678");
        sign.setFormValue(type, "telphone", telphone);
        sign.sendSms(type);
        QCOMPARE(m_toasts, QStringList{t(message.toUtf8().constData())});
        QVERIFY(!sign.countdownRunning());
        QCOMPARE(sign.recoverForm().value("type"), QVariant());
    }

    void smsRecoverAndRefusedByTheCloud()
    {
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            // Only the recover path gets status 410. Both answers carry the same message, which
            // becomes the toast.
            return LoopbackCloud::answer(r.path == "sms/recover" ? 410 : 404, "unknown number");
        });
        UserSignController sign;
        sign.setFormValue("recover", "telphone", "13912345678");
        sign.sendSms("recover");
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{"unknown number"}, 20000);
        // A recovery SMS is sent with type 1.
        QCOMPARE(m_cloud.requestsTo("sms/recover").first().body,
                 (QJsonObject{{"type", 1}, {"telphone", "13912345678"}}));
        QCOMPARE(sign.recoverForm().value("type").toString(), QStringLiteral("recover"));
        // An answer other than 200 starts no countdown.
        QVERIFY(!sign.countdownRunning());
        QCOMPARE(sign.smsButtonText(), t("获取验证码"));
    }

    void smsPipelineFailureSaysRetry()
    {
        // A port nobody listens on: the exchange fails below HTTP.
        QTcpServer probe;
        // Port 0 picks a free port. Closing the server frees it, so nothing listens there.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        Config::set(QStringLiteral("apiUrl"), QStringLiteral("https://127.0.0.1:%1").arg(port));

        UserSignController sign;
        sign.setFormValue("signup", "telphone", "13812345678");
        sign.sendSms("signup");
        // A failure below HTTP sets the button text to the retry text and starts no countdown, so
        // the counter stays at 60.
        QTRY_COMPARE_WITH_TIMEOUT(sign.smsButtonText(), t("重试"), 20000);
        QVERIFY(!sign.countdownRunning());
        QCOMPARE(sign.countdownSeconds(), 60);
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 20000);
        // The pipeline reports the failed exchange as a 500 toast.
        QCOMPARE(m_toasts.first(), QStringLiteral("Internal Server Error (500)"));
    }

    void signInSuccessReplacesTheRouteWithTheStartScreen()
    {
        const QJsonObject body = userBody("13812345678", "token-1");
        // Only the password "pw" is accepted. Anything else gets 401 with the message "wrong".
        m_cloud.setHandler([body](const LoopbackCloud::Request &r) {
            if (r.path == "user/signin" && r.body.value("password") == "pw")
                return LoopbackCloud::answer(200, "welcome", body);
            return LoopbackCloud::answer(401, "wrong");
        });
        // Opening the sign-in route creates and registers its controller on top of the start
        // screen.
        Navigator::instance()->open("/user/signin", QVariant(), Navigator::ResultCallback());
        QCOMPARE(Navigator::instance()->stackNames(), (QStringList{"/", "/user/signin"}));
        // A QPointer is used because the controller is deleted when its route goes.
        QPointer<UserSignController> sign = ControllerRegistry::instance().find<UserSignController>();
        QVERIFY(sign);
        // The client information arrives on the next turn of the loop.
        QTRY_VERIFY_WITH_TIMEOUT(!sign->clientInfo().isEmpty(), 20000);
        QCOMPARE(sign->clientInfo(), DeviceInfo::getDeviceInfo());

        sign->setFormValue("signin", "telphone", "13812345678");
        sign->setFormValue("signin", "password", "wrong");
        sign->signInSubmit();
        // The loading indicator is up as soon as the submit starts, before any answer.
        QCOMPARE(ToastLayer::instance()->loadingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{"wrong"}, 20000);
        // A refusal leaves the screen and the session as they were.
        QCOMPARE(ToastLayer::instance()->loadingCount(), 0);
        QCOMPARE(Navigator::instance()->depth(), 2);
        QVERIFY(!m_user->signedIn());
        // The refused password stays in the form so it can be corrected.
        QCOMPARE(sign->signInForm().value("password").toString(), QStringLiteral("wrong"));

        sign->setFormValue("signin", "password", "pw");
        sign->signInSubmit();
        // Success replaces the route with the start screen, so depth drops to 1.
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance()->depth(), 1, 20000);
        QCOMPARE(m_toasts.last(), QStringLiteral("welcome"));
        QCOMPARE(ToastLayer::instance()->loadingCount(), 0);
        QVERIFY(m_user->signedIn());
        QCOMPARE(m_user->token(), QStringLiteral("token-1"));
        QCOMPARE(m_user->userInfo().authKey, QStringLiteral("u7"));
        QCOMPARE(CacheUtils::instance()->readJson("user_info").toObject(), body);

        const auto sent = m_cloud.requestsTo("user/signin");
        QCOMPARE(sent.size(), 2);
        // The device field is the client information as a JSON object. With the earlier wrong
        // attempt, two sign-in requests were sent in all.
        QCOMPARE(sent.last().body.value("device").toObject(), QJsonObject::fromVariantMap(DeviceInfo::getDeviceInfo()));
        QCOMPARE(sent.last().body.value("telphone").toString(), QStringLiteral("13812345678"));
        // Sign-in goes without token and signature.
        QVERIFY(sent.last().headers.value("token").isEmpty());
        QVERIFY(sent.last().headers.value("sign").isEmpty());
        // The sign-in route is gone, and its controller with it.
        QTRY_VERIFY_WITH_TIMEOUT(!sign, 20000);
        QVERIFY(!ControllerRegistry::instance().isRegistered<UserSignController>());
    }

    void signInBodyThatIsNoUserRecordIsNoSession()
    {
        m_cloud.setHandler([](const LoopbackCloud::Request &) {
            // A 200 answer whose uid is text: the success toast shows, and then the network-error
            // toast when the record is refused.
            return LoopbackCloud::answer(200, "welcome", QJsonObject{{"uid", "seven"}, {"token", "t"}});
        });
        Navigator::instance()->open("/user/signin", QVariant(), Navigator::ResultCallback());
        auto *sign = ControllerRegistry::instance().find<UserSignController>();
        sign->setFormValue("signin", "telphone", "13812345678");
        sign->setFormValue("signin", "password", "pw");
        sign->signInSubmit();
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, 20000);
        QCOMPARE(m_toasts, (QStringList{"welcome", t("网络异常")}));
        QVERIFY(!m_user->signedIn());
        // No session, nothing stored, and the sign-in route stays open.
        QCOMPARE(Navigator::instance()->depth(), 2);
        QVERIFY(!CacheUtils::instance()->contains("user_info"));
    }

    void signUpSuccessResetsTheForm()
    {
        const QJsonObject body = userBody("13812345678", "token-2");
        m_cloud.setHandler([body](const LoopbackCloud::Request &r) {
            return r.path == "user/signup" ? LoopbackCloud::answer(200, "registered", body)
                                           : LoopbackCloud::answer(404, "?");
        });
        Navigator::instance()->open("/user/signup", QVariant(), Navigator::ResultCallback());
        auto *sign = ControllerRegistry::instance().find<UserSignController>();
        sign->setFormValue("signup", "telphone", "13812345678");
        sign->setFormValue("signup", "smsCode", "123456");
        sign->setFormValue("signup", "password", "123456");
        sign->setAgreed(true);
        // The controller goes with its route: what it showed last is recorded as it changes.
        QVariantMap lastForm;
        bool lastAgreed = true;
        // Connected with the controller as context, so the connections end when the route deletes
        // it. The captured locals outlive them because the case waits on the route change.
        connect(sign, &UserSignController::signUpFormChanged, sign, [&] { lastForm = sign->signUpForm(); });
        connect(sign, &UserSignController::agreedChanged, sign, [&] { lastAgreed = sign->agreed(); });
        sign->signUpSubmit();
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance()->depth(), 1, 20000);
        // After success the sign-up form is back to its initial values and the agreement is
        // cleared.
        QCOMPARE(lastForm, UserSignController::initialSignUpForm());
        QVERIFY(!lastAgreed);
        QVERIFY(m_user->signedIn());
        QCOMPARE(m_user->token(), QStringLiteral("token-2"));
        const auto sent = m_cloud.requestsTo("user/signup");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body.value("smsCode").toString(), QStringLiteral("123456"));
        QCOMPARE(sent.first().body.value("password").toString(), QStringLiteral("123456"));
    }

    void recoveryResetsItsFormAndFillsTheSignInNumber()
    {
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            return r.path == "user/recover" ? LoopbackCloud::answer(200, "password set")
                                            : LoopbackCloud::answer(404, "?");
        });
        UserSignController sign;
        sign.setUserController(m_user);
        // The sign-in form is filled with another number and a password to show that recovery
        // overwrites the number and clears the password.
        sign.setFormValue("signin", "telphone", "13800000000");
        sign.setFormValue("signin", "password", "old one");
        sign.changeType("recover");
        sign.setFormValue("recover", "telphone", "13912345678");
        sign.setFormValue("recover", "smsCode", "123456");
        sign.setFormValue("recover", "newPassword", "abcdef");
        sign.recoverSubmit();
        // Success switches back to sign-in mode, with the sign-in title.
        QTRY_COMPARE_WITH_TIMEOUT(sign.mode(), QStringLiteral("signin"), 20000);
        QCOMPARE(sign.title(), t("登录"));
        QCOMPARE(m_toasts, QStringList{"password set"});
        QCOMPARE(sign.signInForm().value("telphone").toString(), QStringLiteral("13912345678"));
        QCOMPARE(sign.signInForm().value("password").toString(), QString());
        // The whole recover form is reset, including the type and the device map.
        QCOMPARE(sign.recoverForm(),
                 (QVariantMap{
                     {"telphone", ""}, {"type", ""}, {"smsCode", ""}, {"newPassword", ""}, {"device", QVariantMap()}}));
        QCOMPARE(m_cloud.requestsTo("user/recover").first().body.value("newPassword").toString(),
                 QStringLiteral("abcdef"));
        // Recovery signs nobody in.
        QVERIFY(!m_user->signedIn());
    }

    void formsAreKeptWhileSwitching()
    {
        UserSignController sign;
        // Each form is stored separately, so switching modes loses none of them.
        sign.setFormValue("signin", "telphone", "1");
        sign.changeType("signup");
        sign.setFormValue("signup", "telphone", "2");
        sign.changeType("recover");
        sign.setFormValue("recover", "telphone", "3");
        sign.changeType("signin");
        QCOMPARE(sign.signInForm().value("telphone").toString(), QStringLiteral("1"));
        QCOMPARE(sign.signUpForm().value("telphone").toString(), QStringLiteral("2"));
        QCOMPARE(sign.recoverForm().value("telphone").toString(), QStringLiteral("3"));
    }

    void clientInfoNotYetReadSendsAnEmptyDevice()
    {
        m_cloud.setHandler([](const LoopbackCloud::Request &) { return LoopbackCloud::answer(400, "no"); });
        // Not registered: no ready step, so the client information was never read.
        UserSignController sign;
        sign.setFormValue("signin", "telphone", "13812345678");
        sign.setFormValue("signin", "password", "pw");
        sign.signInSubmit();
        QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requests().size(), 1, 20000);
        // The device field is sent as an empty object, not left out.
        QCOMPARE(m_cloud.requests().first().body.value("device"), QJsonValue(QJsonObject()));
    }

    void openingTheSignInScreenErasesTheStore()
    {
        m_user->updateUserInfo(userBody("13812345678", "token-3"));
        CacheUtils::instance()->write("app_locale", "en");
        CacheUtils::instance()->write("app_theme", "dark");
        // Opening any sign screen erases the store's account data. Locale and theme survive, while
        // "user_info" goes.
        Navigator::instance()->open("/user/recover", QVariant(), Navigator::ResultCallback());
        auto *sign = ControllerRegistry::instance().find<UserSignController>();
        QVERIFY(sign);
        QVERIFY(CacheUtils::instance()->contains("app_locale"));
        QVERIFY(CacheUtils::instance()->contains("app_theme"));
        QVERIFY(!CacheUtils::instance()->contains("user_info"));
        // The session in memory stays until the application ends.
        QVERIFY(m_user->signedIn());
    }

    void agreementLinksOpenTheConfiguredPages()
    {
        QList<QUrl> opened;
        // Each URL is recorded and reported as opened, so no failure toast should follow.
        Utils::setUrlOpener([&](const QUrl &url) {
            opened << url;
            return true;
        });
        Config::set(QStringLiteral("web"),
                    QJsonObject{{"agreement", "https://example.invalid/agreement"},
                                {"privacy", "https://example.invalid/privacy"}});
        UserSignController sign;
        sign.openAgreement();
        sign.openPrivacy();
        // The default opener is restored before the comparison, so a failing QCOMPARE cannot leave
        // the stub installed.
        Utils::setUrlOpener({});
        QCOMPARE(opened,
                 (QList<QUrl>{QUrl("https://example.invalid/agreement"), QUrl("https://example.invalid/privacy")}));
        QVERIFY(m_toasts.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    LoopbackCloud m_cloud;
    QStringList m_toasts;
    QPointer<UserController> m_user;
};

QTEST_MAIN(TestUserSign)
#include "tst_usersign.moc"
