/*
 * Keeps the secret members of a JSON settings store sealed on disk and opens them in memory, using
 * AES-256-GCM from OpenSSL with a 32-byte key. The constructor settles the key once: an existing
 * key file, then the keychain through a KeyVault, then a new key file or memory. Every later seal
 * or unseal uses that key. protect and reveal walk the fixed list of secret places with
 * forEachSecret and pass each member's place path as associated data, so a sealed text opens only
 * at the place it was sealed for.
 */
#include "core/SecretStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Vandu");
const QLatin1String kPrefix("$gcm1$");
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// A secret member: store key, member, and for "auth" the member inside it.
struct Place
{
    const char *key;
    const char *member;
    const char *inner;
};
// Both "auth" entries name the same member. When "auth" is a map, each names a member inside it;
// otherwise only the "user" entry acts, so a non-map "auth" is sealed once as a whole.
constexpr Place kPlaces[] = {
    {"user_info", "token", nullptr}, {"user_info", "authKey", nullptr}, {"user_info", "authSecret", nullptr},
    {"user_info", "auth", "user"},   {"user_info", "auth", "pass"},     {"WiFIAccount", "password", nullptr},
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Answers an empty array when OpenSSL cannot supply random bytes, and every caller treats empty as
// failure instead of using the zero-filled buffer.
QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(b.data()), n) != 1)
        return {};
    return b;
}

// Applies fn to every secret member in place. fn(value, place) answers the replacement, or
// nothing to drop the member. A non-map "auth" is handled as one secret.
template<typename Fn>
QJsonObject forEachSecret(QJsonObject store, Fn fn)
{
    for (const Place &p : kPlaces) {
        const QString key = QString::fromLatin1(p.key);
        const auto top = store.constFind(key);
        // A missing store key, or one whose value is not an object, is left as it is.
        if (top == store.constEnd() || !top->isObject())
            continue;
        QJsonObject record = top->toObject();
        const QString member = QString::fromLatin1(p.member);
        const auto m = record.constFind(member);
        // A missing or null member is passed over, so a null stays null and never reaches fn.
        if (m == record.constEnd() || m->isNull())
            continue;
        if (p.inner && m->isObject()) {
            QJsonObject inner = m->toObject();
            const QString innerName = QString::fromLatin1(p.inner);
            const auto v = inner.constFind(innerName);
            if (v == inner.constEnd() || v->isNull())
                continue;
            // The place is the three-part path, such as "user_info/auth/pass"; unseal must be
            // given the same path for the tag to match.
            const auto out = fn(*v, key + QLatin1Char('/') + member + QLatin1Char('/') + innerName);
            if (out)
                inner.insert(innerName, *out);
            else
                inner.remove(innerName);
            record.insert(member, inner);
        } else {
            // The first inner entry of a non-map "auth" handles the whole value; skip the second.
            if (p.inner && QLatin1String(p.inner) != QLatin1String("user"))
                continue;
            const auto out = fn(*m, key + QLatin1Char('/') + member);
            if (out)
                record.insert(member, *out);
            else
                record.remove(member);
        }
        // The record was taken out as a copy, so it has to be written back or the change would be
        // lost.
        store.insert(key, record);
    }
    return store;
}

} // namespace

// ---- keychain ----

KeyVault::Answer KeychainVault::readKey(const QString &name, QByteArray &key)
{
    if (!QCoreApplication::instance())
        return Answer::Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true); // a job that answers after the time limit removes itself
    job->setInsecureFallback(false);
    job->setKey(name);
    // The local loop blocks the caller until either the finished handler or the timer quits it.
    // Both are tied to the loop object, so neither reaches it once it is gone.
    QEventLoop loop;
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        answered = true;
        error = job->error();
        data = job->binaryData();
        loop.quit();
    });
    QTimer::singleShot(m_timeLimitMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    // No answer within m_timeLimitMs counts as Unavailable, the same as any keychain error other
    // than a missing entry.
    if (!answered)
        return Answer::Unavailable;
    if (error == QKeychain::NoError) {
        key = data;
        return Answer::Found;
    }
    // Only EntryNotFound gives NotFound. obtainKey makes a new keychain key after NotFound or a
    // wrong-sized key, never after Unavailable.
    return error == QKeychain::EntryNotFound ? Answer::NotFound : Answer::Unavailable;
}

bool KeychainVault::writeKey(const QString &name, const QByteArray &key)
{
    if (!QCoreApplication::instance())
        return false;
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    job->setBinaryData(key);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        // ok stays false on timeout, so obtainKey falls back to the key file.
        ok = job->error() == QKeychain::NoError;
        loop.quit();
    });
    QTimer::singleShot(m_timeLimitMs, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    return ok;
}

// ---- key ----

SecretStore::SecretStore(const QString &storePath, std::shared_ptr<KeyVault> vault)
    : m_keyFile(keyFileFor(storePath))
{
    obtainKey(vault, storePath);
}

SecretStore::SecretStore(const QByteArray &key)
{
    // Any other length leaves m_key empty and m_home None, so hasKey is false and seal answers
    // empty.
    if (key.size() == kKeySize) {
        m_key = key;
        m_home = KeyHome::Memory;
    }
}

QString SecretStore::keyFileFor(const QString &storePath)
{
    return storePath + QStringLiteral(".key");
}

QString SecretStore::keychainNameFor(const QString &storePath)
{
    // The entry name is the first 16 hex digits of the SHA-256 of the absolute path. Stores at
    // different paths get different entries, and a relative path names the same entry as its
    // absolute form.
    const QByteArray where = QFileInfo(storePath).absoluteFilePath().toUtf8();
    return QStringLiteral("settings-key-")
        + QString::fromLatin1(QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(16));
}

void SecretStore::obtainKey(const std::shared_ptr<KeyVault> &vault, const QString &storePath)
{
    QFile existing(m_keyFile);
    if (existing.open(QIODevice::ReadOnly)) {
        // Reads one byte more than the key size so that a longer file is told apart from a correct
        // one and not used.
        const QByteArray key = existing.read(kKeySize + 1);
        existing.close();
        if (key.size() == kKeySize) {
            // Only the owner may read it, whoever made it.
            QFile::setPermissions(m_keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_key = key;
            m_home = KeyHome::File;
            return;
        }
    }
    // Reached when there is no key file or its length is wrong.
    if (vault) {
        QByteArray key;
        const QString name = keychainNameFor(storePath);
        const KeyVault::Answer answer = vault->readKey(name, key);
        if (answer == KeyVault::Answer::Found && key.size() == kKeySize) {
            m_key = key;
            m_home = KeyHome::Keychain;
            return;
        }
        // NotFound, or Found with the wrong length, makes a new key and writes it over the entry.
        // Unavailable skips straight to the key file.
        if (answer != KeyVault::Answer::Unavailable) {
            key = randomBytes(kKeySize);
            // Without random bytes no key is made at all, and m_home stays None.
            if (key.isEmpty())
                return;
            if (vault->writeKey(name, key)) {
                m_key = key;
                m_home = KeyHome::Keychain;
                return;
            }
        }
    }
    // Last resort: a new key kept in the key file, or in memory only when the file cannot be
    // written. In that case members sealed now cannot be opened once the process ends.
    const QByteArray key = randomBytes(kKeySize);
    if (key.isEmpty())
        return;
    m_key = key;
    m_home = writeKeyFile(key) ? KeyHome::File : KeyHome::Memory;
}

bool SecretStore::writeKeyFile(const QByteArray &key) const
{
    // Makes the key file's folder first, so a store in a folder that does not exist yet still gets
    // its key file.
    QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
    QSaveFile out(m_keyFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Narrow the permissions before the key is written into the new file.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(key) != key.size())
        return false;
    // QSaveFile writes to a temporary file and commit moves it into place, so a failed write
    // leaves no partial key file.
    return out.commit();
}

// ---- sealing ----

bool SecretStore::isSealed(const QJsonValue &value)
{
    // Only the prefix is checked. A string that has it but does not open still counts as sealed,
    // and reveal drops it.
    return value.isString() && value.toString().startsWith(kPrefix);
}

QString SecretStore::seal(const QJsonValue &value, const QString &place) const
{
    if (!hasKey())
        return {};
    // The value is wrapped in a one-element array because QJsonDocument serialises only an array
    // or object. This lets strings, numbers, booleans and maps be sealed alike, and unseal unwraps
    // it.
    const QByteArray plain = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const QByteArray aad = place.toUtf8();
    // A fresh random nonce on every call, so sealing the same value twice gives different texts.
    const QByteArray nonce = randomBytes(kNonceSize);
    if (nonce.isEmpty())
        return {};
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return {};
    // GCM keeps the plaintext's length, so the extra 16 bytes are spare room, and truncate trims
    // to what was written.
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(kTagSize, '\0');
    int len = 0;
    int total = 0;
    auto *k = reinterpret_cast<const unsigned char *>(m_key.constData());
    auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    // The cipher is chosen first and the nonce length set before the key and nonce are given. The
    // update with a null output feeds the place as associated data, which has to come before the
    // plaintext.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size()))
            != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
            != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        return {};
    total += len;
    out.truncate(total);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return {};
    // Example: the value "abc" becomes ["abc"], 7 bytes, so the blob is 12 + 7 + 16 = 35 bytes,
    // which is 48 Base64 characters and 54 with the prefix.
    return kPrefix + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QJsonValue> SecretStore::unseal(const QString &sealed, const QString &place) const
{
    if (!hasKey() || !sealed.startsWith(kPrefix))
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(sealed.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The 28-byte minimum is nonce plus tag; a blob with no ciphertext passes here and is refused
    // at the JSON step.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray &blob = decoded.decoded;
    const QByteArray nonce = blob.left(kNonceSize);
    const QByteArray tag = blob.right(kTagSize);
    // Same layout as seal: nonce first, tag last, ciphertext between.
    const QByteArray cipher = blob.mid(kNonceSize, blob.size() - kNonceSize - kTagSize);
    const QByteArray aad = place.toUtf8();
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    QByteArray plain(cipher.size() + 16, '\0');
    int len = 0;
    int total = 0;
    auto *k = reinterpret_cast<const unsigned char *>(m_key.constData());
    auto *n = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, n) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(aad.constData()),
                             int(aad.size()))
            != 1
        || EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size()))
            != 1)
        return std::nullopt;
    total = len;
    // The expected tag has to be set before the final call, which is where GCM compares it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<char *>(tag.constData())) != 1)
        return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1)
        return std::nullopt; // wrong key, altered text or moved to another place
    total += len;
    plain.truncate(total);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(plain, &err);
    // Anything but a one-element array is refused, matching the wrapping done by seal.
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

QJsonObject SecretStore::protect(const QJsonObject &plain) const
{
    return forEachSecret(plain, [this](const QJsonValue &v, const QString &place) -> std::optional<QJsonValue> {
        const QString sealed = seal(v, place);
        if (sealed.isEmpty())
            return std::nullopt; // no key: the member is not saved at all rather than saved in clear
        return QJsonValue(sealed);
    });
}

QJsonObject SecretStore::reveal(const QJsonObject &stored, bool *plainFound) const
{
    bool plain = false;
    QJsonObject out =
        forEachSecret(stored, [this, &plain](const QJsonValue &v, const QString &place) -> std::optional<QJsonValue> {
            if (!isSealed(v)) {
                plain = true; // an earlier version's plain member
                return v;
            }
            // A sealed member that does not open comes back empty, and forEachSecret removes it
            // from the memory form.
            return unseal(v.toString(), place);
        });
    if (plainFound)
        *plainFound = plain;
    return out;
}
