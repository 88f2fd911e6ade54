#pragma once

#include "Handler.h"
#include "JobRunner.h"

#include <QTimer>

namespace cloudsim {

// The job service: a device owner's timed jobs (list, add, switch on or off, delete) and the
// runner that publishes each job's command on the device's topic when its schedule falls due.
// Jobs live in the store, so they survive a restart; the runner checks once a second.
class ApiJob : public Handler
{
public:
    explicit ApiJob(CloudService &cloud);
    ~ApiJob() override;

    QList<Endpoint> endpoints() override;

    // At most this many jobs per device.
    static constexpr int kMaxJobsPerDevice = 50;

private:
    Answer jobList(Call &c);
    Answer jobAdd(Call &c);
    Answer jobCancel(Call &c);
    Answer jobDelete(Call &c);

    // The job with its device, when the caller owns the device; otherwise the refusal.
    std::optional<QVariantMap> ownedJob(const Call &c, qint64 jobId, Answer *refusal);

    JobRunner m_runner;
    QTimer m_timer;
};

} // namespace cloudsim
