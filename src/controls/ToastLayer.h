#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The state behind the toast and loading-indicator overlay of the application frame.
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
    int loadingCount() const { return m_loading; }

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
    QString m_text;
    bool m_visible = false;
    int m_loading = 0;
    QTimer m_timer;
};
