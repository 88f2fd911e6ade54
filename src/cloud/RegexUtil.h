#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class RegexUtil : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static RegexUtil *create(QQmlEngine *, QJSEngine *);

    // An 11-digit number beginning with 1: ^[1]\d{10}$ (ASCII digits).
    Q_INVOKABLE static bool isTelephone(const QString &text);
    // False for an empty text or a pattern that does not compile; otherwise whether the pattern
    // matches anywhere in text.
    Q_INVOKABLE static bool matches(const QString &pattern, const QString &text);

private:
    // A constructor of its own: an inherited one would be public whatever the section, and QML
    // would then build a second instance instead of calling create().
    explicit RegexUtil(QObject *parent = nullptr)
        : QObject(parent)
    {}
};
