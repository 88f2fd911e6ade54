/*
 * Keeps the settings as a QJsonObject in memory and mirrors it into one JSON file. Each change
 * goes through scheduleSave, which seals the secret members with the SecretStore and hands the
 * compact text to a one-thread pool through the shared Pending record. flush waits for that pool,
 * and reopen and the destructor flush before anything is replaced. Loading unseals the file,
 * re-saves when plain secrets were found, and renames a file that does not parse. The single store
 * lives in a static unique_ptr that open reopens in place.
 */
#include "core/CacheUtils.h"

#include "core/Config.h"
#include "core/SecretStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>

// The newest file text waiting for the writer thread. Saves asked in a burst are written once: the
// writer takes whatever is newest when it runs, and later queued runs find nothing to do.
struct CacheUtils::Pending
{
    QMutex mutex;
    QByteArray bytes;
    QString path;
    bool waiting = false;
    // Written by the writer thread and read on the owner's thread, hence atomic.
    std::atomic<bool> lastOk{true};
};

namespace {
std::unique_ptr<CacheUtils> &slot()
{
    static std::unique_ptr<CacheUtils> store;
    return store;
}

bool saveFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    // A failed open or short write returns before commit, so QSaveFile discards the temporary file
    // and the previous file stays whole.
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
} // namespace

CacheUtils *CacheUtils::instance()
{
    // First call uses defaultFilePath and the keychain vault; open() chooses both instead.
    if (!slot())
        slot().reset(new CacheUtils(defaultFilePath(), std::make_shared<KeychainVault>()));
    return slot().get();
}

CacheUtils *CacheUtils::open(const QString &filePath, std::shared_ptr<KeyVault> vault)
{
    if (slot())
        slot()->reopen(filePath, std::move(vault));
    else
        slot().reset(new CacheUtils(filePath, std::move(vault)));
    return slot().get();
}

QString CacheUtils::defaultFilePath()
{
    // The folder comes from Config, then VANDU_DATA_DIR, then the platform app-data location.
    QString dir = Config::dataDir();
    if (dir.isEmpty())
        dir = qEnvironmentVariable("VANDU_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("settings.json"));
}

CacheUtils::CacheUtils(const QString &filePath, std::shared_ptr<KeyVault> vault)
    : m_pending(std::make_shared<Pending>())
{
    // One thread runs save tasks one after another, so files are written in the order asked.
    m_writer.setMaxThreadCount(1);
    reopen(filePath, std::move(vault));
}

CacheUtils::~CacheUtils()
{
    flush();
}

void CacheUtils::reopen(const QString &filePath, std::shared_ptr<KeyVault> vault)
{
    // Pending saves finish against the old path before it changes; all state is reset, and
    // cleared() tells holders to re-read.
    flush();
    m_path = filePath;
    m_data = QJsonObject();
    m_setAside.clear();
    m_pending->lastOk = true;
    m_secrets = std::make_unique<SecretStore>(filePath, std::move(vault));
    load();
    Q_EMIT cleared();
}

std::optional<QJsonObject> CacheUtils::parseStore(const QByteArray &bytes, const SecretStore &secrets, bool *plainFound)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return secrets.reveal(doc.object(), plainFound);
}

void CacheUtils::load()
{
    QFile f(m_path);
    // A missing file leaves the store empty; nothing is written until the first change.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        return; // unreadable: start empty; the file is not ours to move
    const QByteArray bytes = f.readAll();
    f.close();
    bool plainFound = false;
    if (auto data = parseStore(bytes, *m_secrets, &plainFound)) {
        m_data = *data;
        // Secret members an earlier version kept in plain are sealed at once.
        if (plainFound)
            scheduleSave();
        return;
    }
    // Damaged: keep it for inspection under a new name and start empty.
    const QString aside = m_path + QStringLiteral(".damaged-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // The current epoch milliseconds name the copy; if the rename fails, setAsideFile() stays
    // empty.
    if (QFile::rename(m_path, aside))
        m_setAside = aside;
}

QVariant CacheUtils::read(const QString &key) const
{
    const auto it = m_data.constFind(key);
    if (it == m_data.constEnd())
        return {};
    return it->toVariant();
}

QJsonValue CacheUtils::readJson(const QString &key) const
{
    return m_data.value(key);
}

void CacheUtils::write(const QString &key, const QVariant &value)
{
    writeJson(key, QJsonValue::fromVariant(value));
}

void CacheUtils::writeJson(const QString &key, const QJsonValue &value)
{
    // Saves and signals even when the value is unchanged.
    m_data.insert(key, value);
    scheduleSave();
    Q_EMIT changed(key);
}

void CacheUtils::remove(const QString &key)
{
    // Removing an absent key saves nothing and emits nothing.
    if (!m_data.contains(key))
        return;
    m_data.remove(key);
    scheduleSave();
    Q_EMIT changed(key);
}

void CacheUtils::clear()
{
    m_data = QJsonObject();
    scheduleSave();
    Q_EMIT cleared();
}

QStringList CacheUtils::deviceLevelKeys()
{
    // The random installation id (the broker client id is made from it: it must not change with
    // the account), the language, the theme mode and the colour scheme.
    return {QStringLiteral("installation_id"), QStringLiteral("app_locale"), QStringLiteral("app_theme"),
            QStringLiteral("ThemeColorsIndex")};
}

void CacheUtils::clearAccountData()
{
    QJsonObject kept;
    // Only device-level keys present in the old map carry over; the reduced map is saved.
    for (const QString &key : deviceLevelKeys()) {
        const auto it = m_data.constFind(key);
        if (it != m_data.constEnd())
            kept.insert(key, *it);
    }
    m_data = kept;
    scheduleSave();
    Q_EMIT cleared();
}

QString CacheUtils::keyHome() const
{
    switch (m_secrets->keyHome()) {
    case SecretStore::KeyHome::Keychain:
        return QStringLiteral("keychain");
    case SecretStore::KeyHome::File:
        return QStringLiteral("file");
    case SecretStore::KeyHome::Memory:
        return QStringLiteral("memory");
    case SecretStore::KeyHome::None:
        break;
    }
    return QStringLiteral("none");
}

bool CacheUtils::lastSaveOk() const
{
    return m_pending->lastOk;
}

void CacheUtils::scheduleSave()
{
    // Sealing happens here, on the thread that owns the store; the writer only writes bytes.
    const QByteArray bytes = QJsonDocument(m_secrets->protect(m_data)).toJson(QJsonDocument::Compact);
    {
        QMutexLocker lock(&m_pending->mutex);
        // A newer save overwrites text still waiting, so only the latest is written.
        m_pending->bytes = bytes;
        m_pending->path = m_path;
        m_pending->waiting = true;
    }
    std::shared_ptr<Pending> pending = m_pending;
    // Each schedule queues a task; one that finds waiting false, because an earlier task took the
    // latest text, does nothing.
    m_writer.start([pending] {
        QByteArray out;
        QString path;
        {
            QMutexLocker lock(&pending->mutex);
            if (!pending->waiting)
                return;
            out = std::move(pending->bytes);
            path = pending->path;
            pending->bytes.clear();
            pending->waiting = false;
        }
        // Records the outcome of the last write actually performed, read by lastSaveOk.
        pending->lastOk = saveFile(path, out);
    });
}

void CacheUtils::flush()
{
    m_writer.waitForDone();
}
