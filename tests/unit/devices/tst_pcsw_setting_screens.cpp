// The PC switch's settings, PC client, HomeKit and operation log screens offscreen in a window,
// made as the navigator makes them: which entries each shows for its device and state, where the
// entries lead, and what a tap sends (the cloud is a scripted HTTPS server on loopback).
#include "LoopbackCloud.h"
#include "ScreenTestKit.h"

#include "app/MyApp.h"
#include "controls/ToastLayer.h"
#include "controls/Utils.h"
#include "core/CacheUtils.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcswitch/client/PCSWClientController.h"
#include "devices/pcswitch/log/PCSWLogController.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QtTest>

using namespace homekit;

namespace {

DeviceModel card(const QString &productName = QStringLiteral("pcSw3"), int share = 0)
{
    // Builds the test device record. The product name and share flag can vary, while the id stays
    // 51, which the log cache key and the settings argument check rely on.
    return DeviceModel::fromJson(QJsonObject{{"id", 51},
                                             {"productName", productName},
                                             {"deviceName", "书房电脑"},
                                             {"type", "BOOT_SWITCH"},
                                             {"token", "tokpc"},
                                             {"chipId", "A4CF12B0C0EF"},
                                             {"share", share},
                                             {"myIcon", "pcsw"}})
        .value();
}

QString textOf(QObject *item)
{
    // A null item gives an empty string, so a text check on an item that cannot be found fails on
    // its value instead of crashing.
    return item ? item->property("text").toString() : QString();
}

} // namespace

// The screens are made through the navigator in the kit's window, and the cloud is a loopback
// server whose handler each test sets. URL opening is replaced with a recorder, so browser opens
// can be compared without leaving the process.
class TestPcswSettingScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ScreenTestKit m_kit;
    // Started once. Its recorded requests and its handler are reset in every init.
    LoopbackCloud m_cloud;
    HomeController *m_home = nullptr;
    // URLs the app asked to open, in order. They are filled by the opener installed in
    // initTestCase and cleared in every init.
    QList<QUrl> m_opened;

    static bool shown(QObject *root, const char *name) { return ScreenTestKit::shown(root, name); }
    template<typename T = QQuickItem>
    static T *child(QObject *root, const char *name)
    {
        return ScreenTestKit::child<T>(root, name);
    }
    // Popups sit in the window's overlay.
    QQuickItem *overlayChild(const char *name) { return child(m_kit.window()->contentItem(), name); }

    void click(QQuickItem *item)
    {
        // A failed check here returns only from this helper. The test is already marked failed,
        // but the caller goes on.
        QVERIFY(item);
        // Waits until the item has a size and is visible, because a click on an item that has not
        // been laid out would land at its top-left corner or on nothing.
        QTRY_VERIFY(item->width() > 0 && item->isVisible());
        // Clicks the centre of the item through the window, so whatever lies on top at that point
        // receives the press.
        QTest::mouseClick(m_kit.window(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // The rows stand one under the other (the first frame has laid them out).
    static void laidOut(QQuickItem *screen)
    {
        // Each name must be found. A name that is missing gives a null item here, and reading its
        // position crashes the test.
        const auto y = [screen](const char *name) { return child(screen, name)->mapToScene({}).y(); };
        // The expected order from top to bottom is jobs, log, product, client, HomeKit. The dev
        // test row is left out because it is hidden for most accounts.
        QTRY_VERIFY(y("rowLog") > y("rowJobs") && y("rowProduct") > y("rowLog") && y("rowClient") > y("rowProduct")
                    && y("rowHomekit") > y("rowClient"));
    }

    // Lists the route names pushed above the given depth, oldest first.
    QStringList opened(int from) const { return Navigator::instance()->stackNames().mid(from); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        // start reports a failure as error text. Empty text means the server is listening.
        const QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        LocaleState::instance()->setLanguage("zh");
        MyApp::installRoutes();
        QVERIFY(m_kit.start(this));
        // Records every URL and returns true, so the app treats the open as successful and shows
        // no failure toast.
        Utils::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }

    // An empty function gives URL opening back to its default handling once all tests have run.
    void cleanupTestCase() { Utils::setUrlOpener({}); }

    void init()
    {
        // Clears cached lists, such as the log entries written by logFromStore, so no screen
        // starts from an earlier test's data.
        CacheUtils::instance()->clear();
        m_cloud.clearRequests();
        m_cloud.setHandler({});
        m_opened.clear();
        // Hides any toast left by an earlier test, so toast comparisons see only this test's
        // message.
        ToastLayer::instance()->hideToast();
        m_home = m_kit.resetControllers();
        QVERIFY(m_home);
        // Uid "1" is not the signed-in user, whose uid is 7, so the dev test row stays hidden
        // unless a test sets its own value.
        Config::set(QStringLiteral("developerUid"), QStringLiteral("1"));
    }

    void cleanup() { ScreenTestKit::clearControllers(); }

    // ---- settings ------------------------------------------------------------------------------

    // Every entry leads to its screen with the device record.
    void settingEntries_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("route");
        QTest::newRow("jobs") << "rowJobs"
                              << "/sensor/pcsw/scene";
        QTest::newRow("log") << "rowLog"
                             << "/sensor/pcsw/log";
        QTest::newRow("hardware") << "rowClient"
                                  << "/sensor/pcsw/client_unbind";
        QTest::newRow("homekit") << "rowHomekit"
                                 << "/sensor/pcsw/homekit";
    }

    void settingEntries()
    {
        QFETCH(QString, row);
        QFETCH(QString, route);
        auto screen = m_kit.page("/sensor/pcsw/setting", QVariant::fromValue(card()));
        QVERIFY(screen);
        laidOut(screen.get());
        const int depth = Navigator::instance()->depth();
        // The row name comes from the data as QString and is turned into the Latin-1 name that the
        // lookup expects.
        click(child(screen.get(), row.toLatin1().constData()));
        // Exactly one screen must be pushed, and it must be the row's route.
        QCOMPARE(opened(depth).join(' '), route);
        // The pushed screen receives the device record itself, identified here by its id.
        QCOMPARE(Navigator::instance()->currentArgument().value<DeviceModel>().id, 51);
    }

    // The product page is the configured address with "#" and the product name, in the browser.
    void productPage()
    {
        Config::set(QStringLiteral("web"), QJsonObject{{"productWiki", "https://127.0.0.1:8443/site/wiki"}});
        // A product name other than the default shows that the fragment is taken from the card and
        // not from a fixed value.
        auto screen = m_kit.page("/sensor/pcsw/setting", QVariant::fromValue(card(QStringLiteral("pcSw1"))));
        QVERIFY(screen);
        laidOut(screen.get());
        click(child(screen.get(), "rowProduct"));
        // The opened URL is the configured wiki address, then "#", then the card's product name.
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://127.0.0.1:8443/site/wiki#pcSw1")});
    }

    // "Dev test" only for the configured developer account (the signed-in user is uid 7); the
    // common block, or the shared-device block for a card shared to the user.
    void settingForms_data()
    {
        QTest::addColumn<QString>("developerUid");
        QTest::addColumn<int>("share");
        QTest::addColumn<bool>("devTest");
        QTest::newRow("own card, other developer") << "1" << 0 << false;
        QTest::newRow("own card, developer") << "7" << 0 << true;
        // An empty developer uid matches no one, so the dev test row stays hidden.
        QTest::newRow("no developer set") << "" << 0 << false;
        QTest::newRow("shared card, developer") << "7" << 1 << true;
    }

    void settingForms()
    {
        QFETCH(QString, developerUid);
        QFETCH(int, share);
        QFETCH(bool, devTest);
        Config::set(QStringLiteral("developerUid"), developerUid);
        auto screen = m_kit.page("/sensor/pcsw/setting", QVariant::fromValue(card(QStringLiteral("pcSw3"), share)));
        QVERIFY(screen);
        // The title is checked before any row, on the screen as it comes from the route.
        QCOMPARE(screen->property("title").toString(), QStringLiteral("设备设置"));
        QTRY_COMPARE(shown(screen.get(), "rowDevTest"), devTest);
        for (const char *row : {"rowJobs", "rowLog", "rowProduct", "rowClient", "rowHomekit"})
            QVERIFY2(shown(screen.get(), row), row);
        QCOMPARE(child(screen.get(), "rowHomekit")->property("title").toString(), QStringLiteral("HomeKit"));
        // The shared block and the common block exclude each other, and the choice follows the
        // card's share flag.
        QTRY_COMPARE(shown(screen.get(), "settingShareBlock"), share == 1);
        QCOMPARE(shown(screen.get(), "settingBlock"), share == 0);
        // The block's box keeps a height of 700 for every row.
        QCOMPARE(child(screen.get(), "blockBox")->height(), 700.0);
    }

    // The test sheet: four buttons, titled as written.
    void devTestSheet()
    {
        Config::set(QStringLiteral("developerUid"), QStringLiteral("7"));
        auto screen = m_kit.page("/sensor/pcsw/setting", QVariant::fromValue(card()));
        QVERIFY(screen);
        laidOut(screen.get());
        click(child(screen.get(), "rowDevTest"));
        // Waits for the last of the four buttons in the overlay before reading any text. The sheet
        // object itself is found in the screen's tree, while its buttons sit in the overlay.
        QTRY_VERIFY(overlayChild("devTestForce"));
        QCOMPARE(child<QObject>(screen.get(), "pcswDevTestSheet")->property("title").toString(),
                 QStringLiteral("功能测试"));
        QCOMPARE(textOf(overlayChild("devTestOn")), QStringLiteral("开机"));
        QCOMPARE(textOf(overlayChild("devTestOff")), QStringLiteral("关机"));
        QCOMPARE(textOf(overlayChild("devTestRestart")), QStringLiteral("重启"));
        QCOMPARE(textOf(overlayChild("devTestForce")), QStringLiteral("强制关机"));
    }

    // ---- PC client -----------------------------------------------------------------------------

    void clientForms_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("version"); // empty: no version line
        QTest::newRow("bound with version") << QByteArray(R"({"bind":true,"pcVersion":"1.0.0.5"})") << "已绑定客户端"
                                            << "当前客户端版本:1.0.0.5";
        QTest::newRow("bound without version") << QByteArray(R"({"bind":true})") << "已绑定客户端"
                                               << "";
        QTest::newRow("not bound") << QByteArray(R"({"bind":false,"pcVersion":"1.0.0.5"})") << "还未绑定客户端"
                                   << "";
    }

    void clientForms()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, state);
        QFETCH(QString, version);
        // Every request gets the same answer, whatever its path.
        m_cloud.setHandler([body](const LoopbackCloud::Request &) {
            return LoopbackCloud::answer(200, "ok", QJsonDocument::fromJson(body).object());
        });
        auto screen = m_kit.page("/sensor/pcsw/client_unbind", QVariant::fromValue(card()));
        QVERIFY(screen);
        // The controller is taken from the screen's own property, so the test drives the instance
        // the screen shows.
        auto *client = qobject_cast<PCSWClientController *>(screen->property("controller").value<QObject *>());
        QVERIFY(client);
        client->getNetData();
        QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo("device/device_pcclient_checkbind").size(), 1, 10000);
        QTRY_COMPARE(textOf(child(screen.get(), "clientState")), state);
        // Whether the client is bound is read from the controller, and it decides which of the two
        // buttons must show. Only a bound answer that carries a version shows the version line.
        // The not-bound row has a version but shows no line.
        const bool bound = client->bound();
        QCOMPARE(shown(screen.get(), "clientVersion"), !version.isEmpty());
        if (!version.isEmpty())
            QCOMPARE(textOf(child(screen.get(), "clientVersion")), version);
        QCOMPARE(shown(screen.get(), "clientUnbind"), bound);
        QCOMPARE(shown(screen.get(), "clientDownload"), !bound);
        // The client screen's title differs from the entry's name on the settings screen.
        QCOMPARE(screen->property("title").toString(), QStringLiteral("硬件监测"));
    }

    // Unbinding asks first; only the confirmation calls the cloud.
    void clientUnbindAsks()
    {
        // Answers the binding check as bound, and answers anything else with the text that an
        // unbind success would carry.
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            if (r.path == "device/device_pcclient_checkbind")
                return LoopbackCloud::answer(200, "ok", QJsonObject{{"bind", true}});
            return LoopbackCloud::answer(200, "客户端已解绑");
        });
        auto screen = m_kit.page("/sensor/pcsw/client_unbind", QVariant::fromValue(card()));
        QVERIFY(screen);
        auto *client = qobject_cast<PCSWClientController *>(screen->property("controller").value<QObject *>());
        client->getNetData();
        QTRY_VERIFY_WITH_TIMEOUT(shown(screen.get(), "clientUnbind"), 10000);
        click(child(screen.get(), "clientUnbind"));
        QTRY_VERIFY(overlayChild("confirmOk"));
        // The confirmation dialog is open, but no unbind request has gone out yet.
        QVERIFY(m_cloud.requestsTo("device/device_pc_health_unbind").isEmpty());
        click(overlayChild("confirmOk"));
        QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo("device/device_pc_health_unbind").size(), 1, 10000);
        // After a successful unbind, the screen changes to the download button and the not-bound
        // text without checking the binding again.
        QTRY_VERIFY(shown(screen.get(), "clientDownload"));
        QCOMPARE(textOf(child(screen.get(), "clientState")), QStringLiteral("还未绑定客户端"));
    }

    void clientDownload()
    {
        Config::set(QStringLiteral("web"), QJsonObject{{"pcClientDownload", "https://127.0.0.1:8443/site/pcclient"}});
        auto screen = m_kit.page("/sensor/pcsw/client_unbind", QVariant::fromValue(card()));
        QVERIFY(screen);
        // The download button is clicked without any binding answer, on the form the screen opens
        // with.
        click(child(screen.get(), "clientDownload"));
        // Exactly the configured download address is opened, with nothing added.
        QCOMPARE(m_opened, QList<QUrl>{QUrl("https://127.0.0.1:8443/site/pcclient")});
    }

    // ---- HomeKit -------------------------------------------------------------------------------

    // "更多控制" only for the cards whose remote has the extra keys.
    void homekitSections_data()
    {
        QTest::addColumn<QString>("productName");
        QTest::addColumn<bool>("more");
        // Only these two of the three products expect the extra-keys section.
        QTest::newRow("pcSw1") << "pcSw1" << true;
        QTest::newRow("pcSw3") << "pcSw3" << true;
        QTest::newRow("pcSw2") << "pcSw2" << false;
    }

    void homekitSections()
    {
        QFETCH(QString, productName);
        QFETCH(bool, more);
        // An eight-digit code, which the screen shows grouped three, two, three.
        Config::set(QStringLiteral("homekitCode"), QStringLiteral("12345678"));
        auto screen = m_kit.page("/sensor/pcsw/homekit", QVariant::fromValue(card(productName)));
        QVERIFY(screen);
        QCOMPARE(shown(screen.get(), "homekitMore"), more);
        QVERIFY(shown(screen.get(), "homekitNotes"));
        QVERIFY(shown(screen.get(), "homekitUnpairNotes"));
        QVERIFY(shown(screen.get(), "homekitDiy"));
        // The code line shows the configured code grouped three-two-three.
        QCOMPARE(textOf(child(screen.get(), "homekitCode")), QStringLiteral("123-45-678"));
    }

    // The mode's mark follows the card; a tap on "启用HomeKit" of a card in HomeKit mode says so.
    void homekitMode()
    {
        const DeviceModel pc = card();
        auto screen = m_kit.page("/sensor/pcsw/homekit", QVariant::fromValue(pc));
        QVERIFY(screen);
        // The mark is hidden until a status carries "hm".
        QVERIFY(!shown(screen.get(), "homekitMode"));
        // Raw MQTT payloads are used here instead of fromDevice-style objects. The card has only
        // its server topic to go on.
        m_home->mqtt()->receive(pc.serverTopic, R"({"t":"M","ps":1,"hm":1})");
        QTRY_VERIFY(shown(screen.get(), "homekitMode"));
        click(child(screen.get(), "homekitEnable"));
        // The enable button on a card already in HomeKit mode gives a toast.
        QTRY_COMPARE(ToastLayer::instance()->toastText(), QStringLiteral("已经是HomeKit模式"));
        m_home->mqtt()->receive(pc.serverTopic, R"({"t":"M","ps":1,"hm":0})");
        // "hm":0 removes the mark again while the screen stays open.
        QTRY_VERIFY(!shown(screen.get(), "homekitMode"));
    }

    // ---- operation log -------------------------------------------------------------------------

    // The store copy shows at once: icon by code, title and time.
    void logFromStore()
    {
        // The cache key ends with the device id, so this copy belongs only to card 51.
        CacheUtils::instance()->writeJson(
            QStringLiteral("pcswLogList__51"),
            QJsonArray{
                QJsonObject{{"id", 9}, {"s", 3}, {"sw", "重启（APP）"}, {"createTime", "2026-12-01 08:00:00"}},
                QJsonObject{{"id", 8}, {"s", 4}, {"sw", "强制关机（APP）"}, {"createTime", "2026-12-01 07:00:00"}}});
        auto screen = m_kit.page("/sensor/pcsw/log", QVariant::fromValue(card()));
        QVERIFY(screen);
        QCOMPARE(screen->property("title").toString(), QStringLiteral("历史记录"));
        // Both entries show before the cloud answers. No handler was set for this test.
        QTRY_COMPARE(child<QObject>(screen.get(), "refreshListView")->property("count").toInt(), 2);
        QTRY_COMPARE(ScreenTestKit::children(screen.get(), "logTitle").size(), 2);
        QStringList titles, times;
        // Titles and times are sorted before they are compared, because the order of delegates
        // found in the tree does not have to match list order.
        for (QQuickItem *t : ScreenTestKit::children(screen.get(), "logTitle"))
            titles << textOf(t);
        for (QQuickItem *t : ScreenTestKit::children(screen.get(), "logTime"))
            times << textOf(t);
        titles.sort();
        times.sort();
        QCOMPARE(titles, (QStringList{"强制关机（APP）", "重启（APP）"}));
        QCOMPARE(times, (QStringList{"2026-12-01 07:00:00", "2026-12-01 08:00:00"}));
        // A list with entries hides the status card.
        QVERIFY(!shown(screen.get(), "logListStatus"));
    }

    // The page's card by status; "无数据" asks again when tapped.
    void logStatus_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("text");
        // Expected texts go through LocaleState::tr, so they follow the language that initTestCase
        // set.
        QTest::newRow("empty") << true << LocaleState::tr("无数据");
        QTest::newRow("signed out") << false << LocaleState::tr("请登录");
    }

    void logStatus()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, text);
        if (!signedIn)
            ControllerRegistry::instance().find<UserController>()->signOut();
        m_cloud.setHandler([](const LoopbackCloud::Request &) {
            // Every request gets an empty list, which leads the signed-in row to "无数据".
            return LoopbackCloud::answer(200, "ok", QJsonObject{{"list", QJsonArray{}}});
        });
        auto screen = m_kit.page("/sensor/pcsw/log", QVariant::fromValue(card()));
        QVERIFY(screen);
        auto *log = qobject_cast<PCSWLogController *>(screen->property("controller").value<QObject *>());
        QVERIFY(log);
        // The refresh is started explicitly through the screen's controller.
        log->getDataList(QStringLiteral("refresh"), true);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(child(screen.get(), "emptyText")), text, 10000);
        QVERIFY(shown(screen.get(), "logListStatus"));
        if (signedIn) {
            // Clears the earlier requests, so the count that follows covers only the request
            // caused by tapping the card.
            m_cloud.clearRequests();
            click(child(screen.get(), "emptyCard"));
            QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo("device/device_log_history").size(), 1, 10000);
        } else {
            const int depth = Navigator::instance()->depth();
            click(child(screen.get(), "emptyCard"));
            // Signed out, the tap pushes only the sign-in route and sends no history request.
            QCOMPARE(opened(depth), QStringList{"/user/signin"});
        }
    }

    // The delete icon asks; the confirmation clears the log.
    void logClean()
    {
        CacheUtils::instance()->writeJson(
            QStringLiteral("pcswLogList__51"),
            QJsonArray{QJsonObject{{"id", 9}, {"s", 2}, {"sw", "开机（APP）"}, {"createTime", "2026-12-01 08:00:00"}}});
        m_cloud.setHandler([](const LoopbackCloud::Request &) { return LoopbackCloud::answer(200, "操作历史已清空"); });
        auto screen = m_kit.page("/sensor/pcsw/log", QVariant::fromValue(card()));
        QVERIFY(screen);
        click(child(screen.get(), "logCleanAction"));
        QTRY_VERIFY(overlayChild("confirmOk"));
        // The confirmation is open, but no clean request has gone out yet.
        QVERIFY(m_cloud.requestsTo("device/device_clean_log_history").isEmpty());
        click(overlayChild("confirmOk"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(child(screen.get(), "emptyText")), LocaleState::tr("无数据"), 10000);
        QCOMPARE(m_cloud.requestsTo("device/device_clean_log_history").size(), 1);
        // After the cloud's answer, the list view is empty and no cached entries remain on the
        // screen.
        QCOMPARE(child<QObject>(screen.get(), "refreshListView")->property("count").toInt(), 0);
    }
};

QTEST_MAIN(TestPcswSettingScreens)
#include "tst_pcsw_setting_screens.moc"
