#include "home/HomeRoutes.h"

#include "account/AccountRoutes.h"
#include "core/ControllerRegistry.h"
#include "home/HomeController.h"

QList<RouteNode> homeRoutes()
{
    // Both stay empty pages: the home's own screens are reached from the app bar.
    return {
        RouteNode{"/home", modulePage(QStringLiteral("core/EmptyPage.qml"))},
        RouteNode{"/home/add", modulePage(QStringLiteral("core/EmptyPage.qml"))},
    };
}

void homeBinding()
{
    signBinding();
    userBinding();
    ControllerRegistry::instance().lazyPut<HomeController>([] { return new HomeController(nullptr); });
}
