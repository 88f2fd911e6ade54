#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The home screen's layout rules, for the screens: grid columns, the space above a card's device
// name and the message badge's text.
class HomeLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static HomeLayout *create(QQmlEngine *, QJSEngine *);

    // Grid columns: the whole part of the window width divided by 185 (at least one).
    Q_INVOKABLE static int columnsFor(qreal width);
    // Space above a card's device name: 10 from 400 pixels of window width, else 0.
    Q_INVOKABLE static int nameSpacingFor(qreal width);
    // The message badge: empty below 1, "99+" above 99, else the count.
    Q_INVOKABLE static QString badgeText(int count);

private:
    // Private: QML must reach the one instance through create().
    explicit HomeLayout(QObject *parent = nullptr)
        : QObject(parent)
    {}
};
