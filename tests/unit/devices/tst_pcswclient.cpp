// The PC client screen's controller (whether a client is bound, unbinding it) against a scripted
// HTTPS cloud on loopback, and the HomeKit screen's controller: its decisions by the card's live
// state, the "HT" command as the broker carries it (a mosquitto of the test's own), the setup
// code's form and which cards have the remote's extra keys.
#include "HomeTestKit.h"
#include "LoopbackCloud.h"

#include "account/UserController.h"
#include "controls/ToastLayer.h"
#include "core/CacheUtils.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "devices/pcswitch/client/PCSWClientController.h"
#include "devices/pcswitch/homekit/PCSWHomeKitController.h"
#include "home/HomeController.h"

#include <QSignalSpy>
#include <QtTest>

using namespace homekit;

namespace {

DeviceModel card(const QString &productName = QStringLiteral("pcSw3"))
{
    // The id is 31. Product name and chip id together form the clientId that the cloud calls below
    // expect, and the token feeds the HT command's tk.
    return DeviceModel::fromJson(QJsonObject{{"id", 31},
                                             {"productName", productName},
                                             {"type", "BOOT_SWITCH"},
                                             {"token", "tok31"},
                                             {"chipId", "A4CF12B0C031"},
                                             {"deviceName", "pc"}})
        .value();
}

} // namespace

// The controllers here are created directly, without screens, against the loopback cloud and the
// test's own broker. init signs in a fresh user and registers a new home controller for every
// test. cleanup stops the MQTT side and resets the navigator and the registry, so no controller
// outlives its test.
class TestPcswClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    LoopbackCloud m_cloud;
    // Records what is published on the broker. The heard list holds the topic and JSON message of
    // each publish, and it is cleared in every init.
    CommandWatch m_watch;
    UserController *m_user = nullptr;
    HomeController *m_home = nullptr;

    template<typename T>
    T *open(const DeviceModel &device = card())
    {
        // Makes the controller without a screen and gives it the device as its route argument, the
        // way the navigator would.
        auto *c = new T;
        c->setRouteArgument(QVariant::fromValue(device));
        // The registry's returned pointer is the one the test uses from here on.
        return ControllerRegistry::instance().put<T>(c);
    }

    void fromCard(const QByteArray &payload, const DeviceModel &device = card())
    {
        // Delivers the payload on the device's server topic through the home controller's MQTT
        // client.
        m_home->mqtt()->receive(device.serverTopic, payload);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        QString err = m_cloud.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The watch reports a failure to start as error text. Empty text means it is running.
        err = m_watch.start();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        LocaleState::instance()->setLanguage("zh");
    }

    void init()
    {
        m_cloud.clearRequests();
        m_cloud.setHandler({});
        m_watch.heard.clear();
        // Each test starts signed in as a fresh user. The checkBind header check expects that
        // user's session token.
        m_user = freshSignedInUser();
        QVERIFY(m_user);
        m_home = ControllerRegistry::instance().put<HomeController>(new HomeController(nullptr), true);
        // Points API calls at the loopback server, so every cloud request in these tests is
        // recorded there.
        Config::set(QStringLiteral("apiUrl"), m_cloud.url());
    }

    void cleanup()
    {
        m_home->mqtt()->stopOfficeServer();
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    // ---- the PC client ---------------------------------------------------------------------------

    void readBinding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("version");
        QTest::newRow("bound with version")
            << QByteArray(R"({"bind":true,"pcVersion":"1.0.0.5"})") << true << "1.0.0.5";
        // "bind" counts as bound when it is true or 1, but not as the text "true". The version is
        // read only when it is a string, and it is kept even when the client is not bound.
        QTest::newRow("bound as 1, no version") << QByteArray(R"({"bind":1})") << true << "";
        QTest::newRow("not bound") << QByteArray(R"({"bind":false,"pcVersion":"1.0.0.5"})") << false << "1.0.0.5";
        QTest::newRow("bound as 0") << QByteArray(R"({"bind":0})") << false << "";
        QTest::newRow("bound as text") << QByteArray(R"({"bind":"true"})") << false << "";
        QTest::newRow("version as number") << QByteArray(R"({"bind":true,"pcVersion":5})") << true << "";
        QTest::newRow("empty") << QByteArray("{}") << false << "";
    }

    void readBinding()
    {
        QFETCH(QByteArray, body);
        // readBinding is static, so these rows test the parsing without any network.
        const auto b = PCSWClientController::readBinding(QJsonDocument::fromJson(body).object());
        QTEST(b.bound, "bound");
        QTEST(b.version, "version");
    }

    // What the screen shows after the cloud's answer.
    void checkBind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("version");
        QTest::newRow("bound") << 200 << QByteArray(R"({"bind":true,"pcVersion":"1.0.0.5"})") << true << "1.0.0.5";
        QTest::newRow("bound, no version") << 200 << QByteArray(R"({"bind":true})") << true << "";
        QTest::newRow("not bound") << 200 << QByteArray(R"({"bind":false})") << false << "";
        // A refused or failed answer gives the default form, not bound with version "1.0.0",
        // whatever the body says.
        QTest::newRow("refused: default form")
            << 400 << QByteArray(R"({"bind":true,"pcVersion":"9"})") << false << "1.0.0";
        QTest::newRow("failed: default form") << 500 << QByteArray("{}") << false << "1.0.0";
    }

    void checkBind()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        m_cloud.setHandler([code, body](const LoopbackCloud::Request &) {
            return LoopbackCloud::answer(code, "m", QJsonDocument::fromJson(body).object());
        });
        auto *c = open<PCSWClientController>();
        int answered = 0;
        // The callback receives the HTTP code of the answer, so waiting for it also waits until
        // the state has been updated.
        c->getNetData([&answered](int got) { answered = got; });
        QTRY_COMPARE_WITH_TIMEOUT(answered, code, 10000);
        QTEST(c->bound(), "bound");
        QTEST(c->clientVersion(), "version");
        const auto calls = m_cloud.requestsTo("device/device_pcclient_checkbind");
        QCOMPARE(calls.size(), 1);
        // The clientId is the product name and the chip id joined by "_".
        QCOMPARE(calls.first().body, (QJsonObject{{"clientId", "pcSw3_A4CF12B0C031"}}));
        QCOMPARE(calls.first().headers.value("token"), QByteArray("session-token"));
        // The binding check carries the session token and no signature.
        QVERIFY(calls.first().headers.value("sign").isEmpty()); // no signature
    }

    // Unbinding: the answer's text is shown and the screen shows the not-bound form either way.
    void unbind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::newRow("unbound") << 200 << "客户端已解绑";
        QTest::newRow("refused") << 400 << "无权操作该设备";
        QTest::newRow("failed") << 500 << "服务器繁忙，请稍后再试";
    }

    void unbind()
    {
        QFETCH(int, code);
        QFETCH(QString, msg);
        m_cloud.setHandler([](const LoopbackCloud::Request &r) {
            if (r.path == "device/device_pcclient_checkbind")
                return LoopbackCloud::answer(200, "ok", QJsonObject{{"bind", true}});
            // Any path other than the binding check gets a default reply until the handler is
            // swapped below.
            return LoopbackCloud::Reply{};
        });
        auto *c = open<PCSWClientController>();
        c->getNetData();
        QTRY_VERIFY_WITH_TIMEOUT(c->bound(), 10000);
        // The handler is swapped only after the client shows as bound, so this row's answer
        // applies only to the unbind call.
        m_cloud.setHandler([code, msg](const LoopbackCloud::Request &) { return LoopbackCloud::answer(code, msg); });
        QSignalSpy finished(c, &PCSWClientController::unbindFinished);
        c->clientUnbind();
        QVERIFY(finished.wait(10000));
        // The signal's flag is true only for a 200 answer.
        QCOMPARE(finished.first().first().toBool(), code == 200);
        // The client shows as not bound after every answer, including refusals and failures.
        QVERIFY(!c->bound());
        QCOMPARE(ToastLayer::instance()->toastText(), msg);
        const auto calls = m_cloud.requestsTo("device/device_pc_health_unbind");
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().body, (QJsonObject{{"clientId", "pcSw3_A4CF12B0C031"}}));
        // The unbind call carries a signature, unlike the binding check.
        QVERIFY(!calls.first().headers.value("sign").isEmpty());
    }

    // ---- HomeKit -------------------------------------------------------------------------------

    // The two buttons by the card's state: only an online card is ever sent anything.
    void buttons_data()
    {
        QTest::addColumn<QByteArray>("status"); // empty: the card never reported
        QTest::addColumn<QString>("enableToast");
        QTest::addColumn<QString>("unpairToast");
        QTest::addColumn<bool>("sent");
        // The offline texts are taken from the controller itself, so these rows follow whatever it
        // defines.
        const QString offline = PCSWHomeKitController::offlineSwitchText();
        const QString offlineUnpair = PCSWHomeKitController::offlineUnpairText();
        QTest::newRow("never reported") << QByteArray() << offline << offlineUnpair << false;
        QTest::newRow("went offline") << QByteArray(R"({"t":"OF"})") << offline << offlineUnpair << false;
        QTest::newRow("online, app mode")
            << QByteArray(R"({"t":"M","ps":1,"hm":0})") << QString() << QStringLiteral("指令已发送") << true;
        QTest::newRow("online, no hm member")
            << QByteArray(R"({"t":"M","ps":1})") << QString() << QStringLiteral("指令已发送") << true;
        QTest::newRow("online, HomeKit mode")
            << QByteArray(R"({"t":"M","ps":1,"hm":1})") << QStringLiteral("已经是HomeKit模式")
            << QStringLiteral("指令已发送") << true;
        // "hm" given as the text "1" does not count as HomeKit mode, so enabling gives no toast.
        QTest::newRow("online, hm as text")
            << QByteArray(R"({"t":"M","ps":1,"hm":"1"})") << QString() << QStringLiteral("指令已发送") << true;
    }

    void buttons()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, sent);
        // Connects the watch to the home controller's MQTT client before anything can be sent.
        QVERIFY(m_watch.connect(m_home->mqtt()));
        auto *c = open<PCSWHomeKitController>();
        if (!status.isEmpty()) {
            // An online status always comes first, so the "OF" row tests a card that goes offline
            // after having been online.
            fromCard(R"({"t":"M","ps":1})");
            fromCard(status);
        }
        QTEST(c->enableHomeKit(), "enableToast");
        QTEST(c->unpair(), "unpairToast");
        // After both calls, the toast is the unpair call's text, because it was the last one
        // shown.
        QTEST(ToastLayer::instance()->toastText(), "unpairToast");
        if (!sent) {
            // For offline rows, nothing may be heard on the broker.
            QVERIFY(m_watch.waitFor(0));
            return;
        }
        QVERIFY(m_watch.waitFor(1));
        QCOMPARE(m_watch.heard.first().topic, card().clientTopic);
        // The online rows expect the first message heard to be on the card's client topic, with
        // "c" set to "HT" and "tk" set to the MD5 of the token, the product name and the command
        // joined together.
        QCOMPARE(m_watch.heard.first().message, (QJsonObject{{"c", "HT"}, {"tk", md5("tok31pcSw3HT")}}));
    }

    // The mode follows the card's statuses while the screen is open.
    void modeFollowsStatus()
    {
        auto *c = open<PCSWHomeKitController>();
        QSignalSpy changed(c, &SensorController::hmChanged);
        // A status without "ps" is still enough to mark the card online.
        fromCard(R"({"t":"M","hm":1})");
        QCOMPARE(c->hm(), 1);
        QVERIFY(c->online());
        fromCard(R"({"t":"M","hm":0})");
        QCOMPARE(c->hm(), 0);
        // Each status that changes hm emits the change signal once, so there are two signals for
        // the two changes.
        QCOMPARE(changed.count(), 2);
    }

    void setupCode_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("shown");
        QTest::newRow("eight digits") << "11122333"
                                      << "111-22-333";
        QTest::newRow("already grouped") << "111-22-333"
                                         << "111-22-333";
        // Separators are dropped before regrouping, so any grouping of eight digits comes out
        // three-two-three.
        QTest::newRow("grouped otherwise") << "1112-2333"
                                           << "111-22-333";
        // Codes that are not eight digits, or that contain a non-digit, come back exactly as
        // configured.
        QTest::newRow("seven digits as configured") << "1112233"
                                                    << "1112233";
        QTest::newRow("letters as configured") << "1112233a"
                                               << "1112233a";
        QTest::newRow("empty") << ""
                               << "";
    }

    void setupCode()
    {
        QFETCH(QString, configured);
        QTEST(PCSWHomeKitController::formatSetupCode(configured), "shown");
    }

    void moreControls_data()
    {
        QTest::addColumn<QString>("productName");
        QTest::addColumn<bool>("more");
        QTest::newRow("pcSw1") << "pcSw1" << true;
        QTest::newRow("pcSw3") << "pcSw3" << true;
        QTest::newRow("pcSw2") << "pcSw2" << false;
        // The product name must match exactly, so a longer name with the same start gets no extra
        // keys.
        QTest::newRow("pcSw31") << "pcSw31" << false;
        QTest::newRow("monitor") << "pcHealth1" << false;
    }

    void moreControls()
    {
        QFETCH(QString, productName);
        auto *c = open<PCSWHomeKitController>(card(productName));
        QTEST(c->moreControls(), "more");
    }
};

QTEST_MAIN(TestPcswClient)
#include "tst_pcswclient.moc"
