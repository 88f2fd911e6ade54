#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Sizes as texts: a value is divided by 1024 and moved to the next unit while it is greater than
// 1024 (exactly 1024 stays), then written with the given decimals and the unit, no space.
class NumberUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static NumberUtils *create(QQmlEngine *, QJSEngine *);

    // value in megabytes: "MB", "GB", "TB", "PB", then "EB", "ZB", "YB". 0 or less: "0".
    Q_INVOKABLE static QString toGB(double value, int dec = 2);
    // value in bytes: "B", "KB", "MB", "GB", "TB", then "PB", "EB", "ZB", "YB"; two decimals.
    Q_INVOKABLE static QString byteToGB(double value);

private:
    // A constructor of its own: an inherited one would be public whatever the section, and QML
    // would then build a second instance instead of calling create().
    explicit NumberUtils(QObject *parent = nullptr)
        : QObject(parent)
    {}
};
