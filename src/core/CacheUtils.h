#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <memory>
#include <optional>

class KeyVault;
class SecretStore;

// The settings store: one JSON file in the application's data folder. write() changes memory at
// once and saves in the background with an atomic replace; a damaged file never stops start-up
// (it is set aside and the store starts empty). The secret members (session token, broker
// credentials, Wi-Fi password) are sealed by SecretStore before they reach the file; memory and
// every reader see the plain values.
class CacheUtils : public QObject
{
    Q_OBJECT
public:
    // The one store of the application, opened on first use at the default location; its key is
    // kept in the platform keychain when one answers.
    static CacheUtils *instance();
    // Re-opens the one store at a given file (tests, restarts) after finishing earlier saves. The
    // instance stays the same object, so handles held by controllers stay valid. vault: where the
    // key may be kept besides the key file (null: key file beside the store only).
    static CacheUtils *open(const QString &filePath, std::shared_ptr<KeyVault> vault = {});
    static QString defaultFilePath();

    QString filePath() const { return m_path; }

    Q_INVOKABLE QVariant read(const QString &key) const;
    QJsonValue readJson(const QString &key) const;
    Q_INVOKABLE bool contains(const QString &key) const { return m_data.contains(key); }
    Q_INVOKABLE void write(const QString &key, const QVariant &value);
    void writeJson(const QString &key, const QJsonValue &value);
    Q_INVOKABLE void remove(const QString &key);
    Q_INVOKABLE void clear();
    // Ends an account's time on this installation: every key goes except the installation's own
    // settings (deviceLevelKeys), so the next account starts without the previous one's data while
    // the installation id, the language and the theme stay.
    Q_INVOKABLE void clearAccountData();
    // The keys that belong to the installation, not to an account.
    static QStringList deviceLevelKeys();

    // Waits until every save asked for so far is on disk.
    void flush();
    // The name the damaged file was set aside under at the last open, empty when none.
    QString setAsideFile() const { return m_setAside; }
    // Where the key of the secret members is kept ("keychain", "file", "memory", "none").
    QString keyHome() const;
    // False when the last save could not be written.
    bool lastSaveOk() const;

    // The file's text → the store's map (secret members opened with secrets); nothing when the
    // text is not a JSON object. plainFound: some secret member stood in plain.
    static std::optional<QJsonObject> parseStore(const QByteArray &bytes, const SecretStore &secrets,
                                                 bool *plainFound = nullptr);

    ~CacheUtils() override;

Q_SIGNALS:
    void changed(const QString &key);
    void cleared();

private:
    CacheUtils(const QString &filePath, std::shared_ptr<KeyVault> vault);
    void reopen(const QString &filePath, std::shared_ptr<KeyVault> vault);
    void load();
    void scheduleSave();

    struct Pending;

    QString m_path;
    QJsonObject m_data;
    QString m_setAside;
    std::unique_ptr<SecretStore> m_secrets;
    std::shared_ptr<Pending> m_pending;
    QThreadPool m_writer;
};
