// The broker and the simulated devices over real TLS: each user reaches only his own devices'
// topics, and the devices answer state requests and carry out commands with a valid command token.
#include "StackClient.h"

#include <QJsonArray>
#include <QtTest>

using namespace stacktest;

namespace {

// Addresses one device on the broker: every test publishes commands to client() and reads the
// device's answers and status reports from server().
struct Device
{
    QString productName;
    QString token;
    // For product "outlet1" and token "abc" this gives "su/outlet1/abc/server".
    QString server() const { return QStringLiteral("su/%1/%2/server").arg(productName, token); }
    QString client() const { return QStringLiteral("su/%1/%2/client").arg(productName, token); }
    // Adds the command code as "c" and a token computed for that same code as "tk", replacing any
    // c or tk already in extra; since the token covers the code, one made for "M" does not fit
    // "SW".
    QJsonObject cmd(const QString &code, QJsonObject extra = {}) const
    {
        extra.insert("c", code);
        extra.insert("tk", commandToken(token, productName, code));
        return extra;
    }
};

// What one signed-in account needs: its cloud session token, the broker credentials from the
// sign-in record, and its devices split into own and shared.
struct Session
{
    QString token;
    QString brokerUser;
    QString brokerPass;
    // QHash::insert replaces, so with two own devices of one type only the last one listed is
    // kept.
    QHash<QString, Device> own; // by product type, own devices only
    QList<Device> shared;
};

// Reads messages until one on `topic` satisfies `pred`; at most `limit` messages or 15 s.
std::optional<QJsonObject> waitFor(Broker &b, const QString &topic,
                                   const std::function<bool(const QJsonObject &)> &pred,
                                   QList<QPair<QString, QJsonObject>> *seen = nullptr)
{
    QElapsedTimer t;
    t.start();
    // Each empty 500 ms poll also uses one of the 200 tries; 200 tries could take 100 s, so the 15
    // s limit ends a fruitless wait first.
    for (int i = 0; i < 200 && t.elapsed() < 15000; ++i) {
        const auto m = b.next(500);
        if (!m)
            continue;
        // Records every message read, including those on other topics and the matching one itself,
        // so callers can check everything that arrived up to the match.
        if (seen)
            seen->append(*m);
        if (m->first == topic && pred(m->second))
            return m->second;
    }
    return std::nullopt;
}

// Status reports carry "t":"M", the same code as the state request.
bool isStatus(const QJsonObject &m)
{
    return m.value("t").toString() == "M";
}

} // namespace

class TestStackBroker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { releaseNetwork(); }
    void foreignDeviceTopicsAreRefused();
    void devicesAnswerAndSwitch_data();
    void devicesAnswerAndSwitch();
    void wrongCommandTokenIsIgnored();
    void pcClientPushesWhileAsked();
    void firmwareUpdateReportsProgress();

private:
    Session open(const Account &a);

    Stack m_stack;
    Session m_demo;
    Session m_friend;
};

// Signs in without a device object and takes the broker user and password from the record's auth
// member; a refused sign-in leaves every field empty and no devices listed.
Session TestStackBroker::open(const Account &a)
{
    Session s;
    const Reply in = call(m_stack, "user/signin", {{"telphone", a.phone}, {"password", a.password}});
    const QJsonObject user = in.body().toObject();
    s.token = user.value("token").toString();
    s.brokerUser = user.value("auth").toObject().value("user").toString();
    s.brokerPass = user.value("auth").toObject().value("pass").toString();
    const Reply list = call(m_stack, "device/device_list_v2", {}, s.token);
    for (const QJsonValue &v : list.body().toObject().value("deviceList").toArray()) {
        const QJsonObject d = v.toObject();
        const Device dev{d.value("productName").toString(), d.value("token").toString()};
        // Any non-zero share marks a device shared with this user; shared devices never enter own,
        // so a lookup by type reaches only the account's own devices.
        if (d.value("share").toInt())
            s.shared << dev;
        else
            s.own.insert(d.value("type").toString(), dev);
    }
    return s;
}

// Both accounts must own an outlet: foreignDeviceTopicsAreRefused pairs the two outlets and other
// tests switch the demo one.
void TestStackBroker::initTestCase()
{
    m_stack = Stack::load();
    QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
    m_demo = open(m_stack.demo);
    m_friend = open(m_stack.friendAccount);
    QVERIFY(m_demo.own.contains("POWER_SWITCH"));
    QVERIFY(m_friend.own.contains("POWER_SWITCH"));
}

void TestStackBroker::foreignDeviceTopicsAreRefused()
{
    // Distinct client ids for the sessions below, since a second MQTT connection with the same id
    // takes over the first.
    const Device foreign = m_friend.own.value("POWER_SWITCH"); // the friend's outlet, not shared
    const Device mine = m_demo.own.value("POWER_SWITCH");
    Broker demo(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-acl-demo");
    Broker fr(m_stack, m_friend.brokerUser, m_friend.brokerPass, "it-acl-friend");
    QVERIFY2(demo.connected(), qPrintable(demo.error()));
    QVERIFY2(fr.connected(), qPrintable(fr.error()));

    // Wrong credentials get no session at all.
    Broker intruder(m_stack, m_demo.brokerUser, "wrong-password", "it-acl-intruder");
    QVERIFY(!intruder.connected());

    // The broker may grant the subscription, but it delivers nothing from the foreign topic.
    demo.subscribe(foreign.server());
    // Return values are ignored for the demo session: the check is on what gets delivered, not on
    // what the broker grants.
    demo.subscribe(mine.server());
    fr.subscribe(foreign.server());

    // The foreign device speaks (its owner hears it) ...
    QVERIFY(fr.publish(foreign.client(), foreign.cmd("M")));
    // The owner hearing the foreign device shows it is alive, so silence towards the demo user
    // comes from the access rules and not from a stopped device.
    const auto before = waitFor(fr, foreign.server(), isStatus);
    QVERIFY(before);
    // ... and then the demo user's own device; everything the demo user receives up to its answer
    // must come from his own device.
    QVERIFY(demo.publish(mine.client(), mine.cmd("M")));
    QList<QPair<QString, QJsonObject>> seen;
    QVERIFY(waitFor(demo, mine.server(), isStatus, &seen));
    for (const auto &m : seen)
        QCOMPARE(m.first, mine.server());

    // A command published on the foreign device's topic never reaches it.
    const int psBefore = before->value("ps").toInt();
    // Asking for the opposite of the reported state makes a delivered command visible: with ps 1
    // it sends on 0, so a later status still at 1 shows the command never arrived.
    QVERIFY(demo.publish(foreign.client(), foreign.cmd("SW", {{"on", psBefore ? 0 : 1}})));
    QVERIFY(fr.publish(foreign.client(), foreign.cmd("M")));
    const auto after = waitFor(fr, foreign.server(), isStatus);
    QVERIFY(after);
    QCOMPARE(after->value("ps").toInt(), psBefore);

    // Nor may a user speak on another user's topic.
    demo.subscribe(QStringLiteral("user/%1/client").arg(m_friend.brokerUser.mid(1)));
    // The broker user has the form "u<uid>", so mid(1) drops the "u": "u42" gives
    // "user/42/client".
    QVERIFY(fr.subscribe(QStringLiteral("user/%1/client").arg(m_friend.brokerUser.mid(1))) >= 0);
    QVERIFY(demo.publish(QStringLiteral("user/%1/client").arg(m_friend.brokerUser.mid(1)), {{"t", "X"}}));
    QVERIFY(fr.publish(foreign.client(), foreign.cmd("M")));
    QList<QPair<QString, QJsonObject>> friendSeen;
    QVERIFY(waitFor(fr, foreign.server(), isStatus, &friendSeen));
    // Nothing on a user topic may reach the friend before his device's status, so the demo user's
    // publish there was not delivered to him.
    for (const auto &m : friendSeen)
        QVERIFY(!m.first.startsWith("user/"));
}

// Each row sends one SW command and waits for a status whose member equals expected. The card rows
// send identical commands with opposite expectations, so they rely on running in the listed order
// and on each command flipping the value.
void TestStackBroker::devicesAnswerAndSwitch_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("command");
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("expected");
    QTest::newRow("outlet on") << "POWER_SWITCH" << QJsonObject{{"on", 1}} << "ps" << 1;
    QTest::newRow("outlet off") << "POWER_SWITCH" << QJsonObject{{"on", 0}} << "ps" << 0;
    QTest::newRow("wall switch on") << "LED_SWITCH" << QJsonObject{{"s", 2}} << "ps" << 1;
    QTest::newRow("wall switch off") << "LED_SWITCH" << QJsonObject{{"s", 1}} << "ps" << 0;
    QTest::newRow("card power lock on") << "BOOT_SWITCH" << QJsonObject{{"s", 6}} << "lc" << 1;
    QTest::newRow("card power lock off") << "BOOT_SWITCH" << QJsonObject{{"s", 6}} << "lc" << 0;
    QTest::newRow("card power-on at mains") << "BOOT_SWITCH" << QJsonObject{{"s", 5}} << "au" << 1;
    QTest::newRow("card power-on at mains off") << "BOOT_SWITCH" << QJsonObject{{"s", 5}} << "au" << 0;
}

void TestStackBroker::devicesAnswerAndSwitch()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, command);
    QFETCH(QString, member);
    QFETCH(int, expected);
    const Device dev = m_demo.own.value(type);
    // Each row opens and closes its own session; the client id can repeat because the previous
    // row's Broker has already disconnected in its destructor.
    Broker b(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-sw-demo");
    QVERIFY2(b.connected(), qPrintable(b.error()));
    b.subscribe(dev.server());

    QVERIFY(b.publish(dev.client(), dev.cmd("M")));
    const auto status = waitFor(b, dev.server(), isStatus);
    QVERIFY2(status, "no status after a state request");
    // Device types report either "r" or "ps" in their status, so either one counts.
    QVERIFY(status->contains("r") || status->contains("ps"));

    QVERIFY(b.publish(dev.client(), dev.cmd("SW", command)));
    // Waits for the expected value rather than the first status, because a report sent before the
    // command took effect may come first.
    const auto switched = waitFor(
        b, dev.server(), [&](const QJsonObject &m) { return isStatus(m) && m.value(member).toInt() == expected; });
    QVERIFY2(switched, qPrintable(QStringLiteral("no status with %1 = %2").arg(member).arg(expected)));
}

void TestStackBroker::wrongCommandTokenIsIgnored()
{
    const Device dev = m_demo.own.value("POWER_SWITCH");
    Broker b(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-tk-demo");
    QVERIFY2(b.connected(), qPrintable(b.error()));
    b.subscribe(dev.server());
    QVERIFY(b.publish(dev.client(), dev.cmd("SW", {{"on", 0}})));
    QVERIFY(waitFor(b, dev.server(), [](const QJsonObject &m) { return isStatus(m) && m.value("ps").toInt() == 0; }));

    // A well-formed token, but computed for the code "M", sent with an "SW" command.
    QJsonObject forged{{"c", "SW"}, {"on", 1}, {"tk", commandToken(dev.token, dev.productName, "M")}};
    QVERIFY(b.publish(dev.client(), forged));
    QVERIFY(b.publish(dev.client(), QJsonObject{{"c", "SW"}, {"on", 1}})); // no token at all
    // "S" answers in order behind the two: every status up to its answer still shows the relay off.
    QVERIFY(b.publish(dev.client(), dev.cmd("S")));
    QList<QPair<QString, QJsonObject>> seen;
    // seen collects every message after the relay was switched off, up to the "S" answer, so any
    // status among them must still show ps 0.
    const auto info = waitFor(
        b, dev.server(), [](const QJsonObject &m) { return m.value("t").toString() == "S"; }, &seen);
    QVERIFY(info);
    QVERIFY(!info->value("v").toString().isEmpty());
    for (const auto &m : seen) {
        if (isStatus(m.second))
            QCOMPARE(m.second.value("ps").toInt(), 0);
    }
}

void TestStackBroker::pcClientPushesWhileAsked()
{
    // The PC side is addressed on the card's server topic with "t" rather than "c", and every
    // message carries a token computed for the code "M2PC".
    const Device card = m_demo.own.value("BOOT_SWITCH");
    Broker b(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-pc-demo");
    QVERIFY2(b.connected(), qPrintable(b.error()));
    b.subscribe(card.server());
    const QJsonObject start{
        {"t", "M2PC"}, {"s", "start"}, {"type", "all"}, {"tk", commandToken(card.token, card.productName, "M2PC")}};
    // QoS 0 here, so publish completes once the message is sent, without a broker acknowledgement.
    QVERIFY(b.publish(card.server(), start, 0));
    const auto summary = waitFor(b, card.server(), [](const QJsonObject &m) {
        return m.value("t").toString() == "PC2M" && m.contains("Uptime");
    });
    QVERIFY2(summary, "the PC client sent no summary");
    QVERIFY(!summary->value("v").toString().isEmpty());
    // Fixed array lengths of the summary form; the detailed answer asked for below has objects
    // inside HDD instead.
    QCOMPARE(summary->value("CPU").toArray().size(), 2);
    QCOMPARE(summary->value("RAM").toArray().size(), 3);
    QCOMPARE(summary->value("HDD").toArray().size(), 5);
    const auto shot =
        waitFor(b, card.server(), [](const QJsonObject &m) { return m.value("t").toString() == "PCSCR"; });
    QVERIFY(shot);
    // The screenshot arrives as base64 text whose decoded bytes must start with the PNG signature.
    QVERIFY(QByteArray::fromBase64(shot->value("img").toString().toLatin1()).startsWith("\x89PNG"));

    const QJsonObject detail{
        {"t", "M2PC"}, {"s", "start"}, {"type", "hdd"}, {"tk", commandToken(card.token, card.productName, "M2PC")}};
    QVERIFY(b.publish(card.server(), detail, 0));
    const auto disks = waitFor(b, card.server(), [](const QJsonObject &m) {
        // The detail answer is told apart from a summary by an object as the first HDD element;
        // unlike the summary it carries no "v".
        return m.value("t").toString() == "PC2M" && m.value("HDD").toArray().first().isObject();
    });
    QVERIFY(disks);
    QVERIFY(!disks->contains("v"));
    // Ends the push started above; the stop message needs the same M2PC token.
    QVERIFY(b.publish(card.server(),
                      {{"t", "M2PC"}, {"s", "stop"}, {"tk", commandToken(card.token, card.productName, "M2PC")}}));
}

void TestStackBroker::firmwareUpdateReportsProgress()
{
    const Device dev = m_demo.own.value("LED_SWITCH");
    Broker b(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-ota-demo");
    QVERIFY2(b.connected(), qPrintable(b.error()));
    b.subscribe(dev.server());
    // Progress arrives as "t":"O" messages whose "s" moves from "st" to "fin"; the version "cv" in
    // the final report must differ from the one in the first.
    QVERIFY(b.publish(dev.client(), dev.cmd("O")));
    const auto started = waitFor(b, dev.server(), [](const QJsonObject &m) {
        return m.value("t").toString() == "O" && m.value("s").toString() == "st";
    });
    QVERIFY(started);
    const auto finished = waitFor(b, dev.server(), [](const QJsonObject &m) {
        return m.value("t").toString() == "O" && m.value("s").toString() == "fin";
    });
    QVERIFY(finished);
    QVERIFY(finished->value("cv").toString() != started->value("cv").toString());
}

QTEST_GUILESS_MAIN(TestStackBroker)
#include "tst_stack_broker.moc"
