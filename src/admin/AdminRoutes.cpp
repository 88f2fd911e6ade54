/*
 * Builds the device settings route subtree: the settings page at /sensor/setting and, nested under
 * it, the developer page. Each route has a factory lambda that returns a new controller of its own
 * type.
 */
#include "admin/AdminRoutes.h"

#include "admin/NetInfoController.h"
#include "devices/common/SensorSettingController.h"

QList<RouteNode> adminRoutes()
{
    // The device settings screens create their controllers; onInit takes the route argument.
    return {
        RouteNode{"/sensor/setting",
                  modulePage(QStringLiteral("admin/SettingView.qml")),
                  {},
                  [] { return new SensorSettingController; },
                  {},
                  {
                      RouteNode{"/developer",
                                modulePage(QStringLiteral("admin/DeveloperView.qml")),
                                {},
                                [] { return new NetInfoController; }},
                  }},
    };
}
