#pragma once

#include "core/RouteTable.h"

// The account's route names.
namespace AccountRoutes {
inline constexpr char user[] = "/user";
inline constexpr char common[] = "/common";
inline constexpr char signIn[] = "/user/signin";
inline constexpr char signUp[] = "/user/signup";
inline constexpr char recover[] = "/user/recover";
inline constexpr char profile[] = "/user/profile";
inline constexpr char develop[] = "/user/profile/develop";
inline constexpr char accountSecurity[] = "/user/account_security";
inline constexpr char passwordPhone[] = "/user/account_security/phone";
inline constexpr char destoryAccount[] = "/user/destory_account";
} // namespace AccountRoutes

// "/user" (the user's page) with the sign-in, profile and security screens below it, at the top
// of the tree.
RouteNode userRoute();
// "/common" (the user's page too) without children: the other features place their shared screens
// under it.
RouteNode commonRoute();

// Bindings register their controllers lazily; a type already registered keeps its instance.
// "/common" and "/user": the user controller and the sign-in controller.
void userBinding();
// The sign-in screens: the sign-in controller.
void signBinding();
