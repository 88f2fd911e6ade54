/*
 * Holds controllers in a hash by key; each entry has an instance, an unused factory, or neither.
 * putObject and findObject adopt or create instances and start each entry's lifecycle once: the
 * controller gets the registry as parent if it has none, onInit runs at once, and onReady runs
 * later through the frame scheduler or a zero timer. remove, removeRoute and reset take entries
 * out and dispose them, which calls onClose and deletes only the controllers the registry parents.
 */
#include "core/ControllerRegistry.h"

#include "core/CommonController.h"

#include <QJSEngine>
#include <QTimer>

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

ControllerRegistry *ControllerRegistry::create(QQmlEngine *, QJSEngine *)
{
    // Stops the QML engine from deleting the static registry.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

CommonController *ControllerRegistry::putObject(const QString &key, CommonController *controller, bool permanent)
{
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (!it->instance && it->factory) {
            // A lazy registration not yet used: the offered instance takes its place.
            it->instance = controller;
            it->factory = nullptr;
            startLifecycle(key, *it);
            return controller;
        }
        // An existing instance wins: a different parentless controller that is offered is deleted
        // later, so callers must use the pointer that is returned.
        if (it->instance) {
            if (controller && controller != it->instance && !controller->parent())
                controller->deleteLater();
            return it->instance;
        }
    }
    Entry entry;
    entry.instance = controller;
    // Permanent entries get route 0, which removeRoute never matches.
    entry.ownerRoute = permanent ? 0 : m_currentRoute;
    auto inserted = m_entries.insert(key, entry);
    startLifecycle(key, *inserted);
    return controller;
}

void ControllerRegistry::lazyPutObject(const QString &key, Factory factory)
{
    // A key that is already present keeps its first registration, whether it has been used or not.
    if (m_entries.contains(key))
        return;
    Entry entry;
    entry.factory = std::move(factory);
    entry.ownerRoute = m_currentRoute;
    m_entries.insert(key, entry);
}

CommonController *ControllerRegistry::findObject(const QString &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    if (!it->instance && it->factory) {
        // A factory that returns null leaves the entry empty; the factory stays, so the next
        // lookup runs it again.
        it->instance = it->factory();
        startLifecycle(key, *it);
    }
    return it->instance;
}

bool ControllerRegistry::isRegistered(const QString &key) const
{
    auto it = m_entries.constFind(key);
    return it != m_entries.constEnd() && (it->instance || it->factory);
}

void ControllerRegistry::startLifecycle(const QString &key, Entry &entry)
{
    if (!entry.instance || entry.initialised)
        return;
    entry.initialised = true;
    if (!entry.instance->parent())
        entry.instance->setParent(this);
    entry.instance->onInit();
    // The guarded pointer lets a controller deleted before the frame skip onReady.
    QPointer<CommonController> target = entry.instance;
    auto ready = [target] {
        if (target)
            target->onReady();
    };
    if (m_frameScheduler)
        m_frameScheduler(ready);
    else
        QTimer::singleShot(0, this, ready);
    Q_UNUSED(key);
}

void ControllerRegistry::dispose(Entry &entry)
{
    if (entry.instance) {
        CommonController *c = entry.instance;
        entry.instance = nullptr;
        if (entry.initialised)
            c->onClose();
        // A controller with another parent belongs to that parent and is only closed here, not
        // deleted.
        if (c->parent() == this)
            c->deleteLater();
    }
}

bool ControllerRegistry::remove(const QString &key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    // The entry is copied and erased before dispose, so onClose code that looks in the registry
    // already finds the key gone.
    Entry entry = *it;
    m_entries.erase(it);
    dispose(entry);
    return true;
}

void ControllerRegistry::removeRoute(int routeId)
{
    if (routeId == 0)
        return;
    // Keys are gathered first because remove erases from the hash being walked.
    QList<QString> keys;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it->ownerRoute == routeId)
            keys << it.key();
    for (const QString &k : keys)
        remove(k);
}

void ControllerRegistry::reset()
{
    const auto keys = m_entries.keys();
    for (const QString &k : keys)
        remove(k);
    m_currentRoute = 0;
}

QObject *ControllerRegistry::findObjectAsQObject(const QString &key)
{
    return findObject(key);
}
