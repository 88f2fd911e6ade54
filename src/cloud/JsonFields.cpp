/*
 * Reads typed fields from one JSON map for a named record. Only the first mismatch is kept, as the
 * error "record.key: what", while each reader returns its fallback, so a decoder can read every
 * field and then check once. It also builds maps from member lists, and orderedText keeps the
 * given member order in compact JSON text.
 */
#include "cloud/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <cmath>
#include <limits>

QString JsonFields::typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("a map");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// 42 arrives as an integer and passes; 3.0 kept as a double passes as 3, while 3.5, infinity and
// values beyond about ±9.2e18 are refused.
bool JsonFields::toInteger(const QJsonValue &v, qint64 *out)
{
    if (!v.isDouble())
        return false;
    // Qt keeps integral numbers as 64-bit integers; anything else arrives as a double and counts
    // only when it has no fraction and fits.
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong) {
        *out = var.toLongLong();
        return true;
    }
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < -9.2e18 || d > 9.2e18)
        return false;
    *out = qint64(d);
    return true;
}

void JsonFields::fail(const char *key, const QString &what)
{
    // Only the first error is kept, e.g. "HomeModel.id: expected an integer, got a text"; later
    // failures leave it unchanged.
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1.%2: %3").arg(QLatin1String(m_record), QLatin1String(key), what);
}

qint64 JsonFields::integer(const char *key, qint64 fallback)
{
    const QJsonValue v = m_map.value(QLatin1String(key));
    // A missing or null field is not an error: the fallback comes back silently.
    if (v.isUndefined() || v.isNull())
        return fallback;
    qint64 n = 0;
    if (!toInteger(v, &n)) {
        fail(key, QStringLiteral("expected an integer, got %1").arg(typeName(v)));
        return fallback;
    }
    return n;
}

int JsonFields::smallInteger(const char *key, int fallback)
{
    const QJsonValue v = m_map.value(QLatin1String(key));
    // When integer() has already failed it returns the fallback, which is in range, so only one
    // error is recorded; 3000000000 is refused here as out of range.
    const qint64 n = integer(key, fallback);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        fail(key, QStringLiteral("integer out of range: %1").arg(v.toDouble()));
        return fallback;
    }
    return int(n);
}

int JsonFields::flag(const char *key, int fallback)
{
    const QJsonValue v = m_map.value(QLatin1String(key));
    // true and false map to 1 and 0; numbers go through smallInteger, and a missing or null field
    // gives the fallback.
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (!v.isUndefined() && !v.isNull() && !v.isDouble()) {
        fail(key, QStringLiteral("expected an integer or a boolean, got %1").arg(typeName(v)));
        return fallback;
    }
    return smallInteger(key, fallback);
}

QString JsonFields::text(const char *key, const QString &fallback)
{
    const QJsonValue v = m_map.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString()) {
        fail(key, QStringLiteral("expected a text, got %1").arg(typeName(v)));
        return fallback;
    }
    return v.toString();
}

QJsonObject JsonFields::map(const char *key)
{
    const QJsonValue v = m_map.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isObject()) {
        fail(key, QStringLiteral("expected a map, got %1").arg(typeName(v)));
        return {};
    }
    return v.toObject();
}

QJsonObject JsonFields::mapOrJsonText(const char *key)
{
    const QJsonValue v = m_map.value(QLatin1String(key));
    // A text is parsed as JSON, so the text {"a":1} and a real map both give {a: 1}; an empty text
    // gives an empty map without error, and a list or unparsable text fails.
    if (v.isString()) {
        const QString s = v.toString();
        if (s.isEmpty())
            return {};
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(s.toUtf8(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            fail(key, QStringLiteral("text is not a JSON map"));
            return {};
        }
        return doc.object();
    }
    return map(key);
}

QJsonObject JsonFields::object(const Members &members)
{
    QJsonObject out;
    for (const auto &m : members)
        out.insert(m.first, m.second);
    return out;
}

QString JsonFields::orderedText(const Members &members)
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &m : members) {
        if (!first)
            out += ',';
        first = false;
        // A one-element list is the simplest way to have Qt write a single value with its escaping.
        QByteArray pair = QJsonDocument(QJsonArray{m.first, m.second}).toJson(QJsonDocument::Compact);
        pair = pair.mid(1, pair.size() - 2);
        // For member ("a", 1) the pair text is "a",1 and the key text "a" has 3 characters, so
        // cutting at 3 gives "a" + ':' + 1; the key's own escaped length sets the cut, so a comma
        // inside a key does no harm.
        const qsizetype comma = QJsonDocument(QJsonArray{m.first}).toJson(QJsonDocument::Compact).size() - 2;
        out += pair.left(comma) + ':' + pair.mid(comma + 1);
    }
    out += '}';
    return QString::fromUtf8(out);
}
