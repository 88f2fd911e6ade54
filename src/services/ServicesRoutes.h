#pragma once

#include "core/RouteTable.h"

// The service screens' route names.
namespace ServicesRoutes {
inline constexpr char settings[] = "/common/settings";
} // namespace ServicesRoutes

// The service screens, placed under "/common".
QList<RouteNode> servicesRoutes();
