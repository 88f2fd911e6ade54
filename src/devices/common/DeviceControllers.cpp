/*
 * Provides a QML singleton that finds or makes the route's SensorSettingController and passes two
 * device helpers through to QML. settingController registers a new controller under the given
 * route by switching the registry's current route around the put call and then restoring the
 * previous route.
 */
#include "devices/common/DeviceControllers.h"

#include "controls/Utils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "devices/common/SensorSettingController.h"

#include <QJSEngine>

DeviceControllers *DeviceControllers::instance()
{
    static DeviceControllers *controllers = new DeviceControllers;
    return controllers;
}

DeviceControllers *DeviceControllers::create(QQmlEngine *, QJSEngine *)
{
    // C++ ownership keeps the QML engine from deleting the process-wide instance.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

SensorSettingController *DeviceControllers::settingController(int routeId, const QVariant &argument)
{
    auto &registry = ControllerRegistry::instance();
    if (SensorSettingController *found = registry.find<SensorSettingController>())
        return found;
    auto *made = new SensorSettingController;
    made->setRouteArgument(argument);
    // The registry files the controller under its current route, so routeId is set only for the
    // put call and the previous route comes back right after it.
    const int previous = registry.currentRoute();
    registry.setCurrentRoute(routeId);
    SensorSettingController *kept = registry.put<SensorSettingController>(made);
    registry.setCurrentRoute(previous);
    // Ownership is set on the object put returns, the one the registry keeps.
    QJSEngine::setObjectOwnership(kept, QJSEngine::CppOwnership);
    return kept;
}

QString DeviceControllers::offlineVariant(bool ota, bool sleep, bool remoteOffline)
{
    return SensorController::offlineVariant(ota, sleep, remoteOffline);
}

void DeviceControllers::openWebPage(const QString &name)
{
    Utils::launchWebView(Config::webPage(name), true);
}
