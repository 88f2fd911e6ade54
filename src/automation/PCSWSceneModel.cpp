/*
 * Converts job records between JSON objects and PCSWSceneModel values, one record at a time
 * through fromJson and toJson, and whole lists through parseSceneList and sceneListToJson.
 * JsonFields gathers the result of every field read, so a record either decodes completely or
 * gives a single error.
 */
#include "automation/PCSWSceneModel.h"

#include "cloud/JsonFields.h"

Result<PCSWSceneModel> PCSWSceneModel::fromJson(const QJsonObject &map)
{
    JsonFields f(map, "PCSWSceneModel");
    PCSWSceneModel r;
    r.id = f.integer("id");
    r.name = f.text("name");
    r.description = f.text("description");
    r.cron = f.text("cron");
    r.status = f.smallInteger("status");
    r.token = f.text("token");
    // Checked once, after every field has been read; a failed record comes back as the error
    // alone, never part-filled.
    if (!f.ok())
        return Result<PCSWSceneModel>::failure(f.error());
    return r;
}

QJsonObject PCSWSceneModel::toJson(bool withToken) const
{
    QJsonObject map{{"id", id}, {"name", name}, {"description", description}, {"cron", cron}, {"status", status}};
    if (withToken)
        map.insert(QStringLiteral("token"), token);
    return map;
}

SceneListParse parseSceneList(const QJsonValue &value)
{
    SceneListParse out;
    // Null or missing gives an empty result with no drop, unlike a value of the wrong type below.
    if (value.isNull() || value.isUndefined())
        return out;
    if (!value.isArray()) {
        out.dropped = 1;
        out.firstError = QStringLiteral("jobs: expected a list");
        return out;
    }
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue element = list.at(i);
        QString error;
        if (!element.isObject()) {
            error = QStringLiteral("expected a map");
        } else {
            Result<PCSWSceneModel> one = PCSWSceneModel::fromJson(element.toObject());
            if (one) {
                out.jobs.append(std::move(one).value());
                continue;
            }
            error = one.error();
        }
        // Reached only by a failed element, since successes leave through continue; e.g. bad rows
        // 2 and 5 give dropped 2 and a firstError naming jobs[2].
        ++out.dropped;
        if (out.firstError.isEmpty())
            out.firstError = QStringLiteral("jobs[%1]: %2").arg(i).arg(error);
    }
    return out;
}

QJsonArray sceneListToJson(const QList<PCSWSceneModel> &jobs, bool withToken)
{
    QJsonArray out;
    for (const PCSWSceneModel &job : jobs)
        out.append(job.toJson(withToken));
    return out;
}
