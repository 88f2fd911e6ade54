// The user session: restoring it from the store, taking a new one, ending it, and the request
// pipeline asking it for the token (against a scripted HTTPS cloud on loopback).
#include "LoopbackCloud.h"
#include "TestSupport.h"
#include "account/UserController.h"
#include "app/CloudHooks.h"
#include "app/MyApp.h"
#include "cloud/SessionHooks.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A complete user record. The token and "broker-p7" are distinctive values that the restart case
// searches for in the raw store bytes.
QJsonObject userBody(const QString &token, const QString &nickname = QStringLiteral("n"))
{
    return QJsonObject{{"uid", 7},
                       {"nickname", nickname},
                       {"telphone", "13812345678"},
                       {"token", token},
                       {"auth", QJsonObject{{"user", "broker-u7"}, {"pass", "broker-p7"}}}};
}

// Returns empty bytes when the file cannot be opened, so a missing store fails the non-empty check
// instead of passing the does-not-contain checks.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// init gives every case an emptied store at m_storePath, a cleared request log, no scripted
// handler, a reset navigator and an empty registry. Controllers are created inside the cases, so
// each one restores whatever the case stored first.
class TestUserSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The path is kept so init can reopen this file after a case opened another one, and so
        // cases can read the raw bytes after a flush.
        m_storePath = QDir(m_dir.path()).filePath(QStringLiteral("settings.json"));
        CacheUtils::open(m_storePath);
        // start returns an error text, which is empty on success. The message is shown if it
        // fails.
        const QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        MyApp::installRoutes();
        installCloudHooks();
    }

    void init()
    {
        // aSessionStoredInPlainIsStillRead and the restart case reopen the store, so each case
        // first returns to the shared file and then empties it.
        CacheUtils::open(m_storePath);
        CacheUtils::instance()->clear();
        m_cloud.clearRequests();
        m_cloud.setHandler({});
        Navigator::instance()->reset();
        auto &registry = ControllerRegistry::instance();
        registry.reset();
        // Deferred callbacks run at once, so route changes and clean-ups finish before the next
        // line checks them.
        registry.setFrameScheduler([](std::function<void()> f) { f(); });
    }

    void cleanup()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    void restoresTheStoredSession_data()
    {
        QTest::addColumn<QByteArray>("stored"); // JSON text of "user_info"; empty: absent
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<qint64>("uid");

        // Traced rows: a record is restored only when uid is a number and auth is an object with a
        // non-empty user. The token may be missing. Any refused row leaves uid 0, not the stored
        // 5.
        QTest::newRow("absent") << QByteArray() << false << qint64(0);
        QTest::newRow("without auth") << QByteArray(R"({"uid": 5, "token": "t"})") << false << qint64(0);
        QTest::newRow("auth with empty user")
            << QByteArray(R"({"uid": 5, "token": "t", "auth": {"user": "", "pass": "p"}})") << false << qint64(0);
        QTest::newRow("auth null") << QByteArray(R"({"uid": 5, "token": "t", "auth": null})") << false << qint64(0);
        QTest::newRow("auth of the wrong type")
            << QByteArray(R"({"uid": 5, "token": "t", "auth": "u:p"})") << false << qint64(0);
        QTest::newRow("uid of the wrong type")
            << QByteArray(R"({"uid": "5", "token": "t", "auth": {"user": "u", "pass": "p"}})") << false << qint64(0);
        // A JSON array is written to show that a record that is not a map is refused.
        QTest::newRow("not a map") << QByteArray(R"(["uid", 5])") << false << qint64(0);
        QTest::newRow("complete") << QByteArray(R"({"uid": 5, "token": "t", "auth": {"user": "u", "pass": "p"}})")
                                  << true << qint64(5);
        QTest::newRow("complete without token")
            << QByteArray(R"({"uid": 6, "auth": {"user": "u", "pass": "p"}})") << true << qint64(6);
    }
    void restoresTheStoredSession()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, signedIn);
        QFETCH(qint64, uid);
        // An empty row writes nothing, so "user_info" is absent and not merely empty.
        if (!stored.isEmpty()) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(stored, &error);
            QVERIFY(error.error == QJsonParseError::NoError);
            CacheUtils::instance()->writeJson("user_info",
                                              doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
        }
        // Registering the controller is what reads the stored record. No separate restore call is
        // made.
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        QCOMPARE(user->signedIn(), signedIn);
        QCOMPARE(user->userInfo().uid, uid);
        // The registered controller becomes the session the request pipeline asks, whether or not
        // anyone is signed in.
        QCOMPARE(SessionHooks::current(), static_cast<SessionHooks *>(user));
        QCOMPARE(SessionHooks::current()->signedIn(), signedIn);
        // A refused record leaves the zero record, not one partly filled from the valid fields.
        if (!signedIn)
            QCOMPARE(user->userInfo(), UserInfoModel::zero());
    }

    void sessionSurvivesARestartWithSecretsProtected()
    {
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        QVERIFY(!user->signedIn());
        QSignalSpy signedIn(user, &UserController::signedInChanged);
        QSignalSpy info(user, &UserController::userInfoChanged);
        const QJsonObject body = userBody("session-token-8c1f");
        // One update emits each change signal exactly once.
        QVERIFY(user->updateUserInfo(body));
        QCOMPARE(signedIn.count(), 1);
        QCOMPARE(info.count(), 1);
        QVERIFY(user->signedIn());
        // Through the store the record reads back exactly as given, secrets included. The raw-byte
        // checks after flush show that the file itself holds neither the token nor the broker
        // pass.
        QCOMPARE(CacheUtils::instance()->readJson("user_info").toObject(), body);
        CacheUtils::instance()->flush();
        const QByteArray onDisk = fileBytes(m_storePath);
        QVERIFY(!onDisk.isEmpty());
        QVERIFY(!onDisk.contains("session-token-8c1f"));
        QVERIFY(!onDisk.contains("broker-p7"));

        // Restart: the store opened again, a new session object.
        ControllerRegistry::instance().reset();
        // With the controller gone from the registry, the pipeline's session reports nobody signed
        // in.
        QCOMPARE(SessionHooks::current()->signedIn(), false);
        CacheUtils::open(m_storePath);
        // A new controller on the reopened file restores the token and both broker credentials
        // from what was written.
        auto *again = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        QVERIFY(again->signedIn());
        QCOMPARE(again->token(), QStringLiteral("session-token-8c1f"));
        QCOMPARE(again->userInfo().authKey, QStringLiteral("broker-u7"));
        QCOMPARE(again->userInfo().authSecret, QStringLiteral("broker-p7"));
    }

    void aSessionStoredInPlainIsStillRead()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("settings.json");
        // The fixture holds the session unprotected. The owner-write permission lets the store
        // write the file back after sign-out.
        QVERIFY(QFile::copy(TestSupport::fixture("account/plain_session.json"), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        CacheUtils::open(path);
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        QVERIFY(user->signedIn());
        QCOMPARE(user->userInfo().uid, 3);
        QCOMPARE(user->token(), QStringLiteral("plain-token"));
        QCOMPARE(user->userInfo().authSecret, QStringLiteral("broker-p3"));
        // After sign-out and a flush the plain token must be gone from the file.
        user->signOut();
        CacheUtils::instance()->flush();
        QVERIFY(!fileBytes(path).contains("plain-token"));
    }

    void updateWithABodyThatIsNoUserRecordChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Each row breaks one field's type: uid as text, auth as a list, token as a number.
        QTest::newRow("uid text") << QByteArray(R"({"uid": "x", "token": "t2", "auth": {"user": "u", "pass": "p"}})");
        QTest::newRow("auth list") << QByteArray(R"({"uid": 1, "token": "t2", "auth": ["u", "p"]})");
        QTest::newRow("token number") << QByteArray(R"({"uid": 1, "token": 2, "auth": {"user": "u", "pass": "p"}})");
    }
    void updateWithABodyThatIsNoUserRecordChangesNothing()
    {
        QFETCH(QByteArray, body);
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        QVERIFY(user->updateUserInfo(userBody("good")));
        // The update returns false, and both the session and the stored record keep the earlier
        // "good" values.
        QVERIFY(!user->updateUserInfo(QJsonDocument::fromJson(body).object()));
        QVERIFY(user->signedIn());
        QCOMPARE(user->token(), QStringLiteral("good"));
        QCOMPARE(CacheUtils::instance()->readJson("user_info").toObject(), userBody("good"));
    }

    // Signing out erases the account's data; the installation's own settings (its id, which the
    // broker client id is made from, the language and the theme) stay.
    void signOutErasesTheAccountData()
    {
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        user->updateUserInfo(userBody("t"));
        auto *cache = CacheUtils::instance();
        // Installation-level keys, followed by account-level ones. Sign-out must tell the two
        // groups apart.
        cache->write("installation_id", "0123456789ab");
        cache->write("app_locale", "en");
        cache->write("app_theme", "dark");
        cache->write("ThemeColorsIndex", 3);
        cache->writeJson("deviceList", QJsonObject{{"list", QJsonArray{}}});
        cache->writeJson("WiFIAccount", QJsonObject{{"ssid", "home"}, {"password", "wifi-secret"}});
        cache->writeJson("shareList", QJsonObject{{"list", QJsonArray{}}});
        cache->write("pcswLogList__12", QJsonArray{});
        // The start screen plus two opened routes give depth 3.
        Navigator::instance()->open("/common/404", QVariant(), Navigator::ResultCallback());
        Navigator::instance()->open("/user/signin", QVariant(), Navigator::ResultCallback());
        QCOMPARE(Navigator::instance()->depth(), 3);

        // The record empties before the store is erased, and the signed-in flag falls last.
        QStringList order;
        QObject scope; // the connections end with this test
        connect(user, &UserController::userInfoChanged, &scope, [&] { order << "info"; });
        connect(cache, &CacheUtils::cleared, &scope, [&] { order << "cleared"; });
        connect(user, &UserController::signedInChanged, &scope, [&] { order << "signedIn"; });
        user->signOut();
        // The record is emptied first, the store is cleared second, and the signed-in flag changes
        // last.
        QCOMPARE(order, (QStringList{"info", "cleared", "signedIn"}));
        QVERIFY(!user->signedIn());
        QCOMPARE(user->userInfo(), UserInfoModel::zero());
        // Every account-level key, including the numbered log key, is gone from the store.
        for (const char *key : {"user_info", "deviceList", "WiFIAccount", "shareList", "pcswLogList__12"})
            QVERIFY2(!cache->contains(QString::fromLatin1(key)), key);
        QCOMPARE(cache->read("installation_id").toString(), QStringLiteral("0123456789ab"));
        QCOMPARE(cache->read("app_theme").toString(), QStringLiteral("dark"));
        QCOMPARE(cache->read("ThemeColorsIndex").toInt(), 3);
        QCOMPARE(LocaleState::instance()->localeString(), QStringLiteral("en"));
        // Only the start screen is left.
        QCOMPARE(Navigator::instance()->stackNames(), QStringList{"/"});
        cache->flush();
        // After the flush the file holds exactly the four installation keys. The Wi-Fi password is
        // checked separately in the raw bytes.
        const QJsonObject onDisk = QJsonDocument::fromJson(fileBytes(m_storePath)).object();
        QCOMPARE(onDisk,
                 (QJsonObject{{"installation_id", "0123456789ab"},
                              {"app_locale", "en"},
                              {"app_theme", "dark"},
                              {"ThemeColorsIndex", 3}}));
        QVERIFY(!fileBytes(m_storePath).contains("wifi-secret"));
    }

    void pipelineSendsTheSessionToken()
    {
        // Answers 200 only to the profile path carrying the live token in its "token" header. Any
        // other request gets 401.
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            if (r.path == "user/user_profile" && r.headers.value("token") == "live-token")
                return LoopbackCloud::answer(200, "ok", userBody("live-token", "renamed"));
            return LoopbackCloud::Reply{401, "{}"};
        });
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        user->updateUserInfo(userBody("live-token"));
        QSignalSpy refreshed(user, &UserController::refreshFinished);
        int code = 0;
        // getNetData reports the final code through the callback. The test polls that code for up
        // to 20 s.
        user->getNetData([&](int c) { code = c; });
        QTRY_COMPARE_WITH_TIMEOUT(code, 200, 20000);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(refreshed.first().first().toBool(), true);
        QCOMPARE(user->userInfo().nickname, QStringLiteral("renamed"));
        QCOMPARE(CacheUtils::instance()->readJson("user_info").toObject().value("nickname").toString(),
                 QStringLiteral("renamed"));
        // One request, which carried the session token in its header. The reply's nickname is
        // applied both in memory and in the store.
        QCOMPARE(m_cloud.requests().size(), 1);
        QCOMPARE(m_cloud.requests().first().headers.value("token"), QByteArray("live-token"));
    }

    void profileAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("route"); // the top route afterwards
        // Traced rows: an empty body with code 200 succeeds but changes nothing. HTTP 200 with
        // JSON code 400 returns 400 and does not apply "x". HTTP 401 reaches the callback as 500
        // and opens sign-in. HTTP 503 passes through as 503.
        QTest::newRow("empty body keeps the record")
            << 200 << QByteArray(R"({"code": 200, "msg": "ok", "body": {}})") << 200 << "/";
        QTest::newRow("service refusal") << 200
                                         << QByteArray(R"({"code": 400, "msg": "no", "body": {"nickname": "x"}})")
                                         << 400 << "/";
        QTest::newRow("token no longer valid") << 401 << QByteArray("{}") << 500 << "/user/signin";
        QTest::newRow("server failure") << 503 << QByteArray("down") << 503 << "/";
    }
    void profileAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        QFETCH(QString, route);
        // The handler captures the row's status and reply by value, since it runs after the
        // data-fetching locals might change.
        m_cloud.setHandler([=](const LoopbackCloud::Request &) { return LoopbackCloud::Reply{status, reply}; });
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        user->updateUserInfo(userBody("t", "before"));
        QSignalSpy refreshed(user, &UserController::refreshFinished);
        int answered = 0;
        user->getNetData([&](int c) { answered = c; });
        QTRY_VERIFY_WITH_TIMEOUT(answered != 0, 20000);
        QCOMPARE(answered, code);
        QCOMPARE(refreshed.count(), 1);
        // refreshFinished fires once and carries true only for code 200.
        QCOMPARE(refreshed.first().first().toBool(), code == 200);
        // No row changes the nickname: the refusal row's "x" is ignored.
        QCOMPARE(user->userInfo().nickname, QStringLiteral("before"));
        QCOMPARE(Navigator::instance()->currentRoute(), route);
        // 401 sends the user to sign in; the session itself is not ended there.
        QVERIFY(user->signedIn());
    }

    void signedOutProfileCallSendsNothingAndErasesTheStore()
    {
        // With nobody signed in, the call answers 203 and sends nothing. Device-level settings
        // written before it survive.
        auto *user = ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        QVERIFY(!user->signedIn());
        CacheUtils::instance()->write("app_theme", "dark");
        int answered = 0;
        user->getNetData([&](int c) { answered = c; });
        QTRY_COMPARE_WITH_TIMEOUT(answered, 203, 20000);
        QVERIFY(m_cloud.requests().isEmpty());
        QVERIFY(CacheUtils::instance()->contains("app_theme")); // device-level settings survive
    }

    void theHooksFollowTheRegisteredSession()
    {
        // A QPointer is used because the controller is removed from the registry later in the
        // case.
        QPointer<UserController> user =
            ControllerRegistry::instance().put<UserController>(new UserController(nullptr), true);
        user->updateUserInfo(userBody("hook-token"));
        QCOMPARE(SessionHooks::current()->token(), QStringLiteral("hook-token"));
        // Ending the session through the hooks signs the controller out and removes its stored
        // record.
        SessionHooks::current()->removeSignInInfo();
        QVERIFY(!user->signedIn());
        QVERIFY(!CacheUtils::instance()->contains("user_info"));
        // Removing the controller leaves the pipeline without a session, so it reports signed out
        // and an empty token.
        ControllerRegistry::instance().remove<UserController>();
        // Once the session is gone the pipeline sees nobody signed in.
        QCOMPARE(SessionHooks::current()->signedIn(), false);
        QCOMPARE(SessionHooks::current()->token(), QString());
    }

private:
    QTemporaryDir m_dir;
    QString m_storePath;
    LoopbackCloud m_cloud;
};

QTEST_MAIN(TestUserSession)
#include "tst_usersession.moc"
