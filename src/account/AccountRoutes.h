#pragma once

#include "core/RouteTable.h"

// The account's route names.
namespace AccountRoutes {
inline constexpr char user[] = "/user";
inline constexpr char common[] = "/common";
inline constexpr char signIn[] = "/user/signin";
inline constexpr char signUp[] = "/user/signup";
inline constexpr char recover[] = "/user/recover";
} // namespace AccountRoutes

// "/user" with the sign-in screens below it, at the top of the tree.
RouteNode userRoute();
// "/common" (the user's page) without children: the other features place their shared screens
// under it.
RouteNode commonRoute();

// Bindings register their controllers lazily; a type already registered keeps its instance.
// "/common" and "/user": the user controller and the sign-in controller.
void userBinding();
// The sign-in screens: the sign-in controller.
void signBinding();
