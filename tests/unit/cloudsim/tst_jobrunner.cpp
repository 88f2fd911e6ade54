// The job service's runner over a real store (SQLite in a temporary folder) with a fixed clock: a
// job that falls due is published once, its next time is stored before it is published so that a
// restart never runs it twice, a "once" job is then carried out (status 2), and a time that
// passed while the service was down runs once when it is at most ten minutes past and not at all
// when it is older.
//
// The local cloud lives under tools/, outside the core library; its store and runner are compiled
// into this test directly.
#include "../../../tools/cloudsim/Cron.cpp"
#include "../../../tools/cloudsim/Db.cpp"
#include "../../../tools/cloudsim/JobRunner.cpp"

#include <QTemporaryDir>
#include <QtTest>

using cloudsim::Db;
using cloudsim::JobRunner;

namespace {

QDateTime utc(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.setTimeZone(QTimeZone::utc());
    return t;
}

struct Sent
{
    QString topic;
    QByteArray payload;
    int qos = 0;
};

} // namespace

class TestJobRunner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Db> m_db;
    QDateTime m_now;
    QList<Sent> m_sent;
    int m_dbIndex = 0;

    std::unique_ptr<JobRunner> runner()
    {
        return std::make_unique<JobRunner>(
            *m_db,
            [this](const QString &topic, const QByteArray &payload, int qos) {
                m_sent.append({topic, payload, qos});
                return true;
            },
            [this] { return m_now; });
    }

    // A job as the service stores it; next_run from the runner as the add call computes it.
    qint64 addJob(const QString &cron, const QString &cronType, int status = 0, const QString &created = {})
    {
        const QDateTime keep = m_now;
        if (!created.isEmpty())
            m_now = utc(created);
        const qint64 next = runner()->nextRun(cron, cronType);
        m_now = keep;
        qint64 id = 0;
        m_db->exec(
            QStringLiteral("INSERT INTO jobs (uid, device_id, cron, topic, payload, qos, status, next_run, "
                           "created, extra) VALUES (1, 1, ?, 'su/outlet1/tok/client', '{\"c\":\"SW\",\"on\":1}', "
                           "1, ?, ?, 0, ?)"),
            {cron, next > 0 ? status : 3, next, QStringLiteral("{\"cronType\":\"%1\"}").arg(cronType)}, &id);
        return id;
    }

    QVariantMap row(qint64 id)
    {
        return m_db->row(QStringLiteral("SELECT status, next_run FROM jobs WHERE id = ?"), {id})
            .value_or(QVariantMap{});
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<Db>();
        QString error;
        QVERIFY2(m_db->open(m_dir.filePath(QStringLiteral("cloud%1.db").arg(++m_dbIndex)), &error), qPrintable(error));
        m_sent.clear();
        m_now = utc("2026-06-01 12:00:00");
    }

    void cleanup() { m_db.reset(); }

    void loopJobRunsAtItsTimeOnce()
    {
        const qint64 id = addJob("0 5 12 * * *", "loop");
        QCOMPARE(row(id).value("next_run").toLongLong(), utc("2026-06-01 12:05:00").toMSecsSinceEpoch());
        auto r = runner();
        m_now = utc("2026-06-01 12:04:59");
        QCOMPARE(r->tick(), 0);
        m_now = utc("2026-06-01 12:05:00");
        QCOMPARE(r->tick(), 1);
        QCOMPARE(r->tick(), 0);
        m_now = utc("2026-06-01 12:05:01");
        QCOMPARE(r->tick(), 0);
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent.at(0).topic, QStringLiteral("su/outlet1/tok/client"));
        QCOMPARE(m_sent.at(0).payload, QByteArray("{\"c\":\"SW\",\"on\":1}"));
        QCOMPARE(m_sent.at(0).qos, 1);
        QCOMPARE(row(id).value("status").toInt(), 0);
        QCOMPARE(row(id).value("next_run").toLongLong(), utc("2026-06-02 12:05:00").toMSecsSinceEpoch());
    }

    void onceJobIsCarriedOut()
    {
        const qint64 id = addJob("0 1 12 * * *", "once");
        auto r = runner();
        m_now = utc("2026-06-01 12:01:01");
        QCOMPARE(r->tick(), 1);
        QCOMPARE(row(id).value("status").toInt(), int(JobRunner::Done));
        QCOMPARE(row(id).value("next_run").toLongLong(), 0);
        m_now = utc("2026-06-02 12:01:00");
        QCOMPARE(r->tick(), 0);
    }

    void pastOneOffDateNeverRuns()
    {
        const qint64 id = addJob("0 7 6 9 3 * 2024", "once");
        QCOMPARE(row(id).value("status").toInt(), int(JobRunner::Missed));
        QCOMPARE(runner()->tick(), 0);
    }

    void switchedOffJobDoesNotRun()
    {
        addJob("0 5 12 * * *", "loop", JobRunner::Off);
        m_now = utc("2026-06-01 12:05:00");
        QCOMPARE(runner()->tick(), 0);
    }

    // Down from before the job's time until `back`: how often it runs then, and its state after.
    void dueWhileDown_data()
    {
        QTest::addColumn<QString>("cron");
        QTest::addColumn<QString>("cronType");
        QTest::addColumn<QString>("back");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("next");
        QTest::newRow("loop, 9 min late: runs once") << "0 5 12 * * *"
                                                     << "loop"
                                                     << "2026-06-01 12:14:00" << 1 << 0 << "2026-06-02 12:05:00";
        QTest::newRow("loop, exactly 10 min late: runs once")
            << "0 5 12 * * *"
            << "loop"
            << "2026-06-01 12:15:00" << 1 << 0 << "2026-06-02 12:05:00";
        QTest::newRow("loop, 2 h late: skipped") << "0 5 12 * * *"
                                                 << "loop"
                                                 << "2026-06-01 14:05:00" << 0 << 0 << "2026-06-02 12:05:00";
        QTest::newRow("every minute, 5 times missed: runs once")
            << "0 * * * * *"
            << "loop"
            << "2026-06-01 12:05:30" << 1 << 0 << "2026-06-01 12:06:00";
        QTest::newRow("loop, days late: skipped") << "0 5 12 * * *"
                                                  << "loop"
                                                  << "2026-06-04 08:00:00" << 0 << 0 << "2026-06-04 12:05:00";
        QTest::newRow("once, 3 min late: runs") << "0 5 12 * * *"
                                                << "once"
                                                << "2026-06-01 12:08:00" << 1 << int(JobRunner::Done) << "";
        QTest::newRow("once, an hour late: never runs") << "0 5 12 * * *"
                                                        << "once"
                                                        << "2026-06-01 13:05:00" << 0 << int(JobRunner::Missed) << "";
    }

    void dueWhileDown()
    {
        QFETCH(QString, cron);
        QFETCH(QString, cronType);
        QFETCH(QString, back);
        QFETCH(int, runs);
        QFETCH(int, status);
        QFETCH(QString, next);
        const qint64 id = addJob(cron, cronType);
        m_now = utc(back);
        auto r = runner(); // the service starts again
        QCOMPARE(r->tick(), runs);
        QCOMPARE(r->tick(), 0);
        QCOMPARE(m_sent.size(), runs);
        QCOMPARE(row(id).value("status").toInt(), status);
        QCOMPARE(row(id).value("next_run").toLongLong(), next.isEmpty() ? 0 : utc(next).toMSecsSinceEpoch());
    }

    // After a job ran, a restart at the same moment (a new runner over the same store file) does
    // not run it again.
    void restartDoesNotRunTwice()
    {
        addJob("0 5 12 * * *", "loop");
        addJob("0 5 12 * * *", "once");
        m_now = utc("2026-06-01 12:05:00");
        QCOMPARE(runner()->tick(), 2);
        const QString file = m_dir.filePath(QStringLiteral("cloud%1.db").arg(m_dbIndex));
        m_db = std::make_unique<Db>();
        QString error;
        QVERIFY2(m_db->open(file, &error), qPrintable(error));
        QCOMPARE(runner()->tick(), 0);
        QCOMPARE(m_sent.size(), 2);
    }

    // A dropped publish (broker not connected) still moves the job on: it never piles up.
    void droppedPublishMovesOn()
    {
        const qint64 id = addJob("0 5 12 * * *", "loop");
        JobRunner r(
            *m_db, [](const QString &, const QByteArray &, int) { return false; }, [this] { return m_now; });
        m_now = utc("2026-06-01 12:05:00");
        QCOMPARE(r.tick(), 1);
        QCOMPARE(row(id).value("next_run").toLongLong(), utc("2026-06-02 12:05:00").toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TestJobRunner)
#include "tst_jobrunner.moc"
