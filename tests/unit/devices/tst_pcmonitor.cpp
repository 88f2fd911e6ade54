// The PC monitor: its fold of the PC client's live state into the PC switch's controller (what it
// reads, what it leaves alone, the client version rule with the "newWindows" key), the home card's
// load rule, and the add controller's name and bind answers against a scripted HTTPS cloud.
#include "HomeTestKit.h"
#include "LoopbackCloud.h"

#include "account/UserController.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcmonitor/PcMonitorController.h"
#include "devices/pcmonitor/PcMonitorHomeLoad.h"
#include "devices/pcswitch/PCSWController.h"
#include "home/HomeController.h"
#include "messaging/OfficeMQTTModel.h"
#include "messaging/SubDataModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace homekit;

namespace {

// A fixed time for the live fold and the controller's clock alike, so values derived from time
// come out the same on every run.
constexpr qint64 kNow = 1760000000000LL;

// A fixture that is missing or unreadable gives an empty object instead of failing the test.
QJsonObject fixtureObject(const QString &name)
{
    QFile f(TestSupport::fixture(QStringLiteral("pcmonitor/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A message by name: "status" and "summary" are fixtures, anything else is JSON text.
QJsonObject message(const QString &text)
{
    // Only the first character is checked. JSON text must start with the brace itself; with a
    // leading blank it would be taken as a fixture name.
    if (!text.startsWith(QLatin1Char('{')))
        return fixtureObject(text + QStringLiteral(".json"));
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A live-state record fed message by message through the device message protocol's own rules.
struct Live
{
    // The product name is passed to SubDataModel::apply, so the same messages can fold differently
    // for different products.
    QString product;
    SubDataModel::Values values;
    // Each message is serialised compactly like a broker payload and parsed by the protocol model.
    // A message the model reports as ignored leaves the values unchanged, and the rest are applied
    // at kNow.
    void hear(const QJsonObject &m)
    {
        const OfficeMQTTModel parsed = OfficeMQTTModel::fromPayload(QJsonDocument(m).toJson(QJsonDocument::Compact));
        if (!parsed.ignored())
            SubDataModel::apply(values, product, parsed, kNow);
    }
};

QJsonObject summaryWith(const QJsonObject &changes)
{
    QJsonObject s = fixtureObject(QStringLiteral("summary.json"));
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it->isNull())
            s.remove(it.key());
        else
            s.insert(it.key(), it.value());
    }
    return s;
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Reads the toast the shared layer last showed; tests hide it first, so a stale toast cannot
// match.
QString toastText()
{
    return ToastLayer::instance()->toastText();
}

} // namespace

// Fold tests drive a PCSWController directly with the values a Live record builds up. The add and
// bind tests run against m_cloud, started once for the whole test case.
class TestPcMonitor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once in initTestCase. The tests reset its request log, and install a handler where
    // they need one, before using it.
    LoopbackCloud m_cloud;

private Q_SLOTS:
    // The store goes under the temporary directory and the language is set to zh before the cloud
    // starts. An empty string from start() means the cloud is listening.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        LocaleState::instance()->setLanguage(QStringLiteral("zh"));
        const QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
    }

    // Messages heard in order, then the controller's properties compared by name. "pushAll" counts
    // the requests for the full telemetry the fold sent.
    void fold_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("fold"); // PCSWController::Fold
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QVariantMap>("expected");
        // The enum values are stored as int in the row table, and fold() casts them back.
        const int monitor = int(PCSWController::Fold::PcMonitor);
        const int card = int(PCSWController::Fold::PowerSwitch);
        // The row names give the rule: a six-number windows version is compared with newWindows
        // 1.0.0, and a four-number one with 1.0.0.3.
        const QString win6 = compact(summaryWith({{"pf", "windows"}, {"v", "1.0.0.0.0.2"}}));
        const QString win6old = compact(summaryWith({{"pf", "windows"}, {"v", "0.9.0.0.0.1"}}));
        const QString win4old = compact(summaryWith({{"pf", "windows"}, {"v", "1.0.0.2"}}));
        const QString win4 = compact(summaryWith({{"pf", "windows"}, {"v", "1.0.0.3"}}));

        // Status then summary gives the full online picture. One "all" request is counted because
        // a status carrying cpu asks for one, as the three-status row confirms with 3.
        QTest::newRow("status and summary") << "pcHealth1" << monitor << QStringList{"status", "summary"}
                                            << QVariantMap{{"online", true},          {"pcOn", true},
                                                           {"clientOnline", true},    {"clientOutdated", false},
                                                           {"cpuLoad", 12.5},         {"ramLoad", 40.1},
                                                           {"showOs", true},          {"upSeconds", 5400},
                                                           {"stateText", "开机时长"}, {"pushAll", 1}};
        QTest::newRow("six-number windows version meets newWindows 1.0.0")
            << "pcHealth1" << monitor << QStringList{"status", win6}
            << QVariantMap{{"clientOutdated", false}, {"cpuLoad", 12.5}};
        // While the client is outdated, the loads read -1 and the required version names the
        // threshold.
        QTest::newRow("six-number windows version below newWindows 1.0.0")
            << "pcHealth1" << monitor << QStringList{"status", win6old}
            << QVariantMap{{"clientOutdated", true}, {"requiredVersion", "1.0.0"}, {"cpuLoad", -1.0}};
        QTest::newRow("four-number 1.0.0.2 below windows 1.0.0.3")
            << "pcHealth1" << monitor << QStringList{"status", win4old}
            << QVariantMap{{"clientOutdated", true}, {"requiredVersion", "1.0.0.3"}, {"cpuLoad", -1.0}};
        QTest::newRow("four-number 1.0.0.3 meets windows")
            << "pcHealth1" << monitor << QStringList{"status", win4} << QVariantMap{{"clientOutdated", false}};
        // The card fold knows no newWindows rule, so the same six-number version counts as
        // outdated against 1.0.0.3.
        QTest::newRow("card fold knows no newWindows")
            << "pcSw3" << card << QStringList{"status", win6}
            << QVariantMap{{"clientOutdated", true}, {"requiredVersion", "1.0.0.3"}};
        // A later summary with no v and no RAM sets RAM to -1 and hides the OS; the CPU load
        // becomes 9 from CPU[0].
        QTest::newRow("summary without v and RAM clears")
            << "pcHealth1" << monitor << QStringList{"status", "summary", R"({"t":"PC2M","CPU":[9,40]})"}
            << QVariantMap{{"clientOnline", true}, {"ramLoad", -1.0}, {"cpuLoad", 9.0}, {"showOs", false}};
        QTest::newRow("summary with RAM keeps")
            << "pcHealth1" << monitor << QStringList{"status", "summary", R"({"t":"PC2M","RAM":[50,"a","b"]})"}
            << QVariantMap{{"ramLoad", 50.0}, {"cpuTemp", "47"}, {"showOs", true}};
        // An Uptime-only summary keeps the card's cpuTemp "47" from the fixture summary, while the
        // monitor resets it to "_".
        QTest::newRow("Uptime alone counts for the card, not the monitor")
            << "pcSw3" << card << QStringList{"status", "summary", R"({"t":"PC2M","Uptime":[10]})"}
            << QVariantMap{{"cpuTemp", "47"}};
        QTest::newRow("Uptime alone clears on the monitor")
            << "pcHealth1" << monitor << QStringList{"status", "summary", R"({"t":"PC2M","Uptime":[10]})"}
            << QVariantMap{{"cpuTemp", "_"}};
        // PCOFF clears the outdated flag that win4old had set and takes the client and the device
        // offline.
        QTest::newRow("PCOFF") << "pcHealth1" << monitor << QStringList{"status", win4old, R"({"t":"PCOFF"})"}
                               << QVariantMap{{"clientOnline", false},
                                              {"clientOutdated", false},
                                              {"online", false},
                                              {"cpuTemp", "_"},
                                              {"showOs", false}};
        QTest::newRow("status with cpu asks for all")
            << "pcHealth1" << monitor << QStringList{"status", "status", "status"} << QVariantMap{{"pushAll", 3}};
        QTest::newRow("status without cpu asks nothing")
            << "pcHealth1" << monitor << QStringList{R"({"t":"M","ps":1})"}
            << QVariantMap{{"pushAll", 0}, {"online", true}, {"pcOn", true}};
        // The monitor fold leaves these status fields at their defaults; the next row shows the
        // card fold reading them from the same status.
        QTest::newRow("no card status, au, lc or hm")
            << "pcHealth1" << monitor << QStringList{"status"}
            << QVariantMap{{"autoPowerOn", false}, {"lockState", -1}, {"hm", 0}, {"rssi", 0}, {"boxTemp", "0"}};
        QTest::newRow("the card reads them")
            << "pcSw3" << card << QStringList{"status"}
            << QVariantMap{{"autoPowerOn", true}, {"lockState", 1}, {"hm", 1}, {"rssi", -40}, {"boxTemp", "61"}};
        QTest::newRow("PC off in the status")
            << "pcHealth1" << monitor << QStringList{R"({"t":"M","ps":0,"cpu":0})"} << QVariantMap{{"pcOn", false}};
        // Online with ps 1 but no client report yet: the state text is "..." and the running time
        // is 0.
        QTest::newRow("online before the client reports")
            << "pcHealth1" << monitor << QStringList{R"({"t":"M","ps":1})"}
            << QVariantMap{{"stateText", "..."}, {"upSeconds", 0}, {"clientOnline", false}};
        // A thumbnail message followed by a status does not reset the running time that the
        // summary gave.
        QTest::newRow("a thumbnail keeps the running time")
            << "pcHealth1" << monitor << QStringList{"status", "summary", R"({"t":"PCSCR","img":""})", "status"}
            << QVariantMap{{"stateText", "开机时长"}, {"upSeconds", 5400}};
        QTest::newRow("signed off: the running time goes")
            << "pcHealth1" << monitor << QStringList{"status", "summary", R"({"t":"PCOFF"})", R"({"t":"M","ps":1})"}
            << QVariantMap{{"stateText", "..."}, {"upSeconds", 0}};
        // After DVOFF only the translated prefix of the state text is checked, via stateTextStart.
        QTest::newRow("offline") << "pcHealth1" << monitor << QStringList{"status", R"({"t":"DVOFF"})"}
                                 << QVariantMap{{"online", false},
                                                {"stateTextStart", "设备已离线 上次在线: "},
                                                {"upSeconds", 0}};
    }

    void fold()
    {
        QFETCH(QString, product);
        QFETCH(int, fold);
        QFETCH(QStringList, messages);
        QFETCH(QVariantMap, expected);
        // Each row gets a new controller, so pcRequested counts and folded state start at zero.
        PCSWController pc;
        pc.setClock([] { return kNow; });
        pc.setFold(PCSWController::Fold(fold));
        QSignalSpy asked(&pc, &PCSWController::pcRequested);
        Live live{product, {}};
        // pullValues runs after every message, not once at the end. Rules that depend on the order
        // of messages, such as one "all" request per status, see each step as the app would.
        for (const QString &m : messages) {
            live.hear(message(m));
            pc.pullValues(live.values);
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // pushAll counts emitted requests whose first argument has type "all". The bool
            // comparison adds 1 or 0 for each request.
            if (it.key() == QLatin1String("pushAll")) {
                int all = 0;
                for (const QList<QVariant> &args : asked)
                    all += args.at(0).toJsonObject().value("type").toString() == QLatin1String("all");
                QCOMPARE(all, it.value().toInt());
                continue;
            }
            // stateTextStart checks only the translated prefix of the state text.
            if (it.key() == QLatin1String("stateTextStart")) {
                QVERIFY2(
                    pc.stateText().startsWith(LocaleState::tr("设备已离线") + " " + LocaleState::tr("上次在线") + ": "),
                    qPrintable(pc.stateText()));
                continue;
            }
            // Properties are looked up by name. An invalid result means the controller has no such
            // property, and the message names the key.
            const QVariant actual = pc.property(it.key().toLatin1().constData());
            QVERIFY2(actual.isValid(), qPrintable(it.key()));
            QVariant want = it.value();
            // stateText expectations are zh sources translated through tr, except "...", which is
            // compared as it stands.
            if (it.key() == QLatin1String("stateText") && want.toString() != QLatin1String("..."))
                want = LocaleState::tr(want.toString());
            // The values count as equal either as variants or as strings, so 5400 against a double
            // or "47" against a number still match.
            QVERIFY2(
                actual == want || actual.toString() == want.toString(),
                qPrintable(QStringLiteral("%1: %2, expected %3").arg(it.key(), actual.toString(), want.toString())));
        }
    }

    // The monitor's fold leaves the device record's "mode" alone; the card's sets it to "app".
    void modeLeftAlone()
    {
        for (const auto fold : {PCSWController::Fold::PcMonitor, PCSWController::Fold::PowerSwitch}) {
            PCSWController pc;
            pc.setFold(fold);
            // Clearing the mode first means any non-empty mode afterwards was set by the fold.
            DeviceModel device = DeviceModel::zero();
            device.mode.clear();
            pc.setDevice(device);
            Live live{QStringLiteral("pcHealth1"), {}};
            live.hear(message(QStringLiteral("status")));
            pc.pullValues(live.values);
            QCOMPARE(pc.device().mode, fold == PCSWController::Fold::PcMonitor ? QString() : QStringLiteral("app"));
        }
    }

    // Each row gives one message heard after a full status and summary, and the home view it
    // should then give.
    void homeLoad_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("cpu");
        QTest::addColumn<double>("ram");
        QTest::addColumn<double>("diskTotal");
        QTest::addColumn<bool>("summaryKept");
        // A status hdd of three items gives mode loadHdd, with the total 1024 from the second
        // item. A summary HDD of five items gives loadHdd 2048, and one of four gives plain load.
        QTest::newRow("status with disk") << R"({"t":"M","ps":1,"cpu":5,"ram":6,"hdd":[50,1024,0]})"
                                          << "loadHdd" << 5.0 << 6.0 << 1024.0 << false;
        QTest::newRow("status without disk") << R"({"t":"M","ps":1,"cpu":5.5,"ram":6})"
                                             << "load" << 5.5 << 6.0 << 0.0 << false;
        QTest::newRow("summary, five disk items")
            << R"({"t":"PC2M","CPU":[7,40],"RAM":[8,"a","b"],"HDD":[30,2048,3,4,1]})"
            << "loadHdd" << 7.0 << 8.0 << 2048.0 << true;
        QTest::newRow("summary, four disk items")
            << R"({"t":"PC2M","CPU":[7,40],"RAM":[8,"a","b"],"HDD":[30,2048,3,4]})"
            << "load" << 7.0 << 8.0 << 0.0 << true;
        // Figures that are strings or null read as 0, but the summary is still kept with its three
        // entries.
        QTest::newRow("summary, figures not numbers") << R"({"t":"PC2M","CPU":["7"],"RAM":[null]})"
                                                      << "load" << 0.0 << 0.0 << 0.0 << true;
        QTest::newRow("thumbnail shows 0") << R"({"t":"PCSCR","img":""})"
                                           << "load" << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("status without load") << R"({"t":"M","ps":1})"
                                             << "load" << 0.0 << 0.0 << 0.0 << false;
        // DVOFF switches the view to mode offline with every figure 0.
        QTest::newRow("offline") << R"({"t":"DVOFF"})"
                                 << "offline" << 0.0 << 0.0 << 0.0 << false;
    }

    void homeLoad()
    {
        QFETCH(QString, message);
        QFETCH(QString, mode);
        QFETCH(double, cpu);
        QFETCH(double, ram);
        QFETCH(double, diskTotal);
        QFETCH(bool, summaryKept);
        // A bare HomeController with no parent only holds load summaries for the view.
        HomeController home{nullptr};
        SubDataModel record(QStringLiteral("pcHealth1_tok"));
        Live live{QStringLiteral("pcHealth1"), {}};
        // A full summary first: a later message of another kind must not show its loads.
        live.hear(::message(QStringLiteral("status")));
        live.hear(::message(QStringLiteral("summary")));
        record.setValues(live.values);
        (void)PcMonitorHomeLoad::view(&home, &record);
        home.setLoadSummary(record.uuid(), {});
        live.hear(::message(message));
        record.setValues(live.values);
        const QVariantMap view = PcMonitorHomeLoad::view(&home, &record);
        QCOMPARE(view.value("mode").toString(), mode);
        QCOMPARE(view.value("cpu").toDouble(), cpu);
        QCOMPARE(view.value("ram").toDouble(), ram);
        QCOMPARE(view.value("hddTotalMb").toDouble(), diskTotal);
        // A kept summary has three entries, the first equal to the CPU figure of the view.
        QCOMPARE(home.loadSummary(record.uuid()).size(), summaryKept ? 3 : 0);
        if (summaryKept)
            QCOMPARE(home.loadSummary(record.uuid()).at(0).toDouble(), cpu);
    }

    void addName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }

    // Without a name nothing is sent.
    void addName()
    {
        QFETCH(QString, name);
        // Clearing the request log and the toast first means the checks below see only what this
        // row caused.
        m_cloud.clearRequests();
        ToastLayer::instance()->hideToast();
        PcMonitorController c;
        c.setDeviceName(name);
        c.addPcMonitorDevice();
        QCOMPARE(toastText(), QStringLiteral("请填写设备名称"));
        // The short wait lets any request that was sent reach the loopback cloud before the log is
        // checked for none.
        QTest::qWait(50);
        QVERIFY(m_cloud.requestsTo("device/device_pc_health_bind").isEmpty());
    }

    void bindAnswer_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("bindMessage");
        QTest::addColumn<int>("depthAfter");
        QTest::addColumn<bool>("reloaded");
        // Home, catalogue and add screen: a bind goes back twice, to the home screen.
        QTest::newRow("bound") << 200 << "绑定成功"
                               << "" << 1 << true;
        // Code 203 also sets bindMessage to the server's text. Any other refusal only shows the
        // toast. Neither navigates away nor reloads the list.
        QTest::newRow("name refused") << 203 << "设备名称已存在"
                                      << "设备名称已存在" << 3 << false;
        QTest::newRow("other refusal") << 400 << "参数错误"
                                       << "" << 3 << false;
    }

    void bindAnswer()
    {
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, bindMessage);
        QFETCH(int, depthAfter);
        QFETCH(bool, reloaded);
        // Clearing the cache makes a successful bind fetch the device list from the cloud, where
        // it can be counted.
        CacheUtils::instance()->clear();
        ToastLayer::instance()->hideToast();
        m_cloud.clearRequests();
        // The device list always succeeds from the fixture. Every other path, the bind among them,
        // answers with the row's code and message.
        m_cloud.setHandler([code, msg](const LoopbackCloud::Request &r) {
            if (r.path == "device/device_list_v2")
                return LoopbackCloud::answer(200, "ok", readFixture("device_list.json"));
            return LoopbackCloud::answer(code, msg);
        });
        Navigator *nav = Navigator::instance();
        nav->reset();
        // Installs three routes so that the two opens below build a stack of depth 3: the root,
        // the catalogue and the add screen.
        nav->routes().install(
            {RouteNode{"/",
                       QUrl("qrc:/Vandu/core/EmptyPage.qml"),
                       {},
                       {},
                       {},
                       {RouteNode{"/add_device", QUrl("qrc:/Vandu/core/EmptyPage.qml")},
                        RouteNode{"/sensor/pc_monitor/add", QUrl("qrc:/Vandu/core/EmptyPage.qml")}}}});
        auto &registry = ControllerRegistry::instance();
        registry.reset();
        // The scheduler drops whatever is handed to it, so scheduled frame work never runs in this
        // test.
        registry.setFrameScheduler([](std::function<void()>) {});
        auto *user = registry.put<UserController>(new UserController(nullptr), true);
        QVERIFY(user->updateUserInfo(userBody(7)));
        // The registered home controller is the one whose dataListLoaded shows that a reload
        // happened.
        auto *home = registry.put<HomeController>(new HomeController(nullptr), true);
        nav->open("/add_device", {}, Navigator::ResultCallback());
        nav->open("/sensor/pc_monitor/add", {}, Navigator::ResultCallback());
        QCOMPARE(nav->depth(), 3);

        PcMonitorController c;
        ProductModel product = ProductModel::zero();
        product.productName = QStringLiteral("pcHealth1");
        product.name = QStringLiteral("PC监控");
        c.setProduct(product);
        c.setDeviceName(QStringLiteral(" 办公电脑 "));
        QSignalSpy finished(&c, &PcMonitorController::bindFinished);
        QSignalSpy lists(home, &HomeController::dataListLoaded);
        c.addPcMonitorDevice();
        c.addPcMonitorDevice(); // a second tap while the first is on its way sends nothing
        // The wait allows up to 10 seconds for the loopback HTTPS round trip.
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toInt(), code);
        const auto binds = m_cloud.requestsTo("device/device_pc_health_bind");
        // Exactly one bind request arrived, although addPcMonitorDevice was called twice.
        QCOMPARE(binds.size(), 1);
        QCOMPARE(binds.first().body.value("deviceName").toString(), QStringLiteral("办公电脑"));
        QCOMPARE(binds.first().body.value("productName").toString(), QStringLiteral("pcHealth1"));
        QCOMPARE(toastText(), msg);
        QCOMPARE(c.bindMessage(), bindMessage);
        QCOMPARE(nav->depth(), depthAfter);
        // Only a successful bind reloads. Otherwise a short wait lets a stray reload surface
        // before the log is checked.
        if (reloaded)
            QVERIFY(lists.wait(10000));
        else
            QTest::qWait(50);
        QCOMPARE(m_cloud.requestsTo("device/device_list_v2").isEmpty(), !reloaded);
        // Resetting the navigator and the registry keeps the next row's stack and controllers
        // independent of this one.
        nav->reset();
        registry.reset();
    }

    // The maker's pages the screens open: a configuration file's own, the build's for the others.
    void webPages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("named in the file") << "pcClientUpdate"
                                           << "https://example.test/update";
        // VANDU_OFFICE_SITE is a string literal macro joined with the suffix at compile time: the
        // build's address for pages the file does not name.
        QTest::newRow("not named: the build's") << "pcClientDownload" << VANDU_OFFICE_SITE "/pcclient";
        QTest::newRow("power-switch card") << "pcswCard" << VANDU_OFFICE_SITE "/pcSw3";
        // An unknown page name gives an empty string.
        QTest::newRow("no such page") << "nothing"
                                      << "";
    }

    void webPages()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        const QJsonValue before = Config::env().value("web");
        QTemporaryDir dir;
        QFile file(dir.filePath("config.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"web", QJsonObject{{"pcClientUpdate", "https://example.test/update"}}}})
                       .toJson());
        file.close();
        // Config::load returns an empty string when the file loads.
        QCOMPARE(Config::load(file.fileName()), QString());
        QCOMPARE(Config::webPage(name), address);
        Config::set(QStringLiteral("web"), before);
    }
};

// QTEST_MAIN supplies the application object and event loop that the signal waits and qWait need.
QTEST_MAIN(TestPcMonitor)
#include "tst_pcmonitor.moc"
