/*
 * Holds a device's scheduled jobs as a flat QML list model, with one stale flag per job kept
 * beside it. setJobs replaces jobs and flags in one model reset and rewrites the status of stale
 * jobs that have not run, so data(), jobs() and at() all see that status; data() derives the shown
 * description and the executed and on flags from the stored record.
 */
#include "automation/SceneJobListModel.h"

SceneJobListModel::SceneJobListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int SceneJobListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no child rows.
    return parent.isValid() ? 0 : int(m_jobs.size());
}

QVariant SceneJobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_jobs.size())
        return {};
    const PCSWSceneModel &job = m_jobs.at(index.row());
    // value() gives false for a row past the end of m_stale, so a missing flag reads as not stale.
    const bool stale = m_stale.value(index.row());
    switch (role) {
    case JobIdRole:
        return job.id;
    case NameRole:
        return job.name;
    case DescriptionRole:
        return stale ? job.description + m_staleSuffix : job.description;
    case CronRole:
        return job.cron;
    case StatusRole:
        return job.status;
    case TokenRole:
        return job.token;
    case ExecutedRole:
        return job.status >= 2;
    case OnRole:
        return job.status == 0;
    case StaleRole:
        return stale;
    default:
        return {};
    }
}

QHash<int, QByteArray> SceneJobListModel::roleNames() const
{
    return {{JobIdRole, "jobId"},       {NameRole, "name"},     {DescriptionRole, "description"},
            {CronRole, "cron"},         {StatusRole, "status"}, {TokenRole, "token"},
            {ExecutedRole, "executed"}, {OnRole, "on"},         {StaleRole, "stale"}};
}

void SceneJobListModel::setJobs(const QList<PCSWSceneModel> &jobs, const QString &staleFor, const QString &staleSuffix)
{
    const int before = count();
    beginResetModel();
    m_jobs = jobs;
    m_staleSuffix = staleSuffix;
    m_stale.clear();
    for (PCSWSceneModel &job : m_jobs) {
        // For example, staleFor "A" marks a job with token "B", but not one with token "A" or an
        // empty token.
        const bool stale = !staleFor.isEmpty() && !job.token.isEmpty() && job.token != staleFor;
        // A job made for another token of the device cannot reach it: it shows as off.
        if (stale && job.status < 2)
            job.status = 1;
        m_stale.append(stale);
    }
    endResetModel();
    // The reset tells views about the new rows; the count property is notified only when the
    // number of rows changed.
    if (before != count())
        Q_EMIT countChanged();
}

int SceneJobListModel::indexOf(qint64 id) const
{
    for (qsizetype i = 0; i < m_jobs.size(); ++i)
        if (m_jobs.at(i).id == id)
            return int(i);
    return -1;
}
