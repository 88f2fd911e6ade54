/*
 * Holds the toast text and visibility, hidden by a single-shot timer, and a stack of open loading
 * indicators, each tagged with the route on top when it was asked for; Navigator's routeRemoved
 * drops a leaving route's entries.
 */
#include "controls/ToastLayer.h"

#include "core/Navigator.h"

#include <QJSEngine>
#include <QQmlEngine>

ToastLayer *ToastLayer::instance()
{
    static ToastLayer *layer = new ToastLayer;
    return layer;
}

ToastLayer *ToastLayer::create(QQmlEngine *, QJSEngine *)
{
    ToastLayer *layer = instance();
    QJSEngine::setObjectOwnership(layer, QJSEngine::CppOwnership);
    return layer;
}

ToastLayer::ToastLayer()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ToastLayer::hideToast);
    connect(Navigator::instance(), &Navigator::routeRemoved, this, &ToastLayer::routeRemoved);
}

void ToastLayer::showToast(const QString &text, int durationMs)
{
    m_text = text;
    m_visible = true;
    // A new toast replaces the old and restarts the timer; non-positive durations become one
    // second.
    m_timer.start(durationMs > 0 ? durationMs : 1000);
    Q_EMIT toastChanged();
}

void ToastLayer::hideToast()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT toastChanged();
}

void ToastLayer::showLoading()
{
    m_loadingOwners.append(Navigator::instance()->currentRouteId());
    Q_EMIT loadingChanged();
}

void ToastLayer::closeLoading()
{
    if (m_loadingOwners.isEmpty())
        return;
    // Closes the newest indicator, whichever screen asked for it.
    m_loadingOwners.removeLast();
    Q_EMIT loadingChanged();
}

void ToastLayer::closeAllLoading()
{
    if (m_loadingOwners.isEmpty())
        return;
    m_loadingOwners.clear();
    Q_EMIT loadingChanged();
}

void ToastLayer::routeRemoved(int routeId)
{
    // Drops every entry of that route, so two indicators it opened close together.
    if (m_loadingOwners.removeAll(routeId) > 0)
        Q_EMIT loadingChanged();
}
