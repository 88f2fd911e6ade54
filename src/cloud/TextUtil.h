#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class TextUtil : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static TextUtil *create(QQmlEngine *, QJSEngine *);

    // Replaces the characters start .. end-1 with "****" when text has at least 7 characters
    // (a phone number 13812345678 becomes 138****5678); shorter texts are unchanged. A range past
    // the end of the text stops at its end.
    Q_INVOKABLE static QString hideNumber(const QString &text, int start = 3, int end = 7);

private:
    // A constructor of its own: an inherited one would be public whatever the section, and QML
    // would then build a second instance instead of calling create().
    explicit TextUtil(QObject *parent = nullptr)
        : QObject(parent)
    {}
};
