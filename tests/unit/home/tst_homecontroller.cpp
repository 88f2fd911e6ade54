// The home controller: loading the device list (store copy, cloud, failures) against a scripted
// HTTPS cloud on loopback, formatting rooms and tabs, seeding the live state and the topics,
// following the signed-in flag, device pages, the home card's power command through a real broker,
// and the network banner's state.
#include "HomeTestKit.h"
#include "LoopbackCloud.h"

#include "TestSupport.h"
#include "account/UserController.h"
#include "app/DeviceKindList.h"
#include "app/NetworkBannerState.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/Navigator.h"
#include "home/HomeController.h"
#include "home/HomeLayout.h"
#include "home/RoomDevicesModel.h"
#include "messaging/MQTTState.h"
#include "messaging/SubDataModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

namespace {

QList<qint64> idsOf(const QList<DeviceModel> &devices)
{
    QList<qint64> ids;
    for (const DeviceModel &d : devices)
        ids << d.id;
    return ids;
}

QStringList tabKeys(const QVariantList &tabs)
{
    QStringList keys;
    for (const QVariant &t : tabs)
        keys << t.toMap().value("key").toString();
    return keys;
}

QStringList tabTexts(const QVariantList &tabs)
{
    QStringList texts;
    for (const QVariant &t : tabs)
        texts << t.toMap().value("text").toString();
    return texts;
}

} // namespace

using namespace homekit;

class TestHomeController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    LoopbackCloud m_cloud;
    QJsonObject m_list;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;

    CacheUtils *store() { return CacheUtils::instance(); }

    void signIn(qint64 uid = 7) { QVERIFY(m_user->updateUserInfo(userBody(uid))); }

    // Runs getDataList and waits for its code.
    int load(bool force)
    {
        int code = -1;
        m_home->getDataList(force, [&code](int c) { code = c; });
        (void)QTest::qWaitFor([&code] { return code != -1; }, 15000);
        return code;
    }

    void answerList(const QJsonObject &body)
    {
        m_cloud.setHandler([body](const LoopbackCloud::Request &r) {
            if (r.path == "device/device_list_v2")
                return LoopbackCloud::answer(200, "ok", body);
            return LoopbackCloud::answer(404, "no such call");
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        const QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // No broker listens on port 1: sessions started here fail at once and stay away from any
        // broker running on this machine.
        Config::set("mqtt", QJsonObject{{"host", "127.0.0.1"}, {"port", 1}, {"secure", true}});
        NetworkBannerState::setWatchPlatformNetwork(false);
        m_list = readFixture("device_list.json");
        QVERIFY(!m_list.isEmpty());

        // The device routes lead to empty pages here; their screens come with the device kinds.
        QList<RouteNode> children;
        for (const char *route :
             {"/sensor/pcsw", "/sensor/plant", "/sensor/pc_monitor", "/sensor/outlet", "/sensor/switch"})
            children << RouteNode{route, QUrl("qrc:/Vandu/core/EmptyPage.qml")};
        Navigator::instance()->routes().install(
            {RouteNode{"/", QUrl("qrc:/Vandu/app/StartView.qml"), {}, {}, {}, children}});
        DeviceKinds::install(deviceKindList());
    }

    void init()
    {
        store()->clear();
        m_cloud.clearRequests();
        m_cloud.setHandler({});
        Navigator::instance()->reset();
        auto &registry = ControllerRegistry::instance();
        registry.reset();
        // onReady runs only where a test calls it.
        registry.setFrameScheduler([](std::function<void()>) {});
        m_user = registry.put<UserController>(new UserController(nullptr), true);
        m_home = registry.put<HomeController>(new HomeController(nullptr), true);
    }

    void cleanup()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
        Utils::setUrlOpener({});
    }

    // A store copy and a signed-in user: the copy is shown and the cloud is not asked.
    void storeCopyWithoutCloudCall()
    {
        signIn();
        store()->writeJson("deviceList", m_list);
        QCOMPARE(load(false), 200);
        QVERIFY(m_cloud.requests().isEmpty());
        QCOMPARE(idsOf(m_home->devices()), (QList<qint64>{11, 12, 13, 14, 15}));
        QCOMPARE(m_home->deviceList()->count(), 5);
        QCOMPARE(m_home->unreadCount(), 3);
        QCOMPARE(m_home->shareMeCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_home->refreshController()->finishCount(), 1, 5000);
        QVERIFY(m_home->refreshController()->lastSuccess());
    }

    // Each load seeds one live record per device from the device record, and the topics: the
    // user's, then the server topic of every device that has one, in list order.
    void seedsLiveStateAndTopics()
    {
        signIn(7);
        store()->writeJson("deviceList", m_list);
        QCOMPARE(load(false), 200);
        MQTTState *mqtt = m_home->mqtt();
        QCOMPARE(mqtt->topics(),
                 (QStringList{"user/7/client", "su/pcSw3/tokpcsw/server", "su/outlet1/tokoutlet/server",
                              "su/plant1/tokplant/server", "su/lamp9/toklamp/server"}));
        const SubDataModel *pcsw = mqtt->liveState("pcSw3_tokpcsw");
        QVERIFY(pcsw);
        QCOMPARE(pcsw->onStatus(), 1);
        QCOMPARE(pcsw->lastMsg().value("on").toInt(), 1);
        QCOMPARE(pcsw->lastTime(), qint64(1700000000000));
        QCOMPARE(mqtt->liveState("outlet1_tokoutlet")->onStatus(), 1);
        QCOMPARE(mqtt->liveState("plant1_tokplant")->sleepStatus(), 1);
        // A device without a token has no topics but still gets its record.
        QVERIFY(mqtt->liveState("pcHealth1_"));
        QCOMPARE(m_home->devices().at(3).serverTopic, QString());

        // A reload refills the same record objects (whatever shows them keeps showing them).
        SubDataModel *before = mqtt->liveState("pcSw3_tokpcsw");
        QCOMPARE(load(false), 200);
        QCOMPARE(mqtt->liveState("pcSw3_tokpcsw"), before);
    }

    // An empty store: the cloud is asked at once, with the session token and without a
    // signature, and its answer becomes the store copy.
    void emptyStoreAsksCloud()
    {
        signIn();
        answerList(m_list);
        QCOMPARE(load(false), 200);
        const auto calls = m_cloud.requestsTo("device/device_list_v2");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().body, QJsonObject());
        QCOMPARE(calls.first().headers.value("token"), QByteArray("session-token"));
        QCOMPARE(calls.first().headers.value("sign"), QByteArray());
        QCOMPARE(m_home->devices().size(), 5);
        QCOMPARE(store()->readJson("deviceList").toObject(), m_list);
    }

    // force asks the cloud even with a store copy, and the answer replaces list and copy.
    void forceAsksCloud()
    {
        signIn();
        store()->writeJson("deviceList", m_list);
        QCOMPARE(load(false), 200);
        const QJsonObject other = readFixture("device_list_norooms.json");
        answerList(other);
        QCOMPARE(load(true), 200);
        QCOMPARE(m_cloud.requestsTo("device/device_list_v2").size(), 1);
        QCOMPARE(idsOf(m_home->devices()), (QList<qint64>{21}));
        QCOMPARE(store()->readJson("deviceList").toObject(), other);
    }

    void failingCloudChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("code");

        QTest::newRow("code 400") << 200 << LoopbackCloud::answer(400, "nothing").body << 400;
        QTest::newRow("code 500") << 200 << LoopbackCloud::answer(500, "broken").body << 500;
        QTest::newRow("HTTP 500") << 500 << QByteArray("oops") << 500;
        QTest::newRow("HTTP 404") << 404 << QByteArray("") << 404;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << 500;
        const QJsonObject bad{{"deviceList", QJsonArray{QJsonObject{{"id", 1}, {"deviceName", 5}}}}};
        QTest::newRow("device of the wrong type")
            << 200 << QJsonDocument(QJsonObject{{"code", 200}, {"msg", "ok"}, {"body", bad}}).toJson() << 500;
        const QJsonObject badRooms{{"deviceList", QJsonArray{}}, {"roomList", QJsonArray{QJsonObject{{"id", "x"}}}}};
        QTest::newRow("room of the wrong type")
            << 200 << QJsonDocument(QJsonObject{{"code", 200}, {"msg", "ok"}, {"body", badRooms}}).toJson() << 500;
    }

    // A failing answer: nothing changes, the store keeps its copy, the indicator ends as failed
    // and the code is returned.
    void failingCloudChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        signIn();
        store()->writeJson("deviceList", m_list);
        QCOMPARE(load(false), 200);
        QTRY_COMPARE_WITH_TIMEOUT(m_home->refreshController()->finishCount(), 1, 5000);
        const QVariantList tabsBefore = m_home->roomTabs();
        EasyRefreshController *refresh = m_home->refreshController();
        m_cloud.setHandler([status, reply](const LoopbackCloud::Request &) {
            return LoopbackCloud::Reply{status, reply};
        });

        QCOMPARE(load(true), code);
        QCOMPARE(idsOf(m_home->devices()), (QList<qint64>{11, 12, 13, 14, 15}));
        QCOMPARE(m_home->roomTabs(), tabsBefore);
        QCOMPARE(m_home->refreshController(), refresh);
        QCOMPARE(store()->readJson("deviceList").toObject(), m_list);
        QTRY_COMPARE_WITH_TIMEOUT(refresh->finishCount(), 2, 5000);
        QVERIFY(!refresh->lastSuccess());
    }

    // Code 200 without a body: nothing is formatted or stored; the live state is seeded from the
    // lists as they are.
    void answerWithoutBody_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no body") << QByteArray(R"({"code":200,"msg":"ok"})");
        QTest::newRow("empty map") << QByteArray(R"({"code":200,"msg":"ok","body":{}})");
        QTest::newRow("null") << QByteArray(R"({"code":200,"msg":"ok","body":null})");
    }

    void answerWithoutBody()
    {
        QFETCH(QByteArray, reply);
        signIn();
        store()->writeJson("deviceList", m_list);
        QCOMPARE(load(false), 200);
        m_home->mqtt()->liveState("pcSw3_tokpcsw")->setOnStatus(0);
        m_cloud.setHandler([reply](const LoopbackCloud::Request &) { return LoopbackCloud::Reply{200, reply}; });
        QCOMPARE(load(true), 200);
        QCOMPARE(m_home->devices().size(), 5);
        QCOMPARE(store()->readJson("deviceList").toObject(), m_list);
        QCOMPARE(m_home->mqtt()->liveState("pcSw3_tokpcsw")->onStatus(), 1);
    }

    // Nobody signed in: no cloud call, the store copy goes, the lists stay in memory, 200.
    void signedOut()
    {
        signIn();
        store()->writeJson("deviceList", m_list);
        QCOMPARE(load(false), 200);
        m_user->removeSignInInfo();
        store()->writeJson("deviceList", m_list);
        m_cloud.clearRequests();

        QCOMPARE(load(true), 200);
        QVERIFY(m_cloud.requests().isEmpty());
        QVERIFY(!store()->contains("deviceList"));
        QCOMPARE(m_home->devices().size(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(m_home->refreshController()->finishCount(), 2, 5000);
        QVERIFY(m_home->refreshController()->lastSuccess());
    }

    // A stored copy that is not a map, or empty, is ignored: the cloud is asked.
    void unusableStoreCopy_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::newRow("list") << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("text") << QJsonValue("deviceList");
        QTest::newRow("empty map") << QJsonValue(QJsonObject{});
        QTest::newRow("malformed") << QJsonValue(QJsonObject{{"deviceList", "x"}});
    }

    void unusableStoreCopy()
    {
        QFETCH(QJsonValue, stored);
        signIn();
        store()->writeJson("deviceList", stored);
        answerList(m_list);
        QCOMPARE(load(false), 200);
        QCOMPARE(m_cloud.requestsTo("device/device_list_v2").size(), 1);
        QCOMPARE(m_home->devices().size(), 5);
    }

    void formatsRoomsAndTabs_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("homes");

        QTest::newRow("rooms") << "device_list.json"
                               << QStringList{"roomtab_0_", "roomtab_1_", "roomtab_2_", "roomtab_3_"}
                               << QStringList{"全部", "客厅", "主卧", "书房"} << 1;
        // Without "roomList": exactly one tab, "全部", keyed "roomtab_0_".
        QTest::newRow("no roomList") << "device_list_norooms.json" << QStringList{"roomtab_0_"} << QStringList{"全部"}
                                     << 0;
    }

    void formatsRoomsAndTabs()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, texts);
        QFETCH(int, homes);
        HomeTabController *tabsBefore = m_home->tabRoomController();
        EasyRefreshController *refreshBefore = m_home->refreshController();
        QSignalSpy tabsChanged(m_home, &HomeController::tabRoomControllerChanged);

        QVERIFY(m_home->formatHomeListData(readFixture(fixture)));
        QCOMPARE(tabKeys(m_home->roomTabs()), keys);
        QCOMPARE(tabTexts(m_home->roomTabs()), texts);
        QCOMPARE(m_home->rooms().size(), keys.size());
        QCOMPARE(m_home->rooms().first().id, 0);
        QCOMPARE(m_home->homes().size(), homes);
        QCOMPARE(m_home->tabRoomController()->length(), keys.size());
        QVERIFY(m_home->tabRoomController() != tabsBefore);
        QVERIFY(m_home->refreshController() != refreshBefore);
        QCOMPARE(tabsChanged.count(), 1);
    }

    // A rebuilt tab strip keeps the room that was selected when that room is still there.
    void rebuildKeepsSelectedRoom()
    {
        QVERIFY(m_home->formatHomeListData(m_list));
        m_home->tabRoomController()->setIndex(2); // 主卧
        QVERIFY(m_home->formatHomeListData(m_list));
        QCOMPARE(m_home->tabRoomController()->index(), 2);
        QVERIFY(m_home->formatHomeListData(readFixture("device_list_norooms.json")));
        QCOMPARE(m_home->tabRoomController()->index(), 0);
    }

    void devicesOfTab_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("all devices") << "roomtab_0_" << QList<qint64>{11, 12, 13, 14, 15};
        QTest::newRow("客厅") << "roomtab_1_" << QList<qint64>{12, 13};
        QTest::newRow("主卧") << "roomtab_2_" << QList<qint64>{11, 15};
        QTest::newRow("empty room") << "roomtab_3_" << QList<qint64>{};
        // Device 14's room 99 matches no room: it is listed on the all-devices tab only.
        QTest::newRow("unknown room") << "roomtab_99_" << QList<qint64>{14};
    }

    void devicesOfTab()
    {
        QFETCH(QString, key);
        QFETCH(QList<qint64>, ids);
        QVERIFY(m_home->formatHomeListData(m_list));
        QCOMPARE(idsOf(m_home->devicesOfRoomTab(key)), ids);
        QCOMPARE(m_home->deviceCountOfTab(key), ids.size());
        // The screens' model of the tab holds the same devices, in rows of two.
        RoomDevicesModel room;
        QAbstractItemModelTester tester(&room, QAbstractItemModelTester::FailureReportingMode::QtTest);
        room.setColumns(2);
        room.setTabKey(key);
        room.setSource(m_home->deviceList());
        QCOMPARE(idsOf(room.devices()), ids);
        QCOMPARE(room.rowCount(), int((ids.size() + 1) / 2));
    }

    void roomIdOfTabKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("id");
        QTest::newRow("all") << "roomtab_0_" << qint64(0);
        QTest::newRow("room") << "roomtab_42_" << qint64(42);
        QTest::newRow("long id") << "roomtab_9007199254740_" << qint64(9007199254740);
        QTest::newRow("not a number") << "roomtab_x_" << qint64(-1);
        QTest::newRow("no second _") << "roomtab_5" << qint64(-1);
        QTest::newRow("no _") << "roomtab" << qint64(-1);
    }

    void roomIdOfTabKey()
    {
        QFETCH(QString, key);
        QFETCH(qint64, id);
        QCOMPARE(HomeController::roomIdOfTabKey(key), id);
        if (id >= 0)
            QCOMPARE(HomeController::roomTabKey(id), key);
    }

    void toDevicePage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("route");
        QTest::newRow("power switch card") << "BOOT_SWITCH"
                                           << "/sensor/pcsw";
        QTest::newRow("plant") << "PLANT"
                               << "/sensor/plant";
        QTest::newRow("PC monitor") << "PC_MONITOR"
                                    << "/sensor/pc_monitor";
        QTest::newRow("outlet") << "POWER_SWITCH"
                                << "/sensor/outlet";
        QTest::newRow("wall switch") << "LED_SWITCH"
                                     << "/sensor/switch";
        QTest::newRow("unknown") << "LAMP"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    // The device's screen opens by its type with the record as argument; other types open nothing.
    void toDevicePage()
    {
        QFETCH(QString, type);
        QFETCH(QString, route);
        DeviceModel d =
            DeviceModel::fromJson({{"id", 77}, {"type", type}, {"productName", "p"}, {"token", "t"}}).value();
        QCOMPARE(m_home->toDevicePage(d), route);
        if (route.isEmpty()) {
            QCOMPARE(Navigator::instance()->depth(), 1);
            return;
        }
        QCOMPARE(Navigator::instance()->currentRoute(), route);
        QCOMPARE(Navigator::instance()->currentArgument().value<DeviceModel>().id, 77);
    }

    void screenRules_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("spacing");
        QTest::newRow("370") << qreal(370) << 2 << 0;
        QTest::newRow("399") << qreal(399) << 2 << 0;
        QTest::newRow("400") << qreal(400) << 2 << 10;
        QTest::newRow("414") << qreal(414) << 2 << 10;
        QTest::newRow("554") << qreal(554) << 2 << 10;
        QTest::newRow("555") << qreal(555) << 3 << 10;
    }

    void screenRules()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QFETCH(int, spacing);
        QCOMPARE(HomeLayout::columnsFor(width), columns);
        QCOMPARE(HomeLayout::nameSpacingFor(width), spacing);
    }

    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("negative") << -3 << "";
    }

    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(HomeLayout::badgeText(count), text);
    }

    // Signing in connects the broker session and reloads from the cloud; signing out stops the
    // session.
    void followsSignedInFlag()
    {
        answerList(m_list);
        m_home->onReady();
        QVERIFY(m_cloud.requests().isEmpty());
        QCOMPARE(m_home->mqtt()->mqttConnectState(), -1);

        signIn();
        QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo("device/device_list_v2").size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_home->devices().size(), 5, 10000);
        QVERIFY(m_home->mqtt()->officeClient());

        m_user->removeSignInInfo();
        QCOMPARE(m_home->mqtt()->mqttConnectState(), -1);
    }

    // Account A signs out and account B signs in: nothing of A shows while B's list is on the way
    // or when it fails, and B's broker session subscribes only B's topics.
    void nextAccountSeesNothingOfThePrevious_data()
    {
        QTest::addColumn<bool>("secondLoadFails");
        QTest::newRow("second list fails") << true;
        QTest::newRow("second list arrives") << false;
    }
    void nextAccountSeesNothingOfThePrevious()
    {
        QFETCH(bool, secondLoadFails);
        answerList(m_list);
        m_home->onReady();
        signIn(7);
        QTRY_COMPARE_WITH_TIMEOUT(m_home->devices().size(), 5, 10000);
        QVERIFY(m_home->mqtt()->topics().contains("su/pcSw3/tokpcsw/server"));
        QCOMPARE(m_home->unreadCount(), 3);

        m_user->removeSignInInfo();
        QCOMPARE(m_home->devices().size(), 0);
        QCOMPARE(m_home->rooms().size(), 1);
        QCOMPARE(m_home->roomTabs().size(), 1);
        QVERIFY(m_home->homes().isEmpty());
        QCOMPARE(m_home->unreadCount(), 0);
        QCOMPARE(m_home->shareMeCount(), 0);
        QVERIFY(m_home->mqtt()->topics().isEmpty());

        const QJsonObject second = readFixture("device_list_second_account.json");
        QVERIFY(!second.isEmpty());
        if (secondLoadFails)
            m_cloud.setHandler([](const LoopbackCloud::Request &) { return LoopbackCloud::answer(500, "服务异常"); });
        else
            answerList(second);
        m_cloud.clearRequests();
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        signIn(8);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(m_cloud.requestsTo("device/device_list_v2").size(), 1);
        if (secondLoadFails) {
            QCOMPARE(loaded.first().first().toInt(), 500);
            QCOMPARE(m_home->devices().size(), 0);
            QCOMPARE(m_home->rooms().size(), 1);
            QVERIFY(m_home->mqtt()->topics().isEmpty());
        } else {
            QCOMPARE(loaded.first().first().toInt(), 200);
            QCOMPARE(idsOf(m_home->devices()), QList<qint64>{31});
            QCOMPARE(m_home->mqtt()->topics(), (QStringList{"user/8/client", "su/switch1/tokhall/server"}));
        }
        QCOMPARE(m_home->unreadCount(), 0);
    }

    // A list answer for an account that signed out while it was on the way is dropped: it reaches
    // neither the screen nor the store.
    void answerForASignedOutAccountIsDropped()
    {
        m_home->onReady();
        m_cloud.setHandler([this](const LoopbackCloud::Request &r) {
            if (r.path == "device/device_list_v2" && m_user->signedIn())
                m_user->removeSignInInfo();
            return LoopbackCloud::answer(200, "ok", m_list);
        });
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        signIn(7);
        QVERIFY(loaded.wait(10000));
        QVERIFY(!m_user->signedIn());
        QCOMPARE(m_home->devices().size(), 0);
        QVERIFY(!store()->contains("deviceList"));
        QVERIFY(m_home->mqtt()->topics().isEmpty());
    }

    // Signing in reloads from the cloud even when a list is at hand (here a copy in the store).
    void signingInForcesTheReload()
    {
        m_home->onReady();
        answerList(readFixture("device_list_second_account.json"));
        store()->writeJson("deviceList", m_list);
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        signIn(8);
        QVERIFY(loaded.wait(10000));
        QCOMPARE(m_cloud.requestsTo("device/device_list_v2").size(), 1);
        QCOMPARE(idsOf(m_home->devices()), QList<qint64>{31});
    }

    // A stored session signed in at start loads the store copy without asking the cloud.
    void startWithStoreCopy()
    {
        signIn();
        store()->writeJson("deviceList", m_list);
        m_home->onReady();
        QTRY_COMPARE_WITH_TIMEOUT(m_home->devices().size(), 5, 5000);
        QTest::qWait(300);
        QVERIFY(m_cloud.requests().isEmpty());
    }

    // A signed-in record whose uid is 0 at start signs the user out.
    void uidZeroSignsOut()
    {
        signIn(0);
        QVERIFY(m_user->signedIn());
        m_home->onReady();
        QVERIFY(!m_user->signedIn());
        QVERIFY(m_cloud.requests().isEmpty());
    }

    // The network banner's state: held at -2 while the platform reports no network and the
    // session is not connected; the previous state comes back with the network.
    void networkUnavailableState()
    {
        NetworkBannerState *banner = NetworkBannerState::instance();
        banner->attach(m_home);
        MQTTState *mqtt = m_home->mqtt();
        QCOMPARE(mqtt->mqttConnectState(), -1);
        banner->onReachabilityChanged(false);
        QVERIFY(banner->networkOffline());
        QCOMPARE(mqtt->mqttConnectState(), -2);
        // Reconnection attempts do not hide the banner while the network is away.
        mqtt->setMqttConnectState(0);
        QCOMPARE(mqtt->mqttConnectState(), -2);
        // A connected session proves a way out (a broker on this machine, a message arriving).
        mqtt->setMqttConnectState(1);
        QCOMPARE(mqtt->mqttConnectState(), 1);
        mqtt->setMqttConnectState(0);
        QCOMPARE(mqtt->mqttConnectState(), -2);
        banner->onReachabilityChanged(true);
        QCOMPARE(mqtt->mqttConnectState(), 0);

        // An ended session comes back with the network when a user is signed in.
        banner->onReachabilityChanged(false);
        mqtt->setMqttConnectState(-1);
        QCOMPARE(mqtt->mqttConnectState(), -2);
        signIn();
        banner->onReachabilityChanged(true);
        QVERIFY(mqtt->officeClient());
    }

    void networkBannerShown_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("devices");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no network") << -2 << true << 3 << true;
        QTest::newRow("signed out") << -2 << false << 3 << false;
        QTest::newRow("no devices") << -2 << true << 0 << false;
        QTest::newRow("reconnecting") << 0 << true << 3 << false;
        QTest::newRow("disconnected") << -1 << true << 3 << false;
        QTest::newRow("provisioning") << -3 << true << 3 << false;
    }

    void networkBannerShown()
    {
        QFETCH(int, state);
        QFETCH(bool, signedIn);
        QFETCH(int, devices);
        QFETCH(bool, shown);
        QCOMPARE(NetworkBannerState::shownFor(state, signedIn, devices), shown);
    }

    // The home controller has one device message state, which exists from construction, stays
    // the same through onInit and is the one that connects, seeds and that device controllers use.
    void oneBrokerState()
    {
        auto *fresh = new HomeController(nullptr);
        MQTTState *state = fresh->mqtt();
        QVERIFY(state);
        fresh->onInit();
        QCOMPARE(fresh->mqtt(), state);
        QCOMPARE(fresh->findChildren<MQTTState *>().size(), 1);
        delete fresh;

        // The registered one: seeds land in the state the registry's controllers read.
        signIn();
        store()->writeJson("deviceList", m_list);
        QCOMPARE(load(false), 200);
        QVERIFY(m_home->mqtt()->liveState("pcSw3_tokpcsw"));
        QCOMPARE(m_home->findChildren<MQTTState *>().size(), 1);
    }

    // Cards follow liveStatesRevision: one move per load for all its new records (not one per
    // device), none when the records already exist, one when a message brings a new device.
    void liveStatesRevision()
    {
        signIn();
        store()->writeJson("deviceList", m_list);
        QSignalSpy moved(m_home, &HomeController::liveStatesRevisionChanged);
        QCOMPARE(m_home->liveStateOf("pcSw3_tokpcsw"), m_home->emptyLiveState());
        QCOMPARE(load(false), 200);
        QCOMPARE(moved.count(), 1);
        SubDataModel *record = m_home->liveStateOf("pcSw3_tokpcsw");
        QVERIFY(record != m_home->emptyLiveState());
        QCOMPARE(record, m_home->mqtt()->liveState("pcSw3_tokpcsw"));

        QCOMPARE(load(false), 200);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(m_home->liveStateOf("pcSw3_tokpcsw"), record); // the same object, re-seeded

        m_home->mqtt()->receive("su/outlet1/toknew/server", R"({"t":"M","on":1})");
        QCOMPARE(moved.count(), 2);
        QVERIFY(m_home->liveStateOf("outlet1_toknew") != m_home->emptyLiveState());
        QCOMPARE(m_home->liveStateOf("nobody_none"), m_home->emptyLiveState());
        m_home->mqtt()->stopOfficeServer();
    }

    // The home card's power command goes to the device's client topic through a real broker:
    // "SW" with the code and its token, then the state request "M".
    void computerActionPublishes()
    {
        CommandWatch watch;
        const QString err = watch.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(watch.connect(m_home->mqtt()));

        QVERIFY(m_home->formatHomeListData(m_list));
        m_home->computerAction(m_home->devices().at(0), 2);
        // Without topics nothing can go out.
        m_home->computerAction(m_home->devices().at(3), 1);
        QVERIFY(watch.waitFor(2));
        QCOMPARE(watch.heard.at(0).topic, QString("su/pcSw3/tokpcsw/client"));
        QCOMPARE(watch.heard.at(0).message, (QJsonObject{{"c", "SW"}, {"s", 2}, {"tk", md5("tokpcswpcSw3SW")}}));
        QCOMPARE(watch.heard.at(0).qos, 0);
        QCOMPARE(watch.heard.at(1).message, (QJsonObject{{"c", "M"}, {"tk", md5("tokpcswpcSw3M")}}));
        m_home->mqtt()->stopOfficeServer();
    }
};

QTEST_MAIN(TestHomeController)
#include "tst_homecontroller.moc"
