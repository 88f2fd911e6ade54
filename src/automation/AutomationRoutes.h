#pragma once

#include "core/RouteTable.h"

#include <QList>

// The job screens of the device kinds that have timed jobs. Each kind's list screen creates and
// registers its scene controller; its add screen, opened from the list, receives the registered
// instance (a registry put keeps the instance already there).
namespace AutomationRoutes {

inline constexpr const char *pcswScene = "/sensor/pcsw/scene";
inline constexpr const char *pcswSceneAdd = "/sensor/pcsw/scene/add";
inline constexpr const char *switchScene = "/sensor/switch/scene";
inline constexpr const char *switchSceneAdd = "/sensor/switch/scene/add";
inline constexpr const char *outletScene = "/sensor/outlet/scene";
inline constexpr const char *outletSceneAdd = "/sensor/outlet/scene/add";

// One kind's two screens relative to its device route ("/scene", "/scene/add"), for a kind that
// places them under its own route entry.
QList<RouteNode> pcswSceneRoutes();
QList<RouteNode> switchSceneRoutes();
QList<RouteNode> outletSceneRoutes();

// All six screens with their full names, to be placed under "/".
QList<RouteNode> routes();

} // namespace AutomationRoutes
