#include "services/ServicesRoutes.h"

#include "core/UserCacheManageController.h"

QList<RouteNode> servicesRoutes()
{
    return {
        // The settings screen creates its own cache manager.
        RouteNode{"/settings",
                  modulePage(QStringLiteral("services/settings/SettingsView.qml")),
                  {},
                  [] { return new UserCacheManageController; }},
    };
}
