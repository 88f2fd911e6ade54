/*
 * nextRun and tick read the time only through m_clock, so a supplied clock fixes "now" for both.
 * tick takes due jobs earliest first, stores each job's next state, and publishes only when that
 * write succeeded and the due time lies within the catch-up window.
 */
#include "JobRunner.h"

#include "Cron.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cloudsim {

JobRunner::JobRunner(Db &db, Publish publish, Clock clock, Log log)
    : m_db(db)
    , m_publish(std::move(publish))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_log(std::move(log))
{}

qint64 JobRunner::nextRun(const QString &cron, const QString &cronType) const
{
    // cronType is not consulted; the result depends only on the cron text.
    Q_UNUSED(cronType);
    const std::optional<Cron> schedule = Cron::parse(cron);
    if (!schedule)
        return 0;
    const QDateTime at = schedule->next(m_clock());
    // 0 also keeps the job out of tick, whose query requires next_run > 0.
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

int JobRunner::tick()
{
    const QDateTime now = m_clock();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Ordering by next_run and then id runs the earliest-due job first and breaks ties in a fixed
    // order.
    const QList<QVariantMap> due =
        m_db.rows(QStringLiteral("SELECT id, cron, topic, payload, qos, next_run, extra FROM jobs "
                                 "WHERE status = 0 AND next_run > 0 AND next_run <= ? ORDER BY next_run, id"),
                  {nowMs});
    int ran = 0;
    for (const QVariantMap &job : due) {
        const qint64 id = job.value("id").toLongLong();
        const QJsonObject extra = QJsonDocument::fromJson(job.value("extra").toByteArray()).object();
        const bool once = extra.value(QStringLiteral("cronType")).toString() == QLatin1String("once");
        const qint64 dueAt = job.value("next_run").toLongLong();
        // With kCatchUpSeconds at 600, a job due 600 s ago (600000 ms) still runs; one due 601 s
        // ago does not.
        const bool run = nowMs - dueAt <= kCatchUpSeconds * 1000;

        // The job's next state is stored first: a restart after this point finds it done.
        if (once) {
            m_db.exec(QStringLiteral("UPDATE jobs SET status = ?, next_run = 0 WHERE id = ?"),
                      {run ? Done : Missed, id});
        } else {
            const std::optional<Cron> schedule = Cron::parse(job.value("cron").toString());
            // The next time is counted from now, not from dueAt, so a loop job that missed several
            // times fires once and resumes at its next time after now. A schedule that no longer
            // parses, or has no time left, ends as Done.
            const QDateTime at = schedule ? schedule->next(now) : QDateTime();
            if (at.isValid())
                m_db.exec(QStringLiteral("UPDATE jobs SET next_run = ? WHERE id = ?"), {at.toMSecsSinceEpoch(), id});
            else
                m_db.exec(QStringLiteral("UPDATE jobs SET status = ?, next_run = 0 WHERE id = ?"), {Done, id});
        }
        // Skipping the publish here keeps the rule that a job is published only after its next
        // state is stored.
        if (m_db.failed()) {
            if (m_log)
                m_log(QStringLiteral("job %1: store error, not run: %2").arg(id).arg(m_db.lastError()));
            m_db.clearError();
            continue;
        }
        if (!run) {
            if (m_log)
                m_log(QStringLiteral("job %1: its time passed %2 s ago while the service was down, not run")
                          .arg(id)
                          .arg((nowMs - dueAt) / 1000));
            continue;
        }
        const QString topic = job.value("topic").toString();
        const bool sent = m_publish(topic, job.value("payload").toByteArray(), job.value("qos").toInt());
        // ran counts every job handed to publish, including those publish reports as dropped.
        ++ran;
        if (m_log)
            m_log(QStringLiteral("job %1 fired on %2%3")
                      .arg(id)
                      .arg(topic, sent ? QString() : QStringLiteral(" (broker not connected, dropped)")));
    }
    return ran;
}

} // namespace cloudsim
