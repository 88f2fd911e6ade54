// The broker session against a real mosquitto with TLS, a password file and an ACL: connecting,
// refusals (credentials, untrusted or misnamed certificates), automatic reconnection after the broker
// dies, sign-out, publishing with QoS and retain, the will, and that every callback arrives on the UI
// thread.
#include "LocalBroker.h"
#include "TestSupport.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "messaging/MQTTState.h"
#include "messaging/MqttClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <iostream>

namespace {

const QString kUser = QStringLiteral("alice");
const QString kPass = QStringLiteral("alice-broker-secret");
const QString kDevice = QStringLiteral("device");
const QString kDevicePass = QStringLiteral("device-broker-secret");

// Records every value the connection state takes.
class StateLog : public QObject
{
public:
    explicit StateLog(MQTTState *state)
        : m_state(state)
    {
        connect(state, &MQTTClass::mqttConnectStateChanged, this, [this] { values << m_state->mqttConnectState(); });
    }
    QList<int> values;

private:
    MQTTState *m_state;
};

} // namespace

class TestMqttSession : public QObject
{
    Q_OBJECT

private:
    LocalBroker m_broker;
    QTemporaryDir m_storeDir;

    std::unique_ptr<MQTTState> newState()
    {
        auto state = std::make_unique<MQTTState>();
        state->setHost(QStringLiteral("127.0.0.1"));
        state->setPort(m_broker.port());
        state->setSecure(true);
        MqttClient::Options fast;
        fast.reconnectMinSeconds = 1;
        fast.reconnectMaxSeconds = 2;
        state->setClientTemplate(fast);
        return state;
    }

    // A client of the good listener, trusting the broker's CA.
    MqttClient::Options clientOptions(const QString &id, const QString &user, const QString &password) const
    {
        MqttClient::Options o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = m_broker.port();
        o.clientId = id;
        o.userName = user;
        o.password = password;
        o.caFile = m_broker.caFile();
        return o;
    }

    std::unique_ptr<MqttClient> deviceClient(const QString &id)
    {
        auto c = std::make_unique<MqttClient>(clientOptions(id, kDevice, kDevicePass));
        c->open();
        return c;
    }

    bool ensureBroker()
    {
        if (m_broker.running())
            return true;
        const QString err = m_broker.start();
        if (!err.isEmpty())
            qWarning() << err;
        return err.isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_storeDir.isValid());
        TestSupport::freshStore(m_storeDir);
        const QString err = m_broker.prepare({
            {kUser, kPass, {"topic readwrite su/#", "topic read user/7/client"}},
            {kDevice, kDevicePass, {"topic readwrite su/#", "topic write user/#"}},
        });
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(ensureBroker());
        Config::set(QStringLiteral("caFile"), m_broker.caFile());
    }

    void init() { QVERIFY(ensureBroker()); }

    void connects()
    {
        auto state = newState();
        StateLog log(state.get());
        QCOMPARE(state->mqttConnectState(), -1);
        QVERIFY(!state->officeClient());

        const int before = m_broker.logCount("New client connected");
        state->connectOfficeServer(kUser, kPass);
        QCOMPARE(state->mqttConnectState(), 0); // the attempt runs without blocking
        // A second call while connecting does nothing.
        state->connectOfficeServer(kUser, kPass);
        QTRY_VERIFY_WITH_TIMEOUT(state->mqttConnectState() != 0, 10000);
        QVERIFY2(state->mqttConnectState() == 1,
                 qPrintable(state->officeClient()->lastError() + QLatin1Char('\n') + m_broker.log()));
        QCOMPARE(log.values, (QList<int>{0, 1}));
        QVERIFY(state->officeClient());
        QVERIFY(state->officeClient()->isConnected());
        QCOMPARE(state->clients().keys(), QStringList{state->registryKey()});
        QVERIFY(state->pongRunning());

        // While connected, connecting again changes nothing.
        MqttClient *client = state->officeClient();
        state->connectOfficeServer(kUser, kPass);
        QCOMPARE(state->officeClient(), client);
        QTest::qWait(300);
        QCOMPARE(m_broker.logCount("New client connected") - before, 1);
        // The broker saw the protocol and parameters the session promises (mosquitto writes MQTT
        // 3.1.1 as "p2"): clean session, keep-alive 3 s, the user name.
        const QString line = m_broker.log().section("New client connected", -1).section('\n', 0, 0);
        QVERIFY2(line.contains("p2") && line.contains("c1") && line.contains("k3") && line.contains("u'alice'"),
                 qPrintable(line));
        QVERIFY2(line.contains(state->getClientId(QString())), qPrintable(line));
    }

    void refusedLogin_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << kUser << QStringLiteral("not-the-secret");
        QTest::newRow("unknown user") << QStringLiteral("mallory") << kPass;
    }

    void refusedLogin()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        auto state = newState();
        StateLog log(state.get());
        const int before = m_broker.logCount("New connection from");
        state->connectOfficeServer(user, password);
        QTRY_COMPARE_WITH_TIMEOUT(log.values, (QList<int>{0, -1}), 10000);
        QVERIFY(!state->officeClient()->isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(m_broker.log().contains("not authorised"), 5000);
        QVERIFY(!state->pongRunning());
        // Nothing tries again on a timer: a window longer than the reconnection delays stays quiet.
        QTest::qWait(4000);
        QCOMPARE(log.values, (QList<int>{0, -1}));
        QCOMPARE(m_broker.logCount("New connection from") - before, 1);

        // The next explicit call tries again (and succeeds with the right password).
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        QCOMPARE(state->clients().size(), 1);
    }

    void untrustedServer_data()
    {
        QTest::addColumn<int>("which"); // 0 rogue CA, 1 wrong host name, 2 good listener without the extra CA
        QTest::addColumn<QString>("caFile");
        QTest::newRow("certificate from an unknown CA") << 0 << QString();
        QTest::newRow("certificate for another host") << 1 << QString();
        QTest::newRow("private CA not trusted") << 2 << QStringLiteral("none");
    }

    void untrustedServer()
    {
        QFETCH(int, which);
        QFETCH(QString, caFile);
        auto state = newState();
        state->setPort(which == 0 ? m_broker.roguePort() : which == 1 ? m_broker.wrongNamePort() : m_broker.port());
        if (caFile == QStringLiteral("none"))
            Config::set(QStringLiteral("caFile"), QString());
        StateLog log(state.get());
        state->connectOfficeServer(kUser, kPass);
        Config::set(QStringLiteral("caFile"), m_broker.caFile());
        QTRY_COMPARE_WITH_TIMEOUT(log.values, (QList<int>{0, -1}), 10000);
        QVERIFY(!state->officeClient()->isConnected());
        QTest::qWait(2500);
        QCOMPARE(log.values, (QList<int>{0, -1}));
    }

    void noCredentialsNoConnection()
    {
        auto state = newState();
        state->connectOfficeServer(QString(), kPass);
        state->connectOfficeServer(kUser, QString());
        QCOMPARE(state->mqttConnectState(), -1);
        QVERIFY(state->clients().isEmpty());
        // Publishing and subscribing without a session are dropped quietly.
        QVERIFY(!state->officePublishTopic("su/outlet1/x/client", {{"c", "M"}}));
        state->setTopics({"su/outlet1/x/server"});
        state->officeSubscribeTopic();
        QCOMPARE(state->mqttConnectState(), -1);
    }

    // Topics given before the session is up are subscribed once it is.
    void subscribesOnceConnected()
    {
        auto state = newState();
        state->setSubscribeRetryInterval(200);
        state->setTopics({"user/7/client", "su/outlet1/early/server"});
        state->officeSubscribeTopic(); // not connected: tried again later
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);

        auto device = deviceClient("dev-early");
        QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
        // Bounded: the subscription may still be on its way when the first message goes out.
        for (int i = 0; i < 50 && !state->liveState("outlet1_early"); ++i) {
            device->publish("su/outlet1/early/server", R"({"t":"M","n":1})");
            QTest::qWait(100);
        }
        QVERIFY(state->liveState("outlet1_early"));
        QCOMPARE(state->liveState("outlet1_early")->onStatus(), 1);
        device->publish("user/7/client", R"({"t":"MSG"})");
        QTRY_VERIFY_WITH_TIMEOUT(state->liveState("7_client"), 5000);
    }

    // The broker dies and comes back: reconnecting (0), connected (1), and subscribed again.
    void reconnectsAndResubscribes()
    {
        auto state = newState();
        StateLog log(state.get());
        state->setTopics({"user/7/client", "su/pcHealth1/back/server"});
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        MqttClient *client = state->officeClient();

        m_broker.kill();
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 0, 10000);
        QVERIFY(!state->pongRunning());
        QVERIFY(!state->officePublishTopic("su/pcHealth1/back/client", {{"c", "M"}})); // dropped, no throw
        QTest::qWait(1500); // a few failed reconnection attempts
        QCOMPARE(state->mqttConnectState(), 0);

        QVERIFY(ensureBroker());
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 15000);
        QCOMPARE(state->officeClient(), client); // the same client came back by itself
        QVERIFY(state->pongRunning());
        QCOMPARE(log.values.mid(0, 3), (QList<int>{0, 1, 0}));
        QCOMPARE(log.values.last(), 1);
        QVERIFY(!log.values.contains(-1));

        auto device = deviceClient("dev-back");
        QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
        for (int i = 0; i < 50 && !state->liveState("pcHealth1_back"); ++i) {
            device->publish("su/pcHealth1/back/server", R"({"t":"M","pw":1})");
            QTest::qWait(100);
        }
        QVERIFY2(state->liveState("pcHealth1_back"), "a message published after the restart did not arrive");
        QCOMPARE(state->liveState("pcHealth1_back")->lastMsg().value("pw").toInt(), 1);
    }

    void stopEndsTheSession()
    {
        auto state = newState();
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        MqttClient *client = state->officeClient();
        StateLog log(state.get());
        const int connections = m_broker.logCount("New connection from");

        state->stopOfficeServer();
        QCOMPARE(state->mqttConnectState(), -1);
        QVERIFY(!state->pongRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!client->isConnected(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_broker.log().contains("disconnected"), 5000);
        QTest::qWait(3000);
        QCOMPARE(log.values, (QList<int>{-1}));
        QCOMPARE(m_broker.logCount("New connection from"), connections);
        QCOMPARE(state->clients().size(), 1); // the entry stays, disconnected
        QVERIFY(!state->officePublishTopic("su/outlet1/x/client", {{"c", "M"}}));

        // Sign-in again right away (also how a rebind reconnects): a new client.
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        QVERIFY(state->officeClient() != client);
    }

    // Two installations of the same brand on the same machine (two OS users, two data folders):
    // each has its own client id, both stay connected, and each keeps its id across restarts.
    void twoInstallationsOfOneMachineStayConnected()
    {
        QTemporaryDir dirA, dirB;
        QVERIFY(dirA.isValid() && dirB.isValid());
        const QString storeA = QDir(dirA.path()).filePath("settings.json");
        const QString storeB = QDir(dirB.path()).filePath("settings.json");

        CacheUtils::open(storeA);
        auto a = newState();
        const QString idA = a->getClientId(QString());
        a->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(a->mqttConnectState(), 1, 10000);
        CacheUtils::instance()->flush();

        CacheUtils::open(storeB);
        auto b = newState();
        const QString idB = b->getClientId(QString());
        QVERIFY2(idA != idB, qPrintable(idA));
        QVERIFY(idA.size() <= 23 && idB.size() <= 23);
        QSignalSpy aChanged(a.get(), &MQTTClass::mqttConnectStateChanged);
        const int takeOvers = m_broker.logCount("already connected");
        b->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(b->mqttConnectState(), 1, 10000);
        QSignalSpy bChanged(b.get(), &MQTTClass::mqttConnectStateChanged);
        // Longer than a keep-alive round: a take-over would have dropped one of them by now.
        QVERIFY(!aChanged.wait(4000));
        QCOMPARE(bChanged.count(), 0);
        QCOMPARE(a->mqttConnectState(), 1);
        QCOMPARE(b->mqttConnectState(), 1);
        QCOMPARE(m_broker.logCount("already connected"), takeOvers);

        a->stopOfficeServer();
        b->stopOfficeServer();
        CacheUtils::instance()->flush();
        CacheUtils::open(storeA);
        QCOMPARE(newState()->getClientId(QString()), idA);
        TestSupport::freshStore(m_storeDir);
    }

    // Stopping right after a reconnection attempt started, and stop-then-connect in one go.
    void stopWhileReconnecting()
    {
        auto state = newState();
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        m_broker.kill();
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 0, 10000);
        state->stopOfficeServer();
        QCOMPARE(state->mqttConnectState(), -1);
        const QString id = state->getClientId(QString());

        QVERIFY(ensureBroker());
        const int connected = m_broker.logCount("New client connected");
        QTest::qWait(4000); // longer than the reconnection delay
        QCOMPARE(state->mqttConnectState(), -1);
        QCOMPARE(m_broker.logCount("New client connected"), connected);

        state->stopOfficeServer();
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        state->stopOfficeServer();
        state->connectOfficeServer(kUser, kPass); // stop then connect at once, as after a rebind
        QCOMPARE(state->mqttConnectState(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        QTest::qWait(500);
        QCOMPARE(state->mqttConnectState(), 1); // the old client's goodbye does not touch the new one
        Q_UNUSED(id)
    }

    void publishesWithQosAndRetain()
    {
        auto state = newState();
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);

        const QString topic = QStringLiteral("su/outlet1/retained/client");
        QVERIFY(state->officePublishTopic(topic, {{"c", "SP"}, {"m", 3}, {"st", 3600}, {"srt", 1}}, 1, true));
        QVERIFY(state->officePublishTopic("su/outlet1/plain/client", {{"c", "M"}}));

        // An independent subscriber that connects afterwards gets the retained message at QoS 1.
        QProcess sub;
        sub.start("mosquitto_sub",
                  m_broker.tlsArguments(kDevice, kDevicePass)
                      + QStringList{"-t", topic, "-q", "1", "-C", "1", "-W", "10", "-F", "%r %q %p"});
        QVERIFY(sub.waitForFinished(15000));
        const QByteArray out = sub.readAllStandardOutput().trimmed();
        QVERIFY2(out.startsWith("1 1 "), out.constData());
        const QJsonObject got = QJsonDocument::fromJson(out.mid(4)).object();
        QCOMPARE(got.value("c").toString(), QStringLiteral("SP"));
        QCOMPARE(got.value("st").toInt(), 3600);

        // Clear the retained message.
        QVERIFY(state->officeClient()->publish(topic, QByteArray(), 1, true));
    }

    // Paho calls back on its own threads; everything the application sees is on the UI thread.
    void callbacksOnTheUiThread()
    {
        auto state = newState();
        state->setTopics({"su/outlet1/thread/server"});
        QThread *ui = QThread::currentThread();
        int wrong = 0, seen = 0;
        auto check = [&] {
            ++seen;
            if (QThread::currentThread() != ui)
                ++wrong;
        };
        connect(state.get(), &MQTTClass::mqttConnectStateChanged, this, check, Qt::DirectConnection);
        connect(state.get(), &MQTTClass::liveStateChanged, this, check, Qt::DirectConnection);
        state->connectOfficeServer(kUser, kPass);
        QTRY_COMPARE_WITH_TIMEOUT(state->mqttConnectState(), 1, 10000);
        auto device = deviceClient("dev-thread");
        connect(device.get(), &MqttClient::connected, this, check, Qt::DirectConnection);
        QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
        for (int i = 0; i < 50 && !state->liveState("outlet1_thread"); ++i) {
            device->publish("su/outlet1/thread/server", R"({"t":"M"})");
            QTest::qWait(100);
        }
        QVERIFY(state->liveState("outlet1_thread"));
        QVERIFY(seen >= 3);
        QCOMPARE(wrong, 0);
    }

    // A device status is a few hundred bytes: messages far larger are dropped as they arrive, before
    // anything copies or parses them, and the messages after them still come through.
    void oversizedMessagesDropped()
    {
        MqttClient app(clientOptions(QStringLiteral("app-big"), kUser, kPass));
        QSignalSpy received(&app, &MqttClient::messageReceived);
        QSignalSpy subscribed(&app, &MqttClient::subscribed);
        QVERIFY(app.open());
        QTRY_VERIFY_WITH_TIMEOUT(app.isConnected(), 10000);
        const QString topic = QStringLiteral("su/outlet1/big/server");
        QVERIFY(app.subscribe({topic}));
        QTRY_COMPARE_WITH_TIMEOUT(subscribed.count(), 1, 10000);
        auto device = deviceClient("dev-big");
        QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);

        const QByteArray big(1024 * 1024, 'x');
        const QByteArray status(R"({"t":"M","s":1})");
        for (int i = 0; i < 20; ++i)
            QVERIFY(device->publish(topic, big));
        QVERIFY(device->publish(topic, status));
        auto statusArrived = [&] {
            for (const QList<QVariant> &args : std::as_const(received)) {
                if (args.at(1).toByteArray() == status)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(statusArrived(), 20000);
        QCOMPARE(received.count(), 1);
        QCOMPARE(app.droppedMessages(), 20);
        QVERIFY(app.isConnected());
    }

    // The system's trust store counts beside a configured extra CA. The system's store is the file
    // SSL_CERT_FILE names, holding the broker's CA or a CA that did not sign it.
    void systemStoreBesideTheExtraCa_data()
    {
        QTest::addColumn<bool>("brokerCaInSystemStore");
        QTest::addColumn<QString>("extraCa"); // "other": a CA that did not sign the broker
        QTest::addColumn<bool>("connects");
        QTest::newRow("system store and another extra CA") << true << QStringLiteral("other") << true;
        QTest::newRow("system store, no extra CA") << true << QString() << true;
        QTest::newRow("other system store, another extra CA") << false << QStringLiteral("other") << false;
        QTest::newRow("other system store, the broker's CA as the extra") << false << QStringLiteral("broker") << true;
    }

    void systemStoreBesideTheExtraCa()
    {
        QFETCH(bool, brokerCaInSystemStore);
        QFETCH(QString, extraCa);
        QFETCH(bool, connects);
        QTemporaryDir store;
        QVERIFY(store.isValid());
        const QString storeFile = store.filePath(QStringLiteral("system.pem"));
        QVERIFY(QFile::copy(brokerCaInSystemStore ? m_broker.caFile() : m_broker.rogueCaFile(), storeFile));
        const QByteArray before = qgetenv("SSL_CERT_FILE");
        const bool hadBefore = qEnvironmentVariableIsSet("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", QFile::encodeName(storeFile));
        auto restore = qScopeGuard([&] {
            if (hadBefore)
                qputenv("SSL_CERT_FILE", before);
            else
                qunsetenv("SSL_CERT_FILE");
        });

        MqttClient::Options o = clientOptions(QStringLiteral("app-trust"), kUser, kPass);
        o.caFile = extraCa == QLatin1String("other") ? m_broker.rogueCaFile()
            : extraCa == QLatin1String("broker")     ? m_broker.caFile()
                                                     : QString();
        MqttClient app(o);
        QSignalSpy failed(&app, &MqttClient::connectFailed);
        QVERIFY(app.open());
        if (connects) {
            QTRY_VERIFY_WITH_TIMEOUT(app.isConnected(), 10000);
        } else {
            QVERIFY(failed.wait(10000));
            QVERIFY(!app.isConnected());
        }
        app.close();
    }

    // The client library's will goes out when a client vanishes without a goodbye.
    void willOnAbruptEnd()
    {
        auto watcher = deviceClient("will-watcher");
        QTRY_VERIFY_WITH_TIMEOUT(watcher->isConnected(), 10000);
        QList<QByteArray> got;
        connect(watcher.get(), &MqttClient::messageReceived, this,
                [&](const QString &, const QByteArray &payload) { got << payload; });
        QSignalSpy subscribed(watcher.get(), &MqttClient::subscribed);
        QVERIFY(watcher->subscribe({"su/pcHealth1/will/server"}, 1));
        QTRY_COMPARE_WITH_TIMEOUT(subscribed.count(), 1, 5000);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--will-child", QString::number(m_broker.port()), m_broker.caFile(), kDevice, kDevicePass});
        QVERIFY(child.waitForStarted(5000));
        QVERIFY(child.waitForReadyRead(15000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("connected"));
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 10000);
        QCOMPARE(QJsonDocument::fromJson(got.first()).object().value("t").toString(), QStringLiteral("APPOFF"));
    }

    void cleanupTestCase() { m_broker.stop(); }
};

// The child of willOnAbruptEnd: connects with a will, says so, and waits to be killed.
static int willChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MqttClient::Options o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = QString::fromLocal8Bit(argv[2]).toInt();
    o.caFile = QString::fromLocal8Bit(argv[3]);
    o.userName = QString::fromLocal8Bit(argv[4]);
    o.password = QString::fromLocal8Bit(argv[5]);
    o.clientId = QStringLiteral("will-child");
    o.willTopic = QStringLiteral("su/pcHealth1/will/server");
    o.willPayload = R"({"t":"APPOFF"})";
    o.willQos = 1;
    MqttClient client(o);
    QObject::connect(&client, &MqttClient::connected, [] { std::cout << "connected" << std::endl; });
    QObject::connect(&client, &MqttClient::connectFailed, [](const QString &why) {
        std::cout << "failed " << why.toStdString() << std::endl;
        QCoreApplication::exit(1);
    });
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(2); }); // never outlive the test
    client.open();
    return app.exec();
}

int main(int argc, char **argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--will-child") == 0)
        return willChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestMqttSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mqtt_session.moc"
