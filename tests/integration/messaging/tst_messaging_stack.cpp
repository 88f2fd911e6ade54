// The device message state against the local stack: the demo user's broker credentials from
// sign-in, the application's configuration of the stack, and the simulated devices answering.
#include "StackClient.h"
#include "TestSupport.h"
#include "core/Config.h"
#include "messaging/MQTTState.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace stacktest;

// initTestCase signs in once and fills the broker credentials, user id and device list that both
// tests read; each test then builds its own MQTTState, so neither depends on the other's
// connection.
class TestMessagingStack : public QObject
{
    Q_OBJECT

private:
    // A device's product name and token, from which its record key and topics follow; product "p"
    // with token "t" gives key "p_t", server topic "su/p/t/server" and client topic
    // "su/p/t/client".
    struct Device
    {
        QString productName;
        QString token;
        QString uuid() const { return productName + QLatin1Char('_') + token; }
        // The server topic is the one subscribed to, while state requests go out on the client
        // topic.
        QString server() const { return QStringLiteral("su/%1/%2/server").arg(productName, token); }
        QString client() const { return QStringLiteral("su/%1/%2/client").arg(productName, token); }
    };

    Stack m_stack;
    // Kept as a member so the temporary store directory lasts for the whole test case.
    QTemporaryDir m_storeDir;
    QString m_brokerUser;
    QString m_brokerPass;
    qint64 m_uid = 0;
    QList<Device> m_devices;

private slots:
    void initTestCase()
    {
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
        TestSupport::freshStore(m_storeDir);
        const QString err = Config::load(m_stack.dir + QStringLiteral("/app/config.json"));
        QVERIFY2(err.isEmpty(), qPrintable(err));

        const Reply in =
            call(m_stack, "user/signin", {{"telphone", m_stack.demo.phone}, {"password", m_stack.demo.password}});
        const QJsonObject user = in.body().toObject();
        m_uid = user.value("uid").toInteger();
        m_brokerUser = user.value("auth").toObject().value("user").toString();
        m_brokerPass = user.value("auth").toObject().value("pass").toString();
        // Both tests connect with these, so an empty user or password stops the run here.
        QVERIFY(!m_brokerUser.isEmpty() && !m_brokerPass.isEmpty());
        const Reply list = call(m_stack, "device/device_list_v2", {}, user.value("token").toString());
        for (const QJsonValue &v : list.body().toObject().value("deviceList").toArray()) {
            const QJsonObject d = v.toObject();
            // Entries without a product name or token are skipped, since both are needed to build
            // the key and topics.
            if (!d.value("productName").toString().isEmpty() && !d.value("token").toString().isEmpty())
                m_devices << Device{d.value("productName").toString(), d.value("token").toString()};
        }
        // With no devices, devicesComeOnline would pass without checking anything.
        QVERIFY(!m_devices.isEmpty());
    }

    void cleanupTestCase() { releaseNetwork(); }

    // Signed in with the stack's credentials, every device of the list comes online through the
    // state's records after a state request on its client topic.
    void devicesComeOnline()
    {
        MQTTState state;
        QStringList topics{QStringLiteral("user/%1/client").arg(m_uid)};
        for (const Device &d : std::as_const(m_devices))
            topics << d.server();
        state.setTopics(topics);
        state.connectOfficeServer(m_brokerUser, m_brokerPass);
        // The wait ends on any non-zero state, so a refused connection (-1) fails at once with the
        // client's last error instead of waiting out the timeout.
        QTRY_VERIFY_WITH_TIMEOUT(state.mqttConnectState() != 0, 15000);
        QVERIFY2(state.mqttConnectState() == 1, qPrintable(state.officeClient()->lastError()));

        // Up to 30 rounds 500 ms apart, about 15 s: each round asks again only the devices not yet
        // online and stops early once all are.
        for (int round = 0; round < 30; ++round) {
            bool all = true;
            for (const Device &d : std::as_const(m_devices)) {
                const SubDataModel *r = state.liveState(d.uuid());
                if (r && r->onStatus() == 1)
                    continue;
                all = false;
                state.officePublishTopic(d.client(), {{"c", "M"}, {"tk", commandToken(d.token, d.productName, "M")}});
            }
            if (all)
                break;
            QTest::qWait(500);
        }
        for (const Device &d : std::as_const(m_devices)) {
            const SubDataModel *r = state.liveState(d.uuid());
            QVERIFY2(r && r->onStatus() == 1, qPrintable(d.uuid()));
            // The last message's "t" must echo the "M" request, so the record came from the
            // device's answer.
            QCOMPARE(r->lastMsg().value("t").toString(), QStringLiteral("M"));
        }
        state.stopOfficeServer();
        QCOMPARE(state.mqttConnectState(), -1);
    }

    // Wrong broker credentials leave the state disconnected.
    void wrongCredentials()
    {
        MQTTState state;
        state.connectOfficeServer(m_brokerUser, QStringLiteral("not-the-password"));
        // Waiting for -1 rather than for anything but 1 requires a definite refusal, not merely a
        // slow connection.
        QTRY_COMPARE_WITH_TIMEOUT(state.mqttConnectState(), -1, 15000);
        QVERIFY(!state.officeClient()->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestMessagingStack)
#include "tst_messaging_stack.moc"
