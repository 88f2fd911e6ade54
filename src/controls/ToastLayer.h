#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The state behind the toast and loading-indicator overlay of the application frame.
//
// The loading indicator follows navigation: each showLoading() belongs to the screen on top when it
// was asked for, and when that screen leaves the stack its indicators close. A screen left while its
// request is open drops the answer, so nothing else would ever close them, and the indicator blocks
// every click on the window.
class ToastLayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY toastChanged)
    Q_PROPERTY(int loadingCount READ loadingCount NOTIFY loadingChanged)
public:
    static ToastLayer *instance();
    static ToastLayer *create(QQmlEngine *, QJSEngine *);

    QString toastText() const { return m_text; }
    bool toastVisible() const { return m_visible; }
    int loadingCount() const { return int(m_loadingOwners.size()); }

    Q_INVOKABLE void showToast(const QString &text, int durationMs = 1000);
    Q_INVOKABLE void hideToast();
    Q_INVOKABLE void showLoading();
    Q_INVOKABLE void closeLoading();
    Q_INVOKABLE void closeAllLoading();

Q_SIGNALS:
    void toastChanged();
    void loadingChanged();

private:
    ToastLayer();
    void routeRemoved(int routeId);

    QString m_text;
    bool m_visible = false;
    // The route id of the screen that asked for each open indicator (0: the start screen).
    QList<int> m_loadingOwners;
    QTimer m_timer;
};
