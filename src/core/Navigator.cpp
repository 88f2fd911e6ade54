/*
 * Keeps the stack of screens above the root "/" and asks QML, through signals, to push, replace or
 * pop pages. prepare resolves a route, or the not-found route, and gives it a fresh id. It then
 * runs the route's binding and controller factory while the registry's current route is that id,
 * so the objects they make belong to the screen. dispose drops a route's registry objects, emits
 * routeRemoved and hands a result to the opener only on back. Each change emits depthChanged after
 * the frame list is updated.
 */
#include "core/Navigator.h"

#include "core/CommonController.h"
#include "core/ControllerRegistry.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <utility>

Navigator *Navigator::instance()
{
    static Navigator *nav = new Navigator;
    return nav;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    Navigator *nav = instance();
    QJSEngine::setObjectOwnership(nav, QJSEngine::CppOwnership);
    return nav;
}

QStringList Navigator::stackNames() const
{
    // The root is listed first although it never has a frame.
    QStringList names{QStringLiteral("/")};
    for (const Frame &f : m_stack)
        names << f.name;
    return names;
}

bool Navigator::prepare(const QString &name, const QVariant &argument, Frame &frame, QUrl &page,
                        QVariantMap &properties)
{
    const RouteEntry *entry = m_routes.find(name);
    // An unknown name or an entry without a page falls back to the not-found route; when that is
    // missing too, nothing opens and the stack is unchanged.
    if (!entry || entry->page.isEmpty())
        entry = m_routes.find(QString::fromLatin1(notFoundRoute));
    if (!entry)
        return false;
    // Ids only increase, so a new screen never reuses the registry entries of a screen that was
    // closed.
    frame.routeId = m_nextRouteId++;
    frame.name = entry->fullName;
    frame.argument = argument;

    auto &registry = ControllerRegistry::instance();
    const int previous = registry.currentRoute();
    registry.setCurrentRoute(frame.routeId);
    // The previous flags are saved and restored, not reset, so a prepare started from inside a
    // binding leaves the outer one's state intact.
    const bool wasPreparing = std::exchange(m_preparing, true);
    const QVariant previousArgument = std::exchange(m_preparingArgument, argument);
    if (entry->binding)
        entry->binding();
    CommonController *controller = nullptr;
    if (entry->controller) {
        CommonController *made = entry->controller();
        // The controller is stored under its class name while the current route is this frame's,
        // and the returned object is the one handed to the page.
        controller = registry.putObject(QString::fromLatin1(made->metaObject()->className()), made);
    }
    m_preparing = wasPreparing;
    m_preparingArgument = previousArgument;
    registry.setCurrentRoute(previous);

    page = entry->page;
    properties = entry->properties;
    properties.insert(QStringLiteral("routeName"), entry->fullName);
    properties.insert(QStringLiteral("routeId"), frame.routeId);
    if (argument.isValid())
        properties.insert(QStringLiteral("argument"), argument);
    if (controller)
        properties.insert(QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller));
    return true;
}

void Navigator::dispose(Frame &frame, const QVariant &result, bool deliver)
{
    ControllerRegistry::instance().removeRoute(frame.routeId);
    Q_EMIT routeRemoved(frame.routeId);
    if (deliver && frame.onResult)
        frame.onResult(result);
}

void Navigator::open(const QString &name, const QVariant &argument, ResultCallback onResult)
{
    if (name == QLatin1String("/")) {
        replaceAll(name, argument);
        return;
    }
    Frame frame;
    QUrl page;
    QVariantMap properties;
    if (!prepare(name, argument, frame, page, properties))
        return;
    frame.onResult = std::move(onResult);
    m_stack.append(frame);
    Q_EMIT pushRequested(page, properties);
    Q_EMIT depthChanged();
}

void Navigator::open(const QString &name, const QVariant &argument, const QJSValue &onResult)
{
    ResultCallback cb;
    if (onResult.isCallable()) {
        cb = [onResult](const QVariant &result) {
            QJSValue fn = onResult;
            QJSEngine *engine = qjsEngine(Navigator::instance());
            // The result is converted with the engine that owns the navigator; when there is none,
            // the callback receives an undefined argument.
            fn.call({engine ? engine->toScriptValue(result) : QJSValue()});
        };
    }
    open(name, argument, cb);
}

void Navigator::replace(const QString &name, const QVariant &argument)
{
    // "/" clears to the root; with an empty stack, there is nothing to replace and the call
    // becomes a plain open with no result callback.
    if (name == QLatin1String("/") || m_stack.isEmpty()) {
        if (name == QLatin1String("/"))
            replaceAll(name, argument);
        else
            open(name, argument, ResultCallback());
        return;
    }
    Frame frame;
    QUrl page;
    QVariantMap properties;
    if (!prepare(name, argument, frame, page, properties))
        return;
    Frame old = m_stack.takeLast();
    // The replaced screen's caller hands its wait on to the new screen.
    frame.onResult = std::move(old.onResult);
    m_stack.append(frame);
    Q_EMIT replaceRequested(page, properties);
    // The old frame is disposed after the new page is requested, and without a result, since its
    // opener now waits on the new screen.
    dispose(old, {}, false);
    Q_EMIT depthChanged();
}

void Navigator::replaceAll(const QString &name, const QVariant &argument)
{
    QList<Frame> old;
    old.swap(m_stack);
    Q_EMIT popToStartRequested();
    // Screens are disposed from the top down, in the reverse order of their opening.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        dispose(*it, {}, false);
    if (name != QLatin1String("/"))
        open(name, argument, ResultCallback());
    Q_EMIT depthChanged();
}

void Navigator::back(const QVariant &result)
{
    if (m_stack.isEmpty())
        return;
    Frame top = m_stack.takeLast();
    Q_EMIT popRequested();
    // The result reaches the opener only after the pop has been requested and the screen's
    // registry objects are gone.
    dispose(top, result, true);
    Q_EMIT depthChanged();
}

void Navigator::reset()
{
    // Frames are dropped without dispose, so no routeRemoved is emitted, no callback runs and the
    // registry keeps their objects.
    m_stack.clear();
}
