// The home against the running local stack.
//
// A newcomer signs in with the demo account: the demo devices by room tab, each online within
// seconds over the real broker, and pull-to-refresh. The demo home is only read here, so that other
// tests of the same stack see it as seeded. What changes a device (renaming, moving it to another
// room, the indicator light, the developer commands, unbinding) is done by a user of this test's
// own on the device that the stack keeps waiting for provisioning: the test joins it to the
// network, binds it, works on it and unbinds it, which sends it back to waiting.
//
// Every test signs in the account it needs and binds the device when it is not bound yet, so the
// tests do not depend on their order; cleanupTestCase unbinds the device if a test left it bound.
#include "AppStack.h"

#include "TestSupport.h"
#include "account/UserController.h"
#include "admin/NetInfoController.h"
#include "app/MyApp.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/common/SensorSettingController.h"
#include "home/HomeController.h"
#include "messaging/MQTTState.h"
#include "messaging/SubDataModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtTest>

using namespace stacktest;

namespace {

const QString kOwnDeviceName = QStringLiteral("书房插座");
const QString kOwnRoomName = QStringLiteral("书房");

} // namespace

class TestHomeStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;
    QString m_signedInPhone;
    Account m_own;        // this test's own user, made on first use
    QString m_ownToken;   // its session, for calls made beside the application
    QString m_apClientId; // the provisioning device's client id while it is bound

    int load(bool force)
    {
        int code = -1;
        m_home->getDataList(force, [&code](int c) { code = c; });
        (void)QTest::qWaitFor([&code] { return code != -1; }, 15000);
        return code;
    }

    DeviceModel deviceNamed(const QString &name) const
    {
        for (const DeviceModel &d : m_home->devices())
            if (d.deviceName == name)
                return d;
        return DeviceModel::zero();
    }

    DeviceModel deviceWithClientId(const QString &clientId) const
    {
        for (const DeviceModel &d : m_home->devices())
            if (d.clientId == clientId)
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

    QStringList namesOfRoom(const QString &room) const
    {
        QStringList out;
        for (const DeviceModel &d : m_home->devicesOfRoomTab(HomeController::roomTabKey(roomIdNamed(room))))
            out << d.deviceName;
        return out;
    }

    template<typename T>
    T *openWith(const QVariant &argument)
    {
        ControllerRegistry::instance().remove<T>();
        auto *c = new T;
        c->setRouteArgument(argument);
        return ControllerRegistry::instance().put<T>(c);
    }

    // Waits until the device's latest message has the code (and the predicate holds).
    bool heardFrom(const DeviceModel &d, const QString &code, const std::function<bool(const QJsonObject &)> &ok = {})
    {
        return QTest::qWaitFor(
            [&] {
                const SubDataModel *s = m_home->mqtt()->liveState(d.uuid);
                return s && s->latestMsg().value("t").toString() == code && (!ok || ok(s->latestMsg()));
            },
            10000);
    }

    Reply apCall(const QString &path, const QJsonObject &body)
    {
        const QString ap = QStringLiteral("http://%1:%2").arg(m_stack.apHost).arg(m_stack.apPort);
        return postRaw(m_stack, ap + path, QJsonDocument(QJsonObject{{"path", ap + path}, {"body", body}}).toJson());
    }

    // The way a user signs in: the sign-in answer goes into the session, whose signed-in flag the
    // home follows (broker session, list from the cloud). Another user is signed out first.
    bool signInAs(const Account &account)
    {
        if (m_signedInPhone == account.phone && m_user->signedIn())
            return true;
        if (m_user->signedIn()) {
            m_user->removeSignInInfo();
            m_signedInPhone.clear();
        }
        const Reply r = call(m_stack, "user/signin",
                             {{"telphone", account.phone}, {"password", account.password}, {"device", QJsonObject{}}});
        if (r.code() != 200)
            return false;
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        if (!m_user->updateUserInfo(r.body().toObject()))
            return false;
        if (loaded.isEmpty() && !loaded.wait(15000))
            return false;
        if (loaded.first().first().toInt() != 200)
            return false;
        m_signedInPhone = account.phone;
        m_ownToken = account.phone == m_own.phone ? r.body().toObject().value("token").toString() : QString();
        return true;
    }

    // A user of this test's own with one room, signed up through the SMS code on first use.
    bool ensureOwnAccount()
    {
        if (!m_own.phone.isEmpty())
            return true;
        // 15x numbers are not used by the stack's fleet; a random tail keeps repeated runs apart.
        const QString phone = QStringLiteral("15%1").arg(QRandomGenerator::global()->bounded(100000000, 999999999));
        if (call(m_stack, "sms/signup", {{"type", 0}, {"telphone", phone}}).code() != 200)
            return false;
        QUrlQuery q;
        q.addQueryItem("phone", phone);
        const QString code = get(m_stack, m_stack.baseUrl + "/dev/sms?" + q.toString(QUrl::FullyEncoded))
                                 .body()
                                 .toObject()
                                 .value("code")
                                 .toString();
        const QString password = QStringLiteral("own-%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
        const Reply up = call(m_stack, "user/signup", {{"telphone", phone}, {"smsCode", code}, {"password", password}});
        if (up.code() != 200)
            return false;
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
        const Reply room = call(m_stack, "home/room_add", {{"roomName", kOwnRoomName}, {"homeId", home}}, token,
                                QStringLiteral("homeId=%1&roomName=%2").arg(home).arg(kOwnRoomName));
        if (room.code() != 200)
            return false;
        m_own = Account{phone, password};
        return true;
    }

    // The own user signed in with the provisioning device bound to it (joined to the network
    // through its access point, registered, bound); answers the device as the home lists it.
    DeviceModel ensureOwnDevice()
    {
        if (!ensureOwnAccount() || !signInAs(m_own))
            return DeviceModel::zero();
        if (!m_apClientId.isEmpty()) {
            const DeviceModel bound = deviceWithClientId(m_apClientId);
            if (bound.id != 0)
                return bound;
        }
        const Reply info = apCall("/getInfo", {});
        const QString clientId = info.body().toObject().value("ci").toString();
        if (info.code() != 200 || clientId.isEmpty())
            return DeviceModel::zero();
        if (apCall("/Config", {{"ssid", "VanduHome"}, {"password", "home-password"}, {"uid", m_user->userInfo().uid}})
                .code()
            != 200)
            return DeviceModel::zero();
        bool online = false;
        for (int i = 0; i < 40 && !online; ++i) {
            QTest::qWait(500);
            online = apCall("/getInfo", {}).body().toObject().value("ol").toBool();
        }
        if (!online || call(m_stack, "device/device_connect", {{"clientId", clientId}}).code() != 200)
            return DeviceModel::zero();
        const QJsonObject bind{{"deviceName", kOwnDeviceName},
                               {"myIcon", "outlet"},
                               {"clientId", clientId},
                               {"roomId", 0},
                               {"productName", "outlet1"}};
        const QString bindText = QStringLiteral("clientId=%1&deviceName=%2&myIcon=outlet&productName=outlet1&roomId=0")
                                     .arg(clientId, kOwnDeviceName);
        if (call(m_stack, "device/device_bind", bind, m_user->token(), bindText).code() != 200)
            return DeviceModel::zero();
        m_apClientId = clientId;
        apCall("/StopConfig", {});
        // Binding a device reconnects the broker session (its topics are new) and reloads the list.
        m_home->mqtt()->stopOfficeServer();
        m_home->mqtt()->connectOfficeServer(m_user->userInfo().authKey, m_user->userInfo().authSecret);
        if (load(true) != 200)
            return DeviceModel::zero();
        return deviceWithClientId(clientId);
    }

    // How many reset commands ("RT") the simulated device has taken in, from the devices' log.
    int resetsHeard(const QString &clientId) const
    {
        QFile log(m_stack.dir + QStringLiteral("/devices/devicesim.log"));
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        return int(log.readAll().count((clientId + QStringLiteral(" command RT\n")).toUtf8()));
    }

    // Back to waiting for provisioning, as the stack had it.
    bool accessPointReopened()
    {
        for (int i = 0; i < 60; ++i) {
            const Reply info = apCall("/getInfo", {});
            if (info.code() == 200 && !info.body().toObject().value("ol").toBool())
                return true;
            QTest::qWait(250);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
        QCOMPARE(applyStackConfig(m_stack), QString());
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        MyApp::installRoutes();

        auto &registry = ControllerRegistry::instance();
        registry.setFrameScheduler([](std::function<void()>) {});
        m_user = registry.put<UserController>(new UserController(nullptr), true);
        m_home = registry.put<HomeController>(new HomeController(nullptr), true);
        // The home is up before anybody signs in: it follows the signed-in flag from here.
        m_home->onReady();
        QVERIFY(!m_user->signedIn());
        QVERIFY(m_home->devices().isEmpty());
    }

    void cleanupTestCase()
    {
        // A device a failed test left bound goes back to waiting for provisioning.
        if (!m_apClientId.isEmpty() && !m_ownToken.isEmpty()) {
            call(m_stack, "device/device_unbind", {{"clientId", m_apClientId}}, m_ownToken, "clientId=" + m_apClientId);
            accessPointReopened();
        }
        m_home->mqtt()->stopOfficeServer();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    void cleanup()
    {
        ControllerRegistry::instance().remove<SensorSettingController>();
        ControllerRegistry::instance().remove<NetInfoController>();
        Navigator::instance()->reset();
    }

    // A newcomer signs in with the demo account: the cloud is asked, the devices are listed by
    // room tab, the shared device counts, and the answer is kept in the store.
    void demoDevicesByRoomTab()
    {
        QVERIFY(signInAs(m_stack.demo));

        QStringList tabs;
        QStringList keys;
        for (const QVariant &t : m_home->roomTabs()) {
            tabs << t.toMap().value("text").toString();
            keys << t.toMap().value("key").toString();
        }
        QVERIFY2(tabs.size() >= 3 && tabs.contains("客厅") && tabs.contains("主卧"), qPrintable(tabs.join(',')));
        QCOMPARE(keys.first(), QString("roomtab_0_"));

        QStringList names;
        for (const DeviceModel &d : m_home->devices())
            names << d.deviceName;
        for (const char *n : {"书房电脑", "办公电脑", "客厅插座", "卧室灯", "阳台绿萝"})
            QVERIFY2(names.contains(n), qPrintable(names.join(',')));
        QCOMPARE(deviceNamed("阳台绿萝").share, 1);
        QCOMPARE(m_home->shareMeCount(), 1);

        QVERIFY(namesOfRoom("主卧").contains("书房电脑"));
        QVERIFY(namesOfRoom("主卧").contains("卧室灯"));
        QVERIFY(namesOfRoom("客厅").contains("客厅插座"));
        QVERIFY(!namesOfRoom("客厅").contains("卧室灯"));
        QCOMPARE(m_home->devicesOfRoomTab("roomtab_0_").size(), m_home->devices().size());
        QVERIFY(CacheUtils::instance()->readJson("deviceList").isObject());
    }

    // Over the real broker every demo device comes online within seconds.
    void demoDevicesOnline()
    {
        QVERIFY(signInAs(m_stack.demo));
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
        const auto offline = [this] {
            QStringList names;
            for (const DeviceModel &d : m_home->devices()) {
                const SubDataModel *s = m_home->mqtt()->liveState(d.uuid);
                if (!s || s->onStatus() != 1)
                    names << d.deviceName;
            }
            return names;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(offline().isEmpty(), qPrintable(offline().join(',')), 15000);
    }

    // Pulling down reloads from the cloud and closes the indicator as successful.
    void demoPullToRefresh()
    {
        QVERIFY(signInAs(m_stack.demo));
        QSignalSpy listed(m_home, &HomeController::deviceListChanged);
        QCOMPARE(load(true), 200);
        QVERIFY(listed.count() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_home->refreshController()->finishCount() >= 1, 5000);
        QVERIFY(m_home->refreshController()->lastSuccess());
        QVERIFY(deviceNamed("客厅插座").id != 0);
    }

    // Renaming and moving a device through the cloud: the home shows the new name at once and
    // both after a reload; an unchanged name stays local.
    void ownDeviceRenameAndMove()
    {
        const DeviceModel device = ensureOwnDevice();
        QVERIFY(device.id != 0);
        auto *c = openWith<SensorSettingController>(QVariant::fromValue(device));
        QSignalSpy updated(c, &SensorController::deviceUpdated);

        c->deviceUpdate("deviceName", device.deviceName, false);
        QCOMPARE(ToastLayer::instance()->toastText(), LocaleState::tr(QStringLiteral("无改变")));
        QCOMPARE(updated.count(), 0);

        const QString renamed = QStringLiteral("台灯插座");
        c->deviceUpdate("deviceName", renamed, false);
        QVERIFY(updated.wait(10000));
        QCOMPARE(deviceWithClientId(m_apClientId).deviceName, renamed); // shown at once
        QCOMPARE(load(true), 200);
        QCOMPARE(deviceWithClientId(m_apClientId).deviceName, renamed); // and kept by the cloud

        const qint64 study = roomIdNamed(kOwnRoomName);
        QVERIFY(study > 0);
        QVERIFY(!namesOfRoom(kOwnRoomName).contains(renamed));
        c->deviceUpdate("roomId", study, false);
        QVERIFY(updated.wait(10000));
        QCOMPARE(load(true), 200);
        QCOMPARE(deviceWithClientId(m_apClientId).roomId, study);
        QCOMPARE(namesOfRoom(kOwnRoomName), QStringList{renamed});
    }

    // The indicator light and the developer screen's commands, as the device answers them; the
    // developer log shows the answers.
    void ownDeviceLightAndDeveloperCommands()
    {
        const DeviceModel device = ensureOwnDevice();
        QVERIFY(device.id != 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
        auto *net = openWith<NetInfoController>(QVariant::fromValue(device));
        // Opening the developer screen asks the device for its network state.
        QVERIFY(heardFrom(device, "N", [](const QJsonObject &m) { return !m.value("s").toString().isEmpty(); }));

        auto *settings = openWith<SensorSettingController>(QVariant::fromValue(device));
        QSignalSpy lightSet(settings, &SensorSettingController::ledSet);
        for (int mode : {2, 0, 1}) {
            settings->ledSetting(mode);
            QCOMPARE(lightSet.count() > 0, true);
            net->action("ST");
            QVERIFY2(heardFrom(device, "ST", [mode](const QJsonObject &m) { return m.value("b").toInt() == mode; }),
                     qPrintable(QString::number(mode)));
        }

        net->action("S");
        QVERIFY(heardFrom(device, "S"));
        net->setUid();
        QVERIFY(heardFrom(device, "UID", [this](const QJsonObject &m) {
            return m.value("id").toInteger() == m_user->userInfo().uid;
        }));
        QCOMPARE(ToastLayer::instance()->toastText(), LocaleState::tr(QStringLiteral("已经发送")));
        QTRY_VERIFY_WITH_TIMEOUT(!net->developerLog().isEmpty()
                                     && QJsonDocument::fromJson(net->developerLog().last().toUtf8()).object().value("t")
                                         == "UID",
                                 5000);
        QVERIFY(net->developerLog().size() <= NetInfoController::logLimit);
        QVERIFY(net->developerLogText().startsWith('[') && net->developerLogText().endsWith(']'));
    }

    // Unbinding: the device is reset, the screens close down to the home, the broker session is
    // started afresh and the list comes back from the cloud without the device.
    void ownDeviceUnbind()
    {
        const DeviceModel device = ensureOwnDevice();
        QVERIFY(device.id != 0);
        // The way there: the home card, the device screen's settings (whose route makes the
        // settings controller with the device).
        m_home->toDevicePage(device);
        Navigator::instance()->open("/sensor/setting", QVariant::fromValue(device), Navigator::ResultCallback());
        QCOMPARE(Navigator::instance()->depth(), 3);
        auto *c = ControllerRegistry::instance().find<SensorSettingController>();
        QVERIFY(c);
        QCOMPARE(c->device().id, device.id);

        // The reset goes from the application to the device before the cloud takes the device out of
        // the user's access rules; the cloud sends none of its own, so the device hears it once.
        const int resetsBefore = resetsHeard(device.clientId);
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        int unbound = -1;
        c->deviceUnbind([&unbound](bool ok) { unbound = ok ? 1 : 0; });
        QVERIFY(loaded.wait(15000));
        QCOMPARE(unbound, 1);
        QCOMPARE(loaded.first().first().toInt(), 200);
        QCOMPARE(deviceWithClientId(m_apClientId).id, 0);
        QCOMPARE(Navigator::instance()->depth(), 1);
        const QString clientId = m_apClientId;
        m_apClientId.clear();
        // The session came back after the restart of the subscriptions.
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
        // The reset device waits for provisioning again.
        QVERIFY(accessPointReopened());
        QCOMPARE(apCall("/getInfo", {}).body().toObject().value("ci").toString(), clientId);
        QCOMPARE(resetsHeard(clientId), resetsBefore + 1);
    }
};

QTEST_MAIN(TestHomeStack)
#include "tst_home_stack.moc"
