#pragma once

#include "cloud/Result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One timed job as the job service lists it: a cron schedule and a device command that the
// service sends when the schedule falls due. "status" 0 is on, 1 off, 2 or more carried out (a
// job that will not run again). The outlet's jobs are kept without "token".
class PCSWSceneModel
{
    Q_GADGET
    QML_VALUE_TYPE(pcswSceneModel)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString cron MEMBER cron)
    Q_PROPERTY(int status MEMBER status)
    Q_PROPERTY(QString token MEMBER token)
public:
    qint64 id = 0;
    QString name;
    QString description;
    QString cron;
    int status = 0;
    QString token;

    // A member of the wrong type is a decoding error; missing members take their defaults.
    static Result<PCSWSceneModel> fromJson(const QJsonObject &map);
    // withToken: the record carries "token" (PC switch and wall switch; not the outlet).
    QJsonObject toJson(bool withToken = true) const;

    bool operator==(const PCSWSceneModel &) const = default;
};

// A job list read element by element: a malformed element is left out (and counted) so that one
// bad row never hides the good ones.
struct SceneListParse
{
    QList<PCSWSceneModel> jobs;
    int dropped = 0;
    // The first reason an element was left out ("jobs[2]: …"), empty when none was.
    QString firstError;
};

// Reads a list of job records; anything that is not a list gives no jobs (and one drop when it
// was something other than null or missing).
SceneListParse parseSceneList(const QJsonValue &value);
QJsonArray sceneListToJson(const QList<PCSWSceneModel> &jobs, bool withToken);
