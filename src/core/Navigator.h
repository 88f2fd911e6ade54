#pragma once

#include "core/RouteTable.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

// The one navigator of the application frame. It keeps the logical screen stack (the source of
// truth) and asks the view (one StackView) to mirror it through signals. The name "/" always means
// the start screen at the bottom of the stack.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY depthChanged)
public:
    using ResultCallback = std::function<void(const QVariant &)>;

    static Navigator *instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    static constexpr const char *notFoundRoute = "/common/404";

    RouteTable &routes() { return m_routes; }

    // C++ callers.
    void open(const QString &name, const QVariant &argument, ResultCallback onResult);
    // QML callers: the optional callback receives the screen's result when it is closed.
    Q_INVOKABLE void open(const QString &name, const QVariant &argument = {}, const QJSValue &onResult = {});
    Q_INVOKABLE void replace(const QString &name, const QVariant &argument = {});
    Q_INVOKABLE void replaceAll(const QString &name, const QVariant &argument = {});
    Q_INVOKABLE void back(const QVariant &result = {});

    int depth() const { return int(m_stack.size()) + 1; }
    QString currentRoute() const { return m_stack.isEmpty() ? QStringLiteral("/") : m_stack.last().name; }
    // The route id of the top screen; 0 for the start screen, which is never removed.
    int currentRouteId() const { return m_stack.isEmpty() ? 0 : m_stack.last().routeId; }
    QStringList stackNames() const;
    // The argument that the top screen was opened with.
    QVariant currentArgument() const { return m_stack.isEmpty() ? QVariant() : m_stack.last().argument; }
    // The argument of the screen being built while its binding and controller are made (a
    // controller's onInit reads it there), otherwise the top screen's.
    QVariant routeArgument() const { return m_preparing ? m_preparingArgument : currentArgument(); }
    // Every full route name of the table, in tree order.
    Q_INVOKABLE QStringList routeNames() const { return m_routes.names(); }

    // Empties the stack without telling the view (tests).
    void reset();

Q_SIGNALS:
    // For the view: push a screen, replace the top one, make it the only one above the start
    // screen (or show the start screen alone when url is empty), pop the top, pop to the start.
    void pushRequested(const QUrl &page, const QVariantMap &properties);
    void replaceRequested(const QUrl &page, const QVariantMap &properties);
    void popRequested();
    void popToStartRequested();
    void depthChanged();
    // A screen left the stack (back, replace, replace all): what it opened on the window goes too.
    void routeRemoved(int routeId);

private:
    Navigator() = default;
    struct Frame
    {
        int routeId;
        QString name;
        QVariant argument;
        ResultCallback onResult;
    };

    // Builds the screen's properties: applies the binding and creates the screen's controller
    // under a new route id.
    bool prepare(const QString &name, const QVariant &argument, Frame &frame, QUrl &page, QVariantMap &properties);
    void dispose(Frame &frame, const QVariant &result, bool deliver);

    RouteTable m_routes;
    QList<Frame> m_stack;
    bool m_preparing = false;
    QVariant m_preparingArgument;
    int m_nextRouteId = 1;
};
