// The local cloud over real HTTPS: accounts, tokens, signatures, the seeded demo home and bad input.
// Signatures are computed here with the openssl command line, not with the cloud's own code.
#include "StackClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

using namespace stacktest;

class TestStackCloud : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { releaseNetwork(); }
    void signUpAndSignIn();
    void wrongSmsCodeAndPassword();
    void tokenChecks_data();
    void tokenChecks();
    void signatureChecks_data();
    void signatureChecks();
    void badInput_data();
    void badInput();
    void demoHome();
    void roomsRoundTrip();
    void exactReplayRefused();
    void avatarUpload();
    void accessPointBadInput_data();
    void accessPointBadInput();
    void provisionedDeviceRegistersAndBinds();

private:
    QString signIn(const Account &a, QJsonObject *record = nullptr);
    QString freshPhone();

    Stack m_stack;
    QString m_demoToken;
};

// Every test needs the running stack; one demo session token is taken here and shared by the tests
// that act as the demo user.
void TestStackCloud::initTestCase()
{
    m_stack = Stack::load();
    QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
    m_demoToken = signIn(m_stack.demo);
    QVERIFY(!m_demoToken.isEmpty());
}

QString TestStackCloud::signIn(const Account &a, QJsonObject *record)
{
    return signInToken(m_stack, a, record);
}

// bounded(100000000, 999999999) gives 100000000 up to 999999998, always nine digits, so each
// number is "15" plus nine digits, eleven in all, such as "15123456789".
QString TestStackCloud::freshPhone()
{
    // 15x numbers are not used by the fleet; a random tail keeps repeated runs apart.
    return QStringLiteral("15%1").arg(QRandomGenerator::global()->bounded(100000000, 999999999));
}

void TestStackCloud::signUpAndSignIn()
{
    const QString phone = freshPhone();
    // type 0 asks for a sign-up code; recovery codes go through "sms/recover" with type 1.
    Reply r = call(m_stack, "sms/signup", {{"type", 0}, {"telphone", phone}});
    QCOMPARE(r.http, 200);
    QCOMPARE(r.code(), 200);
    // A second code within a minute is refused.
    QCOMPARE(call(m_stack, "sms/signup", {{"type", 0}, {"telphone", phone}}).code(), 400);

    // The stack's development endpoint hands out the code that would have been texted; other tests
    // call it with the phone alone.
    r = get(m_stack, m_stack.baseUrl + "/dev/sms?type=signup&phone=" + phone);
    QCOMPARE(r.code(), 200);
    const QString code = r.body().toObject().value("code").toString();
    // Codes are six characters long.
    QCOMPARE(code.size(), 6);

    r = call(m_stack, "user/signup",
             {{"telphone", phone},
              {"smsCode", code},
              {"password", "secret-123"},
              {"device", QJsonObject{{"brand", "test"}, {"deviceId", "x"}}}});
    QCOMPARE(r.code(), 200);
    const QJsonObject user = r.body().toObject();
    QVERIFY(user.value("uid").toInt() > 0);
    QCOMPARE(user.value("telphone").toString(), phone);
    QVERIFY(!user.value("token").toString().isEmpty());
    const QJsonObject auth = user.value("auth").toObject();
    // The broker user name is "u" followed by the numeric uid: uid 42 gives "u42".
    QCOMPARE(auth.value("user").toString(), QStringLiteral("u%1").arg(user.value("uid").toInt()));
    QVERIFY(auth.value("pass").toString().size() >= 16);

    // The code is spent; the number is taken.
    QCOMPARE(call(m_stack, "user/signup", {{"telphone", phone}, {"smsCode", code}, {"password", "secret-123"}}).code(),
             400);

    QJsonObject signedIn;
    const QString token = signIn({phone, "secret-123"}, &signedIn);
    QVERIFY(!token.isEmpty());
    // Each sign-in opens a new session with a new token, while the broker account stays the same.
    QVERIFY(token != user.value("token").toString());
    QCOMPARE(signedIn.value("auth").toObject(), auth); // the same broker account every time

    r = call(m_stack, "user/user_profile", {}, token);
    QCOMPARE(r.code(), 200);
    // The profile answer carries the token of the session it was asked with.
    QCOMPARE(r.body().toObject().value("token").toString(), token);
    QCOMPARE(r.body().toObject().value("uid"), user.value("uid"));

    // The new user's broker account works at once.
    Broker b(m_stack, auth.value("user").toString(), auth.value("pass").toString(), "it-new-" + phone.right(6));
    // The client id ends with the phone's last six digits, so repeated runs use different ids.
    QVERIFY2(b.connected(), qPrintable(b.error()));
}

void TestStackCloud::wrongSmsCodeAndPassword()
{
    // A wrong password is refused inside the envelope with code 400.
    QCOMPARE(call(m_stack, "user/signin", {{"telphone", m_stack.demo.phone}, {"password", "not-the-password"}}).code(),
             400);
    // A user of its own (codes may be asked for once a minute per number).
    const QString phone = freshPhone();
    QCOMPARE(call(m_stack, "sms/signup", {{"type", 0}, {"telphone", phone}}).code(), 200);
    // The code is asked for without a type.
    const QString code =
        get(m_stack, m_stack.baseUrl + "/dev/sms?phone=" + phone).body().toObject().value("code").toString();
    QCOMPARE(call(m_stack, "user/signup", {{"telphone", phone}, {"smsCode", code}, {"password", "secret-123"}}).code(),
             200);
    // A recovery with a wrong code changes nothing; the right one sets the new password.
    QCOMPARE(call(m_stack, "sms/recover", {{"type", 1}, {"telphone", phone}}).code(), 200);
    // A code that matches no issued code leaves the old password in force, which the next sign-in
    // checks.
    Reply r =
        call(m_stack, "user/recover", {{"telphone", phone}, {"smsCode", "x000000"}, {"newPassword", "whatever-1"}});
    QCOMPARE(r.code(), 400);
    QVERIFY(!r.json.value("msg").toString().isEmpty());
    QVERIFY(!signIn({phone, "secret-123"}).isEmpty());
    const QString recoverCode = get(m_stack, m_stack.baseUrl + "/dev/sms?type=recover&phone=" + phone)
                                    .body()
                                    .toObject()
                                    .value("code")
                                    .toString();
    r = call(m_stack, "user/recover", {{"telphone", phone}, {"smsCode", recoverCode}, {"newPassword", "whatever-1"}});
    QCOMPARE(r.code(), 200);
    // The old password stops working as soon as the recovery succeeds.
    QVERIFY(signIn({phone, "secret-123"}).isEmpty());
    QVERIFY(!signIn({phone, "whatever-1"}).isEmpty());
    // Recovering an unknown number is refused before any code is sent.
    QCOMPARE(call(m_stack, "sms/recover", {{"type", 1}, {"telphone", freshPhone()}}).code(), 400);
}

// Each row gives a call, a token and one status expected both as the HTTP status and as the
// envelope code; "<demo>" stands for the demo session taken in initTestCase, which does not exist
// yet when rows are built.
void TestStackCloud::tokenChecks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("http");
    QTest::newRow("list without token") << "device/device_list_v2"
                                        << "" << 401;
    QTest::newRow("list with unknown token") << "device/device_list_v2"
                                             << "0123456789abcdef" << 401;
    QTest::newRow("profile with unknown token") << "user/user_profile"
                                                << "not-a-session" << 401;
    QTest::newRow("catalogue without token") << "product/product_tree_list"
                                             << "" << 401;
    QTest::newRow("list with the demo token") << "device/device_list_v2"
                                              << "<demo>" << 200;
}

void TestStackCloud::tokenChecks()
{
    QFETCH(QString, path);
    QFETCH(QString, token);
    QFETCH(int, http);
    const Reply r = call(m_stack, path, {}, token == "<demo>" ? m_demoToken : token);
    QCOMPARE(r.http, http);
    QCOMPARE(r.code(), http);
    // Even the successful row must carry a non-empty msg.
    QVERIFY(!r.json.value("msg").toString().isEmpty());
}

// The rows hold the text this test signs. Every accepted text lists the body keys alphabetically
// as key=value pairs joined by "&"; other values, another key order, or no signature give 403.
void TestStackCloud::signatureChecks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("paramText"); // what this test signs
    QTest::addColumn<int>("code");

    const QJsonObject rename{{"key", "nickname"}, {"value", "Vandu Demo"}};
    QTest::newRow("right signature") << "user/user_update" << rename << "key=nickname&value=Vandu Demo" << 200;
    QTest::newRow("signature over other values") << "user/user_update" << rename << "key=nickname&value=Someone" << 403;
    QTest::newRow("keys out of order") << "user/user_update" << rename << "value=Vandu Demo&key=nickname" << 403;
    QTest::newRow("no signature text at all") << "user/user_update" << rename << "<none>" << 403;
    // "_" keys and empty values stay out; a list is written "[a, b]".
    QTest::newRow("underscore and empty members")
        << "user/user_update"
        << QJsonObject{{"key", "nickname"}, {"value", "Vandu Demo"}, {"_hidden", "x"}, {"note", ""}}
        << "key=nickname&value=Vandu Demo" << 200;
    QTest::newRow("list member") << "home/room_sort" << QJsonObject{{"roomIdsList", QJsonArray{0, 2, 1}}}
                                 << "roomIdsList=[0, 2, 1]" << 200;
    QTest::newRow("list member signed without spaces")
        << "home/room_sort" << QJsonObject{{"roomIdsList", QJsonArray{0, 1, 2}}} << "roomIdsList=[0,1,2]" << 403;
    QTest::newRow("empty body") << "home/room_sort" << QJsonObject{} << "" << 400; // signed fine, list missing
}

void TestStackCloud::signatureChecks()
{
    QFETCH(QString, path);
    QFETCH(QJsonObject, body);
    QFETCH(QString, paramText);
    QFETCH(int, code);
    // Signature failures keep HTTP status 200 and show only in the envelope code.
    const Reply r = paramText == "<none>" ? call(m_stack, path, body, m_demoToken)
                                          : call(m_stack, path, body, m_demoToken, paramText);
    QCOMPARE(r.http, 200);
    QCOMPARE(r.code(), code);
    QVERIFY(!r.json.value("msg").toString().isEmpty());
}

// A malformed envelope (not JSON, not an object, missing, foreign or non-text path, non-object
// body, truncated) gets HTTP 400; a well-formed envelope with members of the wrong JSON type gets
// HTTP 200 and code 400; an unknown call gets 404 and a 5 MiB body 413.
void TestStackCloud::badInput_data()
{
    QTest::addColumn<QString>("urlPath");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("http");
    QTest::addColumn<int>("code");
    QTest::newRow("not JSON") << "user/signin" << QByteArray("telphone=1") << 400 << 400;
    QTest::newRow("a list") << "user/signin" << QByteArray("[1,2]") << 400 << 400;
    QTest::newRow("no path") << "user/signin" << QByteArray(R"({"body":{}})") << 400 << 400;
    QTest::newRow("path of another call")
        << "user/signin" << QByteArray(R"({"path":"user/signup","body":{}})") << 400 << 400;
    QTest::newRow("path not text") << "user/signin" << QByteArray(R"({"path":7,"body":{}})") << 400 << 400;
    QTest::newRow("body not a map") << "user/signin" << QByteArray(R"({"path":"user/signin","body":"x"})") << 400
                                    << 400;
    QTest::newRow("number as phone") << "user/signin"
                                     << QByteArray(
                                            R"({"path":"user/signin","body":{"telphone":13800138000,"password":"x"}})")
                                     << 200 << 400;
    QTest::newRow("text as type") << "sms/signup"
                                  << QByteArray(R"({"path":"sms/signup","body":{"type":"0","telphone":"13800138001"}})")
                                  << 200 << 400;
    QTest::newRow("unknown call") << "user/unknown" << QByteArray(R"({"path":"user/unknown","body":{}})") << 404 << 404;
    QTest::newRow("truncated JSON") << "user/signin" << QByteArray(R"({"path":"user/signin","body":{)") << 400 << 400;
    // 5 * 1024 * 1024 = 5242880 spaces, with no envelope at all.
    QTest::newRow("oversized") << "user/signin" << QByteArray(5 * 1024 * 1024, ' ') << 413 << 413;
}

void TestStackCloud::badInput()
{
    QFETCH(QString, urlPath);
    QFETCH(QByteArray, document);
    QFETCH(int, http);
    QFETCH(int, code);
    // Sent through postRaw, so no token, timestamp or signature goes out; the zh_CN locale asks
    // for localised messages, and every row still needs a non-empty msg.
    const Reply r = postRaw(m_stack, m_stack.apiUrl + "/" + urlPath, document, {{"locale", "zh_CN"}});
    QCOMPARE(r.http, http);
    QCOMPARE(r.code(), code);
    QVERIFY(!r.json.value("msg").toString().isEmpty());
    // The service is still there.
    QCOMPARE(call(m_stack, "device/device_list_v2", {}, m_demoToken).code(), 200);
}

// Checks the seeded demo home: exactly five device types, one shared device, at least two rooms, a
// single home and a catalogue with two or more entries.
void TestStackCloud::demoHome()
{
    const Reply r = call(m_stack, "device/device_list_v2", {}, m_demoToken);
    QCOMPARE(r.code(), 200);
    const QJsonObject body = r.body().toObject();
    QSet<QString> kinds;
    int shared = 0;
    // Adding up share counts the shared devices as long as each shared entry has share 1.
    for (const QJsonValue &v : body.value("deviceList").toArray()) {
        const QJsonObject d = v.toObject();
        kinds.insert(d.value("type").toString());
        QVERIFY(!d.value("token").toString().isEmpty());
        QVERIFY(!d.value("chipId").toString().isEmpty());
        shared += d.value("share").toInt();
    }
    QCOMPARE(kinds, (QSet<QString>{"BOOT_SWITCH", "PC_MONITOR", "POWER_SWITCH", "LED_SWITCH", "PLANT"}));
    QCOMPARE(shared, 1);
    QVERIFY(body.value("roomList").toArray().size() >= 2);
    QCOMPARE(body.value("homeList").toArray().size(), 1);
    QVERIFY(body.value("sharMeDeviceCount").toInt() >= 1);

    const Reply cat = call(m_stack, "product/product_tree_list", {}, m_demoToken);
    QCOMPARE(cat.code(), 200);
    QVERIFY(cat.body().toArray().size() >= 2);
    // No newer application than this one.
    QCOMPARE(call(m_stack, "public/app_update", {{"appName", "Vandu"}, {"version", "1.0.0"}, {"platformName", "linux"}})
                 .code(),
             400);
    // 0.9.0 gets code 200 where 1.0.0 got 400, so the stack offers a version above 0.9.0 and none
    // above 1.0.0.
    QCOMPARE(call(m_stack, "public/app_update", {{"appName", "Vandu"}, {"version", "0.9.0"}, {"platformName", "linux"}})
                 .code(),
             200);
}

void TestStackCloud::roomsRoundTrip()
{
    // A user of its own, so that the demo home stays as seeded.
    const QString phone = freshPhone();
    QCOMPARE(call(m_stack, "sms/signup", {{"type", 0}, {"telphone", phone}}).code(), 200);
    const QString code =
        get(m_stack, m_stack.baseUrl + "/dev/sms?phone=" + phone).body().toObject().value("code").toString();
    const Reply up = call(m_stack, "user/signup", {{"telphone", phone}, {"smsCode", code}, {"password", "secret-123"}});
    QCOMPARE(up.code(), 200);
    const QString token = up.body().toObject().value("token").toString();
    // The new user already has a home right after sign-up; its id is the first entry of homeList.
    const qint64 home = call(m_stack, "device/device_list_v2", {}, token)
                            .body()
                            .toObject()
                            .value("homeList")
                            .toArray()
                            .first()
                            .toObject()
                            .value("id")
                            .toInteger();

    // Body and signed text carry the same two members, signed as homeId then roomName.
    auto add = [&](const QString &name) {
        const QJsonObject b{{"roomName", name}, {"homeId", home}};
        return call(m_stack, "home/room_add", b, token, QStringLiteral("homeId=%1&roomName=%2").arg(home).arg(name));
    };
    // Non-ASCII room names pass through the signature as UTF-8, since signString is encoded with
    // toUtf8 before signing.
    const Reply a = add("厨房");
    const Reply b = add("餐厅");
    QCOMPARE(a.code(), 200);
    QCOMPARE(b.code(), 200);
    QCOMPARE(add("厨房").code(), 400); // the name is taken
    const qint64 ida = a.body().toObject().value("id").toInteger();
    const qint64 idb = b.body().toObject().value("id").toInteger();

    // The list starts with 0 and puts idb before ida; roomList then holds just the two added
    // rooms, with idb first.
    QCOMPARE(call(m_stack, "home/room_sort", {{"roomIdsList", QJsonArray{0, idb, ida}}}, token,
                  QStringLiteral("roomIdsList=[0, %1, %2]").arg(idb).arg(ida))
                 .code(),
             200);
    QJsonArray rooms = call(m_stack, "device/device_list_v2", {}, token).body().toObject().value("roomList").toArray();
    QCOMPARE(rooms.size(), 2);
    QCOMPARE(rooms.at(0).toObject().value("id").toInteger(), idb);

    // Renaming signs roomId then roomName, again in alphabetical order.
    QCOMPARE(call(m_stack, "home/room_update", {{"roomId", ida}, {"roomName", "卫生间"}}, token,
                  QStringLiteral("roomId=%1&roomName=卫生间").arg(ida))
                 .code(),
             200);
    QCOMPARE(call(m_stack, "home/room_delete", {{"roomId", idb}}, token, QStringLiteral("roomId=%1").arg(idb)).code(),
             200);
    rooms = call(m_stack, "device/device_list_v2", {}, token).body().toObject().value("roomList").toArray();
    QCOMPARE(rooms.size(), 1);
    QCOMPARE(rooms.at(0).toObject().value("roomName").toString(), QStringLiteral("卫生间"));
    // Another user's room is not this user's to delete.
    const qint64 demoRoom = call(m_stack, "device/device_list_v2", {}, m_demoToken)
                                .body()
                                .toObject()
                                .value("roomList")
                                .toArray()
                                .first()
                                .toObject()
                                .value("id")
                                .toInteger();
    // demoRoom is the demo home's first room, read with the demo session; deleting it with the new
    // user's token must give 400.
    QCOMPARE(call(m_stack, "home/room_delete", {{"roomId", demoRoom}}, token, QStringLiteral("roomId=%1").arg(demoRoom))
                 .code(),
             400);
}

// Sends one signed request twice through postRaw, because call() takes a new timestamp, and so
// makes a new signature, on every use.
void TestStackCloud::exactReplayRefused()
{
    // A user of its own, whose room list shows whether a call changed anything twice.
    const QString phone = freshPhone();
    QCOMPARE(call(m_stack, "sms/signup", {{"type", 0}, {"telphone", phone}}).code(), 200);
    const QString code =
        get(m_stack, m_stack.baseUrl + "/dev/sms?phone=" + phone).body().toObject().value("code").toString();
    const Reply up = call(m_stack, "user/signup", {{"telphone", phone}, {"smsCode", code}, {"password", "secret-123"}});
    QCOMPARE(up.code(), 200);
    const QString token = up.body().toObject().value("token").toString();
    const qint64 home = call(m_stack, "device/device_list_v2", {}, token)
                            .body()
                            .toObject()
                            .value("homeList")
                            .toArray()
                            .first()
                            .toObject()
                            .value("id")
                            .toInteger();

    // One signed call, sent twice byte for byte (as a transport does after a broken connection).
    const QJsonObject body{{"roomName", "书房"}, {"homeId", home}};
    const QString paramText = QStringLiteral("homeId=%1&roomName=书房").arg(home);
    // Timestamp and signature are made once and reused for both sends.
    const QByteArray ts = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    const QByteArray sign =
        opensslHmacBase64(m_stack.appSecret.toUtf8(), signString(paramText, token, QString::fromLatin1(ts)).toUtf8());
    // These headers leave out isRelease, platform and deviceId, which call() adds.
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"locale", "en_US"}, {"timestamp", ts}, {"token", token.toUtf8()}, {"sign", sign}};
    const QByteArray doc =
        QJsonDocument(QJsonObject{{"path", "home/room_add"}, {"body", body}}).toJson(QJsonDocument::Compact);
    const Reply first = postRaw(m_stack, m_stack.apiUrl + "/home/room_add", doc, headers);
    QCOMPARE(first.code(), 200);
    const Reply again = postRaw(m_stack, m_stack.apiUrl + "/home/room_add", doc, headers);
    QCOMPARE(again.http, 200);
    // The copy is answered with HTTP 200 and envelope code 409.
    QCOMPARE(again.code(), 409);
    QVERIFY(!again.json.value("msg").toString().isEmpty());
    // The copy carries the first call's answer and changed nothing.
    QCOMPARE(again.body().toObject().value("answer").toObject(), first.json);
    const QJsonArray rooms =
        call(m_stack, "device/device_list_v2", {}, token).body().toObject().value("roomList").toArray();
    // Still one room: the first send made it, the copy did not.
    QCOMPARE(rooms.size(), 1);

    // The same request made afresh has a new timestamp and so a new signature: a call of its own.
    QCOMPARE(call(m_stack, "home/room_add", body, token, paramText).code(), 400); // the name is taken
}

void TestStackCloud::avatarUpload()
{
    const QString phone = freshPhone();
    QCOMPARE(call(m_stack, "sms/signup", {{"type", 0}, {"telphone", phone}}).code(), 200);
    const QString code =
        get(m_stack, m_stack.baseUrl + "/dev/sms?phone=" + phone).body().toObject().value("code").toString();
    const QString token =
        call(m_stack, "user/signup", {{"telphone", phone}, {"smsCode", code}, {"password", "secret-123"}})
            .body()
            .toObject()
            .value("token")
            .toString();
    QVERIFY(!token.isEmpty());

    // The eight-byte PNG signature followed by 64 bytes of 0x01, so the upload begins like a PNG
    // file.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x01');
    // "_avatar" and the empty "value" stay out of the signature.
    const QJsonObject body{
        {"key", "avatar"}, {"value", ""}, {"_avatar", QString::fromLatin1(png.toBase64())}, {"avatarExt", "png"}};
    // The signed text leaves out "value" (empty) and "_avatar" (leading underscore), and lists
    // avatarExt before key.
    Reply r = call(m_stack, "user/user_update", body, token, QStringLiteral("avatarExt=png&key=avatar"));
    QCOMPARE(r.code(), 200);
    const QString url = r.body().toObject().value("value").toString();
    // The answer's value is the address the file is served from, under baseUrl/files/.
    QVERIFY(url.startsWith(m_stack.baseUrl + "/files/"));
    const Reply file = get(m_stack, url);
    QCOMPARE(file.http, 200);
    // The served bytes must equal the uploaded ones exactly.
    QCOMPARE(file.raw, png);
    QCOMPARE(call(m_stack, "user/user_profile", {}, token).body().toObject().value("avatar").toString(), url);

    // Not a picture: refused, and the avatar stays.
    const QJsonObject junk{{"key", "avatar"},
                           {"value", ""},
                           {"_avatar", QString::fromLatin1(QByteArray("GIF89a").toBase64())},
                           {"avatarExt", "png"}};
    // Six bytes without the PNG signature, labelled png, give code 400.
    QCOMPARE(call(m_stack, "user/user_update", junk, token, QStringLiteral("avatarExt=png&key=avatar")).code(), 400);
    QCOMPARE(call(m_stack, "user/user_profile", {}, token).body().toObject().value("avatar").toString(), url);
    // Paths outside the upload folder are not served.
    QCOMPARE(get(m_stack, m_stack.baseUrl + "/files/..%2Fcloud.db").http, 404);
}

// Bad input to the simulated access point over plain HTTP; rows give the HTTP status only, and the
// envelope code must differ from 200 in every row.
void TestStackCloud::accessPointBadInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("http");
    QTest::newRow("not JSON") << "/getInfo" << QByteArray("ssid=x") << 400;
    QTest::newRow("body not a map") << "/Config" << QByteArray(R"({"path":"/Config","body":[1]})") << 400;
    QTest::newRow("unknown path") << "/reboot" << QByteArray(R"({"path":"/reboot","body":{}})") << 404;
    // 64 KiB of "{" must already be refused as too large, a far lower bound than the 5 MiB sent to
    // the cloud.
    QTest::newRow("oversized") << "/Config" << QByteArray(64 * 1024, '{') << 413;
    QTest::newRow("uid as text")
        << "/Config"
        << QByteArray(R"({"path":"/Config","body":{"ssid":"VanduHome","password":"home-password","uid":"1"}})")
        << 200; // answered, with a code other than 200
}

void TestStackCloud::accessPointBadInput()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, document);
    QFETCH(int, http);
    // The address is http, so the TLS settings postRaw adds play no part here.
    const QString ap = QStringLiteral("http://%1:%2").arg(m_stack.apHost).arg(m_stack.apPort);
    const Reply r = postRaw(m_stack, ap + path, document);
    QCOMPARE(r.http, http);
    QVERIFY(r.code() != 200);
    // After every bad request the access point must still answer getInfo with code 200.
    QCOMPARE(postRaw(m_stack, ap + "/getInfo", R"({"path":"/getInfo","body":{}})").code(), 200);
}

// Walks a device through provisioning: read the access point, configure Wi-Fi with the demo uid,
// wait for the device to come online, bind it as the demo user, talk to it over the broker, then
// reset and unbind it and wait for it to report offline again.
void TestStackCloud::provisionedDeviceRegistersAndBinds()
{
    const QString ap = QStringLiteral("http://%1:%2").arg(m_stack.apHost).arg(m_stack.apPort);
    // This envelope's path carries the full address, ap + path, and toJson without Compact gives
    // indented text.
    auto apCall = [&](const QString &path, const QJsonObject &body) {
        return postRaw(m_stack, ap + path, QJsonDocument(QJsonObject{{"path", ap + path}, {"body", body}}).toJson());
    };
    Reply r = apCall("/getWifiList", {});
    QCOMPARE(r.code(), 200);
    QVERIFY(!r.body().toArray().isEmpty());
    r = apCall("/getInfo", {});
    QCOMPARE(r.code(), 200);
    const QString clientId = r.body().toObject().value("ci").toString();
    // The client id begins with the product name and an underscore.
    QVERIFY(clientId.startsWith("outlet1_"));
    QCOMPARE(r.body().toObject().value("ol").toBool(), false);
    // device_connect, sent without a token, refuses an unknown client id; for this device's id it
    // succeeds only after the device comes online below.
    QCOMPARE(call(m_stack, "device/device_connect", {{"clientId", "outlet1_0000DEADBEEF"}}).code(), 400);

    QJsonObject demo;
    // The demo record supplies the uid sent in /Config and the broker credentials used further on.
    QVERIFY(!signIn(m_stack.demo, &demo).isEmpty());
    // Too short a password is refused by the device itself.
    QCOMPARE(apCall("/Config", {{"ssid", "VanduHome"}, {"password", "short"}, {"uid", demo.value("uid")}}).code(), 400);
    QCOMPARE(
        apCall("/Config", {{"ssid", "VanduHome"}, {"password", "home-password"}, {"uid", demo.value("uid")}}).code(),
        200);

    QString deviceToken;
    // Polls getInfo every 500 ms, 40 times, so the device has about 20 s to report ol true; its tk
    // is the device token used for topics and command tokens.
    for (int i = 0; i < 40 && deviceToken.isEmpty(); ++i) {
        QTest::qWait(500);
        const QJsonObject info = apCall("/getInfo", {}).body().toObject();
        if (info.value("ol").toBool())
            deviceToken = info.value("tk").toString();
    }
    QVERIFY2(!deviceToken.isEmpty(), "the device did not come online after /Config");
    QCOMPARE(call(m_stack, "device/device_connect", {{"clientId", clientId}}).code(), 200);

    const QJsonObject bind{{"deviceName", "新插座"},
                           {"myIcon", "outlet"},
                           {"clientId", clientId},
                           {"roomId", 0},
                           {"productName", "outlet1"}};
    // The bind text lists the five members alphabetically: clientId, deviceName, myIcon,
    // productName, roomId.
    const QString bindText =
        QStringLiteral("clientId=%1&deviceName=新插座&myIcon=outlet&productName=outlet1&roomId=0").arg(clientId);
    // Only the user who provisioned it may bind it.
    const QString friendToken = signIn(m_stack.friendAccount);
    QCOMPARE(call(m_stack, "device/device_bind", bind, friendToken, bindText).code(), 400);
    QCOMPARE(call(m_stack, "device/device_bind", bind, m_demoToken, bindText).code(), 200);
    bool listed = false;
    // The device counts as listed when any entry carries the token the access point reported.
    for (const QJsonValue &v :
         call(m_stack, "device/device_list_v2", {}, m_demoToken).body().toObject().value("deviceList").toArray())
        listed = listed || v.toObject().value("token").toString() == deviceToken;
    QVERIFY(listed);

    // The owner hears the new device at once (the broker's accounts were reloaded).
    const QJsonObject auth = demo.value("auth").toObject();
    Broker b(m_stack, auth.value("user").toString(), auth.value("pass").toString(), "it-prov-demo");
    QVERIFY2(b.connected(), qPrintable(b.error()));
    b.subscribe(QStringLiteral("su/outlet1/%1/server").arg(deviceToken));
    QVERIFY(b.publish(QStringLiteral("su/outlet1/%1/client").arg(deviceToken),
                      {{"c", "M"}, {"tk", commandToken(deviceToken, "outlet1", "M")}}));
    // Up to 20 polls of 500 ms; any message with "t":"M" counts, and the only subscription is the
    // new device's server topic.
    bool answered = false;
    for (int i = 0; i < 20 && !answered; ++i) {
        const auto m = b.next(500);
        answered = m && m->second.value("t").toString() == "M";
    }
    QVERIFY(answered);

    // Stop the access point; reset and unbind as the application does: the reset first, on the
    // owner's session and acknowledged by the broker (the unbinding takes the device out of the
    // owner's access rules), then the unbinding. The cloud sends no reset of its own; the device
    // waits for provisioning again.
    QCOMPARE(apCall("/StopConfig", {}).code(), 200);
    // publish returns only after the broker acknowledges at QoS 1, which puts the reset ahead of
    // the unbind.
    QVERIFY(b.publish(QStringLiteral("su/outlet1/%1/client").arg(deviceToken),
                      {{"c", "RT"}, {"tk", commandToken(deviceToken, "outlet1", "RT")}}));
    QCOMPARE(
        call(m_stack, "device/device_unbind", {{"clientId", clientId}}, m_demoToken, "clientId=" + clientId).code(),
        200);
    // Polls 40 times at 250 ms, about 10 s, until the access point answers again with ol false.
    bool reopened = false;
    for (int i = 0; i < 40 && !reopened; ++i) {
        QTest::qWait(250);
        const Reply info = apCall("/getInfo", {});
        reopened = info.code() == 200 && !info.body().toObject().value("ol").toBool();
    }
    QVERIFY(reopened);
}

QTEST_GUILESS_MAIN(TestStackCloud)
#include "tst_stack_cloud.moc"
