/*
 * Builds the application's route tree. Each RouteNode pairs a path with a QML page from the
 * resources and may carry a binding, a factory that makes the screen's controller, and child
 * routes. Pages come from page(), and the factories come from the helpers in the anonymous
 * namespace.
 */
#include "AppRoutes.h"

#include "ControllerRegistry.h"
#include "HomeController.h"
#include "NetInfoController.h"
#include "SensorSettingController.h"

namespace {
// Resolves a page file against the resource prefix, so "shell/StartView.qml" becomes
// "qrc:/Vandu/shell/StartView.qml"; the file name is read as Latin-1.
QUrl page(const char *file)
{
    return QUrl(QStringLiteral("qrc:/Vandu/") + QString::fromLatin1(file));
}

// The device settings screens create their controllers; onInit takes the route argument.
CommonController *sensorSettingController()
{
    return new SensorSettingController;
}

CommonController *netInfoController()
{
    return new NetInfoController;
}
} // namespace

// Bindings register their controllers lazily; a type already registered keeps its instance.
void homeBinding()
{
    ControllerRegistry::instance().lazyPut<HomeController>([] { return new HomeController; });
}
// Empty: the "/common" and "/user" nodes name userBinding, but it registers no controller, and
// signBinding is named by no node here.
void userBinding() {}
void signBinding() {}

QList<RouteNode> appRoutes()
{
    // The developer page is a child of the sensor settings node and gets its own
    // NetInfoController; "/home" and "/home/add" share the empty placeholder page.
    return {
        RouteNode{"/", page("shell/StartView.qml"), homeBinding, {}, {},
                  {
                      RouteNode{"/sensor/setting", page("admin/SettingView.qml"), {}, sensorSettingController, {},
                                {
                                    RouteNode{"/developer", page("admin/DeveloperView.qml"), {}, netInfoController},
                                }},
                      RouteNode{"/home", page("shell/EmptyPage.qml")},
                      RouteNode{"/home/add", page("shell/EmptyPage.qml")},
                  }},
        RouteNode{"/common", page("shell/EmptyPage.qml"), userBinding, {}, {},
                  {
                      RouteNode{"/404", page("shell/NotFoundView.qml")},
                  }},
        RouteNode{"/user", page("shell/EmptyPage.qml"), userBinding, {}, {}, {}},
    };
}
