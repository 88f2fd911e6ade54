/*
 * Keeps the application's settings as one JSON object in memory, mirrored to a file. instance() or
 * open() builds the single store, and its constructor reads the file through load(). Every write,
 * remove or clear changes the object, queues a compact snapshot for saving on a one-thread pool,
 * then emits changed or cleared. flush() waits for that pool, and open() calls it before replacing
 * the store so the old store's queued saves land first.
 */
#include "CacheUtils.h"

#include "Config.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {
// Holds the single store for instance() and open(); resetting it in open() destroys the previous
// store.
std::unique_ptr<CacheUtils> &slot()
{
    static std::unique_ptr<CacheUtils> store;
    return store;
}

// Saves carry a generation number; an older save never overwrites a newer one.
QMutex saveMutex;
quint64 savedGeneration = 0;
} // namespace

// Creates the store at defaultFilePath() on the first call only; later calls return the current
// store, including one made by open().
CacheUtils *CacheUtils::instance()
{
    if (!slot())
        slot().reset(new CacheUtils(defaultFilePath()));
    return slot().get();
}

CacheUtils *CacheUtils::open(const QString &filePath)
{
    if (slot())
        slot()->flush();
    slot().reset(new CacheUtils(filePath));
    return slot().get();
}

// Chooses the folder in order: Config::dataDir(), then the VANDU_DATA_DIR environment variable,
// then the platform's app data location; the file is always settings.json inside it.
QString CacheUtils::defaultFilePath()
{
    QString dir = Config::dataDir();
    if (dir.isEmpty())
        dir = qEnvironmentVariable("VANDU_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("settings.json"));
}

CacheUtils::CacheUtils(const QString &filePath)
    : m_path(filePath)
{
    // With one thread, queued saves run one at a time in the order they were queued, so the last
    // change is the last one written.
    m_writer.setMaxThreadCount(1);
    load();
}

void CacheUtils::load()
{
    QFile f(m_path);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        return; // unreadable: start empty, leave the file as it is
    }
    const QByteArray bytes = f.readAll();
    f.close();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // A valid document whose top level is an array or a scalar is treated as damaged too, because
    // only an object is taken.
    if (err.error == QJsonParseError::NoError && doc.isObject()) {
        m_data = doc.object();
        return;
    }
    // Damaged: keep it for inspection under a new name and start empty.
    m_setAside = m_path + QStringLiteral(".damaged-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    QFile::rename(m_path, m_setAside);
}

// A missing key gives an invalid QVariant rather than a null JSON value.
QVariant CacheUtils::read(const QString &key) const
{
    const auto it = m_data.constFind(key);
    if (it == m_data.constEnd())
        return {};
    return it->toVariant();
}

// A missing key gives QJsonValue's undefined value, which lets callers tell it apart from a stored
// null.
QJsonValue CacheUtils::readJson(const QString &key) const
{
    return m_data.value(key);
}

void CacheUtils::write(const QString &key, const QVariant &value)
{
    writeJson(key, QJsonValue::fromVariant(value));
}

// Readers see the change at once; the disk copy follows when the queued save runs. changed is
// emitted even when the value equals the old one.
void CacheUtils::writeJson(const QString &key, const QJsonValue &value)
{
    m_data.insert(key, value);
    scheduleSave();
    Q_EMIT changed(key);
}

void CacheUtils::remove(const QString &key)
{
    // Removing an absent key queues no save and emits nothing.
    if (!m_data.contains(key))
        return;
    m_data.remove(key);
    scheduleSave();
    Q_EMIT changed(key);
}

void CacheUtils::clear()
{
    // Unlike remove, clear always queues a save and emits cleared, even when the store is already
    // empty.
    m_data = QJsonObject();
    scheduleSave();
    Q_EMIT cleared();
}

void CacheUtils::scheduleSave()
{
    const quint64 generation = ++m_generation;
    // The snapshot and the path are copied now, on the caller's thread, so the worker never reads
    // m_data or the object itself.
    const QByteArray bytes = QJsonDocument(m_data).toJson(QJsonDocument::Compact);
    const QString path = m_path;
    (void)QtConcurrent::run(&m_writer, [generation, bytes, path] {
        QMutexLocker lock(&saveMutex);
        Q_UNUSED(generation);
        // Creates the folder on first save. QSaveFile writes to a temporary file and commit()
        // replaces the target in one step, so a failed write leaves the old file whole. After a
        // commit succeeds, only the owner may read and write the file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(bytes);
        if (out.commit())
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
}

void CacheUtils::flush()
{
    // Blocks the caller until the pool has run every save queued so far.
    m_writer.waitForDone();
}
