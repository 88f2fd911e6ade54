// The PC monitor's screens offscreen in a window: the device screen for each state of the monitor
// and its PC client (fed as the broker would), its bottom bar's confirmations and the commands they
// send through a real broker, the home card block, the add screen and the settings screen.
#include "ScreenTestKit.h"

#include "app/MyApp.h"
#include "controls/ToastLayer.h"
#include "controls/Utils.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcmonitor/PcMonitorController.h"
#include "devices/pcswitch/PCSWController.h"

#include <QFile>
#include <QJsonDocument>
#include <QQuickItem>
#include <QtTest>

using namespace homekit;

namespace {

// Reads a canned message from the pcmonitor fixture folder. A file that is missing or cannot be
// opened yields an empty array rather than failing here, so a wrong fixture name only shows up in
// the assertions that follow.
QByteArray fixture(const QString &name)
{
    QFile f(TestSupport::fixture(QStringLiteral("pcmonitor/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the monitor's device record from JSON, with share 0 for an owned device and 1 for a
// shared one, as the settings rows use it. The tests rely on fromJson accepting this map, because
// value() is taken without a check.
DeviceModel monitor(int share = 0)
{
    const QJsonObject map{
        {"id", 52},           {"productName", "pcHealth1"}, {"deviceName", "办公电脑"}, {"type", "PC_MONITOR"},
        {"token", "tokmon"},  {"chipId", "A4CF12B0C0AA"},   {"share", share},           {"roomId", 1},
        {"roomName", "客厅"}, {"myIcon", "pcmonitor"}};
    return DeviceModel::fromJson(map).value();
}

} // namespace

// Each test opens one screen through the kit with the controllers that init has just reset. It
// feeds device messages through the home controller's MQTT client and checks parts of the screen
// by objectName. Commands the screen sends are observed by CommandWatch on a real broker, and URLs
// the screen opens are captured instead of launched.
class TestPcMonitorScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ScreenTestKit m_kit;
    // Records what the broker carries; init clears it so each test sees only its own commands.
    CommandWatch m_watch;
    // Replaced in every init by the kit's resetControllers.
    HomeController *m_home = nullptr;
    // Defaults to an owned device; its id 52 is checked again after navigation in settingScreen.
    DeviceModel m_device = monitor();
    // URLs handed to the replaced opener; init clears it so counts start at zero in each test.
    QList<QUrl> m_opened;

    // Takes either raw JSON (anything starting with '{') or a fixture base name such as "status",
    // which becomes "status.json".
    void fromDevice(const QByteArray &message)
    {
        const QByteArray payload = message.startsWith('{') ? message : fixture(QString::fromLatin1(message) + ".json");
        // The payload is parsed and re-serialised compactly, so fixtures may be pretty-printed. It
        // is then delivered on the device's server topic, as if the broker had carried it.
        m_home->mqtt()->receive(m_device.serverTopic, QJsonDocument::fromJson(payload).toJson(QJsonDocument::Compact));
    }

    // Thin wrappers so the tests can look children up by objectName without qualifying the kit
    // each time.
    template<typename T = QQuickItem>
    static T *child(QObject *root, const char *name)
    {
        return ScreenTestKit::child<T>(root, name);
    }

    static bool shown(QObject *root, const char *name) { return ScreenTestKit::shown(root, name); }

    // The "SW" commands the broker carried to the monitor, by code.
    QList<int> switchCodes() const
    {
        // Keeps only messages on the device's client topic whose "c" is "SW", so the MARK marker
        // and traffic on other topics are skipped; codes stay in arrival order.
        QList<int> codes;
        for (const CommandWatch::Heard &h : m_watch.heard) {
            if (h.topic == m_device.clientTopic && h.message.value("c").toString() == QLatin1String("SW"))
                codes << h.message.value("s").toInt();
        }
        return codes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The language is set to zh before any screen loads, so the Chinese texts compared below
        // match. The URL opener is replaced so that link taps are recorded rather than launched.
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        LocaleState::instance()->setLanguage("zh");
        MyApp::installRoutes();
        QVERIFY(m_kit.start(this));
        const QString err = m_watch.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        Utils::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }

    // Drops the opener lambda, which captures this, before the test object goes away.
    void cleanupTestCase() { Utils::setUrlOpener({}); }

    void init()
    {
        // Fresh controllers for every test or data row, so state from one row cannot leak into the
        // next.
        m_home = m_kit.resetControllers();
        QVERIFY(m_home);
        m_watch.heard.clear();
        m_opened.clear();
        // Hides any toast left over, so that addScreen's toast comparison sees only its own toast.
        ToastLayer::instance()->hideToast();
    }

    void cleanup()
    {
        // Stops the MQTT client's office server when a home controller exists, then clears the
        // registered controllers so the next init starts from none.
        if (m_home)
            m_home->mqtt()->stopOfficeServer();
        ScreenTestKit::clearControllers();
    }

    // What the body and the bottom bar show for each state.
    void screenStates_data()
    {
        // The messages are fed in order. Most rows build on the "status" fixture and then add the
        // message that decides the state.
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("online, client not reporting")
            << QList<QByteArray>{R"({"t":"M","ps":1})"} << QStringList{"waitingBar", "bottomBar"}
            << QStringList{"telemetryPanel", "offlineArea", "updateHint"};
        QTest::newRow("client reports the summary")
            << QList<QByteArray>{"status", "summary"} << QStringList{"telemetryPanel", "bottomBar"}
            << QStringList{"waitingBar", "offlineArea", "updateHint"};
        // A report that carries RAM but no CPU item must not bring up the telemetry panel.
        QTest::newRow("client reports, no system load yet")
            << QList<QByteArray>{"status", R"({"t":"PC2M","v":"1.0.0.5","pf":"linux","RAM":[40,"a","b"]})"}
            << QStringList{"bottomBar"} << QStringList{"waitingBar", "telemetryPanel", "offlineArea"};
        QTest::newRow("outdated client")
            << QList<QByteArray>{"status", R"({"t":"PC2M","v":"1.0.0.2","pf":"windows","RAM":[40,"a","b"]})"}
            << QStringList{"updateHint", "bottomBar"} << QStringList{"telemetryPanel", "offlineArea"};
        // PCOFF arrives after a summary, so the telemetry that was shown has to give way to the
        // offline area.
        QTest::newRow("client signed off") << QList<QByteArray>{"status", "summary", R"({"t":"PCOFF"})"}
                                           << QStringList{"offlineArea", "offlineBootCard"}
                                           << QStringList{"telemetryPanel", "bottomBar", "waitingBar"};
        QTest::newRow("offline") << QList<QByteArray>{"status", R"({"t":"DVOFF"})"}
                                 << QStringList{"offlineArea", "offlineCard", "offlineBootCard"}
                                 << QStringList{"bottomBar", "waitingBar", "telemetryPanel"};
    }

    void screenStates()
    {
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        auto screen = m_kit.page("/sensor/pc_monitor", QVariant::fromValue(m_device));
        QVERIFY(screen);
        auto *pc = ControllerRegistry::instance().find<PCSWController>();
        QVERIFY(pc);
        // Opening the monitor page must put PCSWController into its PcMonitor fold before any
        // message arrives.
        QCOMPARE(pc->fold(), PCSWController::Fold::PcMonitor);
        for (const QByteArray &m : messages)
            fromDevice(m);
        // Visible names are polled because the screen updates asynchronously. Hidden names are
        // checked once, after every visible one has appeared, so the screen has settled on the
        // final state.
        for (const QString &name : visible)
            QTRY_VERIFY2(shown(screen.get(), name.toLatin1().constData()), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!shown(screen.get(), name.toLatin1().constData()), qPrintable(name));
        // Only the offline row expects offlineCard, and its variant must then be "remote".
        if (visible.contains("offlineCard"))
            QCOMPARE(child<QObject>(screen.get(), "offlineCard")->property("variant").toString(),
                     QStringLiteral("remote"));
        // The title comes from deviceName in the record, whatever the state.
        QCOMPARE(child<QObject>(screen.get(), "title")->property("text").toString(), QStringLiteral("办公电脑"));
    }

    // The state line: the running time in the digital font, "..." before the client reports.
    void stateLine()
    {
        auto screen = m_kit.page("/sensor/pc_monitor", QVariant::fromValue(m_device));
        QVERIFY(screen);
        // Power on but no summary yet: the state text is only the placeholder, and the run time
        // stays hidden.
        fromDevice(R"({"t":"M","ps":1})");
        QTRY_COMPARE(child<QObject>(screen.get(), "stateText")->property("text").toString(), QStringLiteral("..."));
        QVERIFY(!shown(screen.get(), "runTime"));
        fromDevice("summary");
        QTRY_VERIFY(shown(screen.get(), "runTime"));
        // The summary fixture's running time must come out formatted as 01:30:00.
        QCOMPARE(child<QObject>(screen.get(), "runTime")->property("text").toString(), QStringLiteral("01:30:00"));
        QCOMPARE(child<QObject>(screen.get(), "stateText")->property("text").toString(),
                 LocaleState::tr("开机时长") + ": ");
    }

    // Each bottom-bar item by the PC's power: whether a confirmation opens, its confirm text, and the
    // code the broker carries once confirmed. The power item always shuts down.
    void bottomBar_data()
    {
        QTest::addColumn<bool>("pcOn");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("confirmText");
        // For the boot card, code 0 also means that confirming opens a page instead of sending a
        // command.
        QTest::addColumn<int>("code"); // 0: no command
        QTest::newRow("on, power") << true << "bar_power"
                                   << "关机" << 1;
        QTest::newRow("off, power labelled 开机 still shuts down") << false << "bar_power"
                                                                   << "关机" << 1;
        QTest::newRow("on, restart") << true << "bar_restart"
                                     << "重启" << 3;
        QTest::newRow("off, restart does nothing") << false << "bar_restart"
                                                   << "" << 0;
        QTest::newRow("on, boot card") << true << "bar_bootCard"
                                       << "开机卡介绍" << 0;
        QTest::newRow("off, boot card does nothing") << false << "bar_bootCard"
                                                     << "" << 0;
    }

    void bottomBar()
    {
        QFETCH(bool, pcOn);
        QFETCH(QString, item);
        QFETCH(QString, confirmText);
        QFETCH(int, code);
        QVERIFY(m_watch.connect(m_home->mqtt()));
        auto screen = m_kit.page("/sensor/pc_monitor", QVariant::fromValue(m_device));
        QVERIFY(screen);
        auto *pc = ControllerRegistry::instance().find<PCSWController>();
        // ps carries the PC's power (1 on, 0 off). The test waits until the controller is online
        // before comparing pcOn.
        fromDevice(pcOn ? R"({"t":"M","ps":1})" : R"({"t":"M","ps":0})");
        QTRY_VERIFY(pc->online());
        QCOMPARE(pc->pcOn(), pcOn);
        // Items are looked up inside bottomBar; the signal is invoked directly below rather than
        // by a mouse click.
        QObject *bar = child<QObject>(child<QObject>(screen.get(), "bottomBar"), item.toLatin1().constData());
        QVERIFY(bar);
        QMetaObject::invokeMethod(bar, "clicked");
        // The boot card confirms in its own sheet, while power and restart share powerConfirm.
        QObject *sheet =
            child<QObject>(screen.get(), item == QLatin1String("bar_bootCard") ? "bootCardConfirm" : "powerConfirm");
        // An empty confirm text means the tap must open no sheet and send no command.
        if (confirmText.isEmpty()) {
            QVERIFY(!sheet);
            // A marker sent after the tap arrives after anything the tap sent (one session, one topic).
            pc->publishCommand(QStringLiteral("MARK"));
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_watch.heard.cbegin(), m_watch.heard.cend(),
                                                 [](const CommandWatch::Heard &h) {
                                                     return h.message.value("c").toString() == QLatin1String("MARK");
                                                 }),
                                     10000);
            // Once the marker has been heard, any SW the tap sent would already be in the list, so
            // an empty list shows that nothing was sent.
            QVERIFY(switchCodes().isEmpty());
            return;
        }
        QVERIFY(sheet);
        QCOMPARE(sheet->property("confirmText").toString(), confirmText);
        const QString title = sheet->property("title").toString();
        // Either title is accepted for any sheet, so this does not tie a title to a particular
        // item.
        QVERIFY2(title == QStringLiteral("如果是云服务器请谨慎操作，\n关机可能需要提交工单才能开机！")
                     || title == QStringLiteral("如果需要远程开机功能，\n请购买开机卡！"),
                 qPrintable(title));
        QObject *ok = child<QObject>(sheet, "confirmOk");
        // Polled because the confirm button may be created after the sheet appears.
        QTRY_VERIFY(ok);
        QMetaObject::invokeMethod(ok, "clicked");
        if (code) {
            // Exactly one SW command must arrive, carrying the row's code; for example, restart
            // while on yields [3].
            QTRY_COMPARE_WITH_TIMEOUT(switchCodes(), QList<int>{code}, 10000);
        } else {
            // Confirming the boot card sends no command and opens exactly one URL, whose path is
            // /site/pcSw3.
            QCOMPARE(m_opened.size(), 1);
            QCOMPARE(m_opened.first().path(), QStringLiteral("/site/pcSw3"));
            QVERIFY(switchCodes().isEmpty());
        }
    }

    // The home card block: the loads of the latest message, no power button.
    void homeBlock_data()
    {
        QTest::addColumn<QByteArray>("message");
        // The name of the one block item (of three) expected to be shown after the message.
        QTest::addColumn<QString>("visible");
        // A status message's hdd array brings up the disk variant. A summary with four HDD items
        // shows the plain block, and one with five shows the disk variant.
        QTest::newRow("status with disk")
            << QByteArray(R"({"t":"M","ps":1,"cpu":20,"ram":30,"hdd":[50,953869,0]})") << "loadHddBlock";
        QTest::newRow("status without disk") << QByteArray(R"({"t":"M","ps":1,"cpu":20,"ram":30})") << "loadBlock";
        QTest::newRow("summary, four disk items")
            << QByteArray(R"({"t":"PC2M","CPU":[5,40],"RAM":[6,"a","b"],"HDD":[1,2,3,4]})") << "loadBlock";
        QTest::newRow("summary, five disk items")
            << QByteArray(R"({"t":"PC2M","CPU":[5,40],"RAM":[6,"a","b"],"HDD":[1,2,3,4,0]})") << "loadHddBlock";
        QTest::newRow("offline") << QByteArray(R"({"t":"DVOFF"})") << "offlineText";
    }

    void homeBlock()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, visible);
        QCOMPARE(HomeController::homeBlockUrl("PC_MONITOR"),
                 QUrl("qrc:/Vandu/devices/pcmonitor/SensorPcMonitorHomeBlock.qml"));
        // The block is created after an initial online status; the row's message then replaces it.
        fromDevice(R"({"t":"M","ps":1})");
        // The block is made standalone at 160×45, with the same three properties that the home
        // screen's card would pass in.
        auto block = m_kit.make(HomeController::homeBlockUrl(m_device.type),
                                {{"device", QVariant::fromValue(m_device)},
                                 {"liveState", QVariant::fromValue(m_home->liveStateOf(m_device.uuid))},
                                 {"controller", QVariant::fromValue(m_home)}},
                                QSizeF(160, 45));
        QVERIFY(block);
        fromDevice(message);
        // Each of the three names is compared against whether it is the row's expected one, so
        // exactly one may be shown.
        for (const char *name : {"loadBlock", "loadHddBlock", "offlineText"})
            QTRY_COMPARE(shown(block.get(), name), visible == QLatin1String(name));
        QVERIFY(!child(block.get(), "homePowerButton"));
    }

    // The add screen: the product's name as title, an empty name toasts, a refused name stays in a
    // card under the button.
    void addScreen()
    {
        // Starts from zero() and sets only the fields the add screen reads; the title must come
        // from product.name.
        ProductModel product = ProductModel::zero();
        product.productName = QStringLiteral("pcHealth1");
        product.name = QStringLiteral("PC监控");
        product.type = QStringLiteral("PC_MONITOR");
        auto screen = m_kit.page("/sensor/pc_monitor/add", QVariant::fromValue(product));
        QVERIFY(screen);
        auto *c = ControllerRegistry::instance().find<PcMonitorController>();
        QVERIFY(c);
        QCOMPARE(screen->property("title").toString(), QStringLiteral("PC监控"));
        QTRY_VERIFY(child(screen.get(), "nameField")->hasActiveFocus());
        QVERIFY(!shown(screen.get(), "bindMessageCard"));
        QMetaObject::invokeMethod(child<QObject>(screen.get(), "doneButton"), "clicked");
        // Done with an empty name shows the toast instead of submitting.
        QCOMPARE(ToastLayer::instance()->toastText(), QStringLiteral("请填写设备名称"));
        child<QObject>(screen.get(), "nameField")->setProperty("text", QStringLiteral("书房"));
        // Typing into the field updates the controller's deviceName, so the field is bound to it.
        QCOMPARE(c->deviceName(), QStringLiteral("书房"));
        // The link opens the configured download page.
        QMetaObject::invokeMethod(c, "openClientDownloadPage");
        QCOMPARE(m_opened.size(), 1);
        // Only the path's ending is checked, because the rest of the URL comes from configuration.
        QVERIFY(m_opened.first().path().endsWith("/pcclient"));
    }

    // The settings screen: the two rows of the kind, the common block without hardware rows, or
    // the shared-device block.
    void settingScreen_data()
    {
        QTest::addColumn<int>("share");
        QTest::addColumn<QString>("block");
        // An owned device shows settingBlock, and a shared one shows settingShareBlock.
        QTest::newRow("own") << 0 << "settingBlock";
        QTest::newRow("shared") << 1 << "settingShareBlock";
    }

    void settingScreen()
    {
        QFETCH(int, share);
        QFETCH(QString, block);
        auto screen = m_kit.page("/sensor/pc_monitor/setting", QVariant::fromValue(monitor(share)));
        QVERIFY(screen);
        // Both properties are compared as their string forms, "false" and "true".
        QCOMPARE(screen->property("hardware").toString(), QStringLiteral("false"));
        QCOMPARE(screen->property("custom").toString(), QStringLiteral("true"));
        QVERIFY(shown(screen.get(), "rowProduct"));
        QVERIFY(shown(screen.get(), "rowHardware"));
        QTRY_VERIFY(shown(screen.get(), block.toLatin1().constData()));
        // The depth before the tap is recorded, so only pages pushed by the tap are compared.
        const int depth = Navigator::instance()->depth();
        QQuickItem *row = child(screen.get(), "rowHardware");
        QQuickItem *box = child(screen.get(), "blockBox");
        // Laid out: the row has its place above the settings block, so the tap reaches it alone.
        QTRY_VERIFY(row->height() > 0 && box->mapToScene({}).y() >= row->mapToScene({}).y() + row->height());
        // A real mouse click at the row's centre, sent through the window, so the tap has to pass
        // hit-testing to reach the row.
        QTest::mouseClick(m_kit.window(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        // The PC client screen, or the not-found page in a build without it, with the device record.
        const QString clientScreen = QStringLiteral("/sensor/pcsw/client_unbind");
        const bool installed = Navigator::instance()->routeNames().contains(clientScreen);
        QCOMPARE(Navigator::instance()->stackNames().mid(depth),
                 QStringList{installed ? clientScreen : QStringLiteral("/common/404")});
        // The pushed page receives the device record itself; id 52 is the one monitor() sets.
        QCOMPARE(Navigator::instance()->routeArgument().value<DeviceModel>().id, qint64(52));
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestPcMonitorScreens)
#include "tst_pcmonitor_screens.moc"
