// The PC switch screen, its detail screen and its home card block, offscreen in a window: what each
// shows for the card's live state and the PC client's messages, fed as the broker would.
#include "ScreenTestKit.h"

#include "app/MyApp.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcswitch/PCSWController.h"

#include <QFile>
#include <QJsonDocument>
#include <QQuickItem>
#include <QtTest>

using namespace homekit;

namespace {

QJsonObject json(const char *text)
{
    // Parses literal JSON text into an object. Text that does not parse, or that is not an object,
    // gives an empty object, and fromDevice would still send that as "{}".
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonObject pcFixture(const QString &name)
{
    // Fixtures are looked up under the pcswitch folder of the test data.
    QFile f(TestSupport::fixture(QStringLiteral("pcswitch/") + name));
    // A file that cannot be opened gives an empty object instead of failing here, so the test only
    // fails later, at a visibility or count check.
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

DeviceModel card()
{
    // The one device record that every test in this class uses. Its chip id and token have to
    // match the fixtures, and the room fields are included because the screens receive the whole
    // record.
    const QJsonObject map{{"id", 51},
                          {"productName", "pcSw3"},
                          {"deviceName", "书房电脑"},
                          {"type", "BOOT_SWITCH"},
                          {"token", "tokpc"},
                          {"chipId", "A4CF12B0C0EF"},
                          {"share", 0},
                          {"roomId", 1},
                          {"roomName", "主卧"},
                          {"myIcon", "pcsw"}};
    // Takes the parsed record from fromJson's result as is, so this map must be one that fromJson
    // accepts.
    return DeviceModel::fromJson(map).value();
}

} // namespace

// Each test builds its screens through m_kit, in one offscreen window that is started once. init
// and cleanup reset the controllers around every test function and every data row, so each row
// sees only the card messages it sent itself.
class TestPcswScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ScreenTestKit m_kit;
    // Replaced in every init, so a pointer kept from an earlier test or row must not be used after
    // cleanup.
    HomeController *m_home = nullptr;
    // Built once, when the class is constructed. Its serverTopic is where fromDevice delivers
    // messages, and its uuid picks the live state that the home block shows.
    DeviceModel m_card = card();

    void fromDevice(const QJsonObject &message)
    {
        // Hands the compacted message to the home controller's MQTT client as if it had arrived on
        // the card's server topic. Controllers parse it as they would parse broker traffic,
        // without a broker being involved.
        m_home->mqtt()->receive(m_card.serverTopic, QJsonDocument(message).toJson(QJsonDocument::Compact));
    }

    std::unique_ptr<QQuickItem> page(const QString &route, const QVariant &argument)
    {
        // The returned pointer holds the screen, so the screen lives until the end of the test
        // that opened it.
        return m_kit.page(route, argument);
    }

    std::unique_ptr<QQuickItem> makeHomeBlock()
    {
        // The component is chosen by the card's type and sized 160 by 45. The live state is read
        // when this is called, so messages sent before the block is made are already in it.
        return m_kit.make(HomeController::homeBlockUrl(m_card.type),
                          {{"device", QVariant::fromValue(m_card)},
                           {"liveState", QVariant::fromValue(m_home->liveStateOf(m_card.uuid))},
                           {"controller", QVariant::fromValue(m_home)}},
                          QSizeF(160, 45));
    }

    template<typename T = QQuickItem>
    static T *child(QObject *root, const char *name)
    {
        return ScreenTestKit::child<T>(root, name);
    }

    static bool shown(QObject *root, const char *name) { return ScreenTestKit::shown(root, name); }

    int shownButtons(QObject *root)
    {
        int n = 0;
        // The five bar buttons by object name. There are four of them without a power lock and
        // five with one.
        for (const char *key : {"bar_power", "bar_restart", "bar_forcePower", "bar_auto", "bar_lock"}) {
            auto *button = child(root, key);
            // A button counts when its parent item is visible, not by its own visibility. A name
            // that cannot be found counts nothing.
            if (button && button->parentItem() && button->parentItem()->isVisible())
                ++n;
        }
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The store goes into the temporary directory, so settings and caches from other runs do
        // not reach these screens.
        TestSupport::freshStore(m_dir);
        // The language is set before routes are installed and the kit starts, so every screen here
        // has its Chinese texts and the checks can compare against them.
        LocaleState::instance()->setLanguage("zh");
        MyApp::installRoutes();
        QVERIFY(m_kit.start(this));
    }

    void init()
    {
        // Gives a fresh home controller for every test and every data row. An empty result means
        // the kit could not rebuild its controllers.
        m_home = m_kit.resetControllers();
        QVERIFY(m_home);
    }

    void cleanup() { ScreenTestKit::clearControllers(); }

    // The bottom bar: four buttons without a power lock, five with one; the header's thermometer
    // and signal follow the status.
    void screenByStatus_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("hot");
        QTest::addColumn<bool>("weakHint");
        // The rows fix both edges of each threshold. A temperature of 60 is not hot and 61 is, -75
        // gives no weak-signal hint and -76 does, and a temperature of -99 counts as not hot. Any
        // "lc" member, whether 0 or 1, brings the fifth button.
        QTest::newRow("no lock, 60 °C") << QByteArray(R"({"t":"M","r":-75,"tp":60,"ps":1,"au":0,"cl":0,"put":10})") << 4
                                        << false << false;
        QTest::newRow("lock 0, 61 °C") << QByteArray(
            R"({"t":"M","r":-76,"tp":61,"ps":1,"au":0,"lc":0,"cl":0,"put":10})")
                                       << 5 << true << true;
        QTest::newRow("lock 1, no temperature")
            << QByteArray(R"({"t":"M","r":-40,"tp":-99,"ps":0,"au":1,"lc":1,"cl":0,"ut":10})") << 5 << false << false;
    }

    void screenByStatus()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, buttons);
        QFETCH(bool, hot);
        QFETCH(bool, weakHint);
        // The status is sent before the page exists, so the screen has to show the live state that
        // is already held rather than wait for a new message.
        fromDevice(QJsonDocument::fromJson(status).object());
        auto screen = page("/sensor/pcsw", QVariant::fromValue(m_card));
        QVERIFY(screen);
        // The PC switch controller is looked up only after the page is made, because opening the
        // route is what registers it.
        auto *pc = ControllerRegistry::instance().find<PCSWController>();
        QVERIFY(pc);
        // The online flag and the bar may settle only after later event processing, hence the
        // retrying checks.
        QTRY_VERIFY(pc->online());
        QTRY_COMPARE(shownButtons(screen.get()), buttons);
        // The heat rule is checked on the controller with its own reading, not through the screen.
        QCOMPARE(pc->boxTempHot(pc->boxTemp()), hot);
        QTRY_COMPARE(shown(screen.get(), "weakSignalHint"), weakHint);
        QVERIFY(shown(screen.get(), "bigPowerButton"));
        // No summary has arrived yet, so the power area stays and the telemetry panel is hidden.
        QVERIFY(!shown(screen.get(), "telemetryPanel"));
    }

    // A summary replaces the power area by the panel; "PCOFF" brings it back; the panel's rows are
    // those the summary fills (no battery on a desktop).
    void panelAndSignOff()
    {
        // The card status comes first so that the card is online before the summary replaces the
        // power area.
        fromDevice(pcFixture("card_status.json"));
        auto screen = page("/sensor/pcsw", QVariant::fromValue(m_card));
        QVERIFY(screen);
        fromDevice(pcFixture("summary.json"));
        QTRY_VERIFY(shown(screen.get(), "telemetryPanel"));
        QVERIFY(!shown(screen.get(), "powerArea"));
        // The row name is passed as the failure message, so a failure names the row that was not
        // shown.
        for (const char *row : {"row_os", "row_cpu", "row_gpu", "row_hdd", "row_net", "row_mbd", "row_ram"})
            QVERIFY2(shown(screen.get(), row), row);
        QVERIFY(!shown(screen.get(), "row_batt"));
        // Only the end of the state line is compared, after the summary has arrived. The words
        // before the time may change without breaking this check.
        QVERIFY(child<QObject>(screen.get(), "stateLine")->property("text").toString().endsWith("01:02:05"));
        // A bare "PCOFF" message is enough to drop the panel and bring the power area back.
        fromDevice(json(R"({"t":"PCOFF"})"));
        QTRY_VERIFY(shown(screen.get(), "powerArea"));
        QVERIFY(!shown(screen.get(), "telemetryPanel"));
    }

    // The detail screen uses the screen's controller; its rows arrive with the detail message and
    // the system back action asks for the summary again.
    void detailScreen()
    {
        fromDevice(pcFixture("card_status.json"));
        auto screen = page("/sensor/pcsw", QVariant::fromValue(m_card));
        QVERIFY(screen);
        auto *pc = ControllerRegistry::instance().find<PCSWController>();
        // The detail route receives a map with a title and a type, not the device record. It must
        // be opened after the main screen, whose controller it reuses.
        auto detail = page("/sensor/pcsw/detail", QVariantMap{{"title", "本地磁盘"}, {"type", "hdd"}});
        QVERIFY(detail);
        // The detail screen holds the very same controller object that the registry holds for the
        // main screen.
        QCOMPARE(detail->property("controller").value<QObject *>(), pc);
        // "waiting" is shown until the detail message arrives. The list then takes its two entries
        // from the hdd fixture.
        QVERIFY(shown(detail.get(), "waiting"));
        fromDevice(pcFixture("detail_hdd.json"));
        QTRY_VERIFY(shown(detail.get(), "detailList"));
        QTRY_COMPARE(child<QObject>(detail.get(), "detailList")->property("count").toInt(), 2);
        QSignalSpy asked(pc, &PCSWController::pcRequested);
        // The back action is invoked directly, the way the system back would call it. It must ask
        // for the summary exactly once, with type "all".
        QMetaObject::invokeMethod(detail.get(), "backPressed");
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toJsonObject().value("type").toString(), QStringLiteral("all"));
    }

    // A tap on a row's gauge opens the history chart of its figure and nothing else; a tap on the
    // rest of the row opens the row's detail screen.
    void gaugeAndRowTaps()
    {
        fromDevice(pcFixture("card_status.json"));
        auto screen = page("/sensor/pcsw", QVariant::fromValue(m_card));
        QVERIFY(screen);
        fromDevice(pcFixture("summary.json"));
        QTRY_VERIFY(shown(screen.get(), "row_cpu"));
        QQuickItem *row = child(screen.get(), "row_cpu");
        QQuickItem *first = child(screen.get(), "row_os");
        // Waits until row_cpu sits below the bottom of row_os, with 1 px of slack, so that clicks
        // land on laid-out items and not on rows still stacked at zero.
        QTRY_VERIFY(row->mapToScene({}).y() > first->mapToScene({}).y() + first->height() - 1); // laid out
        QQuickItem *gauge = child(row, "gauge");
        QVERIFY(gauge);
        QTRY_VERIFY(gauge->width() > 0);
        // The click goes to the window at scene coordinates, so Qt's hit testing decides which
        // item receives it. That is how the test sees that a gauge tap does not also open the
        // row's detail.
        const auto click = [this](QQuickItem *item, QPointF at) {
            QTest::mouseClick(m_kit.window(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
        };
        // Only the screens pushed after this depth are compared, so screens already on the stack
        // do not matter.
        const int depth = Navigator::instance()->depth();
        click(gauge, QPointF(gauge->width() / 2, gauge->height() / 2));
        QCOMPARE(Navigator::instance()->stackNames().mid(depth), QStringList{"/sensor/pcsw/history"});
        // Pops the history screen before the row tap, so the second comparison again sees a single
        // pushed screen.
        Navigator::instance()->back();
        click(row, QPointF(row->width() / 2, row->height() / 2));
        QCOMPARE(Navigator::instance()->stackNames().mid(depth), QStringList{"/sensor/pcsw/detail"});
        Navigator::instance()->back();
    }

    // The home card: power button without load figures, the load block with them, the disk badge
    // with a warning, the offline text when the card is gone.
    void homeBlock_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<bool>("badge");
        // The rows differ only in the load and disk members of the status. Only the warning row
        // expects the disk badge.
        QTest::newRow("no load") << QByteArray(R"({"t":"M","ps":1,"r":-50})") << "homePowerButton" << false;
        QTest::newRow("two loads") << QByteArray(R"({"t":"M","ps":1,"cpu":20,"ram":30})") << "loadBlock" << false;
        QTest::newRow("disk, no warning")
            << QByteArray(R"({"t":"M","ps":1,"cpu":20,"ram":30,"hdd":[50,953869,0]})") << "loadHddBlock" << false;
        QTest::newRow("disk warning") << QByteArray(R"({"t":"M","ps":1,"cpu":20,"ram":30,"hdd":[95,953869,1]})")
                                      << "loadHddBlock" << true;
        QTest::newRow("offline") << QByteArray(R"({"t":"OF"})") << "offlineText" << false;
    }

    void homeBlock()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, visible);
        QFETCH(bool, badge);
        // Puts the card online with power on before the block is made. The row's own message then
        // changes a live state that is already in place.
        fromDevice(json(R"({"t":"M","ps":1})"));
        auto block = makeHomeBlock();
        QVERIFY(block);
        fromDevice(QJsonDocument::fromJson(message).object());
        // For each of the four names, the check is shown only when it is the row's expected one,
        // so exactly one of them may be visible.
        for (const char *name : {"homePowerButton", "loadBlock", "loadHddBlock", "offlineText"})
            QTRY_COMPARE(shown(block.get(), name), visible == QLatin1String(name));
        // The badge is checked once, after the retrying loop above has let the block settle.
        QCOMPARE(shown(block.get(), "diskBadge"), badge);
    }
};

QTEST_MAIN(TestPcswScreens)
#include "tst_pcsw_screens.moc"
