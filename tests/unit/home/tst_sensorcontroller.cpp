// The device controller and the settings controller: the route argument, the formatting rules,
// renaming/moving through the cloud (a scripted HTTPS cloud on loopback), unbinding, sharing, and
// the commands they send through a real broker.
#include "HomeTestKit.h"
#include "LoopbackCloud.h"

#include "account/UserController.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/common/SensorSettingController.h"
#include "home/HomeController.h"
#include "messaging/SubDataModel.h"

#include <QJsonArray>
#include <QPointer>
#include <QtTest>

using namespace homekit;

namespace {

// The base record: id 12, product "outlet1", token "tokoutlet", chip id "A4CF12B0C003", an own
// device (share 0) in room 1. The tests derive the uuid "outlet1_tokoutlet", the unbind clientId,
// the command topic and every tk hash from these fields.
DeviceModel device(const QJsonObject &extra = {})
{
    QJsonObject map{{"id", 12},
                    {"productName", "outlet1"},
                    {"myIcon", "outlet"},
                    {"deviceName", "客厅插座"},
                    {"type", "POWER_SWITCH"},
                    {"roomName", "客厅"},
                    {"roomId", 1},
                    {"chipId", "A4CF12B0C003"},
                    {"token", "tokoutlet"},
                    {"share", 0}};
    // Keys in extra replace or add to the base fields, so device({{"share", 1}}) gives the same
    // record marked as shared.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map.insert(it.key(), it.value());
    // value() is taken unchecked, so the base map must stay a record fromJson accepts; two calls
    // give equal records, which subScreenResults compares against.
    return DeviceModel::fromJson(map).value();
}

QString toastText()
{
    // The toast layer is a singleton, so this reads whatever toast the controller under test last
    // put there.
    return ToastLayer::instance()->toastText();
}

} // namespace

class TestSensorController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every request it hears is recorded for the asserts, and the handler set by answer decides
    // each reply; init clears both.
    LoopbackCloud m_cloud;
    // Stays subscribed to the device side of the broker, and heard collects each command in
    // arrival order; init empties it.
    CommandWatch m_watch;
    UserController *m_user = nullptr;
    // Registered anew in init and dropped by the registry reset in cleanup, so no state is carried
    // between tests.
    HomeController *m_home = nullptr;

    // A settings controller for the device, made as the route makes it.
    SensorSettingController *openSettings(const DeviceModel &d)
    {
        // Opening the route runs its factory, which builds the settings controller; the tests then
        // expect find to return the controller the route just made.
        Navigator::instance()->open("/sensor/setting", QVariant::fromValue(d), Navigator::ResultCallback());
        return ControllerRegistry::instance().find<SensorSettingController>();
    }

    // Scripts the cloud for the next calls: the device list path always gets the fixture with 200,
    // so the list reload after an unbind still parses, and every other path gets code, msg and
    // body.
    void answer(int code, const QString &msg, const QJsonObject &body = {})
    {
        m_cloud.setHandler([code, msg, body](const LoopbackCloud::Request &r) {
            if (r.path == "device/device_list_v2")
                return LoopbackCloud::answer(200, "ok", readFixture("device_list.json"));
            return LoopbackCloud::answer(code, msg, body);
        });
    }

    // Waits until the scripted cloud heard a call to the path.
    bool called(const QString &path, int n = 1)
    {
        (void)QTest::qWaitFor([&] { return m_cloud.requestsTo(path).size() >= n; }, 10000);
        // The count must match exactly: false if fewer calls came before the 10 s timeout, and
        // also if more than n came.
        return m_cloud.requestsTo(path).size() == n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Each run starts on an empty persistent store in the temporary directory.
        TestSupport::freshStore(m_dir);
        // start and the watch's start return an error text, which is empty on success.
        QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        err = m_watch.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The expected toasts below are in this language, both the literal ones and those passed
        // through LocaleState::tr.
        LocaleState::instance()->setLanguage("zh");
        // The root has three children, and only "/sensor/setting" has a controller factory, the
        // fourth field. The root counts in the depth, so after openSettings alone the depth is 2,
        // and going back from settings opened over "/sensor/outlet" lands on that page.
        Navigator::instance()->routes().install(
            {RouteNode{"/",
                       QUrl("qrc:/Vandu/app/StartView.qml"),
                       {},
                       {},
                       {},
                       {RouteNode{"/sensor/outlet", QUrl("qrc:/Vandu/core/EmptyPage.qml")},
                        RouteNode{"/sensor/setting",
                                  QUrl("qrc:/Vandu/admin/SettingView.qml"),
                                  {},
                                  [] { return static_cast<CommonController *>(new SensorSettingController); }},
                        RouteNode{"/common/device_share", QUrl("qrc:/Vandu/core/EmptyPage.qml")}}}});
    }

    void init()
    {
        m_cloud.clearRequests();
        // An empty handler drops the previous test's script before the next answer call.
        m_cloud.setHandler({});
        m_watch.heard.clear();
        // A signed-in user is needed per test; its session token "session-token" is asserted on
        // the update calls.
        m_user = freshSignedInUser();
        QVERIFY(m_user);
        m_home = ControllerRegistry::instance().put<HomeController>(new HomeController(nullptr), true);
        // Seeds the home list from the same fixture the scripted cloud serves for
        // "device/device_list_v2".
        QVERIFY(m_home->formatHomeListData(readFixture("device_list.json")));
    }

    void cleanup()
    {
        // Ends the broker session the home controller's client holds, so each test starts without
        // one; the unconnected row of ledSettingFeedback depends on this.
        m_home->mqtt()->stopOfficeServer();
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
        // developerAccount writes this key, so it is cleared after each test.
        Config::set("developerUid", QString());
    }

    // onInit takes a device record or a product record from the route argument.
    void takesRouteArgument()
    {
        SensorSettingController *c = openSettings(device());
        QVERIFY(c);
        QCOMPARE(c->device().id, 12);
        // The uuid joins product name and token with "_": "outlet1" and "tokoutlet" give
        // "outlet1_tokoutlet".
        QCOMPARE(c->device().uuid, QString("outlet1_tokoutlet"));
        QCOMPARE(c->homeController(), m_home);
        Navigator::instance()->back();

        // With a product record the device part is the default: id 0, icon "logo", mode "app".
        ProductModel product = ProductModel::zero();
        product.productName = "outlet1";
        Navigator::instance()->open("/sensor/setting", QVariant::fromValue(product), Navigator::ResultCallback());
        c = ControllerRegistry::instance().find<SensorSettingController>();
        QCOMPARE(c->product().productName, QString("outlet1"));
        QCOMPARE(c->device().id, 0);
        QCOMPARE(c->device().myIcon, QString("logo"));
        QCOMPARE(c->device().mode, QString("app"));
        Navigator::instance()->back();

        // An argument that is neither record leaves both the device and the product at their
        // defaults instead of failing.
        Navigator::instance()->open("/sensor/setting", QVariant(QStringLiteral("neither")),
                                    Navigator::ResultCallback());
        c = ControllerRegistry::instance().find<SensorSettingController>();
        QCOMPARE(c->device().id, 0);
        QCOMPARE(c->product().productName, QString());
    }

    void coverRunTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Below one day the text is hh:mm:ss; from 86400 on the day count comes first, as in 90061
        // = 86400 + 3600 + 60 + 1, giving "1 - 01:01:01". Days are not capped (400), and a
        // negative count shows as zero.
        QTest::newRow("0") << qint64(0) << "00:00:00";
        QTest::newRow("59") << qint64(59) << "00:00:59";
        QTest::newRow("3600") << qint64(3600) << "01:00:00";
        QTest::newRow("3725") << qint64(3725) << "01:02:05";
        QTest::newRow("86399") << qint64(86399) << "23:59:59";
        QTest::newRow("86400") << qint64(86400) << "1 - 00:00:00";
        QTest::newRow("90061") << qint64(90061) << "1 - 01:01:01";
        QTest::newRow("176461") << qint64(176461) << "2 - 01:01:01";
        QTest::newRow("400 days") << qint64(400 * 86400 + 59) << "400 - 00:00:59";
        QTest::newRow("negative") << qint64(-5) << "00:00:00";
    }

    void coverRunTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SensorController::coverRunTime(seconds), text);
    }

    void rssiPerToThree_data()
    {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<int>("bars");
        // The row names give the percent as 2 × (rssi + 100), so -88 is 24 % and -62 is 76 %. The
        // bar changes between 24/26, 48/50 and 74/76 percent, and values below -100 or above -50
        // stay at 1 and 4 bars.
        QTest::newRow("-120") << -120 << 1;
        QTest::newRow("-100") << -100 << 1;
        QTest::newRow("-88 (24 %)") << -88 << 1;
        QTest::newRow("-87 (26 %)") << -87 << 2;
        QTest::newRow("-76 (48 %)") << -76 << 2;
        QTest::newRow("-75 (50 %)") << -75 << 3;
        QTest::newRow("-63 (74 %)") << -63 << 3;
        QTest::newRow("-62 (76 %)") << -62 << 4;
        QTest::newRow("-50") << -50 << 4;
        QTest::newRow("-20") << -20 << 4;
        QTest::newRow("0") << 0 << 4;
    }

    void rssiPerToThree()
    {
        QFETCH(int, rssi);
        QFETCH(int, bars);
        QCOMPARE(SensorController::rssiPerToThree(rssi), bars);
    }

    void isNotEmpty_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("present");
        // -99, as an int or a double, counts as empty like an absent or null value, while 0 and
        // -98 count as present.
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
        QTest::newRow("-99") << QVariant(-99) << false;
        QTest::newRow("-99.0") << QVariant(-99.0) << false;
        QTest::newRow("0") << QVariant(0) << true;
        QTest::newRow("-98") << QVariant(-98) << true;
        QTest::newRow("text") << QVariant("x") << true;
    }

    void isNotEmpty()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, present);
        QCOMPARE(SensorController::isNotEmpty(value), present);
    }

    void offlineVariant_data()
    {
        QTest::addColumn<bool>("ota");
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("variant");
        // Firmware update wins over sleep, sleep wins over remote, and "offline" is used only when
        // all three are false.
        QTest::newRow("none") << false << false << false << "offline";
        QTest::newRow("remote") << false << false << true << "remote";
        QTest::newRow("sleep over remote") << false << true << true << "sleep";
        QTest::newRow("firmware over all") << true << true << true << "ota";
        QTest::newRow("firmware over remote") << true << false << true << "ota";
    }

    void offlineVariant()
    {
        QFETCH(bool, ota);
        QFETCH(bool, sleep);
        QFETCH(bool, remote);
        QFETCH(QString, variant);
        QCOMPARE(SensorController::offlineVariant(ota, sleep, remote), variant);
    }

    void unchangedValuesStayLocal_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // Each row is either equal to the base record from device() or empty or absent; room 0
        // counts as no room.
        QTest::newRow("same name") << "deviceName" << QVariant("客厅插座");
        QTest::newRow("empty name") << "deviceName" << QVariant("");
        QTest::newRow("absent name") << "deviceName" << QVariant();
        QTest::newRow("same icon") << "myIcon" << QVariant("outlet");
        QTest::newRow("room 0") << "roomId" << QVariant(0);
    }

    // Unchanged or empty values never reach the cloud; the user sees "无改变".
    void unchangedValuesStayLocal()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        SensorSettingController *c = openSettings(device());
        c->deviceUpdate(key, value);
        // The toast is already set when deviceUpdate returns, with no request sent.
        QCOMPARE(toastText(), LocaleState::tr(QStringLiteral("无改变")));
        // Waits briefly so that a late request would show up in the next check.
        QTest::qWait(200);
        QVERIFY(m_cloud.requests().isEmpty());
        // Depth 2: the settings screen stays open.
        QCOMPARE(Navigator::instance()->depth(), 2);
    }

    void updatesThroughTheCloud_data()
    {
        QTest::addColumn<int>("share");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("rename own") << 0 << "device/device_update"
                                    << "deviceName" << QVariant("新名字");
        // Only the share flag picks the path; key and value go out the same way for both.
        QTest::newRow("rename shared") << 1 << "device/device_share_update"
                                       << "deviceName" << QVariant("新名字");
        QTest::newRow("icon own") << 0 << "device/device_update"
                                  << "myIcon" << QVariant("net.lamp");
        QTest::newRow("icon shared") << 1 << "device/device_share_update"
                                     << "myIcon" << QVariant("plant");
        QTest::newRow("room own") << 0 << "device/device_update"
                                  << "roomId" << QVariant(2);
    }

    // A shared device goes to "device/device_share_update", an own one to "device/device_update",
    // signed and with the session token; on 200 the record and the home list follow and the screen
    // goes back with the new value.
    void updatesThroughTheCloud()
    {
        QFETCH(int, share);
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const DeviceModel d = device({{"share", share}});
        // The shared-flag record goes into the home list first, so the change can be checked there
        // after the screen closes.
        m_home->updateDevice(d);
        QVariant result;
        bool returned = false;
        // The outlet page below settings is where the navigator must land once the update goes
        // back.
        Navigator::instance()->open("/sensor/outlet", QVariant::fromValue(d), Navigator::ResultCallback());
        // The result callback runs when the settings screen pops, with the new value as its
        // result.
        Navigator::instance()->open("/sensor/setting", QVariant::fromValue(d), [&](const QVariant &r) {
            returned = true;
            result = r;
        });
        auto *c = ControllerRegistry::instance().find<SensorSettingController>();
        QSignalSpy updated(c, &SensorController::deviceUpdated);
        QString nameSeen;
        // Reads the name when deviceUpdated fires, which shows the record already holds the new
        // value at that moment.
        connect(c, &SensorController::deviceUpdated, this, [c, &nameSeen] { nameSeen = c->device().deviceName; });
        // Scripted after the controller is open and before the update, so only the update call
        // gets this answer.
        answer(200, "修改成功");

        c->deviceUpdate(key, value);
        QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
        const auto calls = m_cloud.requestsTo(path);
        QCOMPARE(calls.size(), 1);
        // roomId is sent as a JSON number and the other keys as strings; the body carries exactly
        // id, key and value.
        const QJsonValue sent = key == "roomId" ? QJsonValue(value.toLongLong()) : QJsonValue(value.toString());
        QCOMPARE(calls.first().body, (QJsonObject{{"id", 12}, {"key", key}, {"value", sent}}));
        // Only the presence of the sign header is checked, not its value.
        QCOMPARE(calls.first().headers.value("token"), QByteArray("session-token"));
        QVERIFY(!calls.first().headers.value("sign").isEmpty());
        QCOMPARE(result, value);
        QCOMPARE(updated.count(), 1);
        // For icon and room updates the name stays the base one.
        QCOMPARE(nameSeen, key == "deviceName" ? value.toString() : QString("客厅插座"));
        QCOMPARE(toastText(), QString("修改成功"));
        QCOMPARE(Navigator::instance()->currentRoute(), QString("/sensor/outlet"));
        // The controller went with its screen; the shared record in the home list shows the change.
        if (key == "deviceName")
            QCOMPARE(m_home->deviceById(12).value<DeviceModel>().deviceName, value.toString());
        else if (key == "myIcon")
            QCOMPARE(m_home->deviceById(12).value<DeviceModel>().myIcon, value.toString());
    }

    // A failing answer: its "msg" is shown and nothing changes.
    void failedUpdateChangesNothing()
    {
        SensorSettingController *c = openSettings(device());
        // A 400 answer's "msg" becomes the toast text.
        answer(400, "名称不可用");
        c->deviceUpdate("deviceName", "x");
        QVERIFY(called("device/device_update"));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QString("名称不可用"), 5000);
        // After the refusal the record keeps the old name and the screen stays at depth 2.
        QCOMPARE(c->device().deviceName, QString("客厅插座"));
        QCOMPARE(Navigator::instance()->depth(), 2);
    }

    // A caller that is a sheet closes itself on deviceUpdated: the screen stays.
    void updateFromSheetKeepsScreen()
    {
        SensorSettingController *c = openSettings(device());
        QSignalSpy updated(c, &SensorController::deviceUpdated);
        answer(200, "ok");
        // With false as the third argument the screen is not popped, but the record is still
        // updated and deviceUpdated still fires.
        c->deviceUpdate("deviceName", "新名字", false);
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 10000);
        QCOMPARE(Navigator::instance()->depth(), 2);
        QCOMPARE(c->device().deviceName, QString("新名字"));
    }

    // The icon and room screens' results: a null result leaves the record unchanged.
    void subScreenResults()
    {
        SensorSettingController *c = openSettings(device());
        // An invalid QVariant, and a null pointer as an icon result, both leave the record equal
        // to a fresh device().
        c->applyIconResult(QVariant());
        c->applyRoomResult(QVariant());
        c->applyIconResult(QVariant::fromValue(nullptr));
        QCOMPARE(c->device(), device());
        c->applyIconResult("net.lamp");
        QCOMPARE(c->device().myIcon, QString("net.lamp"));
        // A room result can be a map with roomId and roomName or a RoomModel; both are applied.
        c->applyRoomResult(QVariantMap{{"roomId", 3}, {"roomName", "书房"}});
        QCOMPARE(c->device().roomId, 3);
        QCOMPARE(c->device().roomName, QString("书房"));
        c->applyRoomResult(QVariant::fromValue(RoomModel{2, "主卧"}));
        QCOMPARE(c->device().roomId, 2);
        // After the RoomModel result the home list's record carries the new room name too.
        QCOMPARE(m_home->deviceById(12).value<DeviceModel>().roomName, QString("主卧"));
    }

    void shareChecksNumber_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("toast");
        // An empty number has its own toast; otherwise the number must be 11 digits starting with
        // 1, and the rows break length, digits-only and the leading 1 in turn.
        QTest::newRow("empty") << ""
                               << "输入手机号";
        QTest::newRow("short") << "1380013800"
                               << "手机号错误";
        QTest::newRow("letters") << "1380013800a"
                                 << "手机号错误";
        QTest::newRow("not 1…") << "23800138000"
                                << "手机号错误";
    }

    // Sharing with an empty number, or text that is not a phone number, sends nothing.
    void shareChecksNumber()
    {
        QFETCH(QString, phone);
        QFETCH(QString, toast);
        SensorSettingController *c = openSettings(device());
        c->setSharePhone(phone);
        c->shareAdd();
        QCOMPARE(toastText(), LocaleState::tr(toast));
        QTest::qWait(200);
        QVERIFY(m_cloud.requests().isEmpty());
    }

    void shareAdd()
    {
        SensorSettingController *c = openSettings(device());
        c->setSharePhone("13900139000");
        // The first attempt is refused, which tests the failure path before the success path on
        // the same controller.
        answer(400, "对方未注册");
        c->shareAdd();
        QVERIFY(called("device/share_add"));
        // The share request sends the device's token and the phone number under "telphone".
        QCOMPARE(m_cloud.requestsTo("device/share_add").first().body,
                 (QJsonObject{{"token", "tokoutlet"}, {"telphone", "13900139000"}}));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QString("对方未注册"), 5000);
        // After a refusal the settings screen is still current.
        QCOMPARE(Navigator::instance()->currentRoute(), QString("/sensor/setting"));

        answer(200, "分享成功");
        c->shareAdd();
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance()->currentRoute(), QString("/common/device_share"), 10000);
        // Depth stays 2, so the share screen takes the settings screen's place instead of stacking
        // on it.
        QCOMPARE(Navigator::instance()->depth(), 2);
    }

    // Unbinding: the device is told to reset, the screens above the home screen close, the broker
    // session starts afresh and the list is loaded from the cloud.
    void unbind()
    {
        // The watcher must hear the home controller's broker session, because the reset command
        // goes through the broker.
        QVERIFY(m_watch.connect(m_home->mqtt()));
        const DeviceModel d = device();
        Navigator::instance()->open("/sensor/outlet", QVariant::fromValue(d), Navigator::ResultCallback());
        SensorSettingController *c = openSettings(d);
        QSignalSpy finished(c, &SensorSettingController::unbindFinished);
        answer(200, "解绑成功");
        bool unbound = false;
        // The callback gets true, and unbindFinished carries the same result.
        c->deviceUnbind([&unbound](bool ok) { unbound = ok; });
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QVERIFY(unbound);
        QCOMPARE(finished.first().first().toBool(), true);
        // The unbind clientId joins product name and chip id with "_".
        QCOMPARE(m_cloud.requestsTo("device/device_unbind").first().body,
                 (QJsonObject{{"clientId", "outlet1_A4CF12B0C003"}}));
        // Depth 1: every screen above the root has closed.
        QCOMPARE(Navigator::instance()->depth(), 1);
        QVERIFY(called("device/device_list_v2"));
        QVERIFY(m_watch.waitFor(1));
        // "RT" is the reset command, and its tk is md5 of token, product name and command code
        // joined: "tokoutlet" + "outlet1" + "RT".
        QCOMPARE(m_watch.heard.first().message, (QJsonObject{{"c", "RT"}, {"tk", md5("tokoutletoutlet1RT")}}));
        // The session was started afresh.
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 10000);
    }

    // Leaving the settings screen while the unbind is open: its loading indicator goes with the
    // screen at once, and the unbind the cloud accepts still resets the device, starts the broker
    // session afresh and reloads the list.
    void unbindCompletesAfterTheScreenIsLeft()
    {
        QVERIFY(m_watch.connect(m_home->mqtt()));
        const DeviceModel d = device();
        Navigator::instance()->open("/sensor/outlet", QVariant::fromValue(d), Navigator::ResultCallback());
        // A QPointer turns null when the controller is deleted, so the test can see it go away
        // with its screen.
        QPointer<SensorSettingController> c = openSettings(d);
        QVERIFY(c);
        answer(200, "解绑成功");
        bool unbound = false;
        c->deviceUnbind([&unbound](bool ok) { unbound = ok; });
        // One loading indicator is open while the unbind request is in flight.
        QCOMPARE(ToastLayer::instance()->loadingCount(), 1);
        Navigator::instance()->back();
        // Leaving the screen drops the count to 0 at once, before the cloud has answered.
        QCOMPARE(ToastLayer::instance()->loadingCount(), 0);
        QCOMPARE(Navigator::instance()->currentRoute(), QString("/sensor/outlet"));
        // The controller is gone here, yet the callback below still runs and the device is still
        // reset.
        QTRY_VERIFY_WITH_TIMEOUT(!c, 5000);

        QTRY_VERIFY_WITH_TIMEOUT(unbound, 10000);
        QVERIFY(m_watch.waitFor(1));
        QCOMPARE(m_watch.heard.first().message, (QJsonObject{{"c", "RT"}, {"tk", md5("tokoutletoutlet1RT")}}));
        QCOMPARE(Navigator::instance()->depth(), 1);
        QVERIFY(called("device/device_list_v2"));
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 10000);
    }

    void failedUnbind()
    {
        // The reset goes out first and needs the broker; then the cloud refuses the unbind.
        QVERIFY(m_watch.connect(m_home->mqtt()));
        // The broker watch is connected first because the reset goes out before the cloud call.
        SensorSettingController *c = openSettings(device());
        answer(400, "不是你的设备");
        // unbound starts true so the check below proves the callback really passed false.
        bool done = false, unbound = true;
        c->deviceUnbind([&](bool ok) {
            done = true;
            unbound = ok;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(!unbound);
        QCOMPARE(toastText(), QString("不是你的设备"));
        QCOMPARE(Navigator::instance()->depth(), 2);
        // A refused unbind does not reload the device list.
        QVERIFY(m_cloud.requestsTo("device/device_list_v2").isEmpty());
    }

    // The indicator light gives feedback: sent (and the panel closes) with a broker session,
    // "网络异常" (and the panel stays) without one.
    void ledSettingFeedback_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("toast");
        QTest::newRow("broker connected") << true << "已经发送";
        QTest::newRow("no broker session") << false << "网络异常";
    }
    void ledSettingFeedback()
    {
        QFETCH(bool, connected);
        QFETCH(QString, toast);
        // Without this connect there is no broker session, since cleanup stopped the last one.
        if (connected)
            QVERIFY(m_watch.connect(m_home->mqtt()));
        SensorSettingController *c = openSettings(device());
        QSignalSpy set(c, &SensorSettingController::ledSet);
        // Level 1 is sent as command "B" with s 1; the toast is set before ledSetting returns.
        c->ledSetting(1);
        QCOMPARE(toastText(), toast);
        // ledSet, the signal that closes the panel, fires only when the command went out.
        QCOMPARE(set.count(), connected ? 1 : 0);
        if (connected) {
            QVERIFY(m_watch.waitFor(1));
            QCOMPARE(m_watch.heard.first().message,
                     (QJsonObject{{"c", "B"}, {"s", 1}, {"tk", md5("tokoutletoutlet1B")}}));
        }
    }

    // The commands of the device screens, as the device hears them.
    void commands()
    {
        QVERIFY(m_watch.connect(m_home->mqtt()));
        SensorSettingController *c = openSettings(device());
        // getMessage finishes this refresh controller once the device answers; the check at the
        // end waits for that.
        EasyRefreshController refresh;
        c->getMessage(&refresh);
        c->computerAction(1);
        c->ledSetting(2);
        // Three calls give four messages: the order below puts the second "M" between the switch
        // command and the light command.
        QVERIFY(m_watch.waitFor(4));
        // The command topic is "su/<product>/<token>/client", here with "outlet1" and "tokoutlet".
        const QString topic = "su/outlet1/tokoutlet/client";
        for (const auto &h : std::as_const(m_watch.heard)) {
            QCOMPARE(h.topic, topic);
            QCOMPARE(h.qos, 0);
        }
        QCOMPARE(m_watch.heard.at(0).message, (QJsonObject{{"c", "M"}, {"tk", md5("tokoutletoutlet1M")}}));
        QCOMPARE(m_watch.heard.at(1).message, (QJsonObject{{"c", "SW"}, {"s", 1}, {"tk", md5("tokoutletoutlet1SW")}}));
        QCOMPARE(m_watch.heard.at(2).message, (QJsonObject{{"c", "M"}, {"tk", md5("tokoutletoutlet1M")}}));
        QCOMPARE(m_watch.heard.at(3).message, (QJsonObject{{"c", "B"}, {"s", 2}, {"tk", md5("tokoutletoutlet1B")}}));
        QTRY_COMPARE_WITH_TIMEOUT(refresh.finishCount(), 1, 5000);
        QVERIFY(refresh.lastSuccess());
    }

    // Switch code 5 marks "au" 1 in the last status at once, before the device answers.
    void powerOnAtMainsShowsAtOnce()
    {
        SensorSettingController *c = openSettings(device());
        // Seeds the live record, keyed by the uuid, as online with a last status that has au 0.
        m_home->mqtt()->putLiveState("outlet1_tokoutlet",
                                     QJsonObject{{"onStatus", 1}, {"lastMsg", QJsonObject{{"t", "M"}, {"au", 0}}}});
        SubDataModel *record = m_home->mqtt()->liveState("outlet1_tokoutlet");
        QSignalSpy changed(record, &SubDataModel::lastMsgChanged);
        // Code 5 sets au to 1 in lastMsg at once, before the call returns, and emits
        // lastMsgChanged once.
        c->computerAction(5);
        QCOMPARE(record->lastMsg().value("au").toInt(), 1);
        QCOMPARE(changed.count(), 1);
        // Code 4 does not touch lastMsg, so the count stays 1.
        c->computerAction(4);
        QCOMPARE(changed.count(), 1);
    }

    void developerAccount_data()
    {
        QTest::addColumn<QString>("developer");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<bool>("shown");
        // Shown only when the configured developer uid matches a non-zero uid: an empty setting,
        // another uid and "0" with uid 0 are all hidden.
        QTest::newRow("the developer") << "1001" << qint64(1001) << true;
        QTest::newRow("another user") << "1001" << qint64(7) << false;
        QTest::newRow("nobody signed in") << "1001" << qint64(0) << false;
        QTest::newRow("no developer set") << "" << qint64(1001) << false;
        QTest::newRow("developer 0") << "0" << qint64(0) << false;
    }

    void developerAccount()
    {
        QFETCH(QString, developer);
        QFETCH(qint64, uid);
        QFETCH(bool, shown);
        Config::set("developerUid", developer);
        QCOMPARE(SensorSettingController::isDeveloperUid(uid), shown);
    }

    void sectionShown_data()
    {
        QTest::addColumn<QVariant>("parameter");
        QTest::addColumn<bool>("shown");
        // An absent or null parameter shows the section; otherwise only the exact lowercase string
        // "true" does.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << true;
        QTest::newRow("true") << QVariant("true") << true;
        QTest::newRow("false") << QVariant("false") << false;
        QTest::newRow("TRUE") << QVariant("TRUE") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("1") << QVariant("1") << false;
    }

    void sectionShown()
    {
        QFETCH(QVariant, parameter);
        QFETCH(bool, shown);
        QCOMPARE(SensorSettingController::sectionShown(parameter), shown);
    }
};

QTEST_MAIN(TestSensorController)
#include "tst_sensorcontroller.moc"
