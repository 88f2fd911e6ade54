// The request pipeline against a real HTTPS server on loopback whose certificate is issued by the
// test CA, trusted through the configuration's extra-CA setting (certificate checks stay on).
#include "TestSupport.h"
#include "TlsTestServer.h"
#include "app/CloudHooks.h"
#include "cloud/HttpsUtils.h"
#include "cloud/SessionHooks.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/DeviceInfo.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "core/RouteTable.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The same secret goes into the configuration and into opensslSign, so the expected signature is
// worked out independently of the code under test.
const QString kSecret = QStringLiteral("fedcba9876543210fedcba9876543210");

// Session whose sign-in state and token each test sets directly; removed counts removeSignInInfo
// calls, so a test can show the pipeline left the session alone.
class FakeSession : public SessionHooks
{
public:
    bool in = true;
    QString tok = QStringLiteral("tok-1");
    int removed = 0;
    bool signedIn() const override { return in; }
    QString token() const override { return tok; }
    void removeSignInInfo() override { ++removed; }
};

// Everything one post reports, shared between its callbacks and the test.
struct Outcome
{
    bool answered = false;
    QJsonObject answer;
    QList<QPair<int, QJsonValue>> errors;
    int sendCalls = 0;
    // Copied from the inside flag in startWith; true would mean the answer came before post()
    // returned.
    bool answeredInsidePost = false;
};

// The signature as openssl computes it, independent of the code under test.
QString opensslSign(const QString &secret, const QString &text)
{
    // The secret is passed to sh as $0 rather than spliced into the command; the text goes in on
    // stdin, and the raw HMAC-SHA256 output is base64-encoded. If openssl does not start, the
    // returned message can never equal a real signature, so the comparison fails.
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("openssl dgst -sha256 -hmac \"$0\" -binary | base64"), secret});
    if (!p.waitForStarted(10000))
        return QStringLiteral("openssl did not start");
    p.write(text.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// The eight pipeline headers in the order they are expected to be sent.
const QList<QByteArray> kEight{"User-Agent", "isRelease", "platform", "locale",
                               "deviceId",   "timestamp", "token",    "sign"};

// The eight pipeline headers in the order the server received them.
QList<QByteArray> pipelineHeaders(const TlsTestServer::Request &r)
{
    // Keeps only names that match kEight ignoring case, in received order and spelled as in
    // kEight, so comparing with kEight checks presence and order at once; a repeated header would
    // show up twice.
    QList<QByteArray> names;
    for (const QByteArray &n : r.headerNames()) {
        for (const QByteArray &k : kEight) {
            if (n.compare(k, Qt::CaseInsensitive) == 0)
                names << k;
        }
    }
    return names;
}

} // namespace

// Sends requests through the pipeline to the local TLS server; init resets the session, server
// handler, navigator, time limit and language before each test.
class TestHttpsPost : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One server for all tests; each test sets its handler and clears its recorded requests.
    TlsTestServer m_server;
    FakeSession m_session;

    // Uses a throwaway pipeline object; startWith takes an existing one, for tests that read its
    // headers or timestamp.
    std::shared_ptr<Outcome> start(const RequestBodyModel &model, bool job = false, bool thread = false,
                                   QObject *context = nullptr)
    {
        HttpsUtils https;
        return startWith(https, model, job, thread, context);
    }
    static std::shared_ptr<Outcome> startWith(HttpsUtils &https, const RequestBodyModel &model, bool job = false,
                                              bool thread = false, QObject *context = nullptr)
    {
        auto out = std::make_shared<Outcome>();
        // Stays true until post() returns, so the answer callback can tell whether it ran during
        // the call.
        auto inside = std::make_shared<bool>(true);
        https.post(model,
                   [out, inside](const QJsonObject &answer) {
                       out->answered = true;
                       out->answeredInsidePost = *inside;
                       out->answer = answer;
                   },
                   {.errorCallback =
                        [out](int code, const QJsonValue &body) {
                            out->errors.append({code, body});
                        },
                    .job = job,
                    .sendCallback = [out] { ++out->sendCalls; },
                    .thread = thread,
                    .context = context});
        *inside = false;
        return out;
    }
    static bool waitAnswer(const std::shared_ptr<Outcome> &out)
    {
        // Waits up to 20 s for the answer callback.
        return QTest::qWaitFor([&] { return out->answered; }, 20000);
    }
    QString api(const QString &path) const { return m_server.baseUrl() + QStringLiteral("/api/") + path; }

private Q_SLOTS:
    // Sets up a fresh store, trusts the test CA, starts the server, points apiUrl and jobUrl at
    // "/api" and "/job" on it, and installs routes with "/user/signin" and "/common/404" under "/"
    // so navigations have somewhere to go.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        const QString trust = TlsTestServer::trustTestCa();
        QVERIFY2(trust.isEmpty(), qPrintable(trust));
        const QString listening = m_server.listen();
        QVERIFY2(listening.isEmpty(), qPrintable(listening));
        Config::set(QStringLiteral("apiUrl"), m_server.baseUrl() + QStringLiteral("/api"));
        Config::set(QStringLiteral("jobUrl"), m_server.baseUrl() + QStringLiteral("/job"));
        Config::set(QStringLiteral("appSecret"), kSecret);
        const QUrl page(QStringLiteral("qrc:/Vandu/core/EmptyPage.qml"));
        installCloudHooks();
        Navigator::instance()->routes().install(
            {RouteNode{"/", page, {}, {}, {}, {RouteNode{"/user/signin", page}, RouteNode{"/common/404", page}}}});
    }
    // Tests change the session, handler, limits and language, so each one starts from signed in
    // with "tok-1", a 200 answer, a 10 s limit and "zh".
    void init()
    {
        m_session = FakeSession();
        SessionHooks::install(&m_session);
        m_server.clearRequests();
        m_server.setHandler([](const TlsTestServer::Request &) {
            return TlsTestServer::Response{200, R"({"code":200,"msg":"ok","body":{"n":1}})"};
        });
        Navigator::instance()->reset();
        HttpsUtils::setTimeLimit(10000);
        LocaleState::instance()->setLanguage(QStringLiteral("zh"));
    }
    void cleanupTestCase() { SessionHooks::install(nullptr); }

    // What reaches the service: method, address, the document, and the eight headers in order
    // with the token and a signature that openssl agrees with.
    void signedRequestOnTheWire()
    {
        // The locale header follows this language setting.
        LocaleState::instance()->setLanguage(QStringLiteral("en_US"));
        // A non-ASCII value, a key starting with "_" and a nested object with unsorted keys all
        // reach the signing text checked below.
        const QJsonObject body{{"id", 11},
                               {"deviceName", QStringLiteral("书房 PC")},
                               {"_op", "rename"},
                               {"extra", QJsonObject{{"z", true}, {"a", QJsonArray{1, 2.5}}}}};
        auto out = start(RequestBodyModel::of("device/device_update", body));
        // sendCallback runs once during post(), before any answer.
        QCOMPARE(out->sendCalls, 1);
        QVERIFY(!out->answered);
        QVERIFY(waitAnswer(out));
        QVERIFY(!out->answeredInsidePost);
        QCOMPARE(out->answer, QJsonDocument::fromJson(R"({"code":200,"msg":"ok","body":{"n":1}})").object());
        QVERIFY(out->errors.isEmpty());

        QCOMPARE(m_server.requests().size(), 1);
        const TlsTestServer::Request r = m_server.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/api/device/device_update"));
        QCOMPARE(pipelineHeaders(r), kEight);
        QCOMPARE(r.header("User-Agent"), HttpsUtils::userAgent());
        QCOMPARE(r.header("isRelease"), QByteArray("true"));
        QCOMPARE(r.header("platform"), QByteArray("linux"));
        QCOMPARE(r.header("locale"), QByteArray("en_US"));
        QCOMPARE(r.header("deviceId"),
                 DeviceInfo::getDeviceInfo().value(QStringLiteral("deviceId")).toString().toUtf8());
        QCOMPARE(r.header("token"), QByteArray("tok-1"));
        QCOMPARE(r.header("Content-Type"), QByteArray("text/plain; charset=utf-8"));
        const QByteArray timestamp = r.header("timestamp");
        QVERIFY(timestamp.toLongLong() > 1600000000000LL);

        // Expected signing text: top-level keys sorted, "_op" left out, nested values written with
        // bare keys, ", " between items and keys sorted (a before z); the params, token and
        // timestamp parts are joined by two U+FFE5 characters.
        const QString paramText = QStringLiteral("deviceName=书房 PC&extra={a: [1, 2.5], z: true}&id=11");
        const QString yen2(2, QChar(0xFFE5));
        const QString expected = opensslSign(
            kSecret, paramText + yen2 + "token=tok-1" + yen2 + "timestamp=" + QString::fromLatin1(timestamp));
        QCOMPARE(QString::fromLatin1(r.header("sign")), expected);

        const QJsonObject doc = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(doc.value(QLatin1String("path")).toString(), QStringLiteral("device/device_update"));
        // The sent document carries the path and the body exactly as given.
        QCOMPARE(doc.value(QLatin1String("body")).toObject(), body); // "_op" is sent, only not signed
    }

    // On the "web" platform the browser names itself: no "User-Agent" and no "deviceId" of ours,
    // the other six headers in their order, and the signature as usual.
    void webPlatformHeaders()
    {
        // Built for the "web" platform; headers() lists what it will send, in order.
        HttpsUtils web(QStringLiteral("web"));
        QList<QByteArray> names;
        for (const auto &h : web.headers())
            names << h.first;
        const QList<QByteArray> six{"isRelease", "platform", "locale", "timestamp", "token", "sign"};
        QCOMPARE(names, six);

        const QJsonObject body{{"id", 3}, {"name", ""}};
        auto out = startWith(web, RequestBodyModel::of("device/device_unbind", body));
        QVERIFY(waitAnswer(out));
        QCOMPARE(out->answer.value(QLatin1String("code")).toInt(), 200);
        const TlsTestServer::Request r = m_server.requests().value(0);
        QList<QByteArray> received = pipelineHeaders(r);
        // Any User-Agent here is not from the pipeline, so it is removed before comparing the
        // order, and the next lines check it differs from ours.
        received.removeAll("User-Agent"); // the network stack may add its own
        QCOMPARE(received, six);
        QVERIFY(!r.hasHeader("deviceId"));
        QVERIFY(r.header("User-Agent") != HttpsUtils::userAgent());
        QCOMPARE(r.header("platform"), QByteArray("web"));
        QCOMPARE(r.header("locale"), QByteArray("zh"));
        // The timestamp header equals the object's timestamp(), read here after the request was
        // sent.
        QCOMPARE(r.header("timestamp"), web.timestamp().toUtf8());
        const QString yen2(2, QChar(0xFFE5));
        QCOMPARE(QString::fromLatin1(r.header("sign")),
                 opensslSign(kSecret, "id=3" + yen2 + "token=tok-1" + yen2 + "timestamp=" + web.timestamp()));
    }

    // Each pipeline object sends its own timestamp, token and signature, also when another object
    // was built in between (the headers are not shared between requests).
    void eachRequestKeepsItsOwnHeaders()
    {
        HttpsUtils first;
        // Waits until the millisecond clock differs from first's timestamp, so second gets a
        // different one.
        QVERIFY(QTest::qWaitFor(
            [&] { return QString::number(QDateTime::currentMSecsSinceEpoch()) != first.timestamp(); }, 1000));
        HttpsUtils second;
        QVERIFY(first.timestamp() != second.timestamp());
        // The token is read when post() runs, so changing it between the two posts gives each
        // request its own.
        m_session.tok = QStringLiteral("tok-A");
        auto a = startWith(first, RequestBodyModel::of("device/device_update", QJsonObject{{"n", 1}}));
        m_session.tok = QStringLiteral("tok-B");
        auto b = startWith(second, RequestBodyModel::of("device/device_update", QJsonObject{{"n", 2}}));
        QVERIFY(waitAnswer(a));
        QVERIFY(waitAnswer(b));
        QCOMPARE(m_server.requests().size(), 2);
        const QString yen2(2, QChar(0xFFE5));
        for (const TlsTestServer::Request &r : m_server.requests()) {
            // The two requests may arrive in either order, so each is matched by the "n" in its
            // body.
            const int n = QJsonDocument::fromJson(r.body)
                              .object()
                              .value(QLatin1String("body"))
                              .toObject()
                              .value(QLatin1String("n"))
                              .toInt();
            const HttpsUtils &own = n == 1 ? first : second;
            const QString token = n == 1 ? QStringLiteral("tok-A") : QStringLiteral("tok-B");
            QCOMPARE(r.header("timestamp"), own.timestamp().toUtf8());
            QCOMPARE(r.header("token"), token.toUtf8());
            QCOMPARE(QString::fromLatin1(r.header("sign")),
                     opensslSign(kSecret,
                                 QStringLiteral("n=%1").arg(n) + yen2 + "token=" + token + yen2
                                     + "timestamp=" + own.timestamp()));
        }
    }

    // This request carries no body: all eight headers are still sent, the token is filled in and
    // sign is empty.
    void unsignedRequestsCarryEmptyHeaders()
    {
        auto out = start(RequestBodyModel::of("device/device_list_v2"));
        QVERIFY(waitAnswer(out));
        const TlsTestServer::Request r = m_server.requests().value(0);
        QCOMPARE(pipelineHeaders(r), kEight);
        QCOMPARE(r.header("token"), QByteArray("tok-1"));
        QCOMPARE(r.header("sign"), QByteArray(""));

        // No token needed: none is sent, and a signed-out session is left alone.
        m_session.in = false;
        m_server.clearRequests();
        auto open = start(RequestBodyModel::of("user/signin", QJsonObject{{"telphone", "13800000000"}}));
        QVERIFY(waitAnswer(open));
        QCOMPARE(m_server.requests().value(0).header("token"), QByteArray(""));
        QCOMPARE(m_session.removed, 0);
    }

    // Evaluation of the exchange, one row per kind of answer.
    void evaluation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("thread");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        // -1 means errorCallback must not be called; otherwise it is the code it must get.
        QTest::addColumn<int>("errorCode"); // -1: errorCallback not called
        QTest::addColumn<QJsonValue>("errorBody");

        const QJsonValue none;
        const QJsonValue bad(QStringLiteral("Bad Gateway"));
        // A well-formed answer passes through as the answer even when its service code is an
        // error.
        QTest::newRow("200 JSON, service code 400")
            << 200 << QByteArray(R"({"code":400,"msg":"无数据","body":[]})") << false << 400 << "无数据" << -1 << none;
        // A 200 that is not a JSON object (including an empty body) yields a generic 500 answer
        // and errorCallback(502, "Bad Gateway").
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>oops</html>") << false << 500
                                      << "Internal Server Error" << 502 << bad;
        QTest::newRow("200 JSON list") << 200 << QByteArray("[1,2]") << false << 500 << "Internal Server Error" << 502
                                       << bad;
        QTest::newRow("200 empty") << 200 << QByteArray() << false << 500 << "Internal Server Error" << 502 << bad;
        QTest::newRow("201 JSON") << 201 << QByteArray(R"({"code":200,"msg":"made","body":{}})") << false << 200
                                  << "made" << -1 << none;
        // An HTTP error status comes back as its own code with "phrase (code)" as msg, and
        // errorCallback gets the status and the body text.
        QTest::newRow("404") << 404 << QByteArray("no such path") << false << 404 << "Not Found (404)" << 404
                             << QJsonValue(QStringLiteral("no such path"));
        QTest::newRow("500") << 500 << QByteArray("boom") << false << 500 << "Internal Server Error (500)" << 500
                             << QJsonValue(QStringLiteral("boom"));
        QTest::newRow("503") << 503 << QByteArray("") << false << 503 << "Service Unavailable (503)" << 503
                             << QJsonValue(QString());
        // The redirect is not followed: its status comes back as-is and the server sees one
        // request.
        QTest::newRow("302 is not followed") << 302 << QByteArray("moved") << false << 302 << "Found (302)" << 302
                                             << QJsonValue(QStringLiteral("moved"));
        QTest::newRow("306 with the table's spelling")
            << 306 << QByteArray("") << false << 306 << "unkown (306)" << 306 << QJsonValue(QString());
        // A status missing from the table gives a generic 500 answer, but errorCallback still gets
        // the real 418 and body.
        QTest::newRow("418 outside the table") << 418 << QByteArray("teapot") << false << 500 << "Internal Server Error"
                                               << 418 << QJsonValue(QStringLiteral("teapot"));
        // The worker hands an empty body over as an empty map.
        QTest::newRow("worker 200 JSON") << 200 << QByteArray(R"({"code":200,"msg":"ok","body":{"w":true}})") << true
                                         << 200 << "ok" << -1 << none;
        QTest::newRow("worker 404 empty")
            << 404 << QByteArray() << true << 404 << "Not Found (404)" << 404 << QJsonValue(QJsonObject());
        // Bytes that are not UTF-8 are not text, whatever they would parse to once patched.
        QTest::newRow("200 not UTF-8") << 200 << QByteArray("{\"code\":200,\"msg\":\"\xff\xfe\",\"body\":{}}") << false
                                       << 500 << "Internal Server Error" << 502 << bad;
        QTest::newRow("worker 200 not UTF-8")
            << 200 << QByteArray("{\"code\":200,\"msg\":\"\xed\xa0\x80\",\"body\":{}}") << true << 500
            << "Internal Server Error" << 502 << bad;
        QTest::newRow("worker 200 not JSON")
            << 200 << QByteArray("nope") << true << 500 << "Internal Server Error" << 502 << bad;
    }
    void evaluation()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, thread);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(int, errorCode);
        QFETCH(QJsonValue, errorBody);
        m_server.setHandler([status, body](const TlsTestServer::Request &) {
            TlsTestServer::Response r{status, body};
            // A Location header is added so there would be a redirect to follow; the single
            // recorded request shows none was.
            if (status == 302)
                r.headers.append(qMakePair(QByteArray("Location"), QByteArray("/api/elsewhere")));
            return r;
        });
        auto out = start(RequestBodyModel::of("device/device_list_v2"), false, thread);
        QVERIFY(waitAnswer(out));
        QCOMPARE(out->answer.value(QLatin1String("code")).toInt(), code);
        QCOMPARE(out->answer.value(QLatin1String("msg")).toString(), msg);
        if (errorCode >= 0) // the pipeline's own answers carry an empty body
            QCOMPARE(out->answer.value(QLatin1String("body")), QJsonValue(QJsonObject()));
        if (errorCode < 0) {
            QVERIFY(out->errors.isEmpty());
        } else {
            QCOMPARE(out->errors.size(), 1);
            QCOMPARE(out->errors.first().first, errorCode);
            QCOMPARE(out->errors.first().second, errorBody);
        }
        QCOMPARE(m_server.requests().size(), 1);
        // None of these answers moves the navigator away from "/".
        QCOMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/"));
    }

    void unauthorizedOpensSignIn_data()
    {
        QTest::addColumn<bool>("thread");
        QTest::newRow("direct") << false;
        QTest::newRow("worker") << true;
    }
    // Two 401s both answer internalError(), push one sign-in screen (depth 2: root plus sign-in),
    // call no errorCallback and leave the session as it is.
    void unauthorizedOpensSignIn()
    {
        QFETCH(bool, thread);
        m_server.setHandler([](const TlsTestServer::Request &) {
            return TlsTestServer::Response{401, "token expired"};
        });
        auto out = start(RequestBodyModel::of("device/device_list_v2"), false, thread);
        auto second = start(RequestBodyModel::of("public/message_list"), false, thread);
        QVERIFY(waitAnswer(out));
        QVERIFY(waitAnswer(second));
        QCOMPARE(out->answer, HttpsUtils::internalError());
        QCOMPARE(second->answer, HttpsUtils::internalError());
        QVERIFY(out->errors.isEmpty());
        QCOMPARE(Navigator::instance()->currentRoute(), QStringLiteral("/user/signin"));
        QCOMPARE(Navigator::instance()->depth(), 2); // one sign-in screen for both refusals
        QCOMPARE(m_session.removed, 0);              // the session itself is not cleared here
    }

    // A server that never answers: the direct exchange gives up at its limit.
    void timeLimit()
    {
        // A 300 ms limit against a server that never answers.
        HttpsUtils::setTimeLimit(300);
        m_server.setHandler([](const TlsTestServer::Request &) {
            TlsTestServer::Response r;
            r.silent = true;
            return r;
        });
        auto out = start(RequestBodyModel::of("device/device_list_v2"));
        QVERIFY(waitAnswer(out));
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(out->answer.value(QLatin1String("code")).toInt(), 500);
        QCOMPARE(out->answer.value(QLatin1String("msg")).toString(), QStringLiteral("Internal Server Error (500)"));
        QCOMPARE(out->answer.value(QLatin1String("body")), QJsonValue(QJsonObject()));
        QCOMPARE(out->errors.size(), 1);
        QCOMPARE(out->errors.first().first, 500);
        // A time-out gives a 500 answer and errorCallback(500) with an empty object.
        QCOMPARE(out->errors.first().second, QJsonValue(QJsonObject()));
    }

    // A silent server: the worker exchange has a time limit of its own, longer than the direct one,
    // and ends in the same 500 answer as a direct time-out (a loading layer waiting on it closes).
    void workerTimeLimit()
    {
        // Direct limit 200 ms, worker limit 1500 ms. "public/feedback" is started without the
        // thread flag, yet only the worker limit ends it.
        HttpsUtils::setTimeLimit(200);
        HttpsUtils::setWorkerTimeLimit(1500);
        m_server.setHandler([](const TlsTestServer::Request &) {
            TlsTestServer::Response r;
            r.silent = true;
            return r;
        });
        auto out = start(RequestBodyModel::of("public/feedback", QJsonObject{{"content", "slow"}}));
        QVERIFY(QTest::qWaitFor([&] { return !m_server.requests().isEmpty(); }, 20000));
        // 3 × 200 = 600 ms, past the direct limit and below the worker limit, so no answer yet
        // shows which limit applies.
        QTest::qWait(3 * HttpsUtils::timeLimit());
        QVERIFY(!out->answered); // not the direct limit
        QVERIFY(waitAnswer(out));
        HttpsUtils::setWorkerTimeLimit(60000);
        QCOMPARE(out->answer.value(QLatin1String("code")).toInt(), 500);
        QCOMPARE(out->answer.value(QLatin1String("msg")).toString(), QStringLiteral("Internal Server Error (500)"));
        QCOMPARE(out->errors.size(), 1);
        QCOMPARE(out->errors.first().first, 500);
        QCOMPARE(out->errors.first().second, QJsonValue(QJsonObject()));
    }

    // Answers over the size limit end as a failed exchange, whether their length is announced or
    // they only grow past it; an answer within the limit is taken as usual.
    void answerSizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("thread");
        QTest::addColumn<int>("code");
        QTest::newRow("announced, over") << 300 * 1024 << true << false << 500;
        QTest::newRow("streamed without length, over") << 300 * 1024 << false << false << 500;
        QTest::newRow("worker, streamed, over") << 300 * 1024 << false << true << 500;
        QTest::newRow("within the limit") << 60 * 1024 << true << false << 200;
        QTest::newRow("worker within the limit") << 60 * 1024 << false << true << 200;
    }
    void answerSizeLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(bool, thread);
        QFETCH(int, code);
        // A 64 KiB limit: 300 KiB rows go over it, 60 KiB rows stay within.
        HttpsUtils::setAnswerSizeLimit(64 * 1024);
        const QByteArray head(R"({"code":200,"msg":"ok","body":{"pad":")");
        const QByteArray tail(R"("}})");
        // Padding makes the whole body exactly size bytes, e.g. 61440 for 60 KiB, with pad = 61440
        // − head − tail.
        const QByteArray body = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
        m_server.setHandler([body, announced](const TlsTestServer::Request &) {
            TlsTestServer::Response r{200, body};
            r.noLength = !announced;
            // Announced rows send a length and one write; the others send no length in 16 KiB
            // chunks, so the size is only known as it grows.
            r.chunkSize = announced ? 0 : 16 * 1024;
            return r;
        });
        auto out = start(RequestBodyModel::of("device/device_list_v2"), false, thread);
        QVERIFY(waitAnswer(out));
        // Set back to 4 MiB for the tests after this one.
        HttpsUtils::setAnswerSizeLimit(4 * 1024 * 1024);
        QCOMPARE(out->answer.value(QLatin1String("code")).toInt(), code);
        if (code == 500) {
            QCOMPARE(out->answer.value(QLatin1String("msg")).toString(), QStringLiteral("Internal Server Error (500)"));
            QCOMPARE(out->errors.size(), 1);
            QCOMPARE(out->errors.first().first, 500);
            QCOMPARE(out->errors.first().second, QJsonValue(QJsonObject()));
        } else {
            QCOMPARE(out->answer.value(QLatin1String("body")).toObject().value(QLatin1String("pad")).toString().size(),
                     size - head.size() - tail.size());
        }
    }

    // The connection closes after the request went out and before any answer: the network stack
    // sends the very same request again, which the service refuses as an exact replay, handing back
    // the answer it gave the first copy. That answer is the request's: one change, no false failure.
    void resentRequestTakesTheFirstAnswer_data()
    {
        QTest::addColumn<bool>("thread");
        QTest::newRow("direct") << false;
        QTest::newRow("worker") << true;
    }
    // The first copy gets no reply; once it is recorded, the handler switches to a 409 answer that
    // wraps the original answer, and the connections are dropped so the request is sent again.
    void resentRequestTakesTheFirstAnswer()
    {
        QFETCH(bool, thread);
        const QByteArray first(R"({"code":200,"msg":"made","body":{"id":5}})");
        m_server.setHandler([](const TlsTestServer::Request &) {
            TlsTestServer::Response r;
            r.silent = true; // the first copy's answer is lost
            return r;
        });
        auto out = start(RequestBodyModel::of("home/room_add", QJsonObject{{"roomName", "厨房"}, {"homeId", 1}}), false,
                         thread);
        QVERIFY(QTest::qWaitFor([&] { return !m_server.requests().isEmpty(); }, 20000));
        m_server.setHandler([first](const TlsTestServer::Request &) {
            return TlsTestServer::Response{200, R"({"code":409,"msg":"repeated","body":{"answer":)" + first + "}}"};
        });
        m_server.dropConnections();
        QVERIFY(waitAnswer(out));
        QCOMPARE(m_server.requests().size(), 2);
        // Same signature and body on both copies: the second is an exact resend.
        QCOMPARE(m_server.requests().at(1).header("sign"), m_server.requests().at(0).header("sign"));
        QCOMPARE(m_server.requests().at(1).body, m_server.requests().at(0).body);
        // The wrapped first answer is delivered as the request's own answer, with no error.
        QCOMPARE(out->answer, QJsonDocument::fromJson(first).object());
        QVERIFY(out->errors.isEmpty());
    }

    // Failures below HTTP: nobody listening, and a certificate the configuration does not trust.
    void failedExchanges()
    {
        // The probe closes at the end of this block, leaving a port where nobody listens.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        // This server's certificate is not issued by the trusted test CA, so the handshake fails
        // and no request reaches it.
        TlsTestServer untrusted;
        const QString listening =
            untrusted.listen(QStringLiteral("tls/untrusted.pem"), QStringLiteral("tls/untrusted.key"));
        QVERIFY2(listening.isEmpty(), qPrintable(listening));

        const QStringList targets{QStringLiteral("https://127.0.0.1:%1/api/user/signin").arg(closedPort),
                                  untrusted.baseUrl() + QStringLiteral("/api/user/signin")};
        for (const QString &target : targets) {
            // A full address, so apiUrl is not prepended.
            auto out = start(RequestBodyModel(target, false, false, QJsonObject{{"a", 1}}));
            QVERIFY(waitAnswer(out));
            QCOMPARE(out->answer.value(QLatin1String("code")).toInt(), 500);
            QCOMPARE(out->answer.value(QLatin1String("msg")).toString(), QStringLiteral("Internal Server Error (500)"));
            QCOMPARE(out->errors.size(), 1);
            QCOMPARE(out->errors.first().first, 500);
        }
        QVERIFY(untrusted.requests().isEmpty());
    }

    void signedOutAnswers203AndClearsTheStore()
    {
        // With no session hooks nobody counts as signed in: sendCallback still runs once, the
        // answer is a local 203, "user_info" is removed while "app_theme" stays, and nothing is
        // sent.
        SessionHooks::install(nullptr); // the default: nobody signed in
        CacheUtils::instance()->write(QStringLiteral("user_info"), QVariantMap{{"uid", 1}});
        CacheUtils::instance()->write(QStringLiteral("app_theme"), QStringLiteral("dark"));
        auto out = start(RequestBodyModel::of("device/device_list_v2"));
        QCOMPARE(out->sendCalls, 1);
        QVERIFY(!out->answered);
        QVERIFY(waitAnswer(out));
        QCOMPARE(out->answer, QJsonDocument::fromJson(R"({"body":{},"code":203,"msg":"Please signin!"})").object());
        QVERIFY(out->errors.isEmpty());
        QVERIFY(!CacheUtils::instance()->contains(QStringLiteral("user_info")));
        QVERIFY(CacheUtils::instance()->contains(QStringLiteral("app_theme")));
        QTest::qWait(50);
        QVERIFY(m_server.requests().isEmpty());
    }

    void signedInWithoutTokenAnswers203()
    {
        // Signed in with an empty token also gives a local 203, leaves the session alone and sends
        // nothing.
        m_session.tok.clear();
        auto out = start(RequestBodyModel::of("device/device_update", QJsonObject{{"id", 1}}));
        QVERIFY(waitAnswer(out));
        QCOMPARE(out->answer.value(QLatin1String("code")).toInt(), 203);
        QCOMPARE(m_session.removed, 0);
        QTest::qWait(50);
        QVERIFY(m_server.requests().isEmpty());
    }

    void addressRules()
    {
        // Job entries of the register go to the job service by themselves.
        auto job = start(RequestBodyModel::of("job/add", QJsonObject{{"cron", "0 0 8 * * ?"}}));
        QVERIFY(waitAnswer(job));
        // The relative "job/add" goes under jobUrl, giving "/job/job/add".
        QCOMPARE(m_server.requests().value(0).target, QByteArray("/job/job/add"));
        // A full address ignores the job option.
        m_server.clearRequests();
        // The job flag is set here but has no effect, because the address is already complete.
        auto full = start(RequestBodyModel(m_server.baseUrl() + "/elsewhere/x", false, false), true);
        QVERIFY(waitAnswer(full));
        QCOMPARE(m_server.requests().value(0).target, QByteArray("/elsewhere/x"));
        // The job option sends a relative path to the job service.
        m_server.clearRequests();
        auto asked = start(RequestBodyModel::of("public/app_update"), true);
        QVERIFY(waitAnswer(asked));
        QCOMPARE(m_server.requests().value(0).target, QByteArray("/job/public/app_update"));
    }

    // A worker request: the server runs on the UI loop, so an answer proves the loop stayed free
    // while the worker waited.
    void workerRequests()
    {
        // Started without the thread flag; workerRequests and workerTimeLimit treat
        // "public/feedback" as a worker request.
        auto always = start(RequestBodyModel::of("public/feedback", QJsonObject{{"content", "hello"}}));
        QVERIFY(!always->answered);
        QVERIFY(waitAnswer(always));
        QCOMPARE(always->answer.value(QLatin1String("code")).toInt(), 200);
        auto asked = start(RequestBodyModel::of("user/user_update", QJsonObject{{"nickname", "n"}}), false, true);
        QVERIFY(waitAnswer(asked));
        QCOMPARE(m_server.requests().size(), 2);
        for (const auto &r : m_server.requests()) {
            QCOMPARE(pipelineHeaders(r), kEight);
            // Worker requests carry the same eight headers and a non-empty signature.
            QVERIFY(!r.header("sign").isEmpty());
        }
    }

    void destroyedContextGetsNothing()
    {
        // The context is deleted right after post(), before the reply arrives.
        auto *context = new QObject;
        auto out = start(RequestBodyModel::of("device/device_list_v2"), false, false, context);
        delete context;
        QVERIFY(QTest::qWaitFor([&] { return !m_server.requests().isEmpty(); }, 20000));
        // A later request on the same loop is answered after the first one's reply was handled.
        auto later = start(RequestBodyModel::of("device/device_list_v2"));
        // Once this later request is answered, the first reply has been handled as well; the extra
        // 100 ms leaves room for a late callback before asserting none came.
        QVERIFY(waitAnswer(later));
        QTest::qWait(100);
        QVERIFY(!out->answered);
        QVERIFY(out->errors.isEmpty());
    }
};

// The event loop created here serves the TLS server and the pipeline's replies alike.
QTEST_GUILESS_MAIN(TestHttpsPost)
#include "tst_https_post.moc"
