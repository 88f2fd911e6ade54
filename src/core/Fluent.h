#pragma once

#include <QString>
#include <QVariant>

// A small wrapper around one value whose operations replace the wrapped value in place, so that a
// tool's text answer can be turned step by step into a map:
//   fluent(output).stringToList().listToMap().mapValue().value()
class Fluent
{
public:
    explicit Fluent(QVariant value = {})
        : m_value(std::move(value))
    {}

    // Nothing becomes an empty list; otherwise the value's text, with every "\r\n" turned into
    // "\n", split at "\n" (empty lines stay, listToMap skips them).
    Fluent &stringToList();
    // Each "name=value" line of a list becomes a map member; the name is the text before the first
    // "=", the value the text after it, both trimmed; lines without "=" are skipped and a later
    // line with the same name wins. A value that is not a list becomes an empty map.
    Fluent &listToMap();
    // The value if it is a map, otherwise an empty map.
    Fluent &mapValue();
    // The value's text split at ".".
    Fluent &split();
    // Every occurrence of text removed from the value's text.
    Fluent &replaceAll(const QString &text);
    // The element at a list position or under a map name; nothing when that fails.
    Fluent &at(const QVariant &index);
    Fluent &operator[](int index) { return at(index); }
    Fluent &operator[](const QString &name) { return at(name); }

    const QVariant &value() const { return m_value; }

private:
    QString text() const;
    QVariant m_value;
};

inline Fluent fluent(QVariant value)
{
    return Fluent(std::move(value));
}
