// The PC switch controller against the local stack: the demo user's card and its PC client over the
// real broker. Opening the screen brings the telemetry panel and the thumbnail, detail kinds answer
// with their items, a shutdown runs through its states to "PCOFF" and off, powering on boots the PC
// until its client reports again, a hanging shutdown shows its hints, an outdated client brings
// the update hint. The demo PC is left on, as the stack starts it.
#include "AppStack.h"
#include "TestSupport.h"

#include "account/UserController.h"
#include "app/MyApp.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "devices/pcswitch/PCSWController.h"
#include "home/HomeController.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace stacktest;

class TestPcswitchStack : public QObject
{
    Q_OBJECT

    Stack m_stack;
    QTemporaryDir m_dir;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;
    DeviceModel m_card;
    QString m_chipId;

    PCSWController *open()
    {
        ControllerRegistry::instance().remove<PCSWController>();
        auto *pc = new PCSWController;
        pc->setRouteArgument(QVariant::fromValue(m_card));
        return ControllerRegistry::instance().put<PCSWController>(pc);
    }

    // The stack's control of the card, as "stack control DIR CHIPID JSON" writes it.
    bool control(const QByteArray &settings)
    {
        const QString folder = m_stack.dir + QStringLiteral("/devices/control");
        if (!QDir().mkpath(folder))
            return false;
        const QString temp = folder + QStringLiteral("/.") + m_chipId + QStringLiteral(".json.tmp");
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly) || f.write(settings + '\n') < 0)
            return false;
        f.close();
        const QString target = folder + QLatin1Char('/') + m_chipId + QStringLiteral(".json");
        QFile::remove(target);
        return QFile::rename(temp, target);
    }

    static QString text(const char *key) { return LocaleState::tr(QString::fromUtf8(key)); }

private Q_SLOTS:
    void initTestCase()
    {
        AppSession app;
        QCOMPARE(startSignedIn(m_stack, m_dir, app), QString());
        m_user = app.user;
        m_home = app.home;
        for (const DeviceModel &d : m_home->devices()) {
            if (d.type == QLatin1String("BOOT_SWITCH") && d.share == 0)
                m_card = d;
        }
        QVERIFY(!m_card.token.isEmpty());
        m_chipId = m_card.chipId;
        QVERIFY(!m_chipId.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_home->mqtt()->mqttConnectState(), 1, 15000);
    }

    void cleanupTestCase()
    {
        control("{}");
        ControllerRegistry::instance().remove<PCSWController>();
        m_home->mqtt()->stopOfficeServer();
        ControllerRegistry::instance().reset();
        releaseNetwork();
    }

    // Opening the screen: the card's state, then the telemetry panel with every area of a desktop
    // PC, the running time on the state line and the screen thumbnail.
    void panelAfterOpening()
    {
        PCSWController *pc = open();
        QTRY_VERIFY_WITH_TIMEOUT(pc->online(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline() && pc->showOs(), 20000);
        QVERIFY(pc->pcOn());
        QVERIFY(pc->showCpu() && pc->showGpu() && pc->showRam() && pc->showHdd() && pc->showNet() && pc->showBoard());
        QVERIFY(!pc->showBattery()); // the desktop has none
        QVERIFY(pc->stateLine().startsWith(text("开机时长") + ": "));
        QVERIFY(pc->lockState() >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(pc->hasScreenPicture(), 15000);
        QVERIFY(pc->screenPicture().width() > 0);
    }

    void detailKinds()
    {
        PCSWController *pc = open();
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline(), 20000);
        pc->pcPush("hdd");
        QTRY_COMPARE_WITH_TIMEOUT(pc->detailModel("hdd")->rowCount(), 2, 10000);
        const QVariantList disks = pc->hddItems();
        QCOMPARE(disks.at(0).toMap().value("Label").toString(), QStringLiteral("System (C)"));
        QCOMPARE(disks.at(1).toMap().value("Label").toString(), text("本地磁盘") + " (D)");
        pc->pcPush("net");
        QTRY_COMPARE_WITH_TIMEOUT(pc->detailModel("net")->rowCount(), 2, 10000);
        pc->pcPush("gpu");
        QTRY_COMPARE_WITH_TIMEOUT(pc->detailModel("gpu")->rowCount(), 2, 10000);
        pc->pcPush("mbd");
        QTRY_VERIFY_WITH_TIMEOUT(pc->detailModel("mbd")->fans().size() >= 2, 10000);
        // The panel stays while the details arrive (they come from the reporting client) and the
        // summary comes back when the page is left.
        QVERIFY(pc->clientOnline());
        pc->leaveDetail();
        QTRY_VERIFY_WITH_TIMEOUT(pc->showCpu(), 10000);
        QVERIFY(pc->detailModel("hdd")->built()); // the saved rows stay
    }

    void outdatedClient()
    {
        PCSWController *pc = open();
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline(), 20000);
        QVERIFY(control(R"({"clientVersion": "1.0.0.2"})"));
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOutdated(), 15000);
        QCOMPARE(pc->requiredVersion(), QStringLiteral("1.0.0.3"));
        QVERIFY(control("{}"));
        // The hint goes with the next message that is not a summary.
        pc->pcPush("cpu");
        QTRY_VERIFY_WITH_TIMEOUT(!pc->clientOutdated(), 10000);
        pc->leaveDetail();
    }

    // A shutdown that hangs: the red hint, then the countdown; a forced shutdown ends it, and
    // powering on boots the PC until its client reports again.
    void stuckShutdownForcedOffAndBoot()
    {
        PCSWController *pc = open();
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline(), 20000);
        QVERIFY(control(R"({"stuckShutdown": 150})"));
        QTRY_COMPARE_WITH_TIMEOUT(pc->stateColor(), QStringLiteral("red"), 15000);
        QVERIFY(!pc->clientOnline()); // the client signed off
        QVERIFY(!pc->showCpu());
        QVERIFY(control(R"({"stuckShutdown": 176})"));
        QTRY_COMPARE_WITH_TIMEOUT(pc->stateColor(), QStringLiteral("orange"), 15000);
        QVERIFY(pc->stateText().startsWith(text("即将重置关机状态")));

        pc->computerAction(4);
        QTRY_VERIFY_WITH_TIMEOUT(!pc->pcOn(), 20000);
        QCOMPARE(pc->stateText(), text("设备在线"));
        QVERIFY(control("{}"));

        pc->computerAction(2);
        QTRY_VERIFY_WITH_TIMEOUT(pc->pcOn(), 15000);
        QVERIFY(!pc->clientOnline()); // booting: the client is not up yet
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline() && pc->showCpu(), 40000);
    }

    // A normal shutdown: "cl" 1 with the count, "PCOFF" clears the panels, the PC goes off; then
    // on again.
    void shutdownAndPowerOn()
    {
        PCSWController *pc = open();
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline(), 40000);
        pc->computerAction(1);
        QTRY_COMPARE_WITH_TIMEOUT(pc->stateText(), text("正在关机"), 15000);
        QVERIFY(!pc->clientOnline());
        QVERIFY(!pc->showCpu() && !pc->showOs());
        QTRY_VERIFY_WITH_TIMEOUT(!pc->pcOn(), 30000);
        QCOMPARE(pc->stateText(), text("设备在线"));
        pc->computerAction(2);
        QTRY_VERIFY_WITH_TIMEOUT(pc->pcOn(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pc->clientOnline(), 40000);
    }
};

QTEST_MAIN(TestPcswitchStack)
#include "tst_pcswitch_stack.moc"
