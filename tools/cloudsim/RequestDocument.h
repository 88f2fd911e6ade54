#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The request document every client call carries: {"path": text, "body": map}, and the request
// signature the cloud checks on signed calls. Kept free of the server so that it can be fuzzed and
// tested on its own.
namespace cloudsim {

enum class DocumentError {
    None,
    TooLarge,      // more bytes than the service accepts
    NotJson,       // not JSON text at all
    NotObject,     // JSON, but not an object
    PathMissing,   // no "path", or an empty one
    PathNotText,   // "path" is not a text
    PathTooLong,   // "path" longer than any endpoint
    BodyNotObject, // "body" present but not a map
};

struct RequestDocument
{
    QString path;
    QJsonObject body;
};

struct DocumentParse
{
    DocumentError error = DocumentError::None;
    QString detail; // the JSON parser's own words when the text is not JSON
    RequestDocument document;
    bool ok() const { return error == DocumentError::None; }
};

// Largest request document accepted (an avatar upload is the biggest legitimate one).
constexpr qsizetype kMaxDocumentBytes = 4 * 1024 * 1024;
constexpr qsizetype kMaxPathLength = 512;

// Reads a request document. A missing "body" counts as an empty map.
DocumentParse parseRequestDocument(const QByteArray &bytes, qsizetype maxBytes = kMaxDocumentBytes);

// The text form of one body value as the signature takes it: texts unchanged, integers in decimal,
// booleans "true"/"false", reals with at least one decimal digit, lists "[a, b]", maps "{k: v}",
// null "null".
QString signValueText(const QJsonValue &value);

// The parameter text: every entry whose text is not empty and whose key does not begin with "_",
// keys in code-unit order, joined as key=value with "&".
QString signParameterText(const QJsonObject &body);

// parameter text + "￥￥token=" + token + "￥￥timestamp=" + timestamp.
QString signString(const QJsonObject &body, const QString &token, const QString &timestamp);

// Base64 of HMAC-SHA256 over the UTF-8 of signString, keyed with the UTF-8 of the app secret.
QByteArray computeSign(const QByteArray &appSecret, const QJsonObject &body, const QString &token,
                       const QString &timestamp);

// Compares a received "sign" header with the expected one without leaking where they differ.
bool signMatches(const QByteArray &received, const QByteArray &expected);

} // namespace cloudsim
