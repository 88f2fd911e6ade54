#pragma once

#include "core/RouteTable.h"

// The application's route tree. Each screen's issue adds its entry here; "/" is never built itself
// (the start screen stands at the bottom of the stack) and serves as the parent of device routes.
QList<RouteNode> appRoutes();

// The three route bindings.
void homeBinding();
void userBinding();
void signBinding();
