// The PC switch controller's fold of the card's live state: the summary and detail decoders with
// the edge cases of the PC client's messages, the client version rule, the state line with its
// shutdown hints and the 2-second client rule (driven by a simulated clock), the home card's load
// rule, the colour rules, the telemetry history ring and its CSV, and ten simulated minutes of a
// running PC in which neither the screen nor the home card may flip.
#include "TestSupport.h"

#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcswitch/PCSWController.h"
#include "devices/pcswitch/PcScreenDecoder.h"
#include "devices/pcswitch/PcTelemetryHistory.h"
#include "devices/pcswitch/PcswHomeLoad.h"
#include "home/HomeController.h"
#include "messaging/OfficeMQTTModel.h"
#include "messaging/SubDataModel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fixed starting moment for every simulated clock here; init puts m_now back to it, so each test
// function and data row starts from the same time and the CSV timestamps stay the same on every
// run.
constexpr qint64 kStart = 1760000000000LL; // a fixed moment, milliseconds since 1970

// Reads a JSON fixture from the pcswitch fixture folder. A file that cannot be opened, or that
// does not hold a JSON object, gives an empty object.
QJsonObject fixture(const QString &name)
{
    QFile f(TestSupport::fixture(QStringLiteral("pcswitch/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Parses an inline JSON literal. A malformed literal gives an empty object, which would still be
// fed to the controller without any error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Looks up the displayed text for a source key through LocaleState, so expected strings follow the
// language chosen in initTestCase.
QString text(const char *key)
{
    return LocaleState::tr(QString::fromUtf8(key));
}

// A live-state record fed message by message through the device message protocol's own rules.
struct Live
{
    // The product name that SubDataModel::apply uses to pick the decoding rules for this card
    // type.
    QString product = QStringLiteral("pcSw3");
    // Every message heard is folded into this one record, so later messages build on earlier ones,
    // as they would on a live device.
    SubDataModel::Values values;

    void hear(const QJsonObject &message, qint64 nowMs)
    {
        // Serialises the message to compact bytes and parses it back with the protocol model, so
        // the test goes through the same parsing path as a real payload.
        const OfficeMQTTModel m = OfficeMQTTModel::fromPayload(QJsonDocument(message).toJson(QJsonDocument::Compact));
        // A message the protocol model marks as ignored leaves the record unchanged.
        if (m.ignored())
            return;
        // Passes the simulated time, so arrival times in the record come from m_now rather than
        // the wall clock.
        SubDataModel::apply(values, product, m, nowMs);
    }
};

} // namespace

// Every time-dependent object gets a clock lambda that reads m_now. Tests move time forward by
// adding to m_now instead of waiting.
class TestPcswController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The simulated current time in milliseconds, shared by every clock lambda in this class.
    qint64 m_now = kStart;

    // A controller on simulated time whose card is online with the PC on and whose client has
    // sent one full summary.
    std::unique_ptr<PCSWController> running(Live &live)
    {
        // Pulling after each message lets the controller see the card status alone before the
        // summary, the same order in which they arrive from a live card.
        auto pc = std::make_unique<PCSWController>();
        pc->setClock([this] { return m_now; });
        live.hear(fixture("card_status.json"), m_now);
        pc->pullValues(live.values);
        live.hear(fixture("summary.json"), m_now);
        pc->pullValues(live.values);
        return pc;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Gives the run a fresh store inside the temporary directory, so no saved state from
        // elsewhere reaches the controllers.
        TestSupport::freshStore(m_dir);
        // The language is fixed once for the whole run, so every text() expectation resolves the
        // same way in every test.
        LocaleState::instance()->setLanguage(QStringLiteral("zh"));
    }

    // Runs before each test function and each data row, so time advanced in one case never leaks
    // into the next.
    void init() { m_now = kStart; }

    void startValues()
    {
        // A controller that has heard nothing shows its placeholders: -1 for the lock state and
        // the loads, "0" for the box temperature, "_" for text figures, -99 for the battery and a
        // grey state.
        PCSWController pc;
        QCOMPARE(pc.lockState(), -1);
        QCOMPARE(pc.boxTemp(), QStringLiteral("0"));
        QCOMPARE(pc.cpuLoad(), -1.0);
        QCOMPARE(pc.cpuTemp(), QStringLiteral("_"));
        QCOMPARE(pc.batteryPercent(), -99);
        QCOMPARE(pc.stateColor(), QStringLiteral("grey"));
        QVERIFY(!pc.showCpu() && !pc.showOs() && !pc.clientOnline());
        QCOMPARE(pc.boardItem().value("name").toString(), QStringLiteral("/"));
        // The minimum client versions form an ordered list of (platform, version) pairs. The
        // checks pin its size, its first and last platforms, and the second entry's version.
        const auto table = PCSWController::minClientVersions();
        QCOMPARE(table.size(), 4);
        QCOMPARE(table.at(0).first, QStringLiteral("macos"));
        QCOMPARE(table.at(1).second, QStringLiteral("1.0.0.3"));
        QCOMPARE(table.at(3).first, QStringLiteral("newWindows"));
    }

    // One summary after a full one: a figure of the wrong shape, missing or -99 keeps its value.
    void summaryDecoding_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");

        // Rows that expect 23.5, "52", 44.2, "31.8GB", "1.50KB", "470.70KB", "36" or " 0.6, 0.5,
        // 0.4" are the fixture summary's own figures, which survive when the new member is
        // rejected.
        QTest::newRow("cpu taken") << QByteArray(R"("CPU": [61.5, 70])") << "cpuLoad" << QVariant(61.5);
        QTest::newRow("cpu temperature") << QByteArray(R"("CPU": [61.5, 70])") << "cpuTemp" << QVariant("70");
        // A CPU temperature of 0 is shown as "/" rather than as a number.
        QTest::newRow("cpu temperature 0 shows /") << QByteArray(R"("CPU": [61.5, 0])") << "cpuTemp" << QVariant("/");
        QTest::newRow("cpu one item ignored") << QByteArray(R"("CPU": [99])") << "cpuLoad" << QVariant(23.5);
        QTest::newRow("cpu three items ignored") << QByteArray(R"("CPU": [99, 80, 1])") << "cpuTemp" << QVariant("52");
        QTest::newRow("cpu records ignored")
            << QByteArray(R"("CPU": [{"Name": "x"}, {"Load": 3}])") << "cpuLoad" << QVariant(23.5);
        // -99 marks a missing figure, so the previous temperature is kept rather than replaced.
        QTest::newRow("cpu -99 kept") << QByteArray(R"("CPU": [-99, -99])") << "cpuTemp" << QVariant("52");
        QTest::newRow("cpu text ignored") << QByteArray(R"("CPU": "busy")") << "cpuLoad" << QVariant(23.5);
        QTest::newRow("gpu taken") << QByteArray(R"("GPU": [12, 45.5])") << "gpuTemp" << QVariant("45.5");
        QTest::newRow("ram taken") << QByteArray(R"("RAM": [80, "16GB", "3.2GB"])") << "ramFree" << QVariant("3.2GB");
        QTest::newRow("ram two items ignored") << QByteArray(R"("RAM": [80, "16GB"])") << "ramLoad" << QVariant(44.2);
        QTest::newRow("ram record ignored")
            << QByteArray(R"("RAM": [{"a": 1}, "16GB", "3GB"])") << "ramTotal" << QVariant("31.8GB");
        // HDD sizes are in MB and move up a unit only above 1024. For example, 1536 / 1024 gives
        // "1.50GB", while exactly 1024 stays "1024.00MB".
        QTest::newRow("hdd sizes formatted")
            << QByteArray(R"("HDD": [10, 1536, 1024, 40, 0])") << "hddTotal" << QVariant("1.50GB");
        QTest::newRow("hdd 1024 stays MB")
            << QByteArray(R"("HDD": [10, 1536, 1024, 40, 0])") << "hddFree" << QVariant("1024.00MB");
        // The warning count is the fifth item. With only four items the earlier warning stays; a
        // null fifth item or a non-number first item gives 0.
        QTest::newRow("hdd four items keep warn")
            << QByteArray(R"("HDD": [10, 1536, 1024, 40])") << "hddWarn" << QVariant(0);
        QTest::newRow("hdd five items take warn")
            << QByteArray(R"("HDD": [10, 1536, 1024, 40, 2])") << "hddWarn" << QVariant(2);
        QTest::newRow("hdd warn null is 0")
            << QByteArray(R"("HDD": [10, 1536, 1024, 40, null])") << "hddWarn" << QVariant(0);
        QTest::newRow("hdd first not a number")
            << QByteArray(R"("HDD": ["x", 1536, 1024, 40, 3])") << "hddWarn" << QVariant(0);
        // A total of 0 is shown as the bare "0", with no unit.
        QTest::newRow("hdd total 0") << QByteArray(R"("HDD": [0, 0, 0, 40, 0])") << "hddTotal" << QVariant("0");
        // Network speeds are in bytes. 1536 / 1024 gives "1.50KB", and 0 is shown as "0".
        QTest::newRow("network formatted")
            << QByteArray(R"("Network": [1536, 0])") << "uploadSpeed" << QVariant("1.50KB");
        QTest::newRow("network zero") << QByteArray(R"("Network": [1536, 0])") << "downloadSpeed" << QVariant("0");
        QTest::newRow("network texts ignored")
            << QByteArray(R"("Network": ["a", "b"])") << "uploadSpeed" << QVariant("1.50KB");
        QTest::newRow("network records ignored")
            << QByteArray(R"("Network": [{"Name": "e"}])") << "downloadSpeed" << QVariant("470.70KB");
        QTest::newRow("battery taken") << QByteArray(R"("Battery": [true, 55])") << "batteryPercent" << QVariant(55);
        QTest::newRow("battery nulls") << QByteArray(R"("Battery": [null, null])") << "charging" << QVariant(false);
        QTest::newRow("battery one item ignored")
            << QByteArray(R"("Battery": [true])") << "charging" << QVariant(false);
        QTest::newRow("board taken") << QByteArray(R"("MBD": [41.5])") << "boardTemp" << QVariant("41.5");
        QTest::newRow("board text ignored") << QByteArray(R"("MBD": ["hot"])") << "boardTemp" << QVariant("36");
        // Items two to four of Uptime are joined into the load average, each preceded by a space
        // and separated by commas.
        QTest::newRow("load average") << QByteArray(R"("Uptime": [10, 1.5, 1.25, 1, "Linux", "6"])") << "loadAverage"
                                      << QVariant(" 1.5, 1.25, 1");
        QTest::newRow("uptime short ignored")
            << QByteArray(R"("Uptime": [10, 1.5])") << "loadAverage" << QVariant(" 0.6, 0.5, 0.4");
        QTest::newRow("empty list changes nothing") << QByteArray(R"("CPU": [])") << "cpuLoad" << QVariant(23.5);
    }

    void summaryDecoding()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        Live live;
        auto pc = running(live);
        const QJsonObject next =
            QJsonDocument::fromJson(R"({"t": "PC2M", "v": "1.0.0.5", "pf": "windows", )" + members + "}").object();
        // Stops a row whose member text breaks the JSON, which would otherwise feed an empty
        // object and compare against the old value.
        QVERIFY(!next.isEmpty());
        live.hear(next, m_now);
        pc->pullValues(live.values);
        // The value is read through the Qt property system, so the property column must name a
        // declared property of the controller.
        QCOMPARE(pc->property(property.toLatin1()), expected);
    }

    // Every panel of a full summary shows; "PCOFF" hides them and clears the figures.
    void panelsAndSignOff()
    {
        Live live;
        auto pc = running(live);
        QVERIFY(pc->clientOnline());
        QVERIFY(pc->showCpu() && pc->showGpu() && pc->showRam() && pc->showHdd() && pc->showNet() && pc->showBoard()
                && pc->showOs());
        QVERIFY(!pc->showBattery()); // -99: no battery
        // The fixture's uptime of 3725 s is 3600 + 120 + 5, shown as 01:02:05.
        QCOMPARE(pc->stateLine(), text("开机时长") + QStringLiteral(": 01:02:05"));

        // Checks that a sign-off updates all panels with a single panelsChanged signal.
        QSignalSpy panels(pc.get(), &PCSWController::panelsChanged);
        live.hear(json(R"({"t": "PCOFF"})"), m_now);
        pc->pullValues(live.values);
        QCOMPARE(panels.count(), 1);
        QVERIFY(!pc->clientOnline());
        QVERIFY(!pc->showCpu() && !pc->showOs() && !pc->showRam());
        // Cleared figures return to the same placeholders a fresh controller shows: "_" for texts,
        // -1 for loads and an empty load average.
        QCOMPARE(pc->cpuTemp(), QStringLiteral("_"));
        QCOMPARE(pc->ramLoad(), -1.0);
        QCOMPARE(pc->uploadSpeed(), QStringLiteral("_"));
        QCOMPARE(pc->loadAverage(), QString());
    }

    void clientVersion_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("outdated");
        QTest::newRow("windows older") << "windows"
                                       << "1.0.0.2" << true;
        QTest::newRow("windows minimum") << "windows"
                                         << "1.0.0.3" << false;
        QTest::newRow("windows shorter") << "windows"
                                         << "1.0.0" << true;
        QTest::newRow("macos") << "macos"
                               << "1.0.0" << false;
        QTest::newRow("linux older") << "linux"
                                     << "0.9.9" << true;
        QTest::newRow("unknown platform") << "haiku"
                                          << "0.0.1" << false;
    }

    void clientVersion()
    {
        QFETCH(QString, platform);
        QFETCH(QString, version);
        QFETCH(bool, outdated);
        PCSWController pc;
        pc.setClock([this] { return m_now; });
        Live live;
        live.hear(fixture("card_status.json"), m_now);
        QJsonObject summary = fixture("summary.json");
        summary.insert("pf", platform);
        summary.insert("v", version);
        // A distinctive CPU load of 77 shows whether the summary's figures were decoded or
        // skipped.
        summary.insert("CPU", QJsonArray{77, 60});
        live.hear(summary, m_now);
        pc.pullValues(live.values);
        QCOMPARE(pc.clientOutdated(), outdated);
        if (outdated) {
            // The version asked for is the table's entry for the client's platform.
            QCOMPARE(pc.requiredVersion(), pc.minClientVersionsMap().value(platform).toString());
            QCOMPARE(pc.cpuLoad(), -1.0); // an outdated client's figures are not decoded
        } else {
            QCOMPARE(pc.cpuLoad(), 77.0);
        }
    }

    // The state line of a shutdown in progress ("cl" 1) by the seconds since it began.
    void shutdownLine_data()
    {
        QTest::addColumn<int>("put");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        // With "cl" 1, 100 s in is a plain shutdown. From 121 s the hint suggests forcing it. Then
        // a reset countdown runs: 170 + 15 and 175 + 10 both reach 185 s. At 190 s the plain line
        // returns.
        QTest::newRow("100") << 100 << text("正在关机") << "grey";
        QTest::newRow("121") << 121 << text("关机可能遇到问题，请尝试使用强制关机") << "red";
        QTest::newRow("150") << 150 << text("关机可能遇到问题，请尝试使用强制关机") << "red";
        QTest::newRow("170") << 170 << text("即将重置关机状态") + "15"
                             << "orange";
        QTest::newRow("175") << 175 << text("即将重置关机状态") + "10"
                             << "orange";
        QTest::newRow("190") << 190 << text("正在关机") << "grey";
    }

    void shutdownLine()
    {
        QFETCH(int, put);
        QFETCH(QString, text);
        QFETCH(QString, color);
        Live live;
        auto pc = running(live);
        QJsonObject status = fixture("card_status.json");
        // "put" gives the seconds since the shutdown began. Removing "cpu" leaves this status with
        // no PC load.
        status.insert("cl", 1);
        status.insert("put", put);
        status.remove("cpu");
        // 3 s after the summary puts the status past the client window (see clientRule), so the
        // client counts as gone and the uptime reads 0.
        m_now += 3000;
        live.hear(status, m_now);
        pc->pullValues(live.values);
        QCOMPARE(pc->stateLine(), text);
        QCOMPARE(pc->stateColor(), color);
        QCOMPARE(pc->upSeconds(), 0);
        // A thumbnail arriving after the status keeps the shutdown line.
        live.hear(json(R"({"t": "PCSCR", "img": ""})"), m_now);
        pc->pullValues(live.values);
        QCOMPARE(pc->stateLine(), text);
    }

    void offlineAndPowerOff()
    {
        PCSWController pc;
        pc.setClock([this] { return m_now; });
        SubDataModel::Values v;
        // An empty record whose last arrival was an hour ago makes the state line "offline",
        // followed by a last-online time. Only the prefix is compared because that time is
        // formatted from the record.
        v.lastTime = kStart - 3600 * 1000;
        pc.pullValues(v);
        QVERIFY(pc.stateLine().startsWith(text("设备已离线") + " " + text("上次在线") + ": "));
        // A firmware update in progress replaces the offline line entirely.
        v.otaStatus = 1;
        pc.pullValues(v);
        QCOMPARE(pc.stateLine(), text("固件更新"));

        Live live;
        // "ps" 0 means the PC is off and "au" 1 turns on auto power-on. "ut" 90061 s is 86400 +
        // 3600 + 60 + 1, shown as "1 - 01:01:01". "tp" -99 makes the box temperature "_". "r" -80
        // maps to level 2 of three.
        live.hear(json(R"({"t": "M", "r": -80, "tp": -99, "ps": 0, "au": 1, "cl": 0, "put": 0, "ut": 90061})"), m_now);
        pc.pullValues(live.values);
        QCOMPARE(pc.stateLine(), text("设备在线") + ": 1 - 01:01:01");
        QCOMPARE(pc.boxTemp(), QStringLiteral("_"));
        QCOMPARE(pc.lockState(), -1); // no "lc": no lock button
        QVERIFY(pc.autoPowerOn());
        QVERIFY(!pc.pcOn());
        QCOMPARE(pc.rssiPerToThree(pc.rssi()), 2);
    }

    // The 2-second rule: a card status more than 2 s after the last summary takes the client as
    // gone; a detail message is the client reporting too.
    void clientRule_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("detailBetween");
        QTest::addColumn<bool>("online");
        // A status 2.9 s after the summary still finds the client online, while one at 3 s does
        // not.
        QTest::newRow("1.8 s") << 1800 << false << true;
        QTest::newRow("2.9 s") << 2900 << false << true;
        QTest::newRow("3 s") << 3000 << false << false;
        // The detail message at 1.5 s counts as the client reporting, so the status at 3 s is only
        // 1.5 s after it.
        QTest::newRow("3 s with a detail message") << 3000 << true << true;
    }

    void clientRule()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, detailBetween);
        QFETCH(bool, online);
        Live live;
        auto pc = running(live);
        if (detailBetween) {
            m_now += 1500;
            live.hear(fixture("detail_hdd.json"), m_now);
            pc->pullValues(live.values);
            // Adds the rest of afterMs, so the status arrives afterMs after the summary on both
            // paths.
            m_now += afterMs - 1500;
        } else {
            m_now += afterMs;
        }
        QJsonObject status = fixture("card_status.json");
        status.remove("cpu");
        live.hear(status, m_now);
        pc->pullValues(live.values);
        QCOMPARE(pc->clientOnline(), online);
    }

    // While a detail page is open, a card status with PC load asks for that page's kind again;
    // leaving it — by any way back, not only the page's own button — asks for the summary.
    void pushRequests()
    {
        // Starts from an empty navigation stack with only the root and the detail route installed,
        // so back and open act on a known stack.
        Navigator::instance()->reset();
        Navigator::instance()->routes().install(
            {RouteNode{"/", QUrl("qrc:/Vandu/core/EmptyPage.qml")},
             RouteNode{"/sensor/pcsw/detail", QUrl("qrc:/Vandu/core/EmptyPage.qml")}});
        Live live;
        auto pc = running(live);
        QSignalSpy asked(pc.get(), &PCSWController::pcRequested);
        // Reads the "type" field of the newest request the controller emitted.
        const auto lastType = [&asked] { return asked.last().at(0).toJsonObject().value("type").toString(); };
        // The status fixture carries PC load, so hearing it asks the client for the summary
        // ("all").
        live.hear(fixture("card_status.json"), m_now);
        pc->pullValues(live.values);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(lastType(), QStringLiteral("all"));
        // The request's "tk" must equal the token that CommonController::getTK derives for "M2PC".
        QCOMPARE(asked.last().at(0).toJsonObject().value("tk").toString(),
                 CommonController::getTK(QString(), QString(), QStringLiteral("M2PC")));

        // Opening a detail page asks for its kind at once, and each later status with load repeats
        // that kind.
        pc->openDetail(QStringLiteral("cpu"), QStringLiteral("CPU"));
        QCOMPARE(lastType(), QStringLiteral("cpu"));
        live.hear(fixture("card_status.json"), m_now);
        pc->pullValues(live.values);
        QCOMPARE(lastType(), QStringLiteral("cpu"));

        asked.clear();
        Navigator::instance()->back(); // Escape, the mouse's back button
        QCOMPARE(asked.count(), 1);
        QCOMPARE(lastType(), QStringLiteral("all"));
        live.hear(fixture("card_status.json"), m_now);
        pc->pullValues(live.values);
        QCOMPARE(lastType(), QStringLiteral("all"));

        // A screen opened and closed later is not the detail page.
        pc->openDetail(QStringLiteral("hdd"), QStringLiteral("HDD"));
        Navigator::instance()->replaceAll(QStringLiteral("/"));
        QCOMPARE(lastType(), QStringLiteral("all"));
        asked.clear();
        // A detail route opened directly, without openDetail, belongs to no request, so closing it
        // sends nothing.
        Navigator::instance()->open(QStringLiteral("/sensor/pcsw/detail"), {}, Navigator::ResultCallback());
        Navigator::instance()->back();
        QCOMPARE(asked.count(), 0);
        // Clears the shared navigator so later tests do not start on this stack.
        Navigator::instance()->reset();
    }

    void hddDetails()
    {
        Live live;
        auto pc = running(live);
        live.hear(fixture("detail_hdd.json"), m_now);
        pc->pullValues(live.values);
        const QVariantList disks = pc->hddItems();
        QCOMPARE(disks.size(), 2);
        QCOMPARE(disks.at(0).toMap().value("Label").toString(), QStringLiteral("System (C)"));
        // A disk without its own label gets the translated local-disk name followed by its letter
        // in brackets.
        QCOMPARE(disks.at(1).toMap().value("Label").toString(), text("本地磁盘") + " (D)");
        QCOMPARE(disks.at(0).toMap().value("Total").toString(), QStringLiteral("931.51GB"));
        QCOMPARE(disks.at(0).toMap().value("Load").toString(), QStringLiteral("56.77"));
        // The hdd page model was built from the message, and only the second disk's row raises a
        // warning.
        PcswDetailModel *rows = pc->detailModel("hdd");
        QVERIFY(rows->built());
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->data(rows->index(1), PcswDetailModel::WarningRole).toBool(), true);
        QCOMPARE(rows->data(rows->index(0), PcswDetailModel::WarningRole).toBool(), false);
        // A detail message clears the summary (it carries neither "v" nor "Uptime").
        QVERIFY(!pc->showCpu());
        QVERIFY(pc->clientOnline());

        // A disk of total 0 keeps its load "/"; a list of numbers keeps the rows.
        live.hear(json(R"({"t": "PC2M", "HDD": [{"Name": "z", "Total": 0, "Free": 0}]})"), m_now);
        pc->pullValues(live.values);
        QCOMPARE(pc->hddItems().at(0).toMap().value("Load").toString(), QStringLiteral("/"));
        live.hear(json(R"({"t": "PC2M", "HDD": [1, 2, 3]})"), m_now);
        pc->pullValues(live.values);
        // The message clears the list (as every detail message does) and decodes nothing into
        // it; the page keeps the rows it had.
        QCOMPARE(pc->hddItems().size(), 0);
        QCOMPARE(rows->rowCount(), 1);
    }

    // Each detail message clears the lists of the others (it carries neither "v" nor "Uptime"),
    // so every kind is read right after its own message; the pages keep their rows.
    void otherDetails()
    {
        Live live;
        auto pc = running(live);
        // Hears one detail fixture and pulls it straight away, because the next detail message
        // clears this list.
        auto hear = [&](const char *name) {
            live.hear(fixture(QString::fromLatin1(name)), m_now);
            pc->pullValues(live.values);
        };
        hear("detail_cpu.json");
        QCOMPARE(pc->cpuItems().size(), 2);
        const QVariantMap cpu = pc->cpuItems().at(0).toMap();
        QCOMPARE(cpu.value("Kernel").toString(), QStringLiteral("x86_64"));
        // A CPU's load is kept as a fraction: 0.425 rather than 42.5.
        QCOMPARE(cpu.value("LoadPer").toDouble(), 0.425);
        const QVariantMap second = pc->cpuItems().at(1).toMap();
        QCOMPARE(second.value("Kernel").toString(), QStringLiteral("aarch64"));
        // The second CPU's fixture reports no cores or temperature; they are shown as "0" and "/".
        QCOMPARE(second.value("CoreNum").toString(), QStringLiteral("0"));
        QCOMPARE(second.value("Temp").toString(), QStringLiteral("/"));
        hear("detail_gpu.json");
        // The GPU message leaves the CPU list empty, as every detail message does for the other
        // kinds.
        QCOMPARE(pc->cpuItems().size(), 0);
        QCOMPARE(pc->gpuItems().at(0).toMap().value("Memory").toMap().value("Total").toString(),
                 QStringLiteral("12GB"));
        hear("detail_net.json");
        QCOMPARE(pc->netItems().size(), 2);
        QCOMPARE(pc->netItems().at(0).toMap().value("Upload").toString(), QStringLiteral("1.50KB"));
        hear("detail_batt.json");
        QCOMPARE(pc->battItems().size(), 1);
        hear("detail_mbd.json");
        // 2499 and 2500 lie on either side of the hot-fan threshold checked in smallRules.
        QCOMPARE(pc->boardItem().value("fan").toList(), (QVariantList{2499.0, 2500.0}));
        PcswDetailModel *batt = pc->detailModel("batt");
        QCOMPARE(batt->data(batt->index(0), PcswDetailModel::ValueToneRole).toString(), QStringLiteral("red"));
        QCOMPARE(batt->rows().at(0).params.value("isCharging"), QVariant(true));
        QCOMPARE(batt->rows().at(0).params.value("acWatts").toString(), QStringLiteral("0")); // absent
        // Yes and no are shown in the current language.
        PcswDetailModel::Row yes;
        // Each @name in the key is replaced by the row's parameter, and booleans are shown as yes
        // or no in the current language.
        yes.subtitleKey = QStringLiteral("@isCharging/@fullyCharged");
        yes.params = {{"isCharging", true}, {"fullyCharged", false}};
        QCOMPARE(PcswDetailModel::subtitleOf(yes), text("是") + "/" + text("否"));
        // The CPU page still holds its two rows even though later detail messages have emptied
        // cpuItems.
        PcswDetailModel *cpuRows = pc->detailModel("cpu");
        QCOMPARE(cpuRows->rowCount(), 2);
        QCOMPARE(cpuRows->data(cpuRows->index(0), PcswDetailModel::ValueToneRole).toString(), QStringLiteral("orange"));
        QCOMPARE(pc->detailModel("gpu")->rowCount(), 1);
        QCOMPARE(pc->detailModel("net")->rowCount(), 2);
        QCOMPARE(pc->detailModel("mbd")->fans().size(), 2);
        // The os model is already built at this point, and an unknown kind returns a null model.
        QVERIFY(pc->detailModel("os")->built());
        QVERIFY(!pc->detailModel("nothing"));
    }

    void tones_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("temperature");
        QTest::addColumn<bool>("battery");
        QTest::addColumn<QString>("tone");
        // Temperatures: 81 is green, 85 orange and 100 red, whatever the bar fraction.
        QTest::newRow("81 green") << "81" << 0.1 << true << false << "green";
        QTest::newRow("85 orange") << "85" << 0.1 << true << false << "orange";
        QTest::newRow("100 red") << "100" << 0.1 << true << false << "red";
        // "/" cannot be read as a temperature, so the bar fraction 0.95 decides (orange). "_"
        // counts as 0, giving green even with a full bar.
        QTest::newRow("/ keeps bar") << "/" << 0.95 << true << false << "orange";
        QTest::newRow("_ is 0") << "_" << 1.0 << true << false << "green";
        // Battery: below 20 is red, 20 is orange and 50 is green.
        QTest::newRow("battery 19") << "19" << 0.19 << false << true << "red";
        QTest::newRow("battery 20") << "20" << 0.2 << false << true << "orange";
        QTest::newRow("battery 50") << "50" << 0.5 << false << true << "green";
        // Anything else goes by the bar fraction: below 0.9 is green, 0.9 orange and 1.0 red.
        QTest::newRow("bar 0.89") << "x" << 0.89 << false << false << "green";
        QTest::newRow("bar 0.9") << "x" << 0.9 << false << false << "orange";
        QTest::newRow("bar 1") << "x" << 1.0 << false << false << "red";
    }

    void tones()
    {
        QFETCH(QString, value);
        QFETCH(double, fraction);
        QFETCH(bool, temperature);
        QFETCH(bool, battery);
        QFETCH(QString, tone);
        QCOMPARE(PcswDetailModel::valueTone(value, fraction, temperature, battery), tone);
    }

    void smallRules()
    {
        // A fan counts as hot from 2500 upward. The box is hot only above 60, and only for a
        // whole-number text. The home load tone changes at 0.9 and again at 1.0.
        QVERIFY(!PcswDetailModel::fanHot(2499));
        QVERIFY(PcswDetailModel::fanHot(2500));
        QVERIFY(PCSWController::boxTempHot("61"));
        QVERIFY(!PCSWController::boxTempHot("60"));
        QVERIFY(!PCSWController::boxTempHot("_"));
        QVERIFY(!PCSWController::boxTempHot("61.5")); // not a whole number: counts as 0
        QCOMPARE(PcswHomeLoad::loadTone(0.89), QStringLiteral("primary"));
        QCOMPARE(PcswHomeLoad::loadTone(0.9), QStringLiteral("orange"));
        QCOMPARE(PcswHomeLoad::loadTone(1.0), QStringLiteral("red"));
    }

    // The home card: load while figures are at most 2 s old, the power button after.
    void homeLoadRule_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<QString>("mode");
        // A status carrying an "hdd" triple gives the load view with the disk, and one without it
        // gives the plain load view.
        QTest::newRow("status with load, now")
            << QByteArray(R"({"t":"M","ps":1,"cpu":5,"ram":6,"hdd":[50,1024,0]})") << 0 << "loadHdd";
        QTest::newRow("status without disk") << QByteArray(R"({"t":"M","ps":1,"cpu":5,"ram":6})") << 0 << "load";
        // A summary with five HDD items also gives the disk view; four items leave it out.
        QTest::newRow("summary 1 s ago") << QByteArray(
            R"({"t":"PC2M","CPU":[5,40],"RAM":[6,"a","b"],"HDD":[1,2,3,4,1]})")
                                         << 1000 << "loadHdd";
        QTest::newRow("summary four disk items")
            << QByteArray(R"({"t":"PC2M","CPU":[5,40],"RAM":[6,"a","b"],"HDD":[1,2,3,4]})") << 1000 << "load";
        // Figures 3 s old, or no figures at all, show the power button instead.
        QTest::newRow("summary 3 s ago") << QByteArray(R"({"t":"PC2M","CPU":[5,40],"RAM":[6,"a","b"]})") << 3000
                                         << "power";
        QTest::newRow("status without load") << QByteArray(R"({"t":"M","ps":1})") << 0 << "power";
    }

    void homeLoadRule()
    {
        QFETCH(QByteArray, message);
        QFETCH(int, ageMs);
        QFETCH(QString, mode);
        HomeController home{nullptr};
        // The record is built directly from folded values, so the home rule is tested without any
        // controller.
        SubDataModel record(QStringLiteral("pcSw3_tok"));
        // The home load rule is a shared instance, so its clock is pointed at m_now here and
        // cleared at the end.
        PcswHomeLoad::instance()->setClock([this] { return m_now; });
        Live live;
        // A status with "ps" 1 comes first, so every row has the PC on.
        live.hear(json(R"({"t":"M","ps":1})"), m_now);
        live.hear(QJsonDocument::fromJson(message).object(), m_now);
        record.setValues(live.values);
        QVariantMap view = PcswHomeLoad::instance()->view(&home, &record);
        if (ageMs > 0) {
            // Something else arrives later: the rule is read again then.
            m_now += ageMs;
            // A thumbnail carries no figures; it only makes the rule be read again at the later
            // time.
            live.hear(json(R"({"t":"PCSCR","img":""})"), m_now);
            record.setValues(live.values);
            view = PcswHomeLoad::instance()->view(&home, &record);
        }
        QCOMPARE(view.value("mode").toString(), mode);
        QVERIFY(view.value("pcOn").toBool()); // from the card's last status, whatever came after
        PcswHomeLoad::instance()->setClock({});
    }

    void homeOffline()
    {
        SubDataModel record(QStringLiteral("pcSw3_tok"));
        // An empty record gives the offline key itself, untranslated.
        QCOMPARE(PcswHomeLoad::instance()->view(nullptr, &record).value("offlineKey").toString(),
                 QStringLiteral("设备已离线"));
        SubDataModel::Values v;
        // A sleeping card is offline with a cyan tone.
        v.sleepStatus = 1;
        record.setValues(v);
        QCOMPARE(PcswHomeLoad::instance()->view(nullptr, &record).value("offlineTone").toString(),
                 QStringLiteral("cyan"));
    }

    // Ten minutes of a running PC: the client pushes summaries 0.5 to 1.8 s apart with a
    // thumbnail now and then, the card reports every 3 to 5 s. Neither the screen (panel or power
    // area) nor the home card (load or power button) may flip once.
    void noFlipOverTenMinutes()
    {
        HomeController home{nullptr};
        Live live;
        auto pc = running(live);
        SubDataModel record(QStringLiteral("pcSw3_tok"));
        PcswHomeLoad::instance()->setClock([this] { return m_now; });
        // A fixed seed makes the random gaps the same on every run.
        QRandomGenerator rng(20251216);

        int screenFlips = 0;
        int cardFlips = 0;
        bool lastPanel = pc->clientOnline();
        QString lastCard;
        // The first summary is due at 0.7 s, the first thumbnail at 2.5 s and the first status at
        // 3 s.
        qint64 nextSummary = m_now + 700;
        qint64 nextStatus = m_now + 3000;
        qint64 nextThumb = m_now + 2500;
        const qint64 end = m_now + 10 * 60 * 1000;
        int messages = 0;
        // The message cap stops the loop if the event times ever stop moving forward.
        while (m_now < end && messages < 100000) {
            // Takes the earliest of the three events. On a tie, the summary goes first, then the
            // status, then the thumbnail.
            const qint64 next = std::min({nextSummary, nextStatus, nextThumb});
            m_now = next;
            QJsonObject m;
            if (next == nextSummary) {
                m = fixture("summary.json");
                // The uptime grows from the fixture's 3725 s with simulated time, so each summary
                // differs from the one before.
                m.insert("Uptime", QJsonArray{3725 + (m_now - kStart) / 1000, 0.6, 0.5, 0.4, "Windows 11 Pro", "23H2"});
                // bounded(1301) gives 0 to 1300, so summaries are 0.5 to 1.8 s apart. Statuses are
                // 3 to 5 s apart.
                nextSummary += 500 + rng.bounded(1301);
            } else if (next == nextStatus) {
                m = fixture("card_status.json");
                nextStatus += 3000 + rng.bounded(2001);
            } else {
                m = json(R"({"t": "PCSCR", "img": ""})");
                nextThumb += 3000;
            }
            live.hear(m, m_now);
            pc->pullValues(live.values);
            record.setValues(live.values);
            const QString card = PcswHomeLoad::instance()->view(&home, &record).value("mode").toString();
            if (pc->clientOnline() != lastPanel)
                ++screenFlips;
            // The first reading has nothing to compare with.
            if (!lastCard.isEmpty() && card != lastCard)
                ++cardFlips;
            lastPanel = pc->clientOnline();
            lastCard = card;
            ++messages;
        }
        // Over 600 s there are at least 600 / 1.8 ≈ 333 summaries, 600 / 5 = 120 statuses and 200
        // thumbnails, so well over 500 messages.
        QVERIFY(messages > 500);
        QVERIFY(lastPanel);
        QCOMPARE(lastCard, QStringLiteral("loadHdd"));
        QCOMPARE(screenFlips, 0);
        QCOMPARE(cardFlips, 0);
        PcswHomeLoad::instance()->setClock({});
    }

    void thumbnails()
    {
        // Builds a real 64×36 PNG in memory to encode as base64.
        QImage img(64, 36, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        QCOMPARE(PcScreenDecoder::decodeNow(QString::fromLatin1(png.toBase64())).size(), QSize(64, 36));
        // An empty string, text that is not base64, base64 that is not an image, and a 6
        // Mi-character run of valid base64 characters all give a null image.
        QVERIFY(PcScreenDecoder::decodeNow(QString()).isNull());
        QVERIFY(PcScreenDecoder::decodeNow(QStringLiteral("not base64 at all!")).isNull());
        QVERIFY(PcScreenDecoder::decodeNow(QString::fromLatin1(QByteArray("hello world").toBase64())).isNull());
        QVERIFY(PcScreenDecoder::decodeNow(QString(6 * 1024 * 1024, QLatin1Char('A'))).isNull());

        // Through the controller: decoded off the interface thread, "" brings the icon back.
        Live live;
        auto pc = running(live);
        QSignalSpy picture(pc.get(), &PCSWController::screenPictureChanged);
        live.hear(QJsonObject{{"t", "PCSCR"}, {"img", QString::fromLatin1(png.toBase64())}}, m_now);
        pc->pullValues(live.values);
        // Decoding finishes off the interface thread, so the check waits for the event loop rather
        // than reading at once.
        QTRY_VERIFY(pc->hasScreenPicture());
        // An empty image string clears the picture at once, with no wait.
        live.hear(QJsonObject{{"t", "PCSCR"}, {"img", ""}}, m_now);
        pc->pullValues(live.values);
        QVERIFY(!pc->hasScreenPicture());
        QCOMPARE(pc->screenImage(), QString());
    }

    void historyRing()
    {
        PcTelemetryHistory *history = PcTelemetryHistory::instance();
        history->clear();
        // The history is a shared instance, so it is cleared and given the simulated clock here,
        // and reset again at the end.
        history->setClock([this] { return m_now; });
        const QJsonObject summary = fixture("summary.json");
        // 40 minutes at one summary a second: only the last 30 are kept.
        for (int i = 0; i < 40 * 60; ++i) {
            m_now = kStart + qint64(i) * 1000;
            history->add("a", summary, m_now);
        }
        // The last sample is at 2399 s, and the window keeps everything back to 599 s, giving 1800
        // + 1 samples.
        QCOMPARE(history->count("a"), 30 * 60 + 1);
        // Detail and card-status messages are not summaries and add nothing.
        history->add("a", fixture("detail_hdd.json"), m_now); // not a summary
        history->add("a", json(R"({"t":"M","cpu":4})"), m_now);
        QCOMPARE(history->count("a"), 30 * 60 + 1);
        const QVariantMap s = history->summary("a", PcTelemetryHistory::CpuLoad);
        QCOMPARE(s.value("last").toDouble(), 23.5);
        QCOMPARE(s.value("top").toDouble(), 100.0);
        // Points are scaled to a 300 × 100 area with y pointing down. The last load, 23.5, lands
        // at x 300 and y 100 − 23.5 = 76.5.
        const QList<QPointF> points = history->points("a", PcTelemetryHistory::CpuLoad, 300, 100);
        QCOMPARE(points.size(), 30 * 60 + 1);
        QCOMPARE(points.last(), QPointF(300, 76.5));
        QCOMPARE(points.first().x(), 0.0);
        // Battery -99 and the missing figures are gaps, not zeros.
        QJsonObject partial = summary;
        partial.insert("CPU", QJsonArray{-99, -99});
        m_now += 1000;
        history->add("a", partial, m_now);
        // The new sample pushes the oldest one out of the window. Its -99 CPU is a gap, so 1801
        // samples hold 1800 CPU values.
        QCOMPARE(history->summary("a", PcTelemetryHistory::CpuLoad).value("count").toInt(), 30 * 60 + 1 - 1);
        history->setClock({});
        history->clear();
    }

    void historyMemory()
    {
        PcTelemetryHistory *history = PcTelemetryHistory::instance();
        history->clear();
        const QJsonObject summary = fixture("summary.json");
        // 50 PCs each get 4000 summaries 0.5 s apart, which is 2000 s and so past the 30-minute
        // window, and the total must stay under 20 MiB.
        for (int pcIndex = 0; pcIndex < 50; ++pcIndex) {
            for (int i = 0; i < 4000; ++i)
                history->add(QStringLiteral("pc%1").arg(pcIndex), summary, kStart + i * 500);
        }
        QVERIFY2(history->memoryBytes() < 20 * 1024 * 1024, qPrintable(QString::number(history->memoryBytes())));
        history->clear();
    }

    void historyCsv()
    {
        PcTelemetryHistory *history = PcTelemetryHistory::instance();
        history->clear();
        history->setClock([this] { return m_now; });
        QJsonObject summary = fixture("summary.json");
        history->add("a", summary, kStart);
        summary.insert("CPU", QJsonArray{12.25, 40});
        history->add("a", summary, kStart + 1000);
        // The clock sits at the second sample, so both samples are inside the window when the CSV
        // is built.
        m_now = kStart + 1000;
        const QByteArray csv = history->csv("a", PcTelemetryHistory::CpuLoad);
        // A header line comes first, then one line per sample with a UTC timestamp in
        // milliseconds, the figure name and the value as sent. Lines end in CR LF.
        QCOMPARE(csv,
                 QByteArray("timestamp,figure,value\r\n"
                            "2025-10-09T08:53:20.000Z,cpuLoad,23.5\r\n"
                            "2025-10-09T08:53:21.000Z,cpuLoad,12.25\r\n"));
        const QString file = m_dir.filePath("cpu.csv");
        // The export writes the same bytes to a local file. A non-local URL and a missing
        // directory both return false.
        QVERIFY(history->exportCsv("a", PcTelemetryHistory::CpuLoad, QUrl::fromLocalFile(file)));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), csv);
        QVERIFY(!history->exportCsv("a", PcTelemetryHistory::CpuLoad, QUrl("https://example.invalid/x.csv")));
        QVERIFY(!history->exportCsv("a", PcTelemetryHistory::CpuLoad,
                                    QUrl::fromLocalFile(m_dir.filePath("no/such/dir/x.csv"))));
        history->setClock({});
        history->clear();
    }
};

// Runs every private slot as a test, with the data functions feeding their rows.
QTEST_MAIN(TestPcswController)
#include "tst_pcswcontroller.moc"
