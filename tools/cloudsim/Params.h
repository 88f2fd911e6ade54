#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>

#include <cmath>

// Typed reads of a call's body. A member of the wrong type (or a missing required one) names itself
// in badKey, and the caller answers "invalid parameter" with that name.
namespace cloudsim {

class Params
{
public:
    explicit Params(const QJsonObject &body)
        : m_body(body)
    {}

    QString badKey;

    bool text(const char *key, QString *out, bool required = true)
    {
        const QJsonValue v = m_body.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return missing(key, required);
        if (!v.isString())
            return bad(key);
        *out = v.toString();
        return true;
    }

    bool integer(const char *key, qint64 *out, bool required = true)
    {
        const QJsonValue v = m_body.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return missing(key, required);
        if (!v.isDouble())
            return bad(key);
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e15)
            return bad(key);
        *out = qint64(d);
        return true;
    }

    bool list(const char *key, QJsonArray *out, bool required = true)
    {
        const QJsonValue v = m_body.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return missing(key, required);
        if (!v.isArray())
            return bad(key);
        *out = v.toArray();
        return true;
    }

    bool object(const char *key, QJsonObject *out, bool required = true)
    {
        const QJsonValue v = m_body.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return missing(key, required);
        if (!v.isObject())
            return bad(key);
        *out = v.toObject();
        return true;
    }

    bool has(const char *key) const
    {
        const QJsonValue v = m_body.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    }

private:
    bool missing(const char *key, bool required)
    {
        if (required)
            return bad(key);
        return true;
    }
    bool bad(const char *key)
    {
        if (badKey.isEmpty())
            badKey = QString::fromLatin1(key);
        return false;
    }

    const QJsonObject &m_body;
};

inline bool isTelphone(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^1\\d{10}$"));
    return re.match(s).hasMatch();
}

// Product codes, chip ids and tokens go into broker topics and ACL lines: letters and digits only.
inline bool isPlainWord(const QString &s, int minLen, int maxLen)
{
    if (s.size() < minLen || s.size() > maxLen)
        return false;
    for (const QChar ch : s) {
        if (!(ch.isDigit() || (ch.unicode() < 128 && ch.isLetter())))
            return false;
    }
    return true;
}

// A "clientId" names a device as its product code, "_" and its chip id.
inline bool splitClientId(const QString &clientId, QString *pn, QString *chip)
{
    const qsizetype at = clientId.indexOf(QLatin1Char('_'));
    if (at <= 0)
        return false;
    *pn = clientId.left(at);
    *chip = clientId.mid(at + 1);
    return isPlainWord(*pn, 1, 32) && isPlainWord(*chip, 4, 32);
}

} // namespace cloudsim
