/*
 * Builds the text that the signature covers and its HMAC. sign() hashes signText(), which joins
 * paramText() of the body with the token and timestamp. paramText() sorts the top-level keys and
 * writes each value with valueText(), which recurses into lists and maps and writes reals through
 * realText().
 */
#include "cloud/RequestSigning.h"

#include <QJsonArray>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace RequestSigning {

namespace {

bool lessByCodeUnit(const QString &a, const QString &b)
{
    // Compares raw UTF-16 code units, so the order does not depend on locale: "B" sorts before
    // "a".
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

} // namespace

QString realText(double value)
{
    // The shortest text that reads back as the same number; fixed notation from 1e-6 up to 1e21,
    // exponent notation outside ("1e-7", "1.5e+21"); an integral value gets ".0".
    const double a = std::abs(value);
    QString s;
    // Zero takes the fixed branch and becomes "0.0", while 1e-7 takes the exponent branch.
    if (a != 0 && (a < 1e-6 || a >= 1e21)) {
        s = QString::number(value, 'e', QLocale::FloatingPointShortest);
        // Qt writes at least two exponent digits ("1e-07").
        static const QRegularExpression exp(QStringLiteral("e([+-])0*(\\d)"));
        // Drops the exponent's leading zeros but keeps its sign and last digit: "1e-07" becomes
        // "1e-7".
        s.replace(exp, QStringLiteral("e\\1\\2"));
        return s;
    }
    s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // The shortest fixed text of 3.0 is "3", so ".0" is added; 2.5 stays "2.5".
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Qt keeps integral numbers as 64-bit integers; only true reals arrive as double.
        const QVariant v = value.toVariant();
        // A number held as a 64-bit integer is written without ".0", so 7 gives "7".
        if (v.typeId() == QMetaType::LongLong)
            return QString::number(v.toLongLong());
        return realText(value.toDouble());
    }
    case QJsonValue::Array: {
        QStringList parts;
        const QJsonArray list = value.toArray();
        for (const QJsonValue &e : list)
            parts << valueText(e);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + valueText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // Null gives "null", which is not empty, so a null member is still signed.
    return QStringLiteral("null");
}

QString paramText(const QJsonObject &body)
{
    // An empty body gives an empty text, so the signed text then begins with the separator.
    if (body.isEmpty())
        return {};
    QStringList keys = body.keys();
    std::sort(keys.begin(), keys.end(), lessByCodeUnit);
    QStringList pairs;
    for (const QString &key : std::as_const(keys)) {
        // Keys beginning with "_" are left out of the signed text.
        if (key.startsWith(QLatin1Char('_')))
            continue;
        const QString text = valueText(body.value(key));
        // Example: {b: 1, a: "x", c: ""} gives "a=x&b=1".
        if (text.isEmpty())
            continue;
        pairs << key + QLatin1Char('=') + text;
    }
    return pairs.join(QLatin1Char('&'));
}

QString signText(const QString &token, const QString &timestamp, const QJsonObject &body)
{
    static const QString yen2 = QString(2, QChar(0xFFE5));
    return paramText(body) + yen2 + QStringLiteral("token=") + token + yen2 + QStringLiteral("timestamp=") + timestamp;
}

QString sign(const QByteArray &secret, const QString &token, const QString &timestamp, const QJsonObject &body)
{
    const QByteArray mac =
        QMessageAuthenticationCode::hash(signText(token, timestamp, body).toUtf8(), secret, QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64());
}

} // namespace RequestSigning
