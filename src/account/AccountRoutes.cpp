/*
 * Builds the account part of the route tree: "/user" with the three sign screens, the profile
 * (with its develop page), account security (with the phone password page) and account deletion
 * below it, plus a childless "/common" on the same page. As used here, each RouteNode takes a
 * path, a QML page, an optional binding that registers controllers, an optional controller
 * factory, optional page properties and its children. Child paths are relative to their parent,
 * which is how the full names in AccountRoutes.h arise.
 */
#include "account/AccountRoutes.h"

#include "account/UserController.h"
#include "account/UserSignController.h"
#include "account/security/UserAccountSecurityController.h"
#include "core/ControllerRegistry.h"

namespace {

// The sign-in screens use the registered sign-in controller, registering one if none is.
CommonController *userSignController()
{
    // When nothing is registered, the new controller is not placed in the registry, so each such
    // call gives a separate instance.
    if (UserSignController *found = ControllerRegistry::instance().find<UserSignController>())
        return found;
    return new UserSignController;
}

RouteNode signRoute(const char *name, const char *mode)
{
    // The three sign screens share one page and differ only in the "mode" property, e.g.
    // signRoute("/signup", "signup") gives {"mode": "signup"}.
    return RouteNode{name,
                     modulePage(QStringLiteral("account/UserSignView.qml")),
                     signBinding,
                     userSignController,
                     {{QStringLiteral("mode"), QString::fromLatin1(mode)}}};
}

// The password change and the deletion each have a security controller of their own.
CommonController *securityController()
{
    // Each call makes a fresh instance, so the phone password page and the deletion page never
    // share state.
    return new UserAccountSecurityController;
}

} // namespace

RouteNode userRoute()
{
    // "/user" has the binding but no controller factory or properties of its own.
    return RouteNode{
        "/user",
        modulePage(QStringLiteral("account/user/UserView.qml")),
        userBinding,
        {},
        {},
        {
            signRoute("/signin", "signin"),
            signRoute("/signup", "signup"),
            signRoute("/recover", "recover"),
            RouteNode{"/profile",
                      modulePage(QStringLiteral("account/user/UserProfileView.qml")),
                      userBinding,
                      {},
                      {},
                      {RouteNode{"/develop", modulePage(QStringLiteral("account/security/UserDevelopView.qml"))}}},
            RouteNode{"/account_security",
                      modulePage(QStringLiteral("account/security/UserAccountSecurityView.qml")),
                      {},
                      {},
                      {},
                      {RouteNode{"/phone",
                                 modulePage(QStringLiteral("account/security/UserAccountPasswordPhoneView.qml")),
                                 {},
                                 securityController}}},
            RouteNode{"/destory_account",
                      modulePage(QStringLiteral("account/security/DestoryAccount.qml")),
                      {},
                      securityController},
        }};
}

RouteNode commonRoute()
{
    // Same page and binding as "/user", so both register the same controllers.
    return RouteNode{"/common", modulePage(QStringLiteral("account/user/UserView.qml")), userBinding};
}

void userBinding()
{
    // The factory runs only when the controller is first needed.
    ControllerRegistry::instance().lazyPut<UserController>([] { return new UserController(nullptr); });
    // The user's pages can open the sign screens, so the sign-in controller is made available here
    // too.
    signBinding();
}

void signBinding()
{
    ControllerRegistry::instance().lazyPut<UserSignController>([] { return new UserSignController; });
}
