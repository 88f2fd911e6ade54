#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The shared utilities that screens and controllers call: toasts, the loading indicator, and more.
class Utils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static Utils *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE static void toast(const QString &text, int durationMs = 1000);
    Q_INVOKABLE static void showLoading();
    Q_INVOKABLE static void closeAllLoading();

private:
    using QObject::QObject;
};
