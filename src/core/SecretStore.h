#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

// Where the store's key can be kept apart from the store: the platform's keychain.
class KeyVault
{
public:
    enum class Answer { Found, NotFound, Unavailable };
    virtual ~KeyVault() = default;
    virtual Answer readKey(const QString &name, QByteArray &key) = 0;
    virtual bool writeKey(const QString &name, const QByteArray &key) = 0;
};

// The platform keychain through qtkeychain. Its jobs answer later; each call waits for the answer
// at most timeLimitMs with a local event loop, and a keychain that does not answer in time (or
// where there is no application object to run the loop) is taken as unavailable.
class KeychainVault : public KeyVault
{
public:
    explicit KeychainVault(int timeLimitMs = 20000)
        : m_timeLimitMs(timeLimitMs)
    {}
    Answer readKey(const QString &name, QByteArray &key) override;
    bool writeKey(const QString &name, const QByteArray &key) override;

private:
    int m_timeLimitMs;
};

// Protects the secret members of the settings store: the session record's "token", "authKey",
// "authSecret" and "auth" → "user"/"pass", and "WiFIAccount" → "password". In the file each stands
// as "$gcm1$" + Base64(nonce | ciphertext | tag), AES-256-GCM with the member's place in the store
// as associated data, so a sealed member cannot be moved to another place. The 32-byte key lives in
// the keychain when one answers, otherwise in a separate owner-only file beside the store
// (store path + ".key"); a key file that exists is always used first, so a key once kept there is
// never replaced by a new one from a keychain that appears later.
class SecretStore
{
public:
    enum class KeyHome { None, Keychain, File, Memory };

    // Finds or makes the key for the store at storePath; vault may be null (key file only).
    SecretStore(const QString &storePath, std::shared_ptr<KeyVault> vault);
    // A fixed key (tests, fuzzing); 32 bytes, else no key.
    explicit SecretStore(const QByteArray &key);

    KeyHome keyHome() const { return m_home; }
    bool hasKey() const { return m_key.size() == kKeySize; }
    QString keyFilePath() const { return m_keyFile; }
    static QString keyFileFor(const QString &storePath);
    // The keychain entry's name for a store (one per store file).
    static QString keychainNameFor(const QString &storePath);

    // The file form of the store: secret members sealed (or dropped when there is no key, so that
    // nothing secret ever reaches the file in the clear).
    QJsonObject protect(const QJsonObject &plain) const;
    // The memory form: sealed members opened; a member that does not open is dropped. Members
    // stored in plain by an earlier version are kept, and plainFound tells the caller to save
    // again so they are sealed.
    QJsonObject reveal(const QJsonObject &stored, bool *plainFound = nullptr) const;

    QString seal(const QJsonValue &value, const QString &place) const;
    std::optional<QJsonValue> unseal(const QString &sealed, const QString &place) const;
    static bool isSealed(const QJsonValue &value);

    static constexpr int kKeySize = 32;

private:
    void obtainKey(const std::shared_ptr<KeyVault> &vault, const QString &storePath);
    bool writeKeyFile(const QByteArray &key) const;

    QByteArray m_key;
    QString m_keyFile;
    KeyHome m_home = KeyHome::None;
};
