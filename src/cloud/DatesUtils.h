#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Current time, date formatting in local time, and "how long ago" texts.
class DatesUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static DatesUtils *create(QQmlEngine *, QJSEngine *);

    // Seconds since 1970 when len is 10, otherwise milliseconds.
    Q_INVOKABLE static qint64 time(int len = 10);
    // value: the empty text (now), a date-time text, an integer of exactly 10 digits (seconds) or
    // any other integer (milliseconds), or a date-time. Patterns: yyyy MM dd HH mm ss. A value that
    // is none of these gives "".
    Q_INVOKABLE static QString date(const QVariant &value = QString(),
                                    const QString &dateformat = QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // How long ago ms (milliseconds since 1970) was: years of 360 days, months of 30 days, days,
    // hours, minutes, seconds, or "刚刚" under 30 seconds; the units translated.
    Q_INVOKABLE static QString humFormat(qint64 ms);
    static QString humFormat(qint64 ms, qint64 nowMs);

private:
    // A constructor of its own: an inherited one would be public whatever the section, and QML
    // would then build a second instance instead of calling create().
    explicit DatesUtils(QObject *parent = nullptr)
        : QObject(parent)
    {}
};
