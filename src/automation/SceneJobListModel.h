#pragma once

#include "automation/PCSWSceneModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rows of a device's job list screen. Each row carries what the row shows: the title, the
// description (with the "no longer valid" words appended when the job was made for another token
// of the device), and whether it shows "已执行" or an on/off switch.
class SceneJobListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the scene controllers")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        CronRole,
        StatusRole,
        TokenRole,
        // Carried out: status 2 or more.
        ExecutedRole,
        // The switch position: status 0.
        OnRole,
        // Made for another token of the device.
        StaleRole,
    };
    Q_ENUM(Role)

    explicit SceneJobListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_jobs.size()); }
    const QList<PCSWSceneModel> &jobs() const { return m_jobs; }
    // staleFor: the device token rows are compared with (empty: no row is marked stale);
    // staleSuffix: the words appended to a stale row's description.
    void setJobs(const QList<PCSWSceneModel> &jobs, const QString &staleFor = {}, const QString &staleSuffix = {});
    Q_INVOKABLE PCSWSceneModel at(int row) const
    {
        return row >= 0 && row < m_jobs.size() ? m_jobs.at(row) : PCSWSceneModel{};
    }
    int indexOf(qint64 id) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<PCSWSceneModel> m_jobs;
    QList<bool> m_stale;
    QString m_staleSuffix;
};
