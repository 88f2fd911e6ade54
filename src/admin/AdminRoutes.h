#pragma once

#include "core/RouteTable.h"

// The device administration's route names.
namespace AdminRoutes {
inline constexpr char setting[] = "/sensor/setting";
inline constexpr char developer[] = "/sensor/setting/developer";
} // namespace AdminRoutes

// The device settings screens, placed under "/".
QList<RouteNode> adminRoutes();
