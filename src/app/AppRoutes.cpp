#include "app/AppRoutes.h"

#include "core/ControllerRegistry.h"
#include "home/HomeController.h"
#include "admin/NetInfoController.h"
#include "devices/common/SensorSettingController.h"
#include "core/UserCacheManageController.h"
#include "account/UserController.h"
#include "account/UserSignController.h"

namespace {
QUrl page(const char *file)
{
    return QUrl(QStringLiteral("qrc:/Vandu/") + QString::fromLatin1(file));
}

void lazyUserSign()
{
    ControllerRegistry::instance().lazyPut<UserSignController>([] { return new UserSignController; });
}

void lazyUser()
{
    ControllerRegistry::instance().lazyPut<UserController>([] { return new UserController; });
}

// The sign-in screens use the registered sign-in controller, registering one if none is.
CommonController *userSignController()
{
    auto &registry = ControllerRegistry::instance();
    if (UserSignController *found = registry.find<UserSignController>())
        return found;
    return new UserSignController;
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

RouteNode signRoute(const char *name, const char *mode)
{
    return RouteNode{name, page("account/UserSignView.qml"), signBinding, userSignController,
                     {{QStringLiteral("mode"), QString::fromLatin1(mode)}}};
}
} // namespace

// Bindings register their controllers lazily; a type already registered keeps its instance.
void homeBinding()
{
    lazyUserSign();
    lazyUser();
    ControllerRegistry::instance().lazyPut<HomeController>([] { return new HomeController; });
}

void userBinding()
{
    lazyUser();
    lazyUserSign();
}

void signBinding()
{
    lazyUserSign();
}

QList<RouteNode> appRoutes()
{
    return {
        RouteNode{"/", page("app/StartView.qml"), homeBinding, {}, {},
                  {
                      RouteNode{"/sensor/setting", page("admin/SettingView.qml"), {}, sensorSettingController, {},
                                {
                                    RouteNode{"/developer", page("admin/DeveloperView.qml"), {}, netInfoController},
                                }},
                      RouteNode{"/home", page("core/EmptyPage.qml")},
                      RouteNode{"/home/add", page("core/EmptyPage.qml")},
                  }},
        RouteNode{"/common", page("core/EmptyPage.qml"), userBinding, {}, {},
                  {
                      RouteNode{"/404", page("core/NotFoundView.qml")},
                      // The settings screen creates its own cache manager.
                      RouteNode{"/settings", page("services/settings/SettingsView.qml"), {},
                                [] { return new UserCacheManageController; }},
                  }},
        RouteNode{"/user", page("core/EmptyPage.qml"), userBinding, {}, {},
                  {
                      signRoute("/signin", "signin"),
                      signRoute("/signup", "signup"),
                      signRoute("/recover", "recover"),
                  }},
    };
}
