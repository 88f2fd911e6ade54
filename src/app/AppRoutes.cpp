/*
 * Assembles the route tree from three roots. "/" gets the admin, home, device-kind and automation
 * routes as children. "/common" is extended with the core and services shared screens. The user
 * route comes last.
 */
#include "app/AppRoutes.h"

#include "account/AccountRoutes.h"
#include "admin/AdminRoutes.h"
#include "automation/AutomationRoutes.h"
#include "core/CoreRoutes.h"
#include "home/DeviceKind.h"
#include "home/HomeRoutes.h"
#include "services/ServicesRoutes.h"

QList<RouteNode> appRoutes()
{
    RouteNode start{"/", modulePage(QStringLiteral("app/StartView.qml")), homeBinding};
    start.children = adminRoutes() + homeRoutes() + DeviceKinds::routes() + AutomationRoutes::routes();

    RouteNode common = commonRoute();
    common.children += coreCommonRoutes();
    common.children += servicesRoutes();

    return {start, common, userRoute()};
}
