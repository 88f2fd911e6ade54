#pragma once

#include <QByteArray>
#include <QString>

// Small wrappers over OpenSSL for the cloud's secrets: account passwords (PBKDF2-SHA256, salted),
// the broker's password-file hashes (mosquitto's "$7$" PBKDF2-SHA512 form), session tokens and
// derived broker passwords.
namespace cloudsim::crypto {

QByteArray randomBytes(int count);
QString randomHex(int bytes);
QString randomDigits(int count);

// "pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>"
QString hashPassword(const QString &password);
bool verifyPassword(const QString &stored, const QString &password);

// One line's hash for mosquitto's password_file: "$7$101$<salt b64>$<hash b64>".
QString mosquittoHash(const QString &password);

QString sha256Hex(const QByteArray &data);
QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
// A printable secret derived from key and purpose (URL-safe Base64 without padding, 32 characters).
QString derivedSecret(const QByteArray &key, const QString &purpose);

bool equalConstantTime(const QByteArray &a, const QByteArray &b);

} // namespace cloudsim::crypto
