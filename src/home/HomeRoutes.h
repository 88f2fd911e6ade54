#pragma once

#include "core/RouteTable.h"

// The home's route names.
namespace HomeRoutes {
inline constexpr char home[] = "/home";
inline constexpr char homeAdd[] = "/home/add";
} // namespace HomeRoutes

// The home's entries, placed under "/" (the start screen, whose first tab is the home).
QList<RouteNode> homeRoutes();

// The binding of "/": registers, lazily, the sign-in controller, the user controller and the home
// controller. A type already registered keeps its instance.
void homeBinding();
