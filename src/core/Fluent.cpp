/*
 * Each step reads the wrapped QVariant, builds a new value and stores it back, returning the same
 * object so calls chain from text to list to map to one member. A step that meets the wrong kind
 * of value yields an empty list, an empty map or an invalid value rather than failing, so every
 * later step still runs.
 */
#include "core/Fluent.h"

#include <QVariantList>
#include <QVariantMap>

namespace {
bool isList(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}
bool isMap(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantMap;
}
} // namespace

QString Fluent::text() const
{
    // Invalid and null values both read as empty text, so split() of nothing yields a list with
    // one empty element.
    if (!m_value.isValid() || m_value.isNull())
        return {};
    return m_value.toString();
}

Fluent &Fluent::stringToList()
{
    if (!m_value.isValid() || m_value.isNull()) {
        m_value = QVariantList();
        return *this;
    }
    QString t = text();
    // Normalising first keeps a stray "\r" off each line: "a=1\r\nb=2" gives "a=1" and "b=2".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVariantList lines;
    const QStringList parts = t.split(QLatin1Char('\n'));
    lines.reserve(parts.size());
    for (const QString &line : parts)
        lines.append(line);
    m_value = lines;
    return *this;
}

Fluent &Fluent::listToMap()
{
    QVariantMap map;
    if (isList(m_value)) {
        const QVariantList lines = m_value.toList();
        for (const QVariant &line : lines) {
            const QString s = line.toString();
            // Only the first "=" splits, so "k=a=b" gives the name "k" and the value "a=b".
            const qsizetype eq = s.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            map.insert(s.left(eq).trimmed(), s.mid(eq + 1).trimmed());
        }
    }
    m_value = map;
    return *this;
}

Fluent &Fluent::mapValue()
{
    if (!isMap(m_value))
        m_value = QVariantMap();
    return *this;
}

Fluent &Fluent::split()
{
    QVariantList parts;
    const QStringList pieces = text().split(QLatin1Char('.'));
    for (const QString &p : pieces)
        parts.append(p);
    m_value = parts;
    return *this;
}

Fluent &Fluent::replaceAll(const QString &remove)
{
    QString t = text();
    if (!remove.isEmpty())
        t.remove(remove);
    m_value = t;
    return *this;
}

Fluent &Fluent::at(const QVariant &index)
{
    QVariant result;
    if (isList(m_value)) {
        bool ok = false;
        const qlonglong i = index.toLongLong(&ok);
        const QVariantList list = m_value.toList();
        // A string index is refused even when it reads as a number, so at("1") on a list gives
        // nothing; map lookups, in turn, need a string index.
        if (ok && index.typeId() != QMetaType::QString && i >= 0 && i < list.size())
            result = list.at(qsizetype(i));
    } else if (isMap(m_value)) {
        const QVariantMap map = m_value.toMap();
        const auto it = map.constFind(index.toString());
        if (index.typeId() == QMetaType::QString && it != map.constEnd())
            result = *it;
    }
    m_value = result;
    return *this;
}
