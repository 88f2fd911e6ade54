// The outlet, the wall switch and the plant sensor against the running local stack, as the demo
// user sees them: switching from the device screen and from the home card with the device's
// status confirming it, a wall switch told by the stack to ignore commands (the switch returns to
// the device's state), the plant sensor's six readings with their words, its battery set low, and
// readings the sensor stops sending.
//
// Every test leaves the devices as it found them (relays switched back, stack controls cleared).
#include "AppStack.h"

#include "TestSupport.h"
#include "account/UserController.h"
#include "app/MyApp.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/Navigator.h"
#include "devices/outlet/OutletController.h"
#include "devices/plant/PlantController.h"
#include "devices/switch/SwitchController.h"
#include "home/HomeController.h"
#include "messaging/SubDataModel.h"

#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace stacktest;

namespace {

const QString kOutlet = QStringLiteral("客厅插座");
const QString kSwitch = QStringLiteral("卧室灯");
const QString kPlant = QStringLiteral("阳台绿萝");
const QString kSwitchChip = QStringLiteral("A4CF12B0C004");
const QString kPlantChip = QStringLiteral("A4CF12B0C005");

} // namespace

class TestDevicesStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;
    QQmlEngine *m_engine = nullptr;

    DeviceModel deviceNamed(const QString &name) const
    {
        for (const DeviceModel &d : m_home->devices())
            if (d.deviceName == name)
                return d;
        return DeviceModel::zero();
    }

    // The stack's control of one simulated device, through the stack's own command.
    bool control(const QString &chip, const QByteArray &settings)
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral(VANDU_SOURCE_DIR "/tools/stack/stack"), QStringLiteral("control"), m_stack.dir, chip,
                 QString::fromUtf8(settings)});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The device's screen controller, as its route makes it.
    template<typename T>
    T *openScreen(const QString &route, const DeviceModel &d)
    {
        Navigator::instance()->open(route, QVariant::fromValue(d), Navigator::ResultCallback());
        return ControllerRegistry::instance().find<T>();
    }

    // Waits until the device's record holds a status for which ok() holds.
    bool statusWhere(const DeviceModel &d, const std::function<bool(const QJsonObject &)> &ok, int ms = 15000)
    {
        return QTest::qWaitFor(
            [&] {
                const SubDataModel *s = m_home->mqtt()->liveState(d.uuid);
                return s && s->onStatus() == 1 && ok(s->lastMsg());
            },
            ms);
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
        m_home->onReady();

        const Reply r =
            call(m_stack, "user/signin",
                 {{"telphone", m_stack.demo.phone}, {"password", m_stack.demo.password}, {"device", QJsonObject{}}});
        QCOMPARE(r.code(), 200);
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        QVERIFY(m_user->updateUserInfo(r.body().toObject()));
        QVERIFY(loaded.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
        for (const QString &name : {kOutlet, kSwitch, kPlant}) {
            const DeviceModel d = deviceNamed(name);
            QVERIFY2(d.id != 0, qPrintable(name));
            QVERIFY2(statusWhere(d, [](const QJsonObject &) { return true; }), qPrintable(name + " is not online"));
        }

        m_engine = new QQmlEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }

    void cleanupTestCase()
    {
        control(kSwitchChip, "{}");
        control(kPlantChip, "{}");
        delete m_engine;
        m_home->mqtt()->stopOfficeServer();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    void cleanup() { Navigator::instance()->reset(); }

    // The outlet's screen: the big button switches the outlet, the switch shows the command at
    // once, the outlet's status confirms it, and the state line shows the running time.
    void outletFromItsScreen()
    {
        const DeviceModel d = deviceNamed(kOutlet);
        auto *c = openScreen<OutletController>(QStringLiteral("/sensor/outlet"), d);
        QVERIFY(c);
        QCOMPARE(c->device().uuid, d.uuid);
        QTRY_VERIFY_WITH_TIMEOUT(c->online(), 15000);
        const bool before = c->powerOn();

        for (bool target : {!before, before}) {
            c->toggle();
            QVERIFY(c->pending());
            QCOMPARE(c->shownOn(), target);
            QTRY_VERIFY_WITH_TIMEOUT(!c->pending(), 10000);
            QCOMPARE(c->powerOn(), target);
            QCOMPARE(c->shownOn(), target);
            QCOMPARE(m_home->mqtt()->liveState(d.uuid)->lastMsg().value("ps").toInt(), target ? 1 : 0);
        }
        // On: its running time; off: how long the outlet has been up. Both count in seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!c->runTimeText().isEmpty(), 15000);
        QVERIFY(c->stateText().endsWith(QStringLiteral(": ")));
    }

    // The home cards of the outlet and the wall switch: a tap on the block's power button
    // switches the device and the card shows the confirmed state.
    void fromTheHomeCard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("block");
        QTest::newRow("outlet") << kOutlet << "devices/outlet/OutletHomeBlock.qml";
        QTest::newRow("wall switch") << kSwitch << "devices/switch/SwitchHomeBlock.qml";
    }

    void fromTheHomeCard()
    {
        QFETCH(QString, name);
        QFETCH(QString, block);
        const DeviceModel d = deviceNamed(name);
        QCOMPARE(m_home->homeBlockUrl(d.type), modulePage(block));
        QQmlComponent component(m_engine, m_home->homeBlockUrl(d.type));
        std::unique_ptr<QObject> item(component.createWithInitialProperties(
            {{"device", QVariant::fromValue(d)}, {"liveState", QVariant::fromValue(m_home->liveStateOf(d.uuid))}}));
        QVERIFY2(item, qPrintable(component.errorString()));
        auto *switcher = qvariant_cast<RelayController *>(item->property("switcher"));
        QVERIFY(switcher);
        QObject *power = item->findChild<QObject *>(QStringLiteral("blockPower"));
        QVERIFY(power);
        QTRY_VERIFY_WITH_TIMEOUT(item->property("online").toBool(), 15000);
        const bool before = power->property("on").toBool();

        for (bool target : {!before, before}) {
            QMetaObject::invokeMethod(power, "clicked");
            QCOMPARE(power->property("on").toBool(), target); // shown at once
            QTRY_VERIFY_WITH_TIMEOUT(!switcher->pending(), 10000);
            QCOMPARE(power->property("on").toBool(), target); // and confirmed
            QCOMPARE(m_home->mqtt()->liveState(d.uuid)->lastMsg().value("ps").toInt(), target ? 1 : 0);
        }
    }

    // A wall switch that ignores commands: the switch shows the command, no status confirms it,
    // and it returns to the state the switch keeps reporting.
    void switchThatIgnoresCommands()
    {
        const DeviceModel d = deviceNamed(kSwitch);
        auto *c = openScreen<SwitchController>(QStringLiteral("/sensor/switch"), d);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->online(), 15000);
        QVERIFY(control(kSwitchChip, R"({"ignoreCommands": true})"));
        const bool real = c->powerOn();
        c->setConfirmWait(2500);

        QSignalSpy changed(c, &RelayController::stateChanged);
        c->toggle();
        QVERIFY(c->pending());
        QCOMPARE(c->shownOn(), !real);
        QTRY_VERIFY_WITH_TIMEOUT(!c->pending(), 10000);
        QCOMPARE(c->shownOn(), real);
        QCOMPARE(c->powerOn(), real);

        QVERIFY(control(kSwitchChip, "{}"));
        c->toggle();
        QTRY_VERIFY_WITH_TIMEOUT(!c->pending(), 10000);
        QCOMPARE(c->powerOn(), !real);
        c->toggle();
        QTRY_VERIFY_WITH_TIMEOUT(!c->pending(), 10000);
        QCOMPARE(c->powerOn(), real);
    }

    // The plant sensor, shared to the demo user: all six readings with the word of their band.
    void plantReadings()
    {
        const DeviceModel d = deviceNamed(kPlant);
        QCOMPARE(d.share, 1);
        auto *c = openScreen<PlantController>(QStringLiteral("/sensor/plant"), d);
        QVERIFY(c);
        QTRY_VERIFY_WITH_TIMEOUT(c->readings()->model().filled, 15000);
        const PlantModel m = c->readings()->model();
        for (int r = 0; r < PlantModel::ReadingCount; ++r) {
            QVERIFY2(m.available(r), qPrintable(QString::number(r)));
            QVERIFY(m.tone(r) != PlantModel::Unknown);
        }
        // The words agree with the values the sensor sent.
        const QJsonObject last = m_home->mqtt()->liveState(d.uuid)->lastMsg();
        QCOMPARE(m.sm, last.value("sm").toInt());
        QCOMPARE(PlantModel::fromPayload(last).soilMoistureWord, m.soilMoistureWord);
        QVERIFY(!c->updatedText().isEmpty());
    }

    // The battery set low from the stack's control, and readings the sensor stops sending: those
    // show as not available and the others stay.
    void plantBatteryLowAndMissingReadings()
    {
        const DeviceModel d = deviceNamed(kPlant);
        auto *c = openScreen<PlantController>(QStringLiteral("/sensor/plant"), d);
        QVERIFY(c);
        QVERIFY(control(kPlantChip, R"({"battery": 5})"));
        QVERIFY(statusWhere(d, [](const QJsonObject &m) { return m.value("p").toInt(100) <= 5; }));
        QTRY_COMPARE_WITH_TIMEOUT(c->readings()->model().powerWord, QStringLiteral("即将耗尽"), 5000);

        QVERIFY(control(kPlantChip, R"({"battery": 5, "status": {"at": "-99", "sm": null}})"));
        QVERIFY(statusWhere(d, [](const QJsonObject &m) { return !m.contains("sm") && m.value("at") == "-99"; }));
        QTRY_VERIFY_WITH_TIMEOUT(!c->readings()->model().available(PlantModel::SoilMoisture), 5000);
        const PlantModel m = c->readings()->model();
        QVERIFY(!m.available(PlantModel::AirTemp));
        QCOMPARE(m.valueText(PlantModel::AirTemp), QStringLiteral("--"));
        for (int r : {PlantModel::Light, PlantModel::Fertility, PlantModel::SoilTemp, PlantModel::Battery})
            QVERIFY(m.available(r));

        QVERIFY(control(kPlantChip, R"({"battery": 80})"));
        QVERIFY(statusWhere(d, [](const QJsonObject &m) { return m.contains("sm") && m.value("p").toInt() >= 79; }));
        QTRY_VERIFY_WITH_TIMEOUT(c->readings()->model().available(PlantModel::SoilMoisture), 5000);
    }
};

QTEST_MAIN(TestDevicesStack)
#include "tst_devices_stack.moc"
