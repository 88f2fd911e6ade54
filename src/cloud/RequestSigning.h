#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The "sign" header of a signed request: standard Base64 of HMAC-SHA256 (key: the app secret) over
// the parameter text of the body, the token and the timestamp. The cloud recomputes it from the
// document it receives, so every rule here is part of the wire contract.
namespace RequestSigning {

// parameter text + "￥￥token=" + token + "￥￥timestamp=" + timestamp
QString signText(const QString &token, const QString &timestamp, const QJsonObject &body);
// Entries whose text is not empty and whose key does not begin with "_", keys in UTF-16 code-unit
// order, "key=value" joined with "&".
QString paramText(const QJsonObject &body);
// Texts unchanged, integers in decimal, booleans, reals with at least one decimal digit, lists
// "[a, b]", maps "{k: v}" in the map's (sorted) order, null "null".
QString valueText(const QJsonValue &value);
// The shortest text that reads back as the same number, with ".0" for an integral value.
QString realText(double value);
// The header value for the given secret.
QString sign(const QByteArray &secret, const QString &token, const QString &timestamp, const QJsonObject &body);

} // namespace RequestSigning
