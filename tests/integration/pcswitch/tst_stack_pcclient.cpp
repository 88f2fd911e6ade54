// The simulated power-switch cards and their PC clients behave as the device contract says: a
// firmware update never leaves the card silent for 10 s, the PC client pushes the asked kind
// 0.5 to 1.8 s apart for as long as it is asked (not only for a minute), answers the detail kinds
// with several items, and after "unbind" signs off and stays away. The friend's laptop carries a
// battery and an outdated client.
#include "StackClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QtTest>

using namespace stacktest;

namespace {

// The identity of a card as the cloud lists it; its product name and token name both of the card's
// broker topics and feed every command token. Commands for the card go to client(); the card's
// statuses, the PC client's pushes and the messages addressed to that client all travel on
// server().
struct Card
{
    QString productName;
    QString token;
    QString name;
    QString server() const { return QStringLiteral("su/%1/%2/server").arg(productName, token); }
    QString client() const { return QStringLiteral("su/%1/%2/client").arg(productName, token); }
    // extra is taken by value, so the caller's object stays as it was; "c" and "tk" overwrite any
    // keys of the same name. The token is computed anew for each code.
    QJsonObject cmd(const QString &code, QJsonObject extra = {}) const
    {
        extra.insert("c", code);
        extra.insert("tk", commandToken(token, productName, code));
        return extra;
    }
    // A message for the PC client, action in "s". "type" is only added when given, so "stop" and
    // "unbind" go without it while "start" names the kind to push.
    QJsonObject toClient(const QString &s, const QString &type = {}) const
    {
        QJsonObject m{{"t", "M2PC"}, {"s", s}, {"tk", commandToken(token, productName, "M2PC")}};
        if (!type.isEmpty())
            m.insert("type", type);
        return m;
    }
};

// One account's broker login from the sign-in answer, with the card it owns.
struct Session
{
    QString brokerUser;
    QString brokerPass;
    Card card;
};

// A PC client push counts as a summary only when it carries "Uptime"; detail answers are told
// apart from summaries by other keys.
bool isSummary(const QJsonObject &m)
{
    return m.value("t").toString() == "PC2M" && m.contains("Uptime");
}

} // namespace

class TestStackPcClient : public QObject
{
    Q_OBJECT

    Stack m_stack;
    Session m_demo;
    Session m_friend;

    // Signs in and lists the account's devices over HTTPS. Reply codes are not checked: a refused
    // call leaves empty fields, which initTestCase catches through the card token.
    Session open(const Account &account)
    {
        Session s;
        const Reply in = call(m_stack, "user/signin", {{"telphone", account.phone}, {"password", account.password}});
        const QJsonObject user = in.body().toObject();
        s.brokerUser = user.value("auth").toObject().value("user").toString();
        s.brokerPass = user.value("auth").toObject().value("pass").toString();
        const Reply list = call(m_stack, "device/device_list_v2", {}, user.value("token").toString());
        for (const QJsonValue &v : list.body().toObject().value("deviceList").toArray()) {
            const QJsonObject d = v.toObject();
            // Only the account's own switch (share 0) is taken; with several, the last one listed
            // wins.
            if (d.value("type").toString() == "BOOT_SWITCH" && d.value("share").toInt() == 0)
                s.card = Card{d.value("productName").toString(), d.value("token").toString(),
                              d.value("deviceName").toString()};
        }
        return s;
    }

    // The messages on the card's server topic for a while (at most limit messages).
    QList<QPair<qint64, QJsonObject>> listen(Broker &b, int ms, int limit = 2000)
    {
        // Each entry is stamped with the milliseconds since listening began, so gaps between
        // entries can be measured directly.
        QList<QPair<qint64, QJsonObject>> out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && out.size() < limit) {
            // Waits only for what is left of the window, and at least 1 ms so the last wait is
            // never zero. Example: ms 500 with 499 elapsed waits 1 ms.
            const auto m = b.next(int(qMax<qint64>(1, ms - t.elapsed())));
            if (m)
                out << qMakePair(t.elapsed(), m->second);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The stack is named by the VANDU_STACK_DIR environment variable; valid() fails when it
        // names no running stack.
        m_stack = Stack::load();
        QVERIFY2(m_stack.valid(), "VANDU_STACK_DIR does not name a running stack");
        m_demo = open(m_stack.demo);
        m_friend = open(m_stack.friendAccount);
        QVERIFY(!m_demo.card.token.isEmpty());
        QVERIFY(!m_friend.card.token.isEmpty());
    }

    void cleanupTestCase() { releaseNetwork(); }

    // Statuses keep coming through a firmware update: never 10 s without one.
    void firmwareUpdateKeepsStatusesComing()
    {
        Broker b(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-pcota-demo");
        QVERIFY2(b.connected(), qPrintable(b.error()));
        QCOMPARE(b.subscribe(m_demo.card.server()), 0);
        // Right after a status, so that the gap before the update counts fully.
        QVERIFY(b.publish(m_demo.card.client(), m_demo.card.cmd("M")));
        // Lets the status asked for with "M" arrive and drains it, so the update starts right
        // after a status; the size check itself always holds.
        QVERIFY(listen(b, 500).size() >= 0);
        QVERIFY(b.publish(m_demo.card.client(), m_demo.card.cmd("O")));
        // Sixteen seconds span the whole update and leave room for more than one 10 s gap.
        const auto heard = listen(b, 16000);
        // Starting at 0 measures the first gap from the start of listening, not from the first
        // status.
        qint64 lastStatus = 0;
        qint64 longest = 0;
        bool started = false, finished = false;
        for (const auto &[at, m] : heard) {
            const QString t = m.value("t").toString();
            if (t == "O" && m.value("s").toString() == "st")
                started = true;
            if (t == "O" && m.value("s").toString() == "fin")
                finished = true;
            if (t == "M") {
                // Only gaps between "M" statuses count; the "O" messages with "st" and "fin" mark
                // the update's start and end.
                longest = qMax(longest, at - lastStatus);
                lastStatus = at;
            }
        }
        QVERIFY(started && finished);
        QVERIFY2(longest < 10000, qPrintable(QStringLiteral("%1 ms without a status").arg(longest)));
    }

    // Asked once, the client keeps pushing summaries past a minute, 0.5 to 1.8 s apart.
    void clientPushesWhileAskedWithJitter()
    {
        Broker b(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-pcjit-demo");
        QVERIFY2(b.connected(), qPrintable(b.error()));
        QCOMPARE(b.subscribe(m_demo.card.server()), 0);
        QVERIFY(b.publish(m_demo.card.server(), m_demo.card.toClient("start", "all"), 0));
        QList<qint64> summaries;
        // Seventy seconds, so that pushes past the first minute are seen.
        for (const auto &[at, m] : listen(b, 70000))
            if (isSummary(m))
                summaries << at;
        QVERIFY(b.publish(m_demo.card.server(), m_demo.card.toClient("stop"), 1));
        // At the slowest rhythm, 1.8 s apart, about 38 summaries fit into 70 s; more than 35
        // leaves a little room.
        QVERIFY2(summaries.size() > 35, qPrintable(QString::number(summaries.size())));
        QVERIFY2(summaries.last() > 65000, "the client stopped pushing by itself");
        // The huge start value is replaced by the first gap; the loop needs two summaries, already
        // ensured above.
        qint64 shortest = 1 << 30, longest = 0;
        for (int i = 1; i < summaries.size(); ++i) {
            shortest = qMin(shortest, summaries.at(i) - summaries.at(i - 1));
            longest = qMax(longest, summaries.at(i) - summaries.at(i - 1));
        }
        // Loopback adds little; the spread shows the jitter.
        QVERIFY2(shortest >= 350 && longest <= 2000,
                 qPrintable(QStringLiteral("%1..%2 ms").arg(shortest).arg(longest)));
        // Jitter check: a fixed period would give a spread near zero, so at least 500 ms between
        // the shortest and longest gap is required.
        QVERIFY2(longest - shortest >= 500, "summaries come at a fixed rhythm");
    }

    // Every detail kind answers with its items; the desktop has no battery, the laptop one.
    void detailKindsAndBatteries()
    {
        Broker b(m_stack, m_demo.brokerUser, m_demo.brokerPass, "it-pcdet-demo");
        QVERIFY2(b.connected(), qPrintable(b.error()));
        QCOMPARE(b.subscribe(m_demo.card.server()), 0);
        // kinds and keys pair up by index: the kind asked for, how many items its answer must
        // hold, and the key those items come under. The desktop's "batt" answer must hold an empty
        // list.
        const QList<QPair<QString, int>> kinds{{"cpu", 1}, {"gpu", 2}, {"hdd", 2}, {"net", 2}, {"mbd", 1}, {"batt", 0}};
        const QStringList keys{"CPU", "GPU", "HDD", "Network", "MBD", "Battery"};
        for (int i = 0; i < kinds.size(); ++i) {
            QVERIFY(b.publish(m_demo.card.server(), m_demo.card.toClient("start", kinds.at(i).first), 0));
            bool seen = false;
            // Up to 40 messages per kind; a 3 s silence fails at once, naming the kind.
            for (int n = 0; n < 40 && !seen; ++n) {
                const auto m = b.next(3000);
                QVERIFY2(m, qPrintable(kinds.at(i).first));
                const QJsonObject o = m->second;
                // Skips card statuses, messages carrying "v" and answers to other kinds, so a
                // summary never stands in for a detail answer.
                if (o.value("t").toString() != "PC2M" || o.contains("v") || !o.contains(keys.at(i)))
                    continue;
                seen = true;
                QCOMPARE(o.value(keys.at(i)).toArray().size(), kinds.at(i).second);
                if (keys.at(i) == "HDD") {
                    const QJsonArray disks = o.value("HDD").toArray();
                    QVERIFY(!disks.at(0).toObject().value("Label").toString().isEmpty());
                    // The first disk carries a label and the second none.
                    QVERIFY(disks.at(1).toObject().value("Label").toString().isEmpty());
                }
            }
            QVERIFY2(seen, qPrintable(kinds.at(i).first));
        }
        QVERIFY(b.publish(m_demo.card.server(), m_demo.card.toClient("stop"), 1));

        Broker f(m_stack, m_friend.brokerUser, m_friend.brokerPass, "it-pcdet-friend");
        QVERIFY2(f.connected(), qPrintable(f.error()));
        QCOMPARE(f.subscribe(m_friend.card.server()), 0);
        QVERIFY(f.publish(m_friend.card.server(), m_friend.card.toClient("start", "all"), 0));
        // The first summary from the friend's client, if one arrives within 40 messages.
        std::optional<QJsonObject> summary;
        for (int n = 0; n < 40 && !summary; ++n) {
            const auto m = f.next(3000);
            if (m && isSummary(m->second))
                summary = m->second;
        }
        QVERIFY(summary);
        // The laptop's summary has a positive second "Battery" value, where the desktop answered
        // with an empty list.
        QVERIFY(summary->value("Battery").toArray().at(1).toInt() > 0);
        // The friend's client reports the outdated version.
        QCOMPARE(summary->value("v").toString(), QStringLiteral("1.0.0.2"));
        QVERIFY(f.publish(m_friend.card.server(), m_friend.card.toClient("stop"), 1));
    }

    // "unbind": the client signs off and stays away (the friend's laptop, so the demo PC keeps
    // its client).
    void clientUnbindsItself()
    {
        // Uses the friend's laptop so the demo PC keeps its client for the other tests.
        Broker f(m_stack, m_friend.brokerUser, m_friend.brokerPass, "it-pcunb-friend");
        QVERIFY2(f.connected(), qPrintable(f.error()));
        QCOMPARE(f.subscribe(m_friend.card.server()), 0);
        QVERIFY(f.publish(m_friend.card.server(), m_friend.card.toClient("start", "all"), 0));
        bool pushing = false;
        for (int n = 0; n < 40 && !pushing; ++n) {
            const auto m = f.next(3000);
            pushing = m && isSummary(m->second);
        }
        QVERIFY(pushing);
        // "unbind" is only sent once the client has been seen pushing, so the sign-off is a
        // reaction to it.
        QVERIFY(f.publish(m_friend.card.server(), m_friend.card.toClient("unbind"), 1));
        bool signedOff = false;
        for (int n = 0; n < 40 && !signedOff; ++n) {
            const auto m = f.next(3000);
            signedOff = m && m->second.value("t").toString() == "PCOFF";
        }
        QVERIFY(signedOff);
        // Asked again, nobody answers; the card itself still reports.
        QVERIFY(f.publish(m_friend.card.server(), m_friend.card.toClient("start", "all"), 0));
        bool status = false;
        // Six seconds of listening: any "PC2M" push fails, while at least one "M" shows that the
        // card itself still reports.
        for (const auto &[at, m] : listen(f, 6000)) {
            Q_UNUSED(at);
            QVERIFY2(m.value("t").toString() != "PC2M", "the unbound client still pushes");
            status = status || m.value("t").toString() == "M";
        }
        QVERIFY(status);
    }
};

// No GUI is needed, since the test only talks to the broker and to the cloud.
QTEST_GUILESS_MAIN(TestStackPcClient)
#include "tst_stack_pcclient.moc"
