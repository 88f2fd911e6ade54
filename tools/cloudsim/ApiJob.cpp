// The job service.
#include "ApiJob.h"

#include "CloudService.h"
#include "Cron.h"
#include "Params.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace cloudsim {

namespace {

// Limit for name and description, in QString units.
constexpr qsizetype kMaxTextLength = 200;
// Limit for the command payload, in bytes of its compact JSON, which is the form that is stored
// and published.
constexpr qsizetype kMaxPayloadBytes = 2048;

// The topic a device's commands go to; product "P" and token "T" give "su/P/T/client".
QString clientTopic(const QString &productName, const QString &token)
{
    return QStringLiteral("su/%1/%2/client").arg(productName, token);
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Text that is not a JSON object yields an empty object, so fields read from it come back as empty
// strings.
QJsonObject readObject(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toByteArray()).object();
}

// The command token of a device: lowercase hex MD5 of its token, product name and code.
QString commandToken(const QString &token, const QString &productName, const QString &code)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((token + productName + code).toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

// The runner gets the store, a publish function that passes each job's QoS through, an empty
// argument and a logger. The timer below drives it once a second for as long as this handler
// lives.
ApiJob::ApiJob(CloudService &cloud)
    : Handler(cloud)
    , m_runner(
          cloud.db(),
          [&cloud](const QString &topic, const QByteArray &payload, int qos) {
              return cloud.publish(topic, payload, qos, false);
          },
          {}, [](const QString &line) { qInfo().noquote() << line; })
{
    m_timer.setInterval(1000);
    // Using the timer as the context ties the connection to a member, so it ends when this object
    // is destroyed.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { m_runner.tick(); });
    m_timer.start();
}

ApiJob::~ApiJob() = default;

QList<Endpoint> ApiJob::endpoints()
{
    return {
        job("job/list", true, false, &ApiJob::jobList),
        job("job/add", true, true, &ApiJob::jobAdd),
        job("job/cancel", true, true, &ApiJob::jobCancel),
        job("job/delete", true, true, &ApiJob::jobDelete),
    };
}

// The device is found by its token, and only its owner may list its jobs; clientId may be left
// out.
Answer ApiJob::jobList(Call &c)
{
    Params p(c.body);
    QString token, clientId;
    if (!p.text("token", &token) || !p.text("clientId", &clientId, false))
        return badParam(c, p.badKey);
    const auto d = m_db.row(QStringLiteral("SELECT id, owner_uid FROM devices WHERE token = ?"), {token});
    if (!d)
        return m_db.failed() ? dbError(c) : fail(c, "deviceUnknown");
    if (d->value("owner_uid").toLongLong() != c.uid)
        return fail(c, "deviceNotYours");
    const QList<QVariantMap> rows = m_db.rows(
        QStringLiteral("SELECT id, cron, status, extra FROM jobs WHERE device_id = ? ORDER BY id"), {d->value("id")});
    // A device with no jobs is answered with noData rather than an empty list; failed() tells a
    // store error apart from that case.
    if (rows.isEmpty())
        return m_db.failed() ? dbError(c) : fail(c, "noData");
    QJsonArray list;
    for (const QVariantMap &r : rows) {
        // Name, description and token are kept in the extra JSON column, not in columns of their
        // own.
        const QJsonObject extra = readObject(r.value("extra"));
        list.append(QJsonObject{{"id", r.value("id").toLongLong()},
                                {"name", extra.value("name").toString()},
                                {"description", extra.value("description").toString()},
                                {"cron", r.value("cron").toString()},
                                {"status", r.value("status").toInt()},
                                {"token", extra.value("token").toString()}});
    }
    return ok(c, list);
}

Answer ApiJob::jobAdd(Call &c)
{
    Params p(c.body);
    QString name, description, cmdType, cronType, cron, token, clientId;
    QJsonObject cmd;
    qint64 deviceId = 0;
    // Every field is required except description and clientId, and the first missing or ill-typed
    // key is named in the refusal.
    if (!p.text("name", &name) || !p.text("description", &description, false) || !p.text("cmdType", &cmdType)
        || !p.text("cronType", &cronType) || !p.text("cron", &cron) || !p.object("cmd", &cmd)
        || !p.text("token", &token) || !p.integer("deviceId", &deviceId) || !p.text("clientId", &clientId, false))
        return badParam(c, p.badKey);
    if (name.size() > kMaxTextLength)
        return badParam(c, QStringLiteral("name"));
    if (description.size() > kMaxTextLength)
        return badParam(c, QStringLiteral("description"));
    if (cmdType != QLatin1String("mqtt"))
        return fail(c, "jobCmdBad");
    if (cronType != QLatin1String("once") && cronType != QLatin1String("loop"))
        return badParam(c, QStringLiteral("cronType"));
    Params cp(cmd);
    QString topic;
    QJsonObject payload;
    qint64 qos = 0;
    // qos may be left out; a value that is given must be 0 or 1.
    if (!cp.text("topic", &topic) || !cp.object("payload", &payload) || !cp.integer("qos", &qos, false))
        return badParam(c, QStringLiteral("cmd.") + cp.badKey);
    if (qos < 0 || qos > 1)
        return badParam(c, QStringLiteral("cmd.qos"));
    const QByteArray payloadText = compact(payload);
    if (payloadText.size() > kMaxPayloadBytes)
        return badParam(c, QStringLiteral("cmd.payload"));

    const auto d =
        m_db.row(QStringLiteral("SELECT id, owner_uid, product_name, token FROM devices WHERE id = ?"), {deviceId});
    if (!d)
        return m_db.failed() ? dbError(c) : fail(c, "deviceUnknown");
    if (d->value("owner_uid").toLongLong() != c.uid)
        return fail(c, "deviceNotYours");
    const QString deviceToken = d->value("token").toString();
    // The service publishes with rights over every device: a job may only talk to its own device.
    if (token != deviceToken || topic != clientTopic(d->value("product_name").toString(), deviceToken))
        return fail(c, "jobTopicBad");

    QString why;
    // A cron text the parser rejects is refused, with a colon and the parser's reason appended to
    // the cronBad message.
    if (!Cron::parse(cron, &why)) {
        Answer a = fail(c, "cronBad");
        a.msg += QStringLiteral(": ") + why;
        return a;
    }
    // The count covers every job of the device, whatever its status, so switched-off or finished
    // jobs still take up places toward kMaxJobsPerDevice.
    const qint64 count =
        m_db.value(QStringLiteral("SELECT COUNT(*) FROM jobs WHERE device_id = ?"), {deviceId}).toLongLong();
    if (count >= kMaxJobsPerDevice)
        return fail(c, "jobLimit");

    // nextRun gives the next due time in ms, or 0 or less when none lies ahead.
    const qint64 next = m_runner.nextRun(cron, cronType);
    // A one-off date gone by is kept as a job that will never run.
    const int status = next > 0 ? JobRunner::On : JobRunner::Missed;
    const QJsonObject extra{{"name", name},         {"description", description},
                            {"cronType", cronType}, {"cmdType", cmdType},
                            {"token", token},       {"clientId", clientId}};
    qint64 id = 0;
    // exec returns a negative value on a store failure; otherwise it fills id with the new row's
    // id.
    if (m_db.exec(QStringLiteral("INSERT INTO jobs (uid, device_id, cron, topic, payload, qos, status, next_run, "
                                 "created, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {c.uid, deviceId, cron, topic, payloadText, qos, status, next, nowMs(), compact(extra)}, &id)
        < 0)
        return dbError(c);
    qInfo().noquote()
        << QStringLiteral("job %1 added for device %2: \"%3\" (%4)").arg(id).arg(deviceId).arg(cron, cronType);
    return ok(c, QJsonObject{{"id", id}, {"status", status}});
}

// Joining the device brings its owner, product name and present token, which jobCancel needs to
// move the job onto the device's current topic.
std::optional<QVariantMap> ApiJob::ownedJob(const Call &c, qint64 jobId, Answer *refusal)
{
    const auto j = m_db.row(QStringLiteral("SELECT j.id, j.cron, j.status, j.payload, j.extra, d.owner_uid, "
                                           "d.product_name, d.token AS device_token FROM jobs j "
                                           "JOIN devices d ON d.id = j.device_id WHERE j.id = ?"),
                            {jobId});
    // failed() tells a store error apart from an id that matches no job.
    if (!j) {
        *refusal = m_db.failed() ? dbError(c) : fail(c, "jobUnknown");
        return std::nullopt;
    }
    if (j->value("owner_uid").toLongLong() != c.uid) {
        *refusal = fail(c, "deviceNotYours");
        return std::nullopt;
    }
    return j;
}

Answer ApiJob::jobCancel(Call &c)
{
    Params p(c.body);
    qint64 status = 0, jobId = 0;
    QString productName, clientId, token;
    if (!p.integer("status", &status) || !p.integer("jobId", &jobId) || !p.text("productName", &productName, false)
        || !p.text("clientId", &clientId, false) || !p.text("token", &token, false))
        return badParam(c, p.badKey);
    // Only On and Off may be asked for. Statuses from Done upward are final and are refused below.
    if (status != JobRunner::On && status != JobRunner::Off)
        return badParam(c, QStringLiteral("status"));
    Answer refusal;
    const auto j = ownedJob(c, jobId, &refusal);
    if (!j)
        return refusal;
    if (j->value("status").toInt() >= JobRunner::Done)
        return fail(c, "jobDone");
    // Switching off rewrites only the status column, leaving the schedule, topic and payload as
    // they were.
    if (status == JobRunner::Off) {
        if (m_db.exec(QStringLiteral("UPDATE jobs SET status = 1 WHERE id = ?"), {jobId}) < 0)
            return dbError(c);
        return ok(c);
    }

    // Switching on: the job follows the device's present token (a job made before the device got
    // a new one would talk to a topic nobody listens on), and its next time counts from now.
    QJsonObject extra = readObject(j->value("extra"));
    QJsonObject payload = readObject(j->value("payload"));
    const QString productNameNow = j->value("product_name").toString();
    const QString tokenNow = j->value("device_token").toString();
    extra.insert(QStringLiteral("token"), tokenNow);
    // A tk field is refreshed only when the payload already has one. It is rebuilt from the new
    // token, the product name and the payload's c field, so the command carries the token the
    // device now has.
    if (payload.contains(QStringLiteral("tk")))
        payload.insert(QStringLiteral("tk"),
                       commandToken(tokenNow, productNameNow, payload.value(QStringLiteral("c")).toString()));
    // The next run counts from now, using the cronType saved at creation. A one-off whose date has
    // passed leaves the job as it is and answers jobDone.
    const qint64 next = m_runner.nextRun(j->value("cron").toString(), extra.value("cronType").toString());
    if (next <= 0)
        return fail(c, "jobDone");
    // Status, next time, topic, payload and extra are written in one statement, so the job is
    // never left pointing at the new topic with the old token.
    if (m_db.exec(QStringLiteral("UPDATE jobs SET status = 0, next_run = ?, topic = ?, payload = ?, extra = ? "
                                 "WHERE id = ?"),
                  {next, clientTopic(productNameNow, tokenNow), compact(payload), compact(extra), jobId})
        < 0)
        return dbError(c);
    return ok(c);
}

Answer ApiJob::jobDelete(Call &c)
{
    Params p(c.body);
    qint64 jobId = 0;
    if (!p.integer("jobId", &jobId))
        return badParam(c, p.badKey);
    Answer refusal;
    // ownedJob refuses unknown jobs and other users' devices before anything is deleted.
    if (!ownedJob(c, jobId, &refusal))
        return refusal;
    if (m_db.exec(QStringLiteral("DELETE FROM jobs WHERE id = ?"), {jobId}) < 0)
        return dbError(c);
    return ok(c);
}

} // namespace cloudsim
