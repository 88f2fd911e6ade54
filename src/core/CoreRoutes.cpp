/*
 * Supplies the frame's single not-found route.
 */
#include "core/CoreRoutes.h"

QList<RouteNode> coreCommonRoutes()
{
    return {
        RouteNode{"/404", modulePage(QStringLiteral("core/NotFoundView.qml"))},
    };
}
