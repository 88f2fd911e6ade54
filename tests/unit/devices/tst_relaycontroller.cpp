// The outlet and the wall switch: the state their screens derive from the live-state record, the
// switch command of each kind as a real broker carries it, and switching that shows at once,
// follows the confirming status and falls back to the device's state when none comes.
#include "HomeTestKit.h"

#include "account/UserController.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/outlet/OutletController.h"
#include "devices/outlet/OutletKind.h"
#include "devices/switch/SwitchController.h"
#include "devices/switch/SwitchKind.h"
#include "home/DeviceKind.h"
#include "home/HomeController.h"
#include "messaging/SubDataModel.h"

#include <QJsonDocument>
#include <QtTest>

using namespace homekit;

namespace {

// Parses the literal as a JSON document and returns its top-level object; text that does not parse
// gives an empty object.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds a device record that differs only in type, product name and token; the token and product
// name feed the expected command tokens, and value() assumes fromJson accepts this map.
DeviceModel device(const QString &type, const QString &productName, const QString &token)
{
    const QJsonObject map{{"id", 40},          {"productName", productName}, {"deviceName", "插座"}, {"type", type},
                          {"token", token},    {"chipId", "A4CF12B0C0FF"},   {"share", 0},           {"roomId", 1},
                          {"roomName", "客厅"}};
    return DeviceModel::fromJson(map).value();
}

} // namespace

class TestRelayController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once for the whole run; each test reads what it heard (topic, message, qos) and init
    // clears that list before every test function.
    CommandWatch m_watch;
    // Registered anew by init for every test function; the tests reach the broker state through
    // its mqtt().
    HomeController *m_home = nullptr;

    // A status (or any message) from the device, as the broker would hand it over.
    void fromDevice(const DeviceModel &d, const QJsonObject &message)
    {
        // Goes through receive on the device's server topic with compact JSON, so the controller
        // gets it by the same path as an arriving publish.
        m_home->mqtt()->receive(d.serverTopic, QJsonDocument(message).toJson(QJsonDocument::Compact));
    }

    // Sets the device as route argument before registering, since the state request that opening a
    // screen sends (checked in switchCommands) comes right after put.
    template<typename T>
    T *open(const DeviceModel &d)
    {
        auto *c = new T;
        c->setRouteArgument(QVariant::fromValue(d));
        return ControllerRegistry::instance().put<T>(c);
    }

private Q_SLOTS:
    // One-time setup: a fresh store in the temporary directory, the command watch, the "zh"
    // language so the state keys match the strings in the rows, only the outlet and switch kinds,
    // and a root route whose children are those kinds' routes, which settingsControllers opens.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        const QString err = m_watch.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        LocaleState::instance()->setLanguage("zh");
        DeviceKinds::install({outletKind(), switchKind()});
        QList<RouteNode> routes = DeviceKinds::routes();
        Navigator::instance()->routes().install(
            {RouteNode{"/", QUrl("qrc:/Vandu/core/EmptyPage.qml"), {}, {}, {}, routes}});
    }

    // Runs before each test: clears what the watch heard, resets navigator and registry, and
    // registers a signed-in user 7 before the home controller.
    void init()
    {
        m_watch.heard.clear();
        Navigator::instance()->reset();
        auto &registry = ControllerRegistry::instance();
        registry.reset();
        // The scheduler drops every callback, so nothing deferred to a frame runs on its own.
        registry.setFrameScheduler([](std::function<void()>) {});
        auto *user = registry.put<UserController>(new UserController(nullptr), true);
        QVERIFY(user->updateUserInfo(userBody(7)));
        m_home = registry.put<HomeController>(new HomeController(nullptr), true);
    }

    void cleanup()
    {
        // Stops the broker session before the registry reset, so a session started by one test
        // does not carry into the next.
        m_home->mqtt()->stopOfficeServer();
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    // The derivation, one record at a time onto the state shown before.
    void derive_data()
    {
        // The first eight columns give the previous state and the live record; the last four are
        // the expected state.
        QTest::addColumn<bool>("wasOn");
        QTest::addColumn<QString>("prevKey");
        QTest::addColumn<int>("prevUp");
        QTest::addColumn<int>("onStatus");
        QTest::addColumn<int>("otaStatus");
        QTest::addColumn<int>("sleepStatus");
        QTest::addColumn<QJsonObject>("lastMsg");
        QTest::addColumn<QJsonObject>("latestMsg");
        QTest::addColumn<bool>("powerOn");
        QTest::addColumn<QString>("stateKey");
        QTest::addColumn<int>("upSeconds");
        QTest::addColumn<int>("wifiLevel");

        // Shared records: "on" has put 3725 and r -52 (level 4), "off" has put 0 and r -70 (level
        // 3); both carry ut 90061.
        const QJsonObject on = json(R"({"t": "M", "ps": 1, "put": 3725, "ut": 90061, "r": -52})");
        const QJsonObject off = json(R"({"t": "M", "ps": 0, "put": 0, "ut": 90061, "r": -70})");
        QTest::newRow("on: running time")
            << false << "" << 0 << 1 << 0 << 0 << on << on << true << "开机时长" << 3725 << 4;
        // Off: upSeconds comes from ut (90061) instead of put, and the key becomes "设备在线".
        QTest::newRow("off: time up") << true << "" << 0 << 1 << 0 << 0 << off << off << false << "设备在线" << 90061
                                      << 3;
        // Only ps 1 counts as on: ps 5 is off, and with no r the level is 0.
        QTest::newRow("ps 5 is off") << true << "" << 0 << 1 << 0 << 0 << json(R"({"t": "M", "ps": 5, "ut": 7})")
                                     << json(R"({"t": "M", "ps": 5, "ut": 7})") << false << "设备在线" << 7 << 0;
        // A ps given as text "0" leaves powerOn as it was (true), while put 61 still updates
        // upSeconds.
        QTest::newRow("ps text keeps") << true << "开机时长" << 60 << 1 << 0 << 0
                                       << json(R"({"t": "M", "ps": "0", "put": 61})")
                                       << json(R"({"t": "M", "ps": "0", "put": 61})") << true << "开机时长" << 61 << 0;
        QTest::newRow("ps missing keeps") << true << "开机时长" << 60 << 1 << 0 << 0 << json(R"({"t": "M", "put": 62})")
                                          << json(R"({"t": "M", "put": 62})") << true << "开机时长" << 62 << 0;
        // A put given as text, like the negative put in the next row, leaves upSeconds at the
        // previous 60.
        QTest::newRow("put wrong type keeps")
            << true << "开机时长" << 60 << 1 << 0 << 0 << json(R"({"t": "M", "ps": 1, "put": "61"})")
            << json(R"({"t": "M", "ps": 1, "put": "61"})") << true << "开机时长" << 60 << 0;
        QTest::newRow("put -99 keeps") << true << "开机时长" << 60 << 1 << 0 << 0
                                       << json(R"({"t": "M", "ps": 1, "put": -99})")
                                       << json(R"({"t": "M", "ps": 1, "put": -99})") << true << "开机时长" << 60 << 0;
        // A latestMsg of type "N" keeps power, key and time from the previous state, but the level
        // 4 follows its r of -52.
        QTest::newRow("network answer keeps the line")
            << true << "开机时长" << 60 << 1 << 0 << 0 << on << json(R"({"t": "N", "r": -52})") << true << "开机时长"
            << 60 << 4;
        QTest::newRow("nothing yet") << false << "" << 0 << 0 << 0 << 0 << QJsonObject() << QJsonObject() << false
                                     << "设备已离线" << 0 << 0;
        // onStatus 0 gives the offline key and 0 seconds, yet powerOn stays true from the previous
        // state; the level 4 matches lastMsg's r of -52, as DEVOFF has no r.
        QTest::newRow("offline keeps the relay") << true << "开机时长" << 60 << 0 << 0 << 0 << on
                                                 << json(R"({"t": "DEVOFF"})") << true << "设备已离线" << 0 << 4;
        QTest::newRow("offline updating")
            << false << "" << 0 << 0 << 1 << 0 << off << off << false << "固件更新" << 0 << 3;
        QTest::newRow("offline asleep") << false << "" << 0 << 0 << 0 << 1 << off << off << false << "设备休眠" << 0
                                        << 3;
        // With both otaStatus and sleepStatus at 1, the update key wins over the sleep key.
        QTest::newRow("updating over asleep")
            << false << "" << 0 << 0 << 1 << 1 << off << off << false << "固件更新" << 0 << 3;
        // r -99 gives level 0 and r -90 gives level 1, the lowest non-zero level in these rows.
        QTest::newRow("signal -99") << false << "" << 0 << 1 << 0 << 0
                                    << json(R"({"t": "M", "ps": 0, "ut": 5, "r": -99})")
                                    << json(R"({"t": "M", "ps": 0, "ut": 5, "r": -99})") << false << "设备在线" << 5
                                    << 0;
        QTest::newRow("weak signal") << false << "" << 0 << 1 << 0 << 0
                                     << json(R"({"t": "M", "ps": 0, "ut": 5, "r": -90})")
                                     << json(R"({"t": "M", "ps": 0, "ut": 5, "r": -90})") << false << "设备在线" << 5
                                     << 1;
    }

    void derive()
    {
        QFETCH(bool, wasOn);
        QFETCH(QString, prevKey);
        QFETCH(int, prevUp);
        QFETCH(int, onStatus);
        QFETCH(int, otaStatus);
        QFETCH(int, sleepStatus);
        QFETCH(QJsonObject, lastMsg);
        QFETCH(QJsonObject, latestMsg);
        // online is true in every row, so the offline rows show derive takes online from the
        // record's onStatus, not from the previous state.
        RelayController::State previous;
        previous.powerOn = wasOn;
        previous.online = true;
        previous.stateKey = prevKey;
        previous.upSeconds = prevUp;
        SubDataModel::Values record;
        record.onStatus = onStatus;
        record.otaStatus = otaStatus;
        record.sleepStatus = sleepStatus;
        record.lastMsg = lastMsg;
        record.latestMsg = latestMsg;
        const RelayController::State s = RelayController::derive(previous, record);
        QTEST(s.powerOn, "powerOn");
        QTEST(s.stateKey, "stateKey");
        QTEST(int(s.upSeconds), "upSeconds");
        QTEST(s.wifiLevel, "wifiLevel");
        // online, otaStatus and sleeping are true only when the record field is exactly 1.
        QCOMPARE(s.online, onStatus == 1);
        QCOMPARE(s.otaStatus, otaStatus == 1);
        QCOMPARE(s.sleeping, sleepStatus == 1);
    }

    // What the screen shows: the state line with its running time, the last-online suffix only
    // for times after 2022, the screen colour of each kind.
    void screenState()
    {
        const DeviceModel d = device("POWER_SWITCH", "outlet1", "tokA");
        auto *outlet = open<OutletController>(d);
        // Before any message the live record is empty, so the outlet shows the offline key.
        QVERIFY(!outlet->online());
        QCOMPARE(outlet->stateText(), QStringLiteral("设备已离线"));
        // put 3725 seconds is 1 h 2 min 5 s, hence "01:02:05"; the state text carries only the key
        // and ": ", with the time in runTimeText.
        fromDevice(d, json(R"({"t": "M", "ps": 1, "put": 3725, "ut": 4000})"));
        QVERIFY(outlet->online());
        QVERIFY(outlet->powerOn());
        QCOMPARE(outlet->stateText(), QStringLiteral("开机时长: "));
        QCOMPARE(outlet->runTimeText(), QStringLiteral("01:02:05"));
        QVERIFY(outlet->screenOn());
        // An off status with ut 0 leaves both texts empty and the screen off.
        fromDevice(d, json(R"({"t": "M", "ps": 0, "put": 0, "ut": 0})"));
        QCOMPARE(outlet->stateText(), QString());
        QCOMPARE(outlet->runTimeText(), QString());
        QVERIFY(!outlet->screenOn());
        fromDevice(d, json(R"({"t": "M", "ps": 1, "put": 10})"));
        // "OF" takes the device offline while powerOn keeps the last on, and the state text gains
        // a last-online suffix.
        fromDevice(d, json(R"({"t": "OF"})"));
        QVERIFY(!outlet->online());
        QVERIFY(outlet->powerOn());
        QVERIFY(!outlet->screenOn()); // the outlet is green only while online
        QVERIFY(outlet->stateText().startsWith(QStringLiteral("设备已离线 上次在线: ")));

        // The live record is keyed by the device's uuid; a lastTime equal to lastOnlineFloorMs
        // already drops the suffix, so the floor itself counts as too early.
        SubDataModel *record = m_home->mqtt()->liveState(d.uuid);
        SubDataModel::Values old = record->values();
        old.lastTime = RelayController::lastOnlineFloorMs;
        record->setValues(old);
        QCOMPARE(outlet->stateText(), QStringLiteral("设备已离线"));

        // The same on-then-offline sequence on the wall switch keeps screenOn true, unlike the
        // outlet above.
        const DeviceModel s = device("LED_SWITCH", "switch1", "tokB");
        auto *wallSwitch = open<SwitchController>(s);
        fromDevice(s, json(R"({"t": "M", "ps": 1, "put": 10})"));
        fromDevice(s, json(R"({"t": "OF"})"));
        QVERIFY(!wallSwitch->online());
        QVERIFY(wallSwitch->screenOn()); // the wall switch stays green while it was on
    }

    // The switch command of each kind, from the state the device reports, as the broker carries
    // it; a state request follows it. Opening the screen asks once for the state.
    void switchCommands_data()
    {
        // key and value are the expected SW fields: the outlet sends on 0 only when ps is 1, else
        // on 1; the switch sends s 1 when ps is 1, else s 2, so ps 3 and 7 count as off.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("ps");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");

        QTest::newRow("outlet on → off") << "POWER_SWITCH" << 1 << "on" << 0;
        QTest::newRow("outlet off → on") << "POWER_SWITCH" << 0 << "on" << 1;
        QTest::newRow("outlet ps 3 → on") << "POWER_SWITCH" << 3 << "on" << 1;
        QTest::newRow("switch on → off") << "LED_SWITCH" << 1 << "s" << 1;
        QTest::newRow("switch off → on") << "LED_SWITCH" << 0 << "s" << 2;
        QTest::newRow("switch ps 7 → on") << "LED_SWITCH" << 7 << "s" << 2;
    }

    void switchCommands()
    {
        QFETCH(QString, type);
        QFETCH(int, ps);
        QFETCH(QString, key);
        QFETCH(int, value);
        const bool outlet = type == QLatin1String("POWER_SWITCH");
        const DeviceModel d = device(type, outlet ? "outlet1" : "switch1", "tokC");
        // Connected before the controller opens, so the watch hears the state request sent on
        // opening.
        QVERIFY(m_watch.connect(m_home->mqtt()));
        RelayController *c = outlet ? static_cast<RelayController *>(open<OutletController>(d))
                                    : static_cast<RelayController *>(open<SwitchController>(d));
        QVERIFY(m_watch.waitFor(1));
        // The token is md5 of device token, product name and command, e.g. "tokC" + "outlet1" +
        // "M".
        QCOMPARE(m_watch.heard.first().message, (QJsonObject{{"c", "M"}, {"tk", md5("tokC" + d.productName + "M")}}));
        // Cleared so that the indexes below count only what toggle sends.
        m_watch.heard.clear();

        // This status sets the state that toggle inverts.
        fromDevice(d, QJsonObject{{"t", "M"}, {"ps", ps}});
        c->toggle();
        // A toggle sends two messages: SW on the client topic, then M.
        QVERIFY(m_watch.waitFor(2));
        QCOMPARE(m_watch.heard.at(0).topic, d.clientTopic);
        QCOMPARE(m_watch.heard.at(0).message,
                 (QJsonObject{{"c", "SW"}, {key, value}, {"tk", md5("tokC" + d.productName + "SW")}}));
        QCOMPARE(m_watch.heard.at(1).message, (QJsonObject{{"c", "M"}, {"tk", md5("tokC" + d.productName + "M")}}));
    }

    // The switch shows the command as sent, a status that crossed it keeps the wait, the
    // confirming status ends it; without confirmation the switch returns to the device's state.
    void switchingFollowsConfirmation()
    {
        const DeviceModel d = device("POWER_SWITCH", "outlet1", "tokD");
        QVERIFY(m_watch.connect(m_home->mqtt()));
        auto *c = open<OutletController>(d);
        // 400 ms lets the unconfirmed toggle below end well within the 5000 ms QTRY timeout.
        c->setConfirmWait(400);
        fromDevice(d, json(R"({"t": "M", "ps": 0, "ut": 50})"));
        QSignalSpy changed(c, &RelayController::stateChanged);

        // Toggling from off shows on at once (shownOn, screenOn) while powerOn stays the device's
        // off until a status confirms.
        c->toggle();
        QVERIFY(c->pending());
        QVERIFY(c->shownOn());
        QVERIFY(!c->powerOn());
        QVERIFY(c->screenOn());
        QVERIFY(changed.count() > 0);

        fromDevice(d, json(R"({"t": "M", "ps": 0, "ut": 51})")); // sent before the command arrived
        QVERIFY(c->pending());
        QVERIFY(c->shownOn());
        fromDevice(d, json(R"({"t": "N", "r": -50})")); // not a status
        QVERIFY(c->pending());
        // Only a status whose ps matches the shown value ends the wait, and powerOn then follows
        // it.
        fromDevice(d, json(R"({"t": "M", "ps": 1, "put": 0, "ut": 52})"));
        QVERIFY(!c->pending());
        QVERIFY(c->shownOn());
        QVERIFY(c->powerOn());

        // A device that ignores the command: the switch shows off, then the device's on again.
        c->toggle();
        QVERIFY(c->pending());
        QVERIFY(!c->shownOn());
        // A status still reporting on does not end the wait; only the 400 ms running out does,
        // after which shownOn goes back to the device's on.
        fromDevice(d, json(R"({"t": "M", "ps": 1, "put": 1, "ut": 53})"));
        QVERIFY(!c->shownOn());
        QTRY_VERIFY_WITH_TIMEOUT(!c->pending(), 5000);
        QVERIFY(c->shownOn());

        // The device going offline ends the wait at once.
        c->setConfirmWait(60000);
        c->toggle();
        QVERIFY(c->pending());
        fromDevice(d, json(R"({"t": "OF"})"));
        QVERIFY(!c->pending());
        QVERIFY(c->shownOn());
    }

    // A command dropped because the broker session is down changes nothing; a tap while the
    // device is not online sends nothing.
    void nothingShownThatWasNotSent()
    {
        const DeviceModel d = device("LED_SWITCH", "switch1", "tokE");
        auto *c = open<SwitchController>(d);
        fromDevice(d, json(R"({"t": "M", "ps": 0, "ut": 50})"));
        // No session was connected in this test, so the command cannot go out and neither pending
        // nor shownOn changes.
        c->toggle(); // not connected
        QVERIFY(!c->pending());
        QVERIFY(!c->shownOn());

        QVERIFY(m_watch.connect(m_home->mqtt()));
        // "OF" makes the device offline before the tap, so toggle must send nothing even with a
        // connected session.
        fromDevice(d, json(R"({"t": "OF"})"));
        m_watch.heard.clear();
        c->toggle();
        // The previous case's last command may still be on its way to the watch: only this
        // device's topic counts.
        QTest::qWait(300);
        for (const auto &h : m_watch.heard)
            QVERIFY2(h.topic != d.clientTopic, qPrintable(QJsonDocument(h.message).toJson()));
        QVERIFY(!c->pending());
    }

    // The wall switch's settings screen works on an outlet controller that asks the switch once
    // for its state; the outlet's settings screen takes the outlet screen's controller.
    void settingsControllers()
    {
        QVERIFY(m_watch.connect(m_home->mqtt()));
        const DeviceModel s = device("LED_SWITCH", "switch1", "tokF");
        // The switch settings route registers an OutletController for the switch, which sends one
        // state request, whose token is md5 of "tokF" + "switch1" + "M".
        Navigator::instance()->open("/sensor/switch/setting", QVariant::fromValue(s), Navigator::ResultCallback());
        auto *settings = ControllerRegistry::instance().find<OutletController>();
        QVERIFY(settings);
        QCOMPARE(settings->device().uuid, s.uuid);
        QVERIFY(m_watch.waitFor(1));
        QCOMPARE(m_watch.heard.first().message, (QJsonObject{{"c", "M"}, {"tk", md5("tokFswitch1M")}}));
        // Going back unregisters that controller.
        Navigator::instance()->back();
        QVERIFY(!ControllerRegistry::instance().find<OutletController>());

        const DeviceModel o = device("POWER_SWITCH", "outlet1", "tokG");
        Navigator::instance()->open("/sensor/outlet", QVariant::fromValue(o), Navigator::ResultCallback());
        auto *screen = ControllerRegistry::instance().find<OutletController>();
        QVERIFY(screen);
        // Opening the outlet's settings route reuses the controller registered by its screen
        // instead of registering a second.
        Navigator::instance()->open("/sensor/outlet/setting", QVariant::fromValue(o), Navigator::ResultCallback());
        QCOMPARE(ControllerRegistry::instance().find<OutletController>(), screen);
    }
};

// Creates the application and runs each private slot in turn, with init and cleanup around each
// test function and each data row.
QTEST_MAIN(TestRelayController)
#include "tst_relaycontroller.moc"
