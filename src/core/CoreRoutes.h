#pragma once

#include "core/RouteTable.h"

// The routes of the application frame itself, placed under "/common".
namespace CoreRoutes {
inline constexpr char notFound[] = "/common/404";
} // namespace CoreRoutes

// "/404": the not-found page, which the navigator opens for a name outside the table.
QList<RouteNode> coreCommonRoutes();
