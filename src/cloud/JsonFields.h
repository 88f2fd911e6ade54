#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// Reads members of one JSON map with the decoding rules shared by every cloud record: a missing or
// null member takes the default; a member of the wrong type records an error (the first one is
// kept) and answers the default so that decoding can finish without branching at every member.
class JsonFields
{
public:
    JsonFields(const QJsonObject &map, const char *record)
        : m_map(map)
        , m_record(record)
    {}

    qint64 integer(const char *key, qint64 fallback = 0);
    int smallInteger(const char *key, int fallback = 0);
    // An integer, or a boolean taken as 1 (true) or 0 (false).
    int flag(const char *key, int fallback = 0);
    QString text(const char *key, const QString &fallback = {});
    // A map; absent, null or the empty text give an empty map; a text holding a JSON map is decoded.
    QJsonObject mapOrJsonText(const char *key);
    // A map member (absent or null: empty map).
    QJsonObject map(const char *key);
    // The member, when present and not null, must be of that type; its value is not kept.
    void expectInteger(const char *key) { (void)integer(key); }
    void expectText(const char *key) { (void)text(key); }

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    void fail(const char *key, const QString &what);

    // A record's members in the order its JSON text writes them.
    using Members = QList<QPair<QString, QJsonValue>>;
    // JSON text of a map whose members are written in the given order (QJsonObject sorts its keys).
    static QString orderedText(const Members &members);
    // The same members as a map.
    static QJsonObject object(const Members &members);

    // Type name of a JSON value for messages.
    static QString typeName(const QJsonValue &v);
    // Whether v is a number with an integral value that fits in 64 bits; stores it in out.
    static bool toInteger(const QJsonValue &v, qint64 *out);

private:
    const QJsonObject &m_map;
    const char *m_record;
    QString m_error;
};
