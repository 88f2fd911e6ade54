// The network-information controller as the developer screen uses it: the network record (store
// copy and cloud, against a scripted HTTPS cloud on loopback), the developer commands as a device
// hears them through a real broker, and the log of the device's latest messages.
#include "HomeTestKit.h"
#include "LoopbackCloud.h"

#include "account/UserController.h"
#include "admin/DeviceNetModel.h"
#include "admin/NetInfoController.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "home/HomeController.h"

#include <QJsonArray>
#include <QtTest>

using namespace homekit;

namespace {

// Builds the device every test opens the screen for. Its id 12 gives the store key
// "deviceNet__12". Its product name and chip id give the client id "outlet1_A4CF12B0C003". Its
// product name and token give the topics "su/outlet1/tokoutlet/...". value() expects this literal
// record to decode.
DeviceModel outlet()
{
    return DeviceModel::fromJson({{"id", 12},
                                  {"productName", "outlet1"},
                                  {"deviceName", "客厅插座"},
                                  {"type", "POWER_SWITCH"},
                                  {"chipId", "A4CF12B0C003"},
                                  {"token", "tokoutlet"}})
        .value();
}

} // namespace

// The store, cloud and broker watch are set up once in initTestCase. Each test function gets a
// fresh signed-in user and HomeController from init(). cleanup() stops that controller's MQTT
// server and resets navigation and the registry.
class TestNetInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Its handler and its list of recorded requests are cleared in init(), so each test scripts
    // its own replies.
    LoopbackCloud m_cloud;
    // Its heard list is emptied in init(), so the indexes in developerCommands count from that
    // test's first message.
    CommandWatch m_watch;
    // Made anew in init(). Tests reach the MQTT state through it, and cleanup() stops its server.
    HomeController *m_home = nullptr;

    // The controller as the developer route makes it (onInit with the route argument).
    NetInfoController *open()
    {
        // The route factory installed in initTestCase creates the controller and gets the device
        // as its argument. The controller is then looked up in the registry rather than taken from
        // the call, so this relies on the route registering it.
        Navigator::instance()->open("/sensor/setting/developer", QVariant::fromValue(outlet()),
                                    Navigator::ResultCallback());
        return ControllerRegistry::instance().find<NetInfoController>();
    }

    // -1 marks that no callback has come yet. The wait ends when a status arrives or after 10
    // seconds. On timeout the result of qWaitFor is ignored and -1 is returned, so the caller's
    // comparison fails.
    int load(NetInfoController *c, bool force)
    {
        int code = -1;
        c->getDataList(force, [&code](int value) { code = value; });
        (void)QTest::qWaitFor([&code] { return code != -1; }, 10000);
        return code;
    }

private Q_SLOTS:
    // The store and both servers must be ready before any route opens. Setting the language to
    // "zh" fixes the toast texts compared below. The developer route is nested under "/" and its
    // factory builds the controller.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        err = m_watch.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        LocaleState::instance()->setLanguage("zh");
        Navigator::instance()->routes().install(
            {RouteNode{"/",
                       QUrl("qrc:/Vandu/app/StartView.qml"),
                       {},
                       {},
                       {},
                       {RouteNode{"/sensor/setting/developer", QUrl("qrc:/Vandu/admin/DeveloperView.qml"), {}, [] {
                                      // The factory returns the common base type, so the concrete
                                      // controller is cast up.
                                      return static_cast<CommonController *>(new NetInfoController);
                                  }}}}});
    }

    void init()
    {
        m_cloud.clearRequests();
        m_cloud.setHandler({});
        m_watch.heard.clear();
        auto *user = freshSignedInUser();
        QVERIFY(user);
        m_home = ControllerRegistry::instance().put<HomeController>(new HomeController(nullptr), true);
    }

    void cleanup()
    {
        // This runs while m_home is still registered, before the registry reset below.
        m_home->mqtt()->stopOfficeServer();
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    // Missing and null fields decode to zero defaults and still succeed. A field of the wrong JSON
    // kind fails the whole decode. For example, "id" given as the text "31" is not converted, and
    // an rssi of -60.5 is rejected as not whole.
    void decodesRecord_data()
    {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("rssi");

        QTest::newRow("full") << readFixture("device_net.json") << true << qint64(31) << -60;
        QTest::newRow("empty") << QJsonObject{} << true << qint64(0) << 0;
        QTest::newRow("nulls") << QJsonObject{{"id", QJsonValue()}, {"ssid", QJsonValue()}} << true << qint64(0) << 0;
        QTest::newRow("id as text") << QJsonObject{{"id", "31"}} << false << qint64(0) << 0;
        QTest::newRow("rssi as text") << QJsonObject{{"rssi", "strong"}} << false << qint64(0) << 0;
        QTest::newRow("rssi not whole") << QJsonObject{{"rssi", -60.5}} << false << qint64(0) << 0;
        QTest::newRow("ssid as number") << QJsonObject{{"ssid", 5}} << false << qint64(0) << 0;
        QTest::newRow("method as number") << QJsonObject{{"method", 3}} << false << qint64(0) << 0;
        QTest::newRow("wanIp as list") << QJsonObject{{"wanIp", QJsonArray{}}} << false << qint64(0) << 0;
    }

    // Only the fields named in the data row are compared. A failure only has to carry a non-empty
    // error text.
    void decodesRecord()
    {
        QFETCH(QJsonObject, map);
        QFETCH(bool, ok);
        QFETCH(qint64, id);
        QFETCH(int, rssi);
        const Result<DeviceNetModel> r = DeviceNetModel::fromJson(map);
        QCOMPARE(r.ok(), ok);
        if (!ok) {
            QVERIFY(!r.error().isEmpty());
            return;
        }
        QCOMPARE(r->id, id);
        QCOMPARE(r->rssi, rssi);
    }

    // A stored record opens the screen without a cloud request; a pull always asks the cloud.
    void storedRecordFirst()
    {
        const QJsonObject record = readFixture("device_net.json");
        // The key is "deviceNet__" followed by the device id 12.
        CacheUtils::instance()->writeJson("deviceNet__12", record);
        NetInfoController *c = open();
        QCOMPARE(c->netModel().ssid, QString("VanduHome"));
        // A non-forced load answers 200 from the stored record, and the request list stays empty.
        QCOMPARE(load(c, false), 200);
        QVERIFY(m_cloud.requests().isEmpty());

        m_cloud.setHandler([](const LoopbackCloud::Request &) {
            return LoopbackCloud::answer(200, "ok", QJsonObject{{"id", 31}, {"ssid", "Other"}, {"rssi", -70}});
        });
        // A forced load goes to the cloud even with a stored record. Its reply replaces both the
        // record on view and the stored copy.
        QCOMPARE(load(c, true), 200);
        QCOMPARE(m_cloud.requestsTo("device/device_net").size(), 1);
        QCOMPARE(c->netModel().ssid, QString("Other"));
        QCOMPARE(CacheUtils::instance()->readJson("deviceNet__12").toObject().value("ssid").toString(),
                 QString("Other"));
    }

    // Nothing stored: the cloud is asked with the device's client id, with the session token and
    // no signature; its record is kept under "deviceNet__" + id.
    void cloudWhenNothingStored()
    {
        const QJsonObject record = readFixture("device_net.json");
        m_cloud.setHandler(
            [record](const LoopbackCloud::Request &) { return LoopbackCloud::answer(200, "ok", record); });
        NetInfoController *c = open();
        QCOMPARE(load(c, false), 200);
        const auto calls = m_cloud.requestsTo("device/device_net");
        QCOMPARE(calls.size(), 1);
        // The client id is the product name, "_", then the chip id: "outlet1" + "_" +
        // "A4CF12B0C003".
        QCOMPARE(calls.first().body, (QJsonObject{{"clientId", "outlet1_A4CF12B0C003"}}));
        // The session token is the one belonging to the user signed in by init().
        QCOMPARE(calls.first().headers.value("token"), QByteArray("session-token"));
        QCOMPARE(calls.first().headers.value("sign"), QByteArray());
        QCOMPARE(c->netModel().lanIp, QString("192.168.1.23"));
        // The cloud body is stored unchanged.
        QCOMPARE(CacheUtils::instance()->readJson("deviceNet__12").toObject(), record);
        QVERIFY(c->refreshController()->lastSuccess());
    }

    // Each reply is sent with HTTP status 200, so the code comes from the JSON body. A 400 body
    // returns 400 with no toast and a failed refresh. A 200 body without a record shows its
    // message as a toast and still counts as success. A 200 body whose id is text, which
    // decodesRecord rejects, returns 200 with no toast and a failed refresh.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("toast");
        QTest::newRow("code 400") << LoopbackCloud::answer(400, "没有记录").body << 400 << "";
        QTest::newRow("200 without record") << LoopbackCloud::answer(200, "暂无网络信息").body << 200 << "暂无网络信息";
        QTest::newRow("200 with a bad record")
            << QByteArray(R"({"code":200,"msg":"ok","body":{"id":"x"}})") << 200 << "";
    }

    // A failing call leaves the stored record on view; the pull-to-refresh ends as failed.
    void failures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        QFETCH(QString, toast);
        CacheUtils::instance()->writeJson("deviceNet__12", readFixture("device_net.json"));
        // Clearing the toast first means toastText reflects only this load.
        ToastLayer::instance()->hideToast();
        NetInfoController *c = open();
        m_cloud.setHandler([reply](const LoopbackCloud::Request &) { return LoopbackCloud::Reply{200, reply}; });
        QCOMPARE(load(c, true), code);
        // In every row the record on view and the stored copy stay as they were before the call.
        QCOMPARE(c->netModel().ssid, QString("VanduHome"));
        QCOMPARE(CacheUtils::instance()->readJson("deviceNet__12").toObject(), readFixture("device_net.json"));
        // An empty toast column means no toast text is checked and the refresh must end as failed.
        if (!toast.isEmpty()) {
            QCOMPARE(ToastLayer::instance()->toastText(), toast);
            QVERIFY(c->refreshController()->lastSuccess());
        } else {
            QVERIFY(!c->refreshController()->lastSuccess());
        }
    }

    // After 15 device messages the log shows the last 11, oldest first.
    void developerLogKeepsLastEleven()
    {
        // With 15 messages and room for 11, the oldest kept is n = 15 - 11 + 1 = 5. Entries are
        // compact JSON with keys in sorted order, "n" before "t".
        NetInfoController *c = open();
        MQTTState *mqtt = m_home->mqtt();
        for (int i = 1; i <= 15; ++i)
            mqtt->receive("su/outlet1/tokoutlet/server", QStringLiteral(R"({"t":"M","n":%1})").arg(i).toUtf8());
        // Other devices' messages and messages that are no JSON do not count.
        mqtt->receive("su/outlet1/othertoken/server", R"({"t":"M","n":99})");
        mqtt->receive("su/outlet1/tokoutlet/server", "not json");
        // The log text joins the entries with ", " inside square brackets.
        QCOMPARE(c->developerLog().size(), 11);
        QCOMPARE(c->developerLog().first(), QString(R"({"n":5,"t":"M"})"));
        QCOMPARE(c->developerLog().last(), QString(R"({"n":15,"t":"M"})"));
        QVERIFY(c->developerLogText().startsWith(QString(R"([{"n":5,"t":"M"}, {"n":6,"t":"M"}, )")));
        QVERIFY(c->developerLogText().endsWith(QString(R"({"n":15,"t":"M"}])")));
    }

    // Every developer command as the device hears it; each shows "已经发送". Opening the screen
    // asks the device for its network state first.
    void developerCommands()
    {
        // The watch is connected before the screen opens so that the network request sent on
        // opening is heard. waitFor(1) waits for that request.
        QVERIFY(m_watch.connect(m_home->mqtt()));
        NetInfoController *c = open();
        QVERIFY(m_watch.waitFor(1));
        // The toast is cleared so that "已经发送" is known to come from the ST command.
        ToastLayer::instance()->hideToast();
        c->action("ST");
        QCOMPARE(ToastLayer::instance()->toastText(), QString("已经发送"));
        c->action("N");
        c->action("S");
        c->action("MT", 1);
        c->action("MT", 0);
        c->setUid();
        c->sleepMode();
        c->action("O");
        c->action("RT");
        c->action("HT");
        c->action("R");
        // There are 12 messages: 1 from opening and 11 from the calls above.
        QVERIFY(m_watch.waitFor(12));
        // Each command's tk is the md5 of the token, the product name and the command code, for
        // example "tokoutlet" + "outlet1" + "N".
        auto tk = [](const QString &code) { return md5("tokoutletoutlet1" + code); };
        // The order follows the calls, with the opening "N" first. action("MT", 0) sends no "s"
        // field, while action("MT", 1) sends s 1. setUid sends "UID" with id 7, and sleepMode
        // sends "SP" with m 3, st 3600 and srt 1.
        const QList<QJsonObject> expected{
            {{"c", "N"}, {"tk", tk("N")}},
            {{"c", "ST"}, {"tk", tk("ST")}},
            {{"c", "N"}, {"tk", tk("N")}},
            {{"c", "S"}, {"tk", tk("S")}},
            {{"c", "MT"}, {"s", 1}, {"tk", tk("MT")}},
            {{"c", "MT"}, {"tk", tk("MT")}},
            {{"c", "UID"}, {"id", 7}, {"tk", tk("UID")}},
            {{"c", "SP"}, {"m", 3}, {"st", 3600}, {"srt", 1}, {"tk", tk("SP")}},
            {{"c", "O"}, {"tk", tk("O")}},
            {{"c", "RT"}, {"tk", tk("RT")}},
            {{"c", "HT"}, {"tk", tk("HT")}},
            {{"c", "R"}, {"tk", tk("R")}},
        };
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(m_watch.heard.at(i).topic, QString("su/outlet1/tokoutlet/client"));
            QCOMPARE(m_watch.heard.at(i).message, expected.at(i));
            // Only the sleep command goes with quality of service 1.
            QCOMPARE(m_watch.heard.at(i).qos, expected.at(i).value("c") == "SP" ? 1 : 0);
        }
        // The sleep command is kept by the broker for the device (retained).
        const auto kept = m_watch.retainedOn("su/outlet1/tokoutlet/client");
        QVERIFY(kept);
        QVERIFY(kept->retained);
        QCOMPARE(kept->message.value("c").toString(), QString("SP"));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestNetInfo)
#include "tst_netinfo.moc"
