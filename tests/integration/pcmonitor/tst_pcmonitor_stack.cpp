// The PC monitor against the local stack: the demo user's monitor reports over the real broker and
// its screen fills in, restart and shut down reach the simulated PC client, and a monitor bound by
// name through the application comes online by itself and reports. A name used twice is refused
// with a reason. The bound monitor is unbound at the end, so the demo account is left as it was.
#include "AppStack.h"
#include "TestSupport.h"

#include "account/UserController.h"
#include "app/MyApp.h"
#include "cloud/HttpsUtils.h"
#include "controls/ToastLayer.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcmonitor/PcMonitorController.h"
#include "devices/pcswitch/PCSWController.h"
#include "home/HomeController.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace stacktest;

class TestPcMonitorStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;
    QString m_token;
    DeviceModel m_monitor;

    PCSWController *open(const DeviceModel &device)
    {
        ControllerRegistry::instance().remove<PCSWController>();
        auto *pc = new PCSWController;
        pc->setFold(PCSWController::Fold::PcMonitor);
        pc->setRouteArgument(QVariant::fromValue(device));
        return ControllerRegistry::instance().put<PCSWController>(pc);
    }

    std::optional<DeviceModel> deviceNamed(const QString &name) const
    {
        for (const DeviceModel &d : m_home->devices()) {
            if (d.deviceName == name)
                return d;
        }
        return std::nullopt;
    }

    PcMonitorController *adder()
    {
        ControllerRegistry::instance().remove<PcMonitorController>();
        auto *c = new PcMonitorController;
        ProductModel product = ProductModel::zero();
        product.productName = QStringLiteral("pcHealth1");
        product.type = QStringLiteral("PC_MONITOR");
        c->setRouteArgument(QVariant::fromValue(product));
        return ControllerRegistry::instance().put<PcMonitorController>(c);
    }

    static QString text(const char *key) { return LocaleState::tr(QString::fromUtf8(key)); }

private Q_SLOTS:
    void initTestCase()
    {
        AppSession app;
        QCOMPARE(startSignedIn(m_stack, m_dir, app), QString());
        m_user = app.user;
        m_home = app.home;
        m_token = app.record.value("token").toString();
        for (const DeviceModel &d : m_home->devices()) {
            if (d.type == QLatin1String("PC_MONITOR") && d.share == 0)
                m_monitor = d;
        }
        QVERIFY(!m_monitor.token.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
    }

    void cleanupTestCase()
    {
        ControllerRegistry::instance().remove<PCSWController>();
        m_home->mqtt()->stopOfficeServer();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    // Opening the screen: online, the PC client reports, the telemetry panel and the running time.
    void demoReports()
    {
        PCSWController *pc = open(m_monitor);
        QTRY_VERIFY_WITH_TIMEOUT(pc->online(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline() && pc->showOs(), 20000);
        QVERIFY(pc->pcOn());
        QVERIFY(!pc->clientOutdated());
        QVERIFY(pc->cpuLoad() >= 0);
        QVERIFY(pc->showCpu() && pc->showRam() && pc->showHdd());
        QTRY_COMPARE_WITH_TIMEOUT(pc->stateText(), text("开机时长"), 15000);
        QVERIFY(pc->upSeconds() >= 1);
    }

    // Restart: the client signs off and reports again; shut down: the monitor goes offline and the
    // stack's computer comes back on by itself a little later.
    void restartAndShutDown_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("restart") << 3;
        QTest::newRow("shut down") << 1;
    }

    void restartAndShutDown()
    {
        QFETCH(int, code);
        PCSWController *pc = open(m_monitor);
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline() && pc->showOs(), 20000);
        pc->computerAction(code);
        // The computer goes: its client signs off and the monitor is offline.
        QTRY_VERIFY_WITH_TIMEOUT(!pc->online(), 15000);
        QVERIFY(!pc->clientOnline());
        QVERIFY(!pc->showOs());
        // Back on (restart 8 s, the stack's shutdown 30 s), with the client reporting again.
        QTRY_VERIFY_WITH_TIMEOUT(pc->online() && pc->clientOnline() && pc->showOs(), 90000);
    }

    // The cloud's answers to names it refuses: 203 with a reason for what the user can mend, 400
    // for a request the application never sends.
    void bindRefusals_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("code");
        QTest::newRow("name in use") << QJsonObject{{"deviceName", "办公电脑"}, {"productName", "pcHealth1"}} << 203;
        QTest::newRow("blank name") << QJsonObject{{"deviceName", "   "}, {"productName", "pcHealth1"}} << 203;
        QTest::newRow("name too long") << QJsonObject{{"deviceName", QString(33, QLatin1Char('x'))},
                                                      {"productName", "pcHealth1"}}
                                       << 203;
        QTest::newRow("line break in the name")
            << QJsonObject{{"deviceName", "a\nb"}, {"productName", "pcHealth1"}} << 203;
        QTest::newRow("not a PC monitor") << QJsonObject{{"deviceName", "新电脑"}, {"productName", "outlet1"}} << 400;
        QTest::newRow("no product") << QJsonObject{{"deviceName", "新电脑"}} << 400;
        QTest::newRow("name not a text") << QJsonObject{{"deviceName", 5}, {"productName", "pcHealth1"}} << 400;
    }

    void bindRefusals()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, code);
        const Reply r = call(m_stack, "device/device_pc_health_bind", body, m_token, HttpsUtils::paramText(body));
        QCOMPARE(r.code(), code);
        if (code == 203)
            QVERIFY(!r.json.value("msg").toString().isEmpty());
    }

    // Binding by name: the list holds the new monitor, which comes online and reports by itself.
    void bindByName()
    {
        const QString name = QStringLiteral("测试电脑%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        PcMonitorController *c = adder();
        c->setDeviceName(name);
        QSignalSpy finished(c, &PcMonitorController::bindFinished);
        QSignalSpy loaded(m_home, &HomeController::dataListLoaded);
        c->addPcMonitorDevice();
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.first().first().toInt(), 200);
        QVERIFY(loaded.wait(15000));
        const std::optional<DeviceModel> added = deviceNamed(name);
        QVERIFY2(added, "the new PC monitor is not in the device list");
        QCOMPARE(added->type, QStringLiteral("PC_MONITOR"));
        // A fresh broker session subscribes the new device's topics.
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
        PCSWController *pc = open(*added);
        QTRY_VERIFY_WITH_TIMEOUT(pc->online(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline() && pc->showOs(), 30000);

        // The same name again is refused with a reason the screen keeps.
        PcMonitorController *again = adder();
        again->setDeviceName(name);
        QSignalSpy refused(again, &PcMonitorController::bindFinished);
        again->addPcMonitorDevice();
        QVERIFY(refused.wait(15000));
        QCOMPARE(refused.first().first().toInt(), 203);
        QVERIFY(!again->bindMessage().isEmpty());
        QCOMPARE(ToastLayer::instance()->toastText(), again->bindMessage());

        ControllerRegistry::instance().remove<PCSWController>();
        const Reply gone = call(m_stack, "device/device_unbind", {{"clientId", added->clientId}}, m_token,
                                "clientId=" + added->clientId);
        QCOMPARE(gone.code(), 200);
    }
};

QTEST_MAIN(TestPcMonitorStack)
#include "tst_pcmonitor_stack.moc"
