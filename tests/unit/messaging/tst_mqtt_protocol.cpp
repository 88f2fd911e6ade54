// The device message protocol end to end through a real mosquitto (TLS, credentials, ACL): what
// devices publish on their server topics reaches the live-state records, and the silence check
// publishes "DEVOFF" once per device that stops talking.
#include "LocalBroker.h"
#include "TestSupport.h"
#include "core/CommonController.h"
#include "core/Config.h"
#include "messaging/MQTTState.h"
#include "messaging/MqttClient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("alice");
const QString kPass = QStringLiteral("alice-broker-secret");
const QString kDevice = QStringLiteral("device");
const QString kDevicePass = QStringLiteral("device-broker-secret");
const QStringList kProducts{QStringLiteral("pcHealth1"), QStringLiteral("outlet1")};
// 24 tokens per product are subscribed, tok0 to tok23; the tokens the tests use must stay in that
// range, or their server topics are never heard.
constexpr int kTokens = 24;

QJsonObject obj(const QByteArray &json)
{
    // Invalid JSON or a non-object document gives an empty object.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestMqttProtocol : public QObject
{
    Q_OBJECT

private:
    LocalBroker m_broker;
    QTemporaryDir m_storeDir;
    // The session under test, created in initTestCase and used by every test.
    std::unique_ptr<MQTTState> m_state;
    std::unique_ptr<MqttClient> m_device;  // publishes what devices publish
    std::unique_ptr<MqttClient> m_watcher; // hears every server topic, as a device would
    // Topic and payload of each server-topic message, filled by the watcher in arrival order.
    QList<QPair<QString, QByteArray>> m_heard;
    // Goes up with each deliver call, so every marker is unique and an older marker cannot satisfy
    // the wait.
    int m_sentinel = 0;

    // Publishes the payloads in order, then a marker on another subscribed topic, and waits until the
    // marker is stored: the broker keeps the order on one connection, so everything before it has
    // been handled too.
    bool deliver(const QString &topic, const QList<QByteArray> &payloads)
    {
        for (const QByteArray &p : payloads) {
            // QoS 1 for each payload; a failed publish ends the delivery with false.
            if (!m_device->publish(topic, p, 1))
                return false;
        }
        const int n = ++m_sentinel;
        // The marker goes to the "outlet1_sentinel" record, whose "t" "X" is not a code the other
        // tests check.
        if (!m_device->publish("su/outlet1/sentinel/server", QStringLiteral(R"({"t":"X","n":%1})").arg(n).toUtf8(), 1))
            return false;
        return QTest::qWaitFor(
            [this, n] {
                // The record may still be null before the first marker has arrived.
                const SubDataModel *s = m_state->liveState("outlet1_sentinel");
                return s && s->latestMsg().value("n").toInt() == n;
            },
            10000);
    }

    int heardOn(const QString &topic, const QString &code) const
    {
        int n = 0;
        for (const auto &m : m_heard)
            n += m.first == topic && obj(m.second).value("t").toString() == code;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_storeDir.isValid());
        TestSupport::freshStore(m_storeDir);
        // The user may read and write su/# and read only its own user/7/client; the device account
        // may also write user/#.
        const QString err = m_broker.prepare({
            {kUser, kPass, {"topic readwrite su/#", "topic read user/7/client"}},
            {kDevice, kDevicePass, {"topic readwrite su/#", "topic write user/#"}},
        });
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const QString started = m_broker.start();
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // The session's TLS connection needs the broker's CA from the config.
        Config::set(QStringLiteral("caFile"), m_broker.caFile());

        m_state = std::make_unique<MQTTState>();
        m_state->setHost("127.0.0.1");
        m_state->setPort(m_broker.port());
        // Two fixed topics plus 2 products × 24 tokens of server topics, 50 in all.
        QStringList topics{"user/7/client", "su/outlet1/sentinel/server"};
        for (const QString &p : kProducts)
            for (int i = 0; i < kTokens; ++i)
                topics << QStringLiteral("su/%1/tok%2/server").arg(p).arg(i);
        m_state->setTopics(topics);
        m_state->connectOfficeServer(kUser, kPass);
        // State 1 is awaited before the device clients are created.
        QTRY_COMPARE_WITH_TIMEOUT(m_state->mqttConnectState(), 1, 10000);

        MqttClient::Options o;
        o.host = "127.0.0.1";
        o.port = m_broker.port();
        o.caFile = m_broker.caFile();
        o.userName = kDevice;
        o.password = kDevicePass;
        o.clientId = "protocol-device";
        // The same options with distinct client ids: the broker keeps only one session per client
        // id.
        m_device = std::make_unique<MqttClient>(o);
        o.clientId = "protocol-watcher";
        m_watcher = std::make_unique<MqttClient>(o);
        m_device->open();
        m_watcher->open();
        QTRY_VERIFY_WITH_TIMEOUT(m_device->isConnected() && m_watcher->isConnected(), 10000);
        // Connected before subscribing, so nothing the watcher receives is missed.
        connect(m_watcher.get(), &MqttClient::messageReceived, this,
                [this](const QString &topic, const QByteArray &payload) {
                    m_heard.append({topic, payload});
                });
        QSignalSpy watching(m_watcher.get(), &MqttClient::subscribed);
        // The wildcard hears every product's and token's server topic, including the "DEVOFF" the
        // session publishes.
        QVERIFY(m_watcher->subscribe({"su/+/+/server"}, 1));
        QTRY_COMPARE_WITH_TIMEOUT(watching.count(), 1, 5000);
        // The session subscribed its topics when it connected; wait until that has taken effect.
        for (int i = 0; i < 100 && !m_state->liveState("outlet1_sentinel"); ++i) {
            // Marker 0 is sent every 100 ms, up to 100 times, until the session's subscriptions
            // are in effect and create the record.
            m_device->publish("su/outlet1/sentinel/server", R"({"t":"X","n":0})");
            QTest::qWait(100);
        }
        QVERIFY(m_state->liveState("outlet1_sentinel"));
    }

    void init()
    {
        // Default timing unless a test shortens it.
        m_state->setPongInterval(3000);
        // Together with the line above this restores the 3 s period and 10 s limit for each test,
        // because silenceGoesOfflineOnce shortens them.
        m_state->setSilenceLimit(10000);
    }

    // Rows: the topic's product and token, a seed (empty: none), the payloads in order, and the
    // record expected afterwards ("time" 1: lastTime set to the arrival time, 0: kept).
    void receive_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("token");
        QTest::addColumn<QByteArray>("seed");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<QByteArray>("expect"); // empty: no record
        QTest::addColumn<int>("time");
        using L = QList<QByteArray>;
        // A seed that is offline with firmware update and sleep set, so "M" can be seen clearing
        // both.
        const QByteArray updatingAsleep =
            R"({"onStatus":0,"otaStatus":1,"sleepStatus":1,"lastMsg":{"t":"M","old":1},"lastTime":42})";
        const QByteArray online = R"({"onStatus":1,"lastMsg":{"t":"M","old":1},"lastTime":42})";

        // "M" sets online, clears update and sleep, replaces lastMsg and sets lastTime to the
        // arrival time.
        QTest::newRow("M") << "outlet1" << 0 << updatingAsleep << L{R"({"t":"M","on":1,"v":230})"}
                           << QByteArray(
                                  R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","on":1,"v":230}})")
                           << 1;
        // "O" with "st" sets only the update flag and keeps lastTime; a following "M" clears it
        // again.
        QTest::newRow("O st then M") << "outlet1" << 1 << QByteArray("{}") << L{R"({"t":"O","s":"st"})", R"({"t":"M"})"}
                                     << QByteArray(
                                            R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M"}})")
                                     << 1;
        QTest::newRow("O st") << "outlet1" << 2 << QByteArray("{}") << L{R"({"t":"O","s":"st"})"}
                              << QByteArray(R"({"onStatus":0,"otaStatus":1,"sleepStatus":0,"lastMsg":{}})") << 0;
        // "PC2M" counts as contact only for pcHealth1, where lastTime moves; lastMsg stays the
        // seeded "M" for both products.
        QTest::newRow("PC2M on pcHealth1")
            << "pcHealth1" << 3 << online << L{R"({"t":"PC2M","cpu":{"load":3}})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 1;
        QTest::newRow("PC2M on another product")
            << "outlet1" << 4 << online << L{R"({"t":"PC2M","cpu":{"load":3}})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        // With no seed, a first "M" creates the record.
        QTest::newRow("unknown device")
            << "pcHealth1" << 5 << QByteArray() << L{R"({"t":"M","pw":0})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","pw":0}})") << 1;
        // Plain text, arrays and objects without "t" are dropped without creating a record.
        QTest::newRow("plain text and arrays ignored, unknown device")
            << "pcHealth1" << 6 << QByteArray() << L{"switch on", R"([{"t":"M"}])", "[]", R"({"no":"code"})"}
            << QByteArray() << 0;
        QTest::newRow("plain text and arrays ignored, known device")
            << "outlet1" << 7 << online << L{"status ok", R"([{"t":"OF"}])", R"({"t":"M2PC","s":"start"})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        // "OF" only sets offline and "SP" only sets sleep; lastMsg and lastTime stay as seeded.
        QTest::newRow("offline report")
            << "outlet1" << 8 << online << L{R"({"t":"OF"})"}
            << QByteArray(R"({"onStatus":0,"otaStatus":0,"sleepStatus":0,"lastMsg":{"t":"M","old":1}})") << 0;
        QTest::newRow("sleep report")
            << "outlet1" << 9 << online << L{R"({"t":"SP","m":3})"}
            << QByteArray(R"({"onStatus":1,"otaStatus":0,"sleepStatus":1,"lastMsg":{"t":"M","old":1}})") << 0;
    }

    void receive()
    {
        QFETCH(QString, product);
        QFETCH(int, token);
        QFETCH(QByteArray, seed);
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(QByteArray, expect);
        QFETCH(int, time);

        // Record key and topic for a row, as in "outlet1_tok8" and "su/outlet1/tok8/server".
        const QString key = QStringLiteral("%1_tok%2").arg(product).arg(token);
        const QString topic = QStringLiteral("su/%1/tok%2/server").arg(product, QString::number(token));
        if (!seed.isEmpty())
            QVERIFY(m_state->putLiveState(key, obj(seed)).ok());
        // Taken before publishing, so an updated lastTime must be at least this.
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(deliver(topic, payloads));

        SubDataModel *record = m_state->liveState(key);
        if (expect.isEmpty()) {
            QVERIFY(!record);
            return;
        }
        QVERIFY(record);
        const QJsonObject want = obj(expect);
        QCOMPARE(record->onStatus(), want.value("onStatus").toInt());
        QCOMPARE(record->otaStatus(), want.value("otaStatus").toInt());
        QCOMPARE(record->sleepStatus(), want.value("sleepStatus").toInt());
        QCOMPARE(record->lastMsg(), want.value("lastMsg").toObject());
        QByteArray lastKept;
        // latestMsg must equal the last payload fromPayload keeps, even where lastMsg did not
        // change, as with "PC2M".
        for (const QByteArray &p : payloads)
            if (!OfficeMQTTModel::fromPayload(p).ignored())
                lastKept = p;
        if (!lastKept.isEmpty())
            QCOMPARE(record->latestMsg(), obj(lastKept));
        if (time)
            QVERIFY(record->lastTime() >= t0);
        else
            QCOMPARE(record->lastTime(), seed.isEmpty() ? 0 : obj(seed).value("lastTime").toInteger());
    }

    // A device that stops talking goes offline once, and one "DEVOFF" goes out on its server topic.
    // The check's period and limit are shortened here; silenceAtRealPace keeps the real ones.
    void silenceGoesOfflineOnce()
    {
        // The check now runs every 100 ms with a 500 ms limit.
        m_state->setPongInterval(100);
        m_state->setSilenceLimit(500);
        const QString topic = QStringLiteral("su/outlet1/tok10/server");
        const QString talkTopic = QStringLiteral("su/outlet1/tok11/server");
        // Already offline, silent for long: never announced.
        QVERIFY(m_state->putLiveState("outlet1_tok12", obj(R"({"onStatus":0,"lastTime":1})")).ok());
        m_heard.clear();

        QVERIFY(deliver(topic, {R"({"t":"M"})"}));
        QCOMPARE(m_state->liveState("outlet1_tok10")->onStatus(), 1);
        // The spy starts after the device came online, so it counts only later changes.
        QSignalSpy offline(m_state->liveState("outlet1_tok10"), &SubDataModel::onStatusChanged);

        // The other device keeps talking every 100 ms for the whole window.
        QElapsedTimer window;
        window.start();
        // 2.5 s is five limits of silence, yet only one offline change and one "DEVOFF" may
        // follow.
        while (window.elapsed() < 2500) {
            m_device->publish(talkTopic, R"({"t":"M"})");
            QTest::qWait(100);
        }
        QCOMPARE(m_state->liveState("outlet1_tok10")->onStatus(), 0);
        QCOMPARE(offline.count(), 1);
        // An empty delivery only waits for a marker, which the broker orders after any "DEVOFF"
        // the session sent.
        QVERIFY(deliver(topic, {})); // whatever the state published has come back by now
        QCOMPARE(heardOn(topic, "DEVOFF"), 1);
        // The session also hears its own "DEVOFF" on the subscribed topic and keeps it as the
        // latest message.
        QCOMPARE(m_state->liveState("outlet1_tok10")->latestMsg(), obj(R"({"t":"DEVOFF"})"));
        QCOMPARE(m_state->liveState("outlet1_tok11")->onStatus(), 1);
        QCOMPARE(heardOn(talkTopic, "DEVOFF"), 0);
        QCOMPARE(heardOn("su/outlet1/tok12/server", "DEVOFF"), 0);

        // Talking again brings it back; silence again announces it again, once.
        QVERIFY(deliver(topic, {R"({"t":"M"})"}));
        QCOMPARE(m_state->liveState("outlet1_tok10")->onStatus(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_state->liveState("outlet1_tok10")->onStatus(), 0, 5000);
        // Waits past one more limit so that a repeated announcement would be counted.
        QTest::qWait(600);
        QVERIFY(deliver(topic, {}));
        QCOMPARE(heardOn(topic, "DEVOFF"), 2);
    }

    // The real period (3 s) and limit (10 s): a status 11 s ago and nothing since means offline.
    void silenceAtRealPace()
    {
        const QString topic = QStringLiteral("su/pcHealth1/tok13/server");
        m_heard.clear();
        // Default timing from init: a 3 s check period and a 10 s limit.
        QVERIFY(deliver(topic, {R"({"t":"M","pw":1})"}));
        SubDataModel *record = m_state->liveState("pcHealth1_tok13");
        const qint64 spoke = record->lastTime();
        qint64 wentOff = 0;
        // Records the time of the first change to offline.
        connect(record, &SubDataModel::onStatusChanged, this, [&] {
            if (record->onStatus() == 0 && !wentOff)
                wentOff = QDateTime::currentMSecsSinceEpoch();
        });
        QTRY_COMPARE_WITH_TIMEOUT(record->onStatus(), 0, 20000);
        // Offline must come strictly after the 10 s limit counted from lastTime; with 3 s checks
        // it comes within about 13 s, well inside the 20 s wait.
        QVERIFY2(wentOff - spoke > 10000, qPrintable(QString::number(wentOff - spoke))); // never before the limit
        QVERIFY(deliver(topic, {}));
        QCOMPARE(heardOn(topic, "DEVOFF"), 1);
    }

    // The silence check runs only while the session is connected.
    void silenceOnlyWhileConnected()
    {
        QVERIFY(m_state->pongRunning());
        // Stopping the session stops the check.
        m_state->stopOfficeServer();
        QVERIFY(!m_state->pongRunning());
        m_state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(m_state->mqttConnectState(), 1, 10000);
        QVERIFY(m_state->pongRunning());
        // Subscribed again on the new session.
        QTRY_VERIFY_WITH_TIMEOUT(deliver("su/outlet1/tok14/server", {R"({"t":"M"})"}), 15000);
        QCOMPARE(m_state->liveState("outlet1_tok14")->onStatus(), 1);
    }

    // Commands reach the device's client topic as JSON text.
    void commandsReachTheDevice()
    {
        QList<QByteArray> got;
        connect(m_device.get(), &MqttClient::messageReceived, this,
                [&](const QString &topic, const QByteArray &payload) {
                    if (topic == QLatin1String("su/outlet1/tok15/client"))
                        got << payload;
                });
        QSignalSpy subscribed(m_device.get(), &MqttClient::subscribed);
        QVERIFY(m_device->subscribe({"su/outlet1/tok15/client"}));
        QTRY_COMPARE_WITH_TIMEOUT(subscribed.count(), 1, 5000);
        // The tk for token "tok15", product "outlet1" and command "SW".
        const QString tk = CommonController::getTK("tok15", "outlet1", "SW");
        // The session publishes the command object as JSON text on the device's client topic.
        QVERIFY(m_state->officePublishTopic("su/outlet1/tok15/client", {{"c", "SW"}, {"on", 1}, {"tk", tk}}));
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
        const QJsonObject cmd = obj(got.first());
        QCOMPARE(cmd.value("c").toString(), QStringLiteral("SW"));
        QCOMPARE(cmd.value("on").toInt(), 1);
        QCOMPARE(cmd.value("tk").toString(), tk);
    }

    void cleanupTestCase()
    {
        // The clients and the session are closed before the broker stops.
        m_device.reset();
        m_watcher.reset();
        m_state.reset();
        m_broker.stop();
    }
};

QTEST_GUILESS_MAIN(TestMqttProtocol)
#include "tst_mqtt_protocol.moc"
