#pragma once

#include "core/RouteTable.h"

// The application's route tree, put together from each feature's entries: "/" (never built
// itself: the start screen stands at the bottom of the stack) carries the home, the device
// administration and every device kind's routes; "/common" the shared screens; "/user" the
// account's. A new screen adds its entry to its feature's routes, not here.
QList<RouteNode> appRoutes();
