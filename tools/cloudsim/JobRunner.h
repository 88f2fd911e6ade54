#pragma once

#include "Db.h"

#include <QDateTime>
#include <QString>

#include <functional>

// Runs the job service's jobs: every job that is on and whose time has come is published once on
// its topic with its quality of service, and its next time is written before it is published, so
// that a restart never runs it twice. A "once" job is marked carried out (status 2) after it ran.
//
// A time that passed while the service was down: the job runs once at start-up when the time is
// at most kCatchUpSeconds past (however many of its times passed), and not at all when it is
// older; a "once" job that missed its time that way is marked never to run (status 3). A loop
// job goes on at its next time after now.
namespace cloudsim {

class JobRunner
{
public:
    using Clock = std::function<QDateTime()>;
    using Publish = std::function<bool(const QString &topic, const QByteArray &payload, int qos)>;
    using Log = std::function<void(const QString &line)>;

    static constexpr qint64 kCatchUpSeconds = 10 * 60;

    // Job statuses as the application reads them.
    enum Status { On = 0, Off = 1, Done = 2, Missed = 3 };

    JobRunner(Db &db, Publish publish, Clock clock = {}, Log log = {});

    QDateTime now() const { return m_clock(); }
    // The first time of a new (or newly switched on) job after now, in ms since 1970; 0 when the
    // schedule names no time to come (a one-off date gone by).
    qint64 nextRun(const QString &cron, const QString &cronType) const;
    // Publishes every job that is due now; answers how many ran.
    int tick();

private:
    Db &m_db;
    Publish m_publish;
    Clock m_clock;
    Log m_log;
};

} // namespace cloudsim
