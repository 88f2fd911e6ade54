#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariant>

// The settings store: one JSON file in the application's data folder. write() changes memory at
// once and saves in the background with an atomic replace; a damaged file never stops start-up
// (it is set aside and the store starts empty).
class CacheUtils : public QObject
{
    Q_OBJECT
public:
    // The one store of the application, opened on first use at the default location.
    static CacheUtils *instance();
    // Re-opens the store at a given file (tests, restarts); earlier pending saves are finished first.
    static CacheUtils *open(const QString &filePath);
    static QString defaultFilePath();

    QString filePath() const { return m_path; }

    Q_INVOKABLE QVariant read(const QString &key) const;
    QJsonValue readJson(const QString &key) const;
    bool contains(const QString &key) const { return m_data.contains(key); }
    Q_INVOKABLE void write(const QString &key, const QVariant &value);
    void writeJson(const QString &key, const QJsonValue &value);
    Q_INVOKABLE void remove(const QString &key);
    Q_INVOKABLE void clear();

    // Waits until every save asked for so far is on disk.
    void flush();
    // The name the damaged file was set aside under at the last open, empty when none.
    QString setAsideFile() const { return m_setAside; }

Q_SIGNALS:
    void changed(const QString &key);
    void cleared();

private:
    explicit CacheUtils(const QString &filePath);
    void load();
    void scheduleSave();

    QString m_path;
    QJsonObject m_data;
    QString m_setAside;
    QThreadPool m_writer;
    quint64 m_generation = 0;
};
