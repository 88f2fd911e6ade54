// The home against the running local stack: the demo account's devices by room tab, each online
// within seconds over the real broker, pull-to-refresh, renaming and moving a device, the
// indicator light and the developer commands as the simulated devices answer them, and unbinding a
// freshly provisioned device.
#include "StackClient.h"

#include "CacheUtils.h"
#include "Config.h"
#include "ControllerRegistry.h"
#include "HomeController.h"
#include "LocaleState.h"
#include "MQTTState.h"
#include "Navigator.h"
#include "NetInfoController.h"
#include "SensorSettingController.h"
#include "SubDataModel.h"
#include "TestSupport.h"
#include "ToastLayer.h"
#include "UserController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace stacktest;

class TestHomeStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;

    int load(bool force)
    {
        int code = -1;
        m_home->getDataList(force, [&code](int c) { code = c; });
        for (int i = 0; i < 300 && code == -1; ++i)
            QTest::qWait(50);
        return code;
    }

    DeviceModel deviceNamed(const QString &name) const
    {
        for (const DeviceModel &d : m_home->devices())
            if (d.deviceName == name)
                return d;
        return DeviceModel::zero();
    }

    qint64 roomIdNamed(const QString &name) const
    {
        for (const RoomModel &r : m_home->rooms())
            if (r.roomName == name)
                return r.id;
        return -1;
    }

    template<typename T>
    T *openWith(const QVariant &argument)
    {
        auto *c = new T;
        c->setRouteArgument(argument);
        return ControllerRegistry::instance().put<T>(c);
    }

    // Waits until a message of the device has the code (and the predicate holds). Every message is
    // looked at as it arrives: a status message right after the answer must not hide it.
    bool heardFrom(const DeviceModel &d, const QString &code, const std::function<bool(const QJsonObject &)> &ok = {})
    {
        const SubDataModel *s = m_home->mqtt()->liveState(d.uuid);
        if (!s)
            return false;
        bool heard = false;
        auto check = [&] {
            const QJsonObject m = s->latestMsg();
            if (m.value("t").toString() == code && (!ok || ok(m)))
                heard = true;
        };
        check();
        const auto connection = connect(s, &SubDataModel::latestMsgChanged, this, check);
        (void)QTest::qWaitFor([&] { return heard; }, 15000);
        disconnect(connection);
        return heard;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
        QCOMPARE(Config::load(m_stack.dir + "/app/config.json"), QString());
        QCOMPARE(Config::installTrust(), QString());
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        HomeController::setWatchPlatformNetwork(false);

        auto &registry = ControllerRegistry::instance();
        registry.setFrameScheduler([](std::function<void()>) {});
        m_user = registry.put<UserController>(new UserController, true);
        m_home = registry.put<HomeController>(new HomeController, true);

        // A newcomer signs in with the demo account.
        const Reply r = call(m_stack, "user/signin",
                             {{"telphone", m_stack.demo.phone}, {"password", m_stack.demo.password}, {"device", QJsonObject{}}});
        QCOMPARE(r.code(), 200);
        QVERIFY(m_user->updateUserInfo(r.body().toObject()));
    }

    void cleanupTestCase()
    {
        m_home->mqtt()->stopOfficeServer();
        ControllerRegistry::instance().reset();
    }

    // The home starts: the store is empty, so the cloud is asked; devices by room tab.
    void devicesByRoomTab()
    {
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        m_home->onReady();
        QVERIFY(loaded.wait(15000));
        QCOMPARE(loaded.first().first().toInt(), 200);

        QStringList tabs;
        for (const QVariant &t : m_home->roomTabs())
            tabs << t.toMap().value("text").toString();
        QVERIFY2(tabs.size() >= 3 && tabs.contains("客厅") && tabs.contains("主卧"), qPrintable(tabs.join(',')));

        QStringList names;
        for (const DeviceModel &d : m_home->devices())
            names << d.deviceName;
        for (const QString &n : {"书房电脑", "办公电脑", "客厅插座", "卧室灯", "阳台绿萝"})
            QVERIFY2(names.contains(n), qPrintable(names.join(',')));
        QCOMPARE(deviceNamed("阳台绿萝").share, 1);
        QCOMPARE(m_home->shareMeCount(), 1);

        auto namesOf = [this](const QString &room) {
            QStringList out;
            for (const DeviceModel &d : m_home->devicesOfRoomTab(HomeController::roomTabKey(roomIdNamed(room))))
                out << d.deviceName;
            return out;
        };
        QVERIFY(namesOf("主卧").contains("书房电脑"));
        QVERIFY(namesOf("主卧").contains("卧室灯"));
        QVERIFY(namesOf("客厅").contains("客厅插座"));
        QVERIFY(!namesOf("客厅").contains("卧室灯"));
        QVERIFY(CacheUtils::instance()->readJson("deviceList").isObject());
    }

    // Over the real broker every device comes online within seconds.
    void everyDeviceOnline()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
        QStringList offline;
        for (int i = 0; i < 300; ++i) {
            offline.clear();
            for (const DeviceModel &d : m_home->devices()) {
                const SubDataModel *s = m_home->mqtt()->liveState(d.uuid);
                if (!s || s->onStatus() != 1)
                    offline << d.deviceName;
            }
            if (offline.isEmpty())
                break;
            QTest::qWait(50);
        }
        QVERIFY2(offline.isEmpty(), qPrintable(offline.join(',')));
    }

    // Pulling down reloads from the cloud.
    void pullToRefresh()
    {
        EasyRefreshController *refresh = m_home->refreshController();
        QCOMPARE(load(true), 200);
        QVERIFY(m_home->refreshController());
        QTRY_VERIFY_WITH_TIMEOUT(m_home->refreshController()->finishCount() >= 1, 5000);
        QVERIFY(m_home->refreshController()->lastSuccess());
        Q_UNUSED(refresh);
    }

    // Renaming and moving a device through the cloud; the home list shows the results.
    void renameAndMove()
    {
        const DeviceModel lamp = deviceNamed("卧室灯");
        QVERIFY(lamp.id != 0);
        auto *c = openWith<SensorSettingController>(QVariant::fromValue(lamp));
        QSignalSpy updated(c, &SensorController::deviceUpdated);

        c->deviceUpdate("deviceName", "卧室灯（测试）", false);
        QVERIFY(updated.wait(10000));
        QCOMPARE(deviceNamed("卧室灯（测试）").id, lamp.id); // shown at once
        QCOMPARE(load(true), 200);
        QCOMPARE(deviceNamed("卧室灯（测试）").id, lamp.id); // and kept by the cloud

        const qint64 livingRoom = roomIdNamed("客厅");
        c->deviceUpdate("roomId", livingRoom, false);
        QVERIFY(updated.wait(10000));
        QCOMPARE(load(true), 200);
        QCOMPARE(deviceNamed("卧室灯（测试）").roomId, livingRoom);

        // Back as it was.
        c->setDevice(deviceNamed("卧室灯（测试）"));
        c->deviceUpdate("deviceName", "卧室灯", false);
        QVERIFY(updated.wait(10000));
        c->deviceUpdate("roomId", lamp.roomId, false);
        QVERIFY(updated.wait(10000));
        QCOMPARE(load(true), 200);
        QCOMPARE(deviceNamed("卧室灯").roomId, lamp.roomId);
        ControllerRegistry::instance().remove<SensorSettingController>();
    }

    // The indicator light and the developer commands, as the simulated device answers them.
    void lightAndDeveloperCommands()
    {
        const DeviceModel outlet = deviceNamed("客厅插座");
        auto *net = openWith<NetInfoController>(QVariant::fromValue(outlet));
        // Opening the developer screen asks the device for its network state.
        QVERIFY(heardFrom(outlet, "N", [](const QJsonObject &m) { return !m.value("s").toString().isEmpty(); }));
        QVERIFY(!net->developerLog().isEmpty());

        auto *settings = openWith<SensorSettingController>(QVariant::fromValue(outlet));
        settings->ledSetting(2);
        net->action("ST");
        QVERIFY(heardFrom(outlet, "ST", [](const QJsonObject &m) { return m.value("b").toInt() == 2; }));
        settings->ledSetting(1);
        net->action("ST");
        QVERIFY(heardFrom(outlet, "ST", [](const QJsonObject &m) { return m.value("b").toInt() == 1; }));

        net->action("S");
        QVERIFY(heardFrom(outlet, "S"));
        net->setUid();
        QVERIFY(heardFrom(outlet, "UID", [this](const QJsonObject &m) {
            return m.value("id").toInteger() == m_user->userInfo().uid;
        }));
        QCOMPARE(ToastLayer::instance()->toastText(), LocaleState::tr(QStringLiteral("已经发送")));
        QVERIFY(net->developerLog().size() <= NetInfoController::logLimit);
        ControllerRegistry::instance().remove<SensorSettingController>();
        ControllerRegistry::instance().remove<NetInfoController>();
    }

    // A device provisioned for this test is unbound: the list comes back from the cloud without it.
    void unbindProvisionedDevice()
    {
        const QString ap = QStringLiteral("http://%1:%2").arg(m_stack.apHost).arg(m_stack.apPort);
        auto apCall = [&](const QString &path, const QJsonObject &body) {
            return postRaw(m_stack, ap + path, QJsonDocument(QJsonObject{{"path", ap + path}, {"body", body}}).toJson());
        };
        Reply r = apCall("/getInfo", {});
        QCOMPARE(r.code(), 200);
        const QString clientId = r.body().toObject().value("ci").toString();
        QCOMPARE(apCall("/Config", {{"ssid", "VanduHome"}, {"password", "home-password"}, {"uid", m_user->userInfo().uid}}).code(), 200);
        bool online = false;
        for (int i = 0; i < 40 && !online; ++i) {
            QTest::qWait(500);
            online = apCall("/getInfo", {}).body().toObject().value("ol").toBool();
        }
        QVERIFY2(online, "the device did not come online after /Config");
        QCOMPARE(call(m_stack, "device/device_connect", {{"clientId", clientId}}).code(), 200);
        const QJsonObject bind{{"deviceName", "临时插座"}, {"myIcon", "outlet"}, {"clientId", clientId}, {"roomId", 0},
                               {"productName", "outlet1"}};
        const QString bindText =
            QStringLiteral("clientId=%1&deviceName=临时插座&myIcon=outlet&productName=outlet1&roomId=0").arg(clientId);
        QCOMPARE(call(m_stack, "device/device_bind", bind, m_user->token(), bindText).code(), 200);
        QCOMPARE(apCall("/StopConfig", {}).code(), 200);

        QCOMPARE(load(true), 200);
        const DeviceModel fresh = deviceNamed("临时插座");
        QVERIFY(fresh.id != 0);

        auto *c = openWith<SensorSettingController>(QVariant::fromValue(fresh));
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        bool unbound = false;
        c->deviceUnbind([&unbound](bool ok) { unbound = ok; });
        QVERIFY(loaded.wait(15000));
        QVERIFY(unbound);
        QCOMPARE(loaded.first().first().toInt(), 200);
        QCOMPARE(deviceNamed("临时插座").id, 0);
        QCOMPARE(Navigator::instance()->depth(), 1);
        // The session came back after the restart of the subscriptions.
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
    }
};

QTEST_MAIN(TestHomeStack)
#include "tst_home_stack.moc"
