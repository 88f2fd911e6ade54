/*
 * Parses the outer request document and builds the text a client signs. parseRequestDocument
 * checks size, JSON syntax, root object, path and body in that order and reports the first
 * failure. signParameterText renders the body's members in key order through signValueText.
 * signString appends the token and timestamp after two U+FFE5 separators, computeSign turns that
 * into a Base64 HMAC-SHA256, and signMatches compares without stopping at the first difference.
 */
#include "RequestDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace cloudsim {

DocumentParse parseRequestDocument(const QByteArray &bytes, qsizetype maxBytes)
{
    DocumentParse out;
    // The size is checked before parsing, so an oversize document never reaches the JSON reader.
    if (bytes.size() > maxBytes) {
        out.error = DocumentError::TooLarge;
        return out;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        out.error = DocumentError::NotJson;
        out.detail = err.errorString();
        return out;
    }
    if (!doc.isObject()) {
        out.error = DocumentError::NotObject;
        return out;
    }
    const QJsonObject root = doc.object();
    const QJsonValue path = root.value(QLatin1String("path"));
    // An absent or null path, and below it an empty one, are all reported as PathMissing.
    if (path.isUndefined() || path.isNull()) {
        out.error = DocumentError::PathMissing;
        return out;
    }
    if (!path.isString()) {
        out.error = DocumentError::PathNotText;
        return out;
    }
    if (path.toString().isEmpty()) {
        out.error = DocumentError::PathMissing;
        return out;
    }
    if (path.toString().size() > kMaxPathLength) {
        out.error = DocumentError::PathTooLong;
        return out;
    }
    const QJsonValue body = root.value(QLatin1String("body"));
    // An absent or null body is accepted and becomes an empty object through toObject().
    if (!body.isUndefined() && !body.isNull() && !body.isObject()) {
        out.error = DocumentError::BodyNotObject;
        return out;
    }
    out.document.path = path.toString();
    out.document.body = body.toObject();
    return out;
}

namespace {

QString realText(double d)
{
    // As a client writes a real: the shortest digits that read back as the same number, in fixed
    // notation from 1e-6 up to 1e21 (an integral value gets ".0"), in exponent notation outside
    // ("1e-7", "1.5e+21").
    const double a = std::abs(d);
    // Qt writes the exponent with at least two digits ("1e-07"); the replacement drops leading
    // zeros but keeps one digit, so 1e-7 gives "1e-7" and 1.5e21 gives "1.5e+21".
    if (a != 0 && (a < 1e-6 || a >= 1e21)) {
        QString s = QString::number(d, 'e', QLocale::FloatingPointShortest);
        static const QRegularExpression exponent(QStringLiteral("e([+-])0*(\\d)"));
        s.replace(exponent, QStringLiteral("e\\1\\2"));
        return s;
    }
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    // A real such as 2.0 prints as "2" and becomes "2.0" here.
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

} // namespace

QString signValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // The JSON reader keeps a number written without fraction or exponent as an integer.
        const QVariant v = value.toVariant();
        // Integers print without a fraction, so 5 gives "5"; an unsigned value also goes through
        // toLongLong.
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::ULongLong)
            return QString::number(v.toLongLong());
        return realText(value.toDouble());
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QStringList parts;
        const QJsonArray a = value.toArray();
        parts.reserve(a.size());
        for (const QJsonValue &e : a)
            parts << signValueText(e);
        // Strings appear without quotes and elements are joined by ", ", so [1,"a"] gives "[1,
        // a]".
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject o = value.toObject();
        // Members come in QJsonObject's iteration order, which is sorted by key.
        for (auto it = o.begin(); it != o.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + signValueText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Undefined:
        break;
    }
    // Undefined gives empty text, which signParameterText leaves out.
    return {};
}

QString signParameterText(const QJsonObject &body)
{
    QStringList keys = body.keys();
    std::sort(keys.begin(), keys.end()); // QString orders by UTF-16 code units
    QStringList pairs;
    for (const QString &k : keys) {
        // Keys starting with "_" take no part in the signature.
        if (k.startsWith(QLatin1Char('_')))
            continue;
        const QString text = signValueText(body.value(k));
        // An empty string is left out as well, so a member holding "" signs the same as an absent
        // one.
        if (text.isEmpty())
            continue;
        // For example, {"b":2,"a":"x"} gives "a=x&b=2".
        pairs << k + QLatin1Char('=') + text;
    }
    return pairs.join(QLatin1Char('&'));
}

QString signString(const QJsonObject &body, const QString &token, const QString &timestamp)
{
    static const QString yen2 = QString(2, QChar(0xFFE5));
    return signParameterText(body) + yen2 + QStringLiteral("token=") + token + yen2 + QStringLiteral("timestamp=")
        + timestamp;
}

QByteArray computeSign(const QByteArray &appSecret, const QJsonObject &body, const QString &token,
                       const QString &timestamp)
{
    return QMessageAuthenticationCode::hash(signString(body, token, timestamp).toUtf8(), appSecret,
                                            QCryptographicHash::Sha256)
        .toBase64();
}

bool signMatches(const QByteArray &received, const QByteArray &expected)
{
    // Only the length check returns early. Otherwise every byte is XORed into diff, so the time
    // taken does not depend on where the first difference lies.
    if (received.size() != expected.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < received.size(); ++i)
        diff |= static_cast<unsigned char>(received[i] ^ expected[i]);
    return diff == 0;
}

} // namespace cloudsim
