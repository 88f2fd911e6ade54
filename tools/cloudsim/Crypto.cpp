/*
 * Wraps OpenSSL and Qt hashing for the cloud's secrets. randomBytes is the single source of
 * randomness: the salts, hex tokens and digit codes all draw from it, and it ends the process when
 * OpenSSL cannot supply bytes. Account passwords are stored as a self-describing text that
 * verifyPassword splits and recomputes with the stored iteration count, comparing through
 * equalConstantTime. Broker hashes reuse the same PBKDF2 helper with SHA-512 in mosquitto's form.
 */
#include "Crypto.h"

#include <QMessageAuthenticationCode>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace cloudsim::crypto {

namespace {
// Each new account hash records this count in its text, so changing it affects only hashes written
// afterwards; verifyPassword uses the count stored with each hash.
constexpr int kAccountIterations = 60000;
constexpr int kBrokerIterations = 101; // mosquitto_passwd's own default

// Returns exactly length bytes, or an empty array when OpenSSL reports failure.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, const EVP_MD *md, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations, md,
                          length, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}
} // namespace

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        qFatal("no random source");
    return out;
}

QString randomHex(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

QString randomDigits(int count)
{
    QString s;
    const QByteArray r = randomBytes(count * 2);
    for (int i = 0; i < count; ++i) {
        // Each digit comes from two random bytes read as a 16-bit number from 0 to 65535 and
        // reduced mod 10; for example, bytes 0x01 and 0x2C give 300, which yields '0'.
        const unsigned v = (static_cast<unsigned char>(r[2 * i]) << 8) | static_cast<unsigned char>(r[2 * i + 1]);
        s += QChar(u'0' + int(v % 10));
    }
    return s;
}

QString hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kAccountIterations, EVP_sha256(), 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kAccountIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString &stored, const QString &password)
{
    // A value written by hashPassword splits into exactly four parts: scheme, iterations, salt and
    // hash.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The stored count is accepted only from 1 to 10,000,000, which bounds the work a single
    // verification can demand.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // 32 bytes is the SHA-256 length that hashPassword writes.
    if (expected.size() != 32)
        return false;
    // If PBKDF2 fails it returns an empty array, and equalConstantTime rejects that because the
    // sizes differ.
    return equalConstantTime(pbkdf2(password.toUtf8(), salt, iterations, EVP_sha256(), 32), expected);
}

QString mosquittoHash(const QString &password)
{
    const QByteArray salt = randomBytes(12);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kBrokerIterations, EVP_sha512(), 64);
    return QStringLiteral("$7$%1$%2$%3")
        .arg(kBrokerIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QString derivedSecret(const QByteArray &key, const QString &purpose)
{
    const QByteArray mac = hmacSha256(key, purpose.toUtf8());
    // The 32-byte MAC encodes to 43 unpadded URL-safe Base64 characters; left(32) keeps the first
    // 32.
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)).left(32);
}

bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Empty inputs never compare equal, so two empty values do not match.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace cloudsim::crypto
