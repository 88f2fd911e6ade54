// The outlet, wall switch and plant sensor screens, their settings screens and home card blocks,
// offscreen in a window: what each shows for the device's live state, fed as the broker would.
#include "ScreenTestKit.h"

#include "app/MyApp.h"
#include "core/LocaleState.h"
#include "devices/outlet/OutletController.h"
#include "devices/plant/PlantController.h"
#include "devices/switch/SwitchController.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QtTest>

using namespace homekit;

namespace {

// Parses the JSON text into an object. Text that is not a JSON object gives an empty object, so a
// mistyped message is fed as an empty message and does not fail here.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Builds the device that every test uses; only the type, the product name and the share flag vary.
// Share 0 selects the settings block for an own device and any other value the shared block, as
// settingScreens checks.
DeviceModel device(const QString &type, const QString &productName, int share = 0)
{
    // The id, token and room stay fixed, so each test addresses the same device. The device name
    // given here is what the screens show as their title, which relayScreen compares.
    const QJsonObject map{{"id", 50},
                          {"productName", productName},
                          {"deviceName", "测试设备"},
                          {"type", type},
                          {"token", "tokscreen"},
                          {"chipId", "A4CF12B0C0EE"},
                          {"share", share},
                          {"roomId", 1},
                          {"roomName", "客厅"},
                          {"myIcon", "logo"}};
    // Unwraps the parse result without a check, so every field in this map must stay one that
    // DeviceModel::fromJson accepts.
    return DeviceModel::fromJson(map).value();
}

} // namespace

// Every test draws into one offscreen window owned by the kit. init gives each test fresh
// controllers and cleanup clears them, so live state fed in one test is gone in the next.
class TestDeviceScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the window and makes pages and components from QML. It is started once in initTestCase,
    // before any test asks it for a page.
    ScreenTestKit m_kit;
    // Set anew in init from the kit's controller reset. A pointer from an earlier test must not be
    // used after cleanup has cleared the controllers.
    HomeController *m_home = nullptr;

    // Hands the message to the MQTT client as if it had arrived on the device's server topic,
    // serialised compactly. The message therefore takes the same parsing and live-state path as a
    // broker message. Tests call this before page() when they check the screen's first state.
    void fromDevice(const DeviceModel &d, const QJsonObject &message)
    {
        m_home->mqtt()->receive(d.serverTopic, QJsonDocument(message).toJson(QJsonDocument::Compact));
    }

    // Opens the route with the device wrapped in a QVariant, the form in which navigation passes a
    // device to a screen.
    std::unique_ptr<QQuickItem> page(const QString &route, const DeviceModel &d)
    {
        return m_kit.page(route, QVariant::fromValue(d));
    }

    // A home card block of the device's kind, as the card makes it.
    std::unique_ptr<QQuickItem> homeBlock(const DeviceModel &d)
    {
        // The component comes from the device type. It is given the live-state object rather than
        // a copy of its values, so the block follows messages heard after it was made;
        // plantHomeBlock relies on this. The 160x45 size is one the block has to lay out in.
        return m_kit.make(
            HomeController::homeBlockUrl(d.type),
            {{"device", QVariant::fromValue(d)}, {"liveState", QVariant::fromValue(m_home->liveStateOf(d.uuid))}},
            QSizeF(160, 45));
    }

    // Finds a descendant by objectName through the kit. Callers that chain ->property() assume the
    // name exists.
    template<typename T = QQuickItem>
    static T *child(QObject *root, const char *name)
    {
        return ScreenTestKit::child<T>(root, name);
    }

    // Reports whether the named descendant exists and is visible, as the kit decides it.
    static bool shown(QObject *root, const char *name) { return ScreenTestKit::shown(root, name); }

private Q_SLOTS:
    // The steps run in order. The store goes under the temporary directory first. The language is
    // set to zh so that the literal Chinese texts in the rows match. Routes are installed before
    // the kit starts so that page() can resolve them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        LocaleState::instance()->setLanguage("zh");
        MyApp::installRoutes();
        QVERIFY(m_kit.start(this));
    }

    // Each test starts from freshly reset controllers, so no live state carries over from the test
    // before.
    void init()
    {
        m_home = m_kit.resetControllers();
        QVERIFY(m_home);
    }

    // Clears the controllers that init set up, so m_home is stale after this.
    void cleanup() { ScreenTestKit::clearControllers(); }

    // The relay screen by state: colour, power button or offline card, bottom bar, Wi-Fi icon.
    void relayScreen_data()
    {
        // Each row gives an optional status message and an optional offline message after it, then
        // the screen's expected colour, power control and Wi-Fi icon.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("status"); // empty: none
        QTest::addColumn<bool>("offline");      // an "OF" after the status
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("powerShown");
        QTest::addColumn<QString>("powerLabel");
        QTest::addColumn<bool>("wifiShown");

        // No message at all: the off-state colour, the offline card instead of the power button,
        // and no Wi-Fi icon.
        QTest::newRow("outlet never heard")
            << "POWER_SWITCH" << QByteArray() << false << "#22272d" << false << "" << false;
        // With ps 1 the colour becomes #55ae8d and the power item shows the other label. Only rows
        // that carry r and stay online expect the Wi-Fi icon.
        QTest::newRow("outlet on") << "POWER_SWITCH" << QByteArray(R"({"t":"M","ps":1,"put":3725,"r":-52})") << false
                                   << "#55ae8d" << true << "关电源" << true;
        QTest::newRow("outlet off") << "POWER_SWITCH" << QByteArray(R"({"t":"M","ps":0,"ut":20})") << false << "#22272d"
                                    << true << "开电源" << false;
        // After the OF, the outlet falls back to #22272d although its last status had ps 1, and it
        // loses its power button.
        QTest::newRow("outlet on, offline") << "POWER_SWITCH" << QByteArray(R"({"t":"M","ps":1,"put":5,"r":-52})")
                                            << true << "#22272d" << false << "" << false;
        // Unlike the outlet, the switch keeps #55ae8d after going offline with ps 1. It still
        // shows the offline card and no power button.
        QTest::newRow("switch on, offline")
            << "LED_SWITCH" << QByteArray(R"({"t":"M","ps":1,"put":5})") << true << "#55ae8d" << false << "" << false;
        QTest::newRow("switch off") << "LED_SWITCH" << QByteArray(R"({"t":"M","ps":0,"ut":5})") << false << "#22272d"
                                    << true << "开电源" << false;
    }

    // Feeds the row's messages before the screen exists, then checks what the screen shows on
    // first build.
    void relayScreen()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, status);
        QFETCH(bool, offline);
        QFETCH(QString, colour);
        QFETCH(bool, powerShown);
        QFETCH(QString, powerLabel);
        QFETCH(bool, wifiShown);
        // The type chooses both the product name and the route, so one row table serves both relay
        // kinds.
        const bool outlet = type == QLatin1String("POWER_SWITCH");
        const DeviceModel d = device(type, outlet ? "outlet1" : "switch1");
        // An empty status sends nothing, which leaves the device never heard rather than heard
        // with an empty message.
        if (!status.isEmpty())
            fromDevice(d, QJsonDocument::fromJson(status).object());
        if (offline)
            fromDevice(d, json(R"({"t": "OF"})"));
        // The page opens only after the messages, so the checks see the state the screen builds
        // from at creation.
        auto screen = page(outlet ? "/sensor/outlet" : "/sensor/switch", d);
        QVERIFY(screen);
        QCOMPARE(screen->property("screenColor").value<QColor>().name(), colour);
        QCOMPARE(screen->property("title").toString(), QStringLiteral("测试设备"));
        // The list is built asynchronously. Waiting for it keeps the visibility checks below from
        // running against an empty screen.
        QTRY_VERIFY(child(screen.get(), "refreshList"));
        QTRY_COMPARE(shown(screen.get(), "powerButton"), powerShown);
        // The offline card and the power button never show together, and the bottom bar appears
        // exactly when the power button does.
        QCOMPARE(shown(screen.get(), "offlineCard"), !powerShown);
        QCOMPARE(shown(screen.get(), "bottomBar"), powerShown);
        QCOMPARE(shown(screen.get(), "wifiIcon"), wifiShown);
        // The label is only checked when the power button is there; rows without it carry an empty
        // label.
        if (powerShown) {
            QObject *item = child<QObject>(screen.get(), "powerItem");
            QVERIFY(item);
            QCOMPARE(item->property("label").toString(), powerLabel);
        }
    }

    // The state line of an outlet that is on: the text and the running time beside it.
    void outletStateLine()
    {
        // Checks an outlet that is on: the state text and the running time formed from put. It
        // then checks the same line after an update that ends offline.
        const DeviceModel d = device("POWER_SWITCH", "outlet1");
        fromDevice(d, json(R"({"t": "M", "ps": 1, "put": 3725})"));
        auto screen = page("/sensor/outlet", d);
        QVERIFY(screen);
        QCOMPARE(child(screen.get(), "stateText")->property("text").toString(), QStringLiteral("开机时长: "));
        QCOMPARE(child(screen.get(), "runTime")->property("text").toString(), QStringLiteral("01:02:05"));
        // Changing the language updates the open screen without reopening it. The English
        // expectation goes through LocaleState::tr, so the test does not hard-code that
        // translation.
        LocaleState::instance()->setLanguage("en");
        QCOMPARE(child(screen.get(), "stateText")->property("text").toString(),
                 LocaleState::tr(QStringLiteral("开机时长")) + QStringLiteral(": "));
        // Restores zh, because later assertions here and in other tests use the Chinese literals.
        LocaleState::instance()->setLanguage("zh");
        // The firmware-update card of a device that went offline while updating.
        fromDevice(d, json(R"({"t": "O", "s": "st"})"));
        // The OF comes after an O message with s "st". That order picks the card's "ota" variant
        // and a state text starting with the update words.
        fromDevice(d, json(R"({"t": "OF"})"));
        // The card appears asynchronously after the messages, so its visibility is waited for
        // before the variant is read.
        QTRY_VERIFY(shown(screen.get(), "offlineCard"));
        QCOMPARE(child<QObject>(screen.get(), "offlineCard")->property("variant").toString(), QStringLiteral("ota"));
        QVERIFY(child(screen.get(), "stateText")->property("text").toString().startsWith(QStringLiteral("固件更新")));
    }

    // Settings screens: which rows each kind has for its own and for a shared device, and which
    // block ends the screen.
    void settingScreens_data()
    {
        // Each row gives the settings route, the device type, the share value and which of the
        // three kind rows the screen shows.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("share");
        QTest::addColumn<bool>("jobs");
        QTest::addColumn<bool>("homekit");
        QTest::addColumn<bool>("product");

        // A shared outlet loses all three rows. A shared switch keeps both of its rows. The plant
        // shows only the product row, own or shared.
        QTest::newRow("own outlet") << "/sensor/outlet/setting"
                                    << "POWER_SWITCH" << 0 << true << true << true;
        QTest::newRow("shared outlet") << "/sensor/outlet/setting"
                                       << "POWER_SWITCH" << 1 << false << false << false;
        QTest::newRow("own switch") << "/sensor/switch/setting"
                                    << "LED_SWITCH" << 0 << true << true << false;
        QTest::newRow("shared switch") << "/sensor/switch/setting"
                                       << "LED_SWITCH" << 1 << true << true << false;
        QTest::newRow("own plant") << "/sensor/plant/setting"
                                   << "PLANT" << 0 << false << false << true;
        QTest::newRow("shared plant") << "/sensor/plant/setting"
                                      << "PLANT" << 1 << false << false << true;
    }

    // Opens a settings screen with no messages fed, so only the device record and its share value
    // decide what is shown.
    void settingScreens()
    {
        QFETCH(QString, route);
        QFETCH(QString, type);
        QFETCH(int, share);
        QFETCH(bool, jobs);
        QFETCH(bool, homekit);
        QFETCH(bool, product);
        // Every row uses the same product name, so only the route, the type and the share value
        // set the rows apart.
        const DeviceModel d = device(type, "kind1", share);
        auto screen = page(route, d);
        QVERIFY(screen);
        QCOMPARE(screen->property("title").toString(), QStringLiteral("设备设置"));
        // The section around the kind rows is shown exactly when at least one of its rows is
        // shown.
        QCOMPARE(shown(screen.get(), "kindSection"), jobs || homekit || product);
        QCOMPARE(shown(screen.get(), "rowJobs"), jobs);
        QCOMPARE(shown(screen.get(), "rowHomekit"), homekit);
        QCOMPARE(shown(screen.get(), "rowProduct"), product);
        // Exactly one of the two ending blocks exists: the share block for a shared device, the
        // full block otherwise. The wait covers the block being created after the screen.
        QTRY_VERIFY(child<QObject>(screen.get(), share ? "settingShareBlock" : "settingBlock"));
        QVERIFY(!child<QObject>(screen.get(), share ? "settingBlock" : "settingShareBlock"));
        if (share) {
            // Only the name and the icon; nothing that a shared user may not do.
            QObject *block = child<QObject>(screen.get(), "settingShareBlock");
            QVERIFY(child<QObject>(block, "rowName"));
            QVERIFY(child<QObject>(block, "rowIcon"));
            QVERIFY(!child<QObject>(screen.get(), "unbindButton"));
        }
        // The screen scrolls even when it fits.
        auto *scroll = child<QObject>(screen.get(), "settingScroll");
        // The test requires the content to be strictly taller than the view even when the rows
        // would fit.
        QVERIFY(scroll->property("contentHeight").toReal() > scroll->property("height").toReal());
    }

    // The plant sensor's screen: six cards in order with value and word; a reading not sent shows
    // "--" and the no-data text.
    void plantScreen()
    {
        // The device is shared (share 1), and the reading screen is expected to show all six cards
        // anyway.
        const DeviceModel d = device("PLANT", "plant1", 1);
        // Worked through the expected lists: sl 95 shows as "95", sm 9 as "9%", f 60 as "60%", st
        // "28" as "28.0", at "-99" as "--" with the no-data word, and p 29 as "29%".
        fromDevice(d, json(R"({"t": "M", "sl": 95, "sm": 9, "f": 60, "st": "28", "at": "-99", "p": 29})"));
        auto screen = page("/sensor/plant", d);
        QVERIFY(screen);
        QStringList values;
        QStringList words;
        // The cards are created after the page. The count is waited for before any card is read.
        QTRY_COMPARE(ScreenTestKit::children(screen.get(), "readingCard").size(), 6);
        const QList<QQuickItem *> cards = ScreenTestKit::children(screen.get(), "readingCard");
        QList<QQuickItem *> ordered = cards;
        // The kit's child list is not taken as screen order. Sorting by y puts the cards in the
        // order they stand on the screen, which the expected lists follow.
        std::sort(ordered.begin(), ordered.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        for (QQuickItem *card : ordered) {
            values << child(card, "readingValue")->property("text").toString();
            words << child(card, "readingWord")->property("text").toString();
        }
        QCOMPARE(values, (QStringList{"95", "9%", "60%", "28.0", "--", "29%"}));
        // Only the no-data word is passed through LocaleState::tr; the other words are compared as
        // the literal zh texts.
        QCOMPARE(words, (QStringList{"强", "干", "肥沃", "高", LocaleState::tr("无数据"), "需要充电"}));
        // Only the prefix is compared, since the rest of the text depends on when the reading
        // arrived.
        QVERIFY(
            child(screen.get(), "updatedText")->property("text").toString().startsWith(QStringLiteral("更新时间 ")));
    }

    // Home card blocks: the offline words and colours, the power button while online, and the
    // plant sensor's two lines online or not.
    void homeBlocks_data()
    {
        // Each row gives the messages in order, then the block's expected state label and its
        // power button.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("messages"); // JSON array of messages in order
        QTest::addColumn<QString>("stateText");   // empty: the state label is hidden
        QTest::addColumn<QString>("stateColour");
        QTest::addColumn<bool>("power");
        QTest::addColumn<bool>("on");

        // With no message, the label shows the offline text in #808080 and the power button stays
        // hidden.
        QTest::newRow("outlet never heard") << "POWER_SWITCH" << QByteArray("[]") << "设备已离线"
                                            << "#808080" << false << false;
        QTest::newRow("outlet on") << "POWER_SWITCH" << QByteArray(R"([{"t":"M","ps":1}])") << ""
                                   << "" << true << true;
        QTest::newRow("outlet off") << "POWER_SWITCH" << QByteArray(R"([{"t":"M","ps":0}])") << ""
                                    << "" << true << false;
        // An N message after the status leaves the block on and its power button shown.
        QTest::newRow("outlet on, then network answer")
            << "POWER_SWITCH" << QByteArray(R"([{"t":"M","ps":1},{"t":"N","r":-50}])") << ""
            << "" << true << true;
        // After an O with s "st" then OF, the label shows the update text in #ff1744. After an SP
        // with m 3 then OF, it shows the sleep text in #00e5ff. Neither row shows the power
        // button.
        QTest::newRow("switch updating") << "LED_SWITCH"
                                         << QByteArray(R"([{"t":"M","ps":1},{"t":"O","s":"st"},{"t":"OF"}])")
                                         << "固件更新"
                                         << "#ff1744" << false << false;
        QTest::newRow("switch asleep") << "LED_SWITCH"
                                       << QByteArray(R"([{"t":"M","ps":1},{"t":"SP","m":3},{"t":"OF"}])") << "设备休眠"
                                       << "#00e5ff" << false << false;
    }

    // The messages are fed before the block is made, so the block builds from the state they
    // leave.
    void homeBlocks()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, messages);
        QFETCH(QString, stateText);
        QFETCH(QString, stateColour);
        QFETCH(bool, power);
        QFETCH(bool, on);
        const DeviceModel d = device(type, type == QLatin1String("POWER_SWITCH") ? "outlet1" : "switch1");
        // The messages are applied in array order, so an OF coming last decides the offline state.
        for (const QJsonValue &m : QJsonDocument::fromJson(messages).array())
            fromDevice(d, m.toObject());
        auto block = homeBlock(d);
        QVERIFY(block);
        QQuickItem *label = child(block.get(), "blockState");
        // The label is visible exactly when the row expects a text; its colour is only checked
        // then.
        QCOMPARE(label->isVisible(), !stateText.isEmpty());
        if (!stateText.isEmpty()) {
            QCOMPARE(label->property("text").toString(), stateText);
            QCOMPARE(label->property("color").value<QColor>().name(), stateColour);
        }
        QQuickItem *button = child(block.get(), "blockPower");
        QCOMPARE(button->isVisible(), power);
        // Whether the button is on is only checked while it is visible.
        if (power)
            QCOMPARE(button->property("on").toBool(), on);
    }

    // On a home card, a tap on the power button is the button's and stays on the home; a tap
    // elsewhere on the card opens the device's screen.
    void homeCardPowerButton()
    {
        // The outlet is reported off, which gives the card a visible power button to tap.
        const DeviceModel d = device("POWER_SWITCH", "outlet1");
        fromDevice(d, json(R"({"t": "M", "ps": 0})"));
        // The full card is made with the home controller, the piece that can open the device
        // screen. The blocks from homeBlock() have no such controller.
        auto card = m_kit.make(QUrl(QStringLiteral("qrc:/Vandu/home/HomeDeviceCard.qml")),
                               {{"device", QVariant::fromValue(d)}, {"controller", QVariant::fromValue(m_home)}},
                               QSizeF(200, 122));
        QVERIFY(card);
        QQuickItem *power = nullptr;
        // Assigns and tests in one expression, so the wait retries until the button both exists
        // and is visible.
        QTRY_VERIFY((power = child(card.get(), "blockPower")) && power->isVisible());
        QSignalSpy tapped(power, SIGNAL(clicked()));
        // The navigator depth taken before any tap is the baseline both taps are measured against.
        const int depth = Navigator::instance()->depth();
        // The click goes through the window at the button's centre in scene coordinates, so Qt's
        // hit-testing decides which item receives it.
        QTest::mouseClick(m_kit.window(), Qt::LeftButton, {},
                          power->mapToScene(QPointF(power->width() / 2, power->height() / 2)).toPoint());
        QCOMPARE(tapped.count(), 1);
        // An unchanged depth shows the tap stopped at the button and did not also open the device
        // screen.
        QCOMPARE(Navigator::instance()->depth(), depth);

        QQuickItem *name = child(card.get(), "deviceName");
        QVERIFY(name);
        // The point 5 px in from the name's left edge lies on the card but not on the power
        // button.
        QTest::mouseClick(m_kit.window(), Qt::LeftButton, {},
                          name->mapToScene(QPointF(5, name->height() / 2)).toPoint());
        // Opening the screen can be deferred, so the depth is waited for. The spy count then shows
        // the button received no second click.
        QTRY_COMPARE(Navigator::instance()->depth(), depth + 1);
        QCOMPARE(tapped.count(), 1);
        // Pops the opened screen so that later tests start from the same navigator depth.
        Navigator::instance()->back();
    }

    void plantHomeBlock()
    {
        // Feeds a reading, then an OF, then an SP. This checks both the offline block and the
        // sleeping block of one shared plant sensor.
        const DeviceModel d = device("PLANT", "plant1", 1);
        // f "x" is not a number, so the fertility line shows "--" while moisture keeps 34.
        fromDevice(d, json(R"({"t": "M", "sm": 34, "f": "x", "p": 80})"));
        fromDevice(d, json(R"({"t": "OF"})"));
        auto block = homeBlock(d);
        QVERIFY(block);
        // Offline and not asleep: the last moisture still shows; fertility was never usable.
        QVERIFY(!child(block.get(), "blockState")->isVisible());
        QCOMPARE(child(child(block.get(), "moistureLine"), "lineValue")->property("text").toString(),
                 QStringLiteral("34"));
        QCOMPARE(child(child(block.get(), "fertilityLine"), "lineValue")->property("text").toString(),
                 QStringLiteral("--"));
        // After an SP with m 3, the state label shows the sleep text. It is checked without
        // waiting, because the block follows the live state it was given.
        fromDevice(d, json(R"({"t": "SP", "m": 3})"));
        QVERIFY(child(block.get(), "blockState")->isVisible());
        QCOMPARE(child(block.get(), "blockState")->property("text").toString(), QStringLiteral("设备休眠"));
    }
};

// QTEST_MAIN supplies the application object the offscreen window needs.
QTEST_MAIN(TestDeviceScreens)
#include "tst_device_screens.moc"
