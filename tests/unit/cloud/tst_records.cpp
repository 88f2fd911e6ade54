// Decoding the cloud's records: defaults, derived members, booleans as 1/0, "lastMsg" in its three
// forms, and members of the wrong type reported as errors (never a crash, never a silent default).
#include "TestSupport.h"
#include "cloud/DeviceModel.h"
#include "cloud/HomeModel.h"
#include "cloud/ProductModel.h"
#include "cloud/RoomModel.h"
#include "cloud/UserInfoModel.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
// Parses one literal from a data table into an object. A syntax error, or a top-level value that
// is not an object, stops the whole run with qFatal. A row with a typo therefore cannot quietly
// run with an empty object.
QJsonObject obj(const char *json)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad JSON in test table: %s", json);
    return doc.object();
}

// Reads the named file from the cloud fixture folder and returns its top-level object. A file that
// cannot be opened stops the run. Content that fails to parse gives an empty object here, so it
// only shows up later as failing comparisons.
QJsonObject fixtureObject(const QString &name)
{
    QFile f(TestSupport::fixture(QStringLiteral("cloud/") + name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return QJsonDocument::fromJson(f.readAll()).object();
}
} // namespace

// Qt Test runs each private slot, once per table row for slots with a matching _data slot.
// Together they check fromJson, listFromJson, zero, toJson and toJsonText for the device, user,
// product, category, room, home and home-message records.
class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives an input object, the name of one DeviceModel property and the value it must
    // read back. Booleans come back as 1 or 0, absent or null members as the record's default. The
    // derived members (topics, uuid, clientId) are built from productName, token and chipId.
    void deviceMembers_data()
    {
        QTest::addColumn<QJsonObject>("in");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("onStatus true") << obj("{\"onStatus\": true}") << "onStatus" << QVariant(1);
        QTest::newRow("onStatus false") << obj("{\"onStatus\": false}") << "onStatus" << QVariant(0);
        QTest::newRow("onStatus 0") << obj("{\"onStatus\": 0}") << "onStatus" << QVariant(0);
        QTest::newRow("onStatus 1") << obj("{\"onStatus\": 1}") << "onStatus" << QVariant(1);
        // Absent and null both decode to 0, so a missing status never fails the record, unlike the
        // wrongly typed statuses in wrongTypes_data.
        QTest::newRow("onStatus absent") << obj("{}") << "onStatus" << QVariant(0);
        QTest::newRow("onStatus null") << obj("{\"onStatus\": null}") << "onStatus" << QVariant(0);
        QTest::newRow("otaStatus true") << obj("{\"otaStatus\": true}") << "otaStatus" << QVariant(1);
        QTest::newRow("sleepStatus true") << obj("{\"sleepStatus\": true}") << "sleepStatus" << QVariant(1);
        // Decoding turns an absent or null myIcon into "logo", yet DeviceModel::zero leaves it
        // empty (see deviceZeroAndJson), so this default is applied by fromJson only.
        QTest::newRow("myIcon default") << obj("{}") << "myIcon" << QVariant("logo");
        QTest::newRow("myIcon null") << obj("{\"myIcon\": null}") << "myIcon" << QVariant("logo");
        // Text members keep their surrounding spaces; nothing is trimmed.
        QTest::newRow("texts untrimmed") << obj("{\"deviceName\": \"  PC  \"}") << "deviceName" << QVariant("  PC  ");
        // An empty mode is treated like an absent one and becomes "app"; any other text, such as
        // "homekit", is kept as given.
        QTest::newRow("mode empty") << obj("{\"mode\": \"\"}") << "mode" << QVariant("app");
        QTest::newRow("mode absent") << obj("{}") << "mode" << QVariant("app");
        QTest::newRow("mode kept") << obj("{\"mode\": \"homekit\"}") << "mode" << QVariant("homekit");
        // A real with no fractional part is accepted as an integer, so 7.0 reads as 7, while 7.5
        // and 1e300 are rejected in wrongTypes_data.
        QTest::newRow("integral real id") << obj("{\"id\": 7.0}") << "id" << QVariant(qint64(7));
        // 1700000000123 is beyond the 32-bit range, so it reads back unchanged only if lastTime is
        // held as a 64-bit value.
        QTest::newRow("large lastTime") << obj("{\"lastTime\": 1700000000123}") << "lastTime"
                                        << QVariant(qint64(1700000000123));
        // Topics follow su/<productName>/<token>/server and .../client, so "pcHealth1" with token
        // "abc" gives su/pcHealth1/abc/server.
        QTest::newRow("topics") << obj("{\"productName\": \"pcHealth1\", \"token\": \"abc\"}") << "serverTopic"
                                << QVariant("su/pcHealth1/abc/server");
        QTest::newRow("client topic") << obj("{\"productName\": \"pcHealth1\", \"token\": \"abc\"}") << "clientTopic"
                                      << QVariant("su/pcHealth1/abc/client");
        // An empty token, or an empty productName, leaves both topics empty instead of producing a
        // half-built topic such as su/pcHealth1//server.
        QTest::newRow("empty token: no server topic")
            << obj("{\"productName\": \"pcHealth1\", \"token\": \"\"}") << "serverTopic" << QVariant("");
        QTest::newRow("empty token: no client topic")
            << obj("{\"productName\": \"pcHealth1\", \"token\": \"\"}") << "clientTopic" << QVariant("");
        QTest::newRow("empty product: no topic") << obj("{\"token\": \"abc\"}") << "serverTopic" << QVariant("");
        // uuid is productName, "_" and token even when the token is empty, giving "pcHealth1_";
        // unlike the topics it is not blanked.
        QTest::newRow("empty token: uuid")
            << obj("{\"productName\": \"pcHealth1\", \"token\": \"\"}") << "uuid" << QVariant("pcHealth1_");
        QTest::newRow("uuid") << obj("{\"productName\": \"pcHealth1\", \"token\": \"abc\"}") << "uuid"
                              << QVariant("pcHealth1_abc");
        // clientId joins productName and chipId with "_" and ignores the token: "pcHealth1" and
        // "C0FFEE" give "pcHealth1_C0FFEE". With every member absent it is just "_".
        QTest::newRow("clientId with empty token")
            << obj("{\"productName\": \"pcHealth1\", \"token\": \"\", \"chipId\": \"C0FFEE\"}") << "clientId"
            << QVariant("pcHealth1_C0FFEE");
        QTest::newRow("clientId all empty") << obj("{}") << "clientId" << QVariant("_");
    }
    // Reads the named member through DeviceModel's static meta-object with readOnGadget, so any
    // Q_PROPERTY can be checked by name without a dedicated accessor. A name that is not a
    // property fails the index check.
    void deviceMembers()
    {
        QFETCH(QJsonObject, in);
        QFETCH(QString, member);
        QFETCH(QVariant, expected);
        const Result<DeviceModel> d = DeviceModel::fromJson(in);
        QVERIFY2(d.ok(), qPrintable(d.error()));
        const QMetaObject &mo = DeviceModel::staticMetaObject;
        const int index = mo.indexOfProperty(member.toLatin1().constData());
        QVERIFY(index >= 0);
        const QVariant got = mo.property(index).readOnGadget(&d.value());
        // Comparing both sides as strings lets an int, a status read as 1 and a qint64 id match
        // the table's QVariant whatever type each one stores.
        QCOMPARE(got.toString(), expected.toString());
    }

    // lastMsg may arrive as an object or as a string holding JSON text; both must decode to the
    // same object. The empty string, absence and null all decode to an empty object.
    void lastMsgForms_data()
    {
        QTest::addColumn<QJsonObject>("in");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("map") << obj("{\"lastMsg\": {\"t\": \"M\", \"s\": 1}}") << obj("{\"t\": \"M\", \"s\": 1}");
        // After C escaping, this member is a string whose content is JSON text, so the row
        // exercises the second parse applied to the string form.
        QTest::newRow("JSON text") << obj("{\"lastMsg\": \"{\\\"t\\\": \\\"M\\\", \\\"s\\\": 1}\"}")
                                   << obj("{\"t\": \"M\", \"s\": 1}");
        QTest::newRow("empty text") << obj("{\"lastMsg\": \"\"}") << QJsonObject();
        QTest::newRow("absent") << obj("{}") << QJsonObject();
        QTest::newRow("null") << obj("{\"lastMsg\": null}") << QJsonObject();
    }
    void lastMsgForms()
    {
        QFETCH(QJsonObject, in);
        QFETCH(QJsonObject, expected);
        const Result<DeviceModel> d = DeviceModel::fromJson(in);
        QVERIFY2(d.ok(), qPrintable(d.error()));
        QCOMPARE(d->lastMsg, expected);
    }

    // Every wrong type fails the record and names the member.
    void wrongTypes_data()
    {
        // Each row names the record kind, a wrongly typed input, and a substring the error text
        // must contain, so the error points at the offending member.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QJsonObject>("in");
        QTest::addColumn<QString>("member");
        QTest::newRow("id as text") << "device" << obj("{\"id\": \"7\"}") << "id";
        QTest::newRow("id fraction") << "device" << obj("{\"id\": 7.5}") << "id";
        // 1e300 has no fraction but lies far outside any integer range, so it must fail rather
        // than be clamped or wrapped.
        QTest::newRow("id too large") << "device" << obj("{\"id\": 1e300}") << "id";
        QTest::newRow("onStatus as text") << "device" << obj("{\"onStatus\": \"1\"}") << "onStatus";
        QTest::newRow("onStatus as list") << "device" << obj("{\"onStatus\": [1]}") << "onStatus";
        // share must fit in an int; 9999999999 is above 2147483647 and is rejected.
        QTest::newRow("share beyond int") << "device" << obj("{\"share\": 9999999999}") << "share";
        QTest::newRow("productName as number") << "device" << obj("{\"productName\": 5}") << "productName";
        QTest::newRow("token as map") << "device" << obj("{\"token\": {}}") << "token";
        QTest::newRow("lastMsg as number") << "device" << obj("{\"lastMsg\": 3}") << "lastMsg";
        QTest::newRow("lastMsg as list") << "device" << obj("{\"lastMsg\": [1]}") << "lastMsg";
        // A string lastMsg is parsed as JSON. Text that does not parse, or that parses to a list
        // rather than an object, fails the record instead of leaving lastMsg empty.
        QTest::newRow("lastMsg text not JSON") << "device" << obj("{\"lastMsg\": \"{t: M\"}") << "lastMsg";
        QTest::newRow("lastMsg text holding a list") << "device" << obj("{\"lastMsg\": \"[1,2]\"}") << "lastMsg";
        QTest::newRow("mode as boolean") << "device" << obj("{\"mode\": true}") << "mode";
        QTest::newRow("user uid as text") << "user" << obj("{\"uid\": \"1\"}") << "uid";
        QTest::newRow("user auth as text") << "user" << obj("{\"auth\": \"user:pass\"}") << "auth";
        // An error inside the nested auth object names the inner member, here "user".
        QTest::newRow("user auth.user as number")
            << "user" << obj("{\"auth\": {\"user\": 1, \"pass\": \"p\"}}") << "user";
        QTest::newRow("product id as text") << "product" << obj("{\"id\": \"5\"}") << "id";
        QTest::newRow("product cateId as real") << "product" << obj("{\"cateId\": 1.5}") << "cateId";
        QTest::newRow("product desc as number") << "product" << obj("{\"desc\": 1}") << "desc";
        QTest::newRow("category productList as map") << "category" << obj("{\"productList\": {}}") << "productList";
        // For a list of nested records, the error names the element by index, so a bad entry can
        // be traced. The empty object at index 0 in the next row decodes without error, so the
        // failure there comes from element 1 alone.
        QTest::newRow("category element not a map") << "category" << obj("{\"productList\": [1]}") << "productList[0]";
        QTest::newRow("category element bad member")
            << "category" << obj("{\"productList\": [{}, {\"icon\": 3}]}") << "productList[1]";
        QTest::newRow("room name as number") << "room" << obj("{\"roomName\": 3}") << "roomName";
        // id is given a valid value so that the only failure comes from name.
        QTest::newRow("home name as number") << "home" << obj("{\"id\": 1, \"name\": 2}") << "name";
        QTest::newRow("counter as text") << "homeMsg" << obj("{\"noReadMsgCount\": \"2\"}") << "noReadMsgCount";
    }
    // Dispatches on the record name to the matching fromJson. The last branch covers "homeMsg" and
    // any name not listed. A failure is detected only by a non-empty error string.
    void wrongTypes()
    {
        QFETCH(QString, record);
        QFETCH(QJsonObject, in);
        QFETCH(QString, member);
        QString error;
        if (record == QLatin1String("device"))
            error = DeviceModel::fromJson(in).error();
        else if (record == QLatin1String("user"))
            error = UserInfoModel::fromJson(in).error();
        else if (record == QLatin1String("product"))
            error = ProductModel::fromJson(in).error();
        else if (record == QLatin1String("category"))
            error = ProductCategoryModel::fromJson(in).error();
        else if (record == QLatin1String("room"))
            error = RoomModel::fromJson(in).error();
        else if (record == QLatin1String("home"))
            error = HomeModel::fromJson(in).error();
        else
            error = HomeMsgModel::fromJson(in).error();
        QVERIFY2(!error.isEmpty(), "a wrong type must fail the record");
        QVERIFY2(error.contains(member), qPrintable(error));
    }

    void deviceZeroAndJson()
    {
        // The zero record is the blank default: empty icon, mode "app", id 0 and empty derived
        // strings. A decoded {} differs: its myIcon becomes "logo" and its clientId "_".
        const DeviceModel z = DeviceModel::zero();
        QCOMPARE(z.myIcon, QString());
        QCOMPARE(z.mode, QStringLiteral("app"));
        QCOMPARE(z.id, 0);
        QVERIFY(z.lastMsg.isEmpty());
        QCOMPARE(z.uuid, QString());
        QCOMPARE(z.clientId, QString());
        QCOMPARE(z.serverTopic, QString());

        // The input has an object lastMsg, a true onStatus and an empty mode, so the output shows
        // each one normalised: onStatus 1, mode "app", uuid "pcHealth1_t".
        const Result<DeviceModel> d = DeviceModel::fromJson(
            obj("{\"id\": 11, \"productName\": \"pcHealth1\", \"chipId\": \"C1\", \"token\": \"t\", \"lastMsg\": "
                "{\"t\": \"M\"},\n                \"lastTime\": 5, \"onStatus\": true, \"mode\": \"\"}"));
        QVERIFY(d.ok());
        const QJsonObject out = d->toJson();
        // toJson writes exactly the 19 members listed in the order check below, derived ones such
        // as uuid and clientTopic included, and leaves out lastTime.
        QCOMPARE(out.keys().size(), 19);
        QVERIFY(!out.contains(QLatin1String("lastTime")));
        QCOMPARE(out.value(QLatin1String("onStatus")).toInt(), 1);
        QCOMPARE(out.value(QLatin1String("uuid")).toString(), QStringLiteral("pcHealth1_t"));
        QCOMPARE(out.value(QLatin1String("clientTopic")).toString(), QStringLiteral("su/pcHealth1/t/client"));
        QCOMPARE(out.value(QLatin1String("mode")).toString(), QStringLiteral("app"));

        // The text form keeps the tabled member order.
        const QString text = d->toJsonText();
        // Parsing the text back must give the same members and values as toJson.
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), out);
        const QStringList order{"id",          "productName", "myIcon", "deviceName", "onStatus",
                                "otaStatus",   "sleepStatus", "type",   "roomName",   "roomId",
                                "clientTopic", "serverTopic", "chipId", "token",      "lastMsg",
                                "clientId",    "share",       "uuid",   "mode"};
        // Each key's position in the text must be greater than the previous key's, so the members
        // appear in exactly the listed order. at starts at -1 so the first key may sit at position
        // 0. Quote, name and colon together match a key rather than a value equal to the name.
        qsizetype at = -1;
        for (const QString &key : order) {
            const qsizetype next = text.indexOf(QLatin1Char('"') + key + QStringLiteral("\":"));
            QVERIFY2(next > at, qPrintable(key));
            at = next;
        }

        // A record written out and read back is the same device (lastTime is not written).
        const Result<DeviceModel> back = DeviceModel::fromJson(out);
        QVERIFY(back.ok());
        DeviceModel expected = d.value();
        expected.lastTime = 0;
        QCOMPARE(back.value(), expected);
    }

    void deviceListFixture()
    {
        // The fixture is a server answer whose "body" holds devices, rooms, homes and homeMsg.
        // Each part is decoded with its own record type and then spot-checked.
        const QJsonObject answer = fixtureObject(QStringLiteral("device_list.json"));
        const QJsonObject body = answer.value(QLatin1String("body")).toObject();
        const auto devices = DeviceModel::listFromJson(body.value(QLatin1String("devices")));
        QVERIFY2(devices.ok(), qPrintable(devices.error()));
        QCOMPARE(devices->size(), 3);
        // The first device checks that a boolean status, an object lastMsg, a defaulted mode and a
        // derived clientId all come through from a real answer.
        const DeviceModel &pc = devices->at(0);
        QCOMPARE(pc.onStatus, 1);
        QCOMPARE(pc.lastMsg.value(QLatin1String("t")).toString(), QStringLiteral("M"));
        QCOMPARE(pc.mode, QStringLiteral("app"));
        QCOMPARE(pc.clientId, QStringLiteral("pcHealth1_A1B2C3"));
        QCOMPARE(pc.roomName, QStringLiteral("书房"));
        // The second device checks defaults: roomId 0, empty roomName and myIcon "logo".
        const DeviceModel &outlet = devices->at(1);
        QCOMPARE(outlet.roomId, 0);
        QCOMPARE(outlet.roomName, QString());
        QCOMPARE(outlet.share, 1);
        QCOMPARE(outlet.mode, QStringLiteral("homekit"));
        QCOMPARE(outlet.myIcon, QStringLiteral("logo"));
        // uuid and clientId both end at the underscore, so this device's token and chipId are
        // empty. With an empty token, no serverTopic is built.
        const DeviceModel &plant = devices->at(2);
        QCOMPARE(plant.uuid, QStringLiteral("plant1_"));
        QCOMPARE(plant.clientId, QStringLiteral("plant1_"));
        QCOMPARE(plant.serverTopic, QString());
        QVERIFY(plant.lastMsg.isEmpty());

        const auto rooms = RoomModel::listFromJson(body.value(QLatin1String("rooms")));
        QVERIFY(rooms.ok());
        QCOMPARE(rooms->size(), 2);
        QCOMPARE(rooms->at(1).roomName, QStringLiteral("客厅"));
        const auto homes = HomeModel::listFromJson(body.value(QLatin1String("homes")));
        QVERIFY(homes.ok());
        QCOMPARE(homes->at(0).id, 1);
        const auto counters = HomeMsgModel::fromJson(body.value(QLatin1String("homeMsg")).toObject());
        QVERIFY(counters.ok());
        QCOMPARE(counters->noReadMsgCount, 2);
        QCOMPARE(counters->sharMeDeviceCount, 1);

        // One bad entry fails the list and says which.
        QJsonArray broken = body.value(QLatin1String("devices")).toArray();
        QJsonObject bad = broken.at(2).toObject();
        bad.insert(QStringLiteral("onStatus"), QStringLiteral("yes"));
        broken.replace(2, bad);
        const auto failed = DeviceModel::listFromJson(broken);
        QVERIFY(!failed.ok());
        QVERIFY2(failed.error().contains(QLatin1String("[2]")), qPrintable(failed.error()));
        QVERIFY(!DeviceModel::listFromJson(QJsonValue(QStringLiteral("x"))).ok());
        QVERIFY(DeviceModel::listFromJson(QJsonValue()).ok());
    }

    void user()
    {
        // loginTime must fall between a reading taken before the call and one taken after it, so
        // fromJson stamps the current time in seconds.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto u = UserInfoModel::fromJson(
            obj("{\"uid\": 42, \"nickname\": \"n\", \"telphone\": \"13800000000\", \"telCode\": \"86\", \"token\": "
                "\"sess\",\n                \"avatar\": null, \"auth\": {\"user\": \"u42\", \"pass\": \"secret\"}}"));
        QVERIFY2(u.ok(), qPrintable(u.error()));
        QCOMPARE(u->uid, 42);
        // The nested auth object is flattened: auth.user becomes authKey and auth.pass becomes
        // authSecret. A null avatar decodes empty.
        QCOMPARE(u->authKey, QStringLiteral("u42"));
        QCOMPARE(u->authSecret, QStringLiteral("secret"));
        QCOMPARE(u->avatar, QString());
        QVERIFY(u->loginTime >= before && u->loginTime <= QDateTime::currentSecsSinceEpoch());
        // The output carries authKey and authSecret instead of auth, with 10 members, including
        // email, which the input did not have.
        const QJsonObject out = u->toJson();
        QCOMPARE(out.value(QLatin1String("authKey")).toString(), QStringLiteral("u42"));
        QVERIFY(!out.contains(QLatin1String("auth")));
        QCOMPARE(out.keys().size(), 10);
        // The text form keeps the tabled member order.
        const QString text = u->toJsonText();
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), out);
        // Same ordering check as for devices: each key must appear after the one before it.
        qsizetype at = -1;
        for (const char *key : {"uid", "nickname", "email", "telphone", "telCode", "token", "avatar", "authKey",
                                "authSecret", "loginTime"}) {
            const qsizetype next = text.indexOf(QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\":"));
            QVERIFY2(next > at, key);
            at = next;
        }

        // Without "auth" the broker credentials are empty.
        const auto noAuth = UserInfoModel::fromJson(obj("{\"uid\": 1, \"token\": \"t\"}"));
        QVERIFY(noAuth.ok());
        QCOMPARE(noAuth->authKey, QString());
        QCOMPARE(noAuth->authSecret, QString());
        // The zero record has loginTime 0, while a decoded record is stamped with the current
        // time.
        QCOMPARE(UserInfoModel::zero().loginTime, 0);
        QCOMPARE(UserInfoModel::zero().uid, 0);
    }

    void productTreeFixture()
    {
        // The body of this fixture is an array of categories, each holding a productList of
        // product records.
        const QJsonObject answer = fixtureObject(QStringLiteral("product_tree.json"));
        const auto tree = ProductCategoryModel::listFromJson(answer.value(QLatin1String("body")));
        QVERIFY2(tree.ok(), qPrintable(tree.error()));
        QCOMPARE(tree->size(), 2);
        QCOMPARE(tree->at(0).productList.size(), 2);
        const ProductModel &pc = tree->at(0).productList.at(0);
        QCOMPARE(pc.productName, QStringLiteral("pcHealth1"));
        QCOMPARE(pc.bindDesc, QStringLiteral("Hold the key"));
        const ProductModel &monitor = tree->at(0).productList.at(1);
        QCOMPARE(monitor.productName, QStringLiteral("vandu"));
        QCOMPARE(monitor.icon, QString());
        QVERIFY(tree->at(1).productList.isEmpty());
        // Products are the reverse of devices. The zero record carries icon "logo", while the
        // decoded second product has an empty icon.
        QCOMPARE(ProductModel::zero().icon, QStringLiteral("logo"));
        QCOMPARE(ProductModel::zero().productName, QString());

        // A category written with toJson keeps its nested productList, and decoding it again must
        // give an equal category.
        const QJsonObject out = tree->at(0).toJson();
        QCOMPARE(out.value(QLatin1String("productList")).toArray().size(), 2);
        const auto again = ProductCategoryModel::fromJson(out);
        QVERIFY(again.ok());
        QCOMPARE(again.value(), tree->at(0));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which is enough for JSON decoding.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
