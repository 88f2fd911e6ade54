// The request signature and the request document: the parameter text and HMAC are checked against
// fixture values computed with openssl (tests/data/cloud/make_sign_cases.sh), not by this code.
#include "TestSupport.h"
#include "cloud/CloudApi.h"
#include "cloud/HttpsUtils.h"
#include "cloud/RequestBodyModel.h"
#include "core/Config.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>


// The private signing step.
template<>
struct TestAccess<HttpsUtils>
{
    // Exposes the private HttpsUtils::_sign to the tests without widening its access, so the
    // fixtures can check the final signature directly.
    static QString sign(const QString &token, const QString &timestamp, const RequestBodyModel &model)
    {
        return HttpsUtils::_sign(token, timestamp, model);
    }
};

// Data-driven Qt Test cases for the signing text, the HMAC, value formatting, the endpoint
// register, address building and the header list. Rows come from the _data slots and are read back
// with QFETCH.
class TestHttpsSign : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls cleanup after every test function, so Config::reset runs before the next test
    // reads appSecret, apiUrl, jobUrl, apHost or apPort.
    void cleanup() { Config::reset(); }

    void signFixtures_data()
    {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("paramText");
        QTest::addColumn<QString>("sign");
        // The fixture file holds one top-level secret shared by all rows and a "cases" array. Each
        // case carries name, token, timestamp, body, paramText and sign.
        QFile f(TestSupport::fixture(QStringLiteral("cloud/sign_cases.json")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject all = QJsonDocument::fromJson(f.readAll()).object();
        const QString secret = all.value(QLatin1String("secret")).toString();
        const QJsonArray cases = all.value(QLatin1String("cases")).toArray();
        // Guards against a truncated or unreadable fixture quietly producing too few rows.
        QVERIFY(cases.size() >= 8);
        for (const QJsonValue &v : cases) {
            const QJsonObject c = v.toObject();
            QTest::newRow(qPrintable(c.value(QLatin1String("name")).toString()))
                << secret << c.value(QLatin1String("token")).toString()
                << c.value(QLatin1String("timestamp")).toString() << c.value(QLatin1String("body")).toObject()
                << c.value(QLatin1String("paramText")).toString() << c.value(QLatin1String("sign")).toString();
        }
    }
    void signFixtures()
    {
        QFETCH(QString, secret);
        QFETCH(QString, token);
        QFETCH(QString, timestamp);
        QFETCH(QJsonObject, body);
        QFETCH(QString, paramText);
        QFETCH(QString, sign);
        // The secret reaches the signing code through Config rather than as an argument, so it
        // must be set before _sign runs.
        Config::set(QStringLiteral("appSecret"), secret);
        QCOMPARE(HttpsUtils::paramText(body), paramText);
        // The signed text joins three parts with two U+FFE5 characters between each. For example,
        // paramText "a=1", token "t" and timestamp "5" give "a=1￥￥token=t￥￥timestamp=5".
        const QString expectedString = paramText + QString(2, QChar(0xFFE5)) + "token=" + token
            + QString(2, QChar(0xFFE5)) + "timestamp=" + timestamp;
        QCOMPARE(HttpsUtils::signText(token, timestamp, body), expectedString);
        // The model's path "x" and its two flags don't enter the expected value. That value is the
        // fixture's sign for the same token, timestamp and body.
        QCOMPARE(TestAccess<HttpsUtils>::sign(token, timestamp, RequestBodyModel("x", true, true, body)), sign);
    }

    void valueTexts_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << QJsonValue(42) << "42";
        QTest::newRow("negative integer") << QJsonValue(-7) << "-7";
        QTest::newRow("integral real") << QJsonValue(3.0) << "3"; // Qt keeps it as an integer, and sends "3"
        QTest::newRow("real") << QJsonValue(0.5) << "0.5";
        // 1e19 is above the signed 64-bit maximum (about 9.22e18), so it is not written as an
        // integer and keeps its ".0".
        QTest::newRow("real beyond 64 bits") << QJsonValue(1e19) << "10000000000000000000.0";
        // At this magnitude the text switches to exponent form. The small case below shows the
        // exponent is written without zero padding ("e-8").
        QTest::newRow("huge real") << QJsonValue(1.5e21) << "1.5e+21";
        QTest::newRow("tiny real") << QJsonValue(2.5e-8) << "2.5e-8";
        QTest::newRow("true") << QJsonValue(true) << "true";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "null";
        QTest::newRow("empty text") << QJsonValue(QString()) << "";
        // Nested values print without quotes, with ": " after a key and ", " between items. Map
        // keys come out sorted, so {b, a} prints as "{a: [], b: 1}".
        QTest::newRow("list of maps") << QJsonValue(QJsonArray{QJsonObject{{"b", 1}, {"a", QJsonArray{}}}, "x"})
                                      << "[{a: [], b: 1}, x]";
    }
    void valueTexts()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QCOMPARE(HttpsUtils::valueText(value), text);
    }

    // The JSON text that goes out and the signed text take nested members in one order, so the
    // service, reading the text it received, computes the same signature.
    void sentTextAndSignedTextAgree()
    {
        const QJsonObject body{
            {"payload", QJsonObject{{"tk", "abc"}, {"c", "SW"}, {"s", 1}, {"B", QJsonObject{{"y", 1}, {"x", 2}}}}},
            {"_local", "kept"}};
        const RequestBodyModel model("device/device_update", true, true, body);
        // toText produces the whole request document, with the path and the body, as UTF-8 JSON.
        const QByteArray sent = model.toText();
        // Keys of the nested map in the order the text carries them.
        const QString text = QString::fromUtf8(sent);
        // The text "payload":{ is 11 characters long, so start + 10 points at the opening brace of
        // the nested map.
        const qsizetype start = text.indexOf(QLatin1String("\"payload\":{"));
        QVERIFY(start >= 0);
        QStringList sentOrder;
        static const QRegularExpression key(QStringLiteral("\"(\\w+)\":"));
        // This assumes compact output. The first "}}" after start closes the payload map, because
        // its last member "tk" is a string and "_local" sorts before "payload" ('_' is below 'p').
        const qsizetype end = text.indexOf(QLatin1String("}}"), start);
        QVERIFY(end > start);
        // The pattern only matches quoted words followed by a colon, so string values such as
        // "abc" and "SW" are not picked up as keys.
        auto it = key.globalMatch(text.mid(start + 10, end - start - 10));
        while (it.hasNext())
            sentOrder << it.next().captured(1);
        // Keys go in code-unit order, so uppercase "B" comes before lowercase keys, and B's own
        // members x and y follow it in place.
        QCOMPARE(sentOrder, (QStringList{"B", "x", "y", "c", "s", "tk"}));
        QCOMPARE(HttpsUtils::paramText(body), QStringLiteral("payload={B: {x: 2, y: 1}, c: SW, s: 1, tk: abc}"));
        // "_" keys stay out of the signature but go out in the body.
        QVERIFY(sent.contains("\"_local\":\"kept\""));
        // Parsing the sent text back checks that it is valid JSON and that the body, "_local"
        // included, survives unchanged.
        const QJsonObject doc = QJsonDocument::fromJson(sent).object();
        QCOMPARE(doc.value(QLatin1String("path")).toString(), QStringLiteral("device/device_update"));
        QCOMPARE(doc.value(QLatin1String("body")).toObject(), body);
    }

    void endpointRegister_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<int>("service");
        QTest::addColumn<int>("worker");
        using S = CloudApi::Service;
        using W = CloudApi::Worker;
        // Each row gives a register entry's token and sign flags, its service and its worker mode;
        // the enums are compared as ints.
        QTest::newRow("signin") << "user/signin" << false << false << int(S::Api) << int(W::Never);
        QTest::newRow("profile") << "user/user_profile" << true << false << int(S::Api) << int(W::Never);
        QTest::newRow("user update") << "user/user_update" << true << true << int(S::Api) << int(W::OnRequest);
        QTest::newRow("account") << "user/destory_account" << true << true << int(S::Api) << int(W::Never);
        QTest::newRow("device list") << "device/device_list_v2" << true << false << int(S::Api) << int(W::Never);
        QTest::newRow("job list") << "job/list" << true << false << int(S::Job) << int(W::Never);
        QTest::newRow("job add") << "job/add" << true << true << int(S::Job) << int(W::Never);
        QTest::newRow("connect") << "device/device_connect" << false << false << int(S::Api) << int(W::Always);
        QTest::newRow("feedback") << "public/feedback" << true << true << int(S::Api) << int(W::Always);
        QTest::newRow("app update") << "public/app_update" << false << false << int(S::Api) << int(W::Never);
        // Access point paths start with "/" and belong to the AccessPoint service, with neither
        // token nor signature.
        QTest::newRow("access point") << "/getWifiList" << false << false << int(S::AccessPoint) << int(W::Never);
    }
    void endpointRegister()
    {
        QFETCH(QString, path);
        QFETCH(bool, token);
        QFETCH(bool, sign);
        QFETCH(int, service);
        QFETCH(int, worker);
        // find returns null for an unregistered path, so the QVERIFY stops the row before the
        // dereferences.
        const CloudApi::Endpoint *e = CloudApi::find(path);
        QVERIFY(e);
        QCOMPARE(e->tokenRequired, token);
        QCOMPARE(e->signRequired, sign);
        QCOMPARE(int(e->service), service);
        QCOMPARE(int(e->worker), worker);
        // RequestBodyModel::of takes its token and sign flags from the register entry for the
        // path.
        const RequestBodyModel m = RequestBodyModel::of(path, QJsonObject{{"a", 1}});
        QCOMPARE(m.tokenRequired, token);
        QCOMPARE(m.signRequired, sign);
    }

    void registerIsConsistent()
    {
        // Paths must be unique in the register; the path is passed as the failure message so a
        // duplicate is named.
        QSet<QString> seen;
        for (const CloudApi::Endpoint &e : CloudApi::all()) {
            const QString path = QLatin1String(e.path);
            QVERIFY2(!seen.contains(path), qPrintable(path));
            seen.insert(path);
            // A signature is only ever computed together with the session token.
            QVERIFY2(!e.signRequired || e.tokenRequired, qPrintable(path));
        }
        // Pins the register size, so adding or removing an entry means changing this count.
        QCOMPARE(seen.size(), 49);
        QVERIFY(!CloudApi::find(u"user/unknown"));
    }

    void addresses()
    {
        Config::set(QStringLiteral("apiUrl"), QStringLiteral("https://api.example.invalid/v1/"));
        Config::set(QStringLiteral("jobUrl"), QStringLiteral("https://job.example.invalid"));
        Config::set(QStringLiteral("apHost"), QStringLiteral("10.0.1.1"));
        // An apiUrl ending in "/" joined with "user/signin" gives a single slash between them.
        QCOMPARE(HttpsUtils::address("user/signin", false),
                 QStringLiteral("https://api.example.invalid/v1/user/signin"));
        QCOMPARE(HttpsUtils::address("job/list", true), QStringLiteral("https://job.example.invalid/job/list"));
        // An address that is already absolute comes back unchanged.
        QCOMPARE(HttpsUtils::address("http://10.0.1.1/getInfo", true), QStringLiteral("http://10.0.1.1/getInfo"));
        // Before apPort is set, the access point address carries no port.
        QCOMPARE(RequestBodyModel::of("/getInfo").path, QStringLiteral("http://10.0.1.1/getInfo"));
        Config::set(QStringLiteral("apPort"), 8080);
        const RequestBodyModel ap = RequestBodyModel::of("/Config", QJsonObject{{"ssid", "home"}});
        QCOMPARE(ap.path, QStringLiteral("http://10.0.1.1:8080/Config"));
        QVERIFY(!ap.tokenRequired && !ap.signRequired);
        // The test expects find to resolve the full access point address to the same entry as its
        // relative path "/Config".
        QCOMPARE(CloudApi::find(ap.path), CloudApi::find(u"/Config"));
        // An unregistered relative path is treated as the strictest kind.
        const RequestBodyModel unknown = RequestBodyModel::of("device/not_registered");
        QVERIFY(unknown.tokenRequired && unknown.signRequired);
    }

    void headersInOrder()
    {
        // The header names must come out in exactly this order, with "sign" last.
        const HttpsUtils https;
        QList<QByteArray> names;
        for (const auto &h : https.headers())
            names << h.first;
        QCOMPARE(names,
                 (QList<QByteArray>{"User-Agent", "isRelease", "platform", "locale", "deviceId", "timestamp", "token",
                                    "sign"}));
        QCOMPARE(https.header("isRelease"), QByteArray("true"));
        // With no session the token header is present but empty.
        QCOMPARE(https.header("token"), QByteArray(""));
        // The timestamp header carries the same text that timestamp() returns.
        QCOMPARE(https.header("timestamp"), https.timestamp().toUtf8());
        const HttpsUtils later;
        // The timestamp is numeric text and never goes backwards from one instance to the next.
        QVERIFY(later.timestamp().toLongLong() >= https.timestamp().toLongLong());
    }
};

// Builds main on QCoreApplication, with no GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestHttpsSign)
#include "tst_https_sign.moc"
