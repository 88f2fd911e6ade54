#include "account/AccountRoutes.h"

#include "account/UserController.h"
#include "account/UserSignController.h"
#include "core/ControllerRegistry.h"

namespace {

// The sign-in screens use the registered sign-in controller, registering one if none is.
CommonController *userSignController()
{
    if (UserSignController *found = ControllerRegistry::instance().find<UserSignController>())
        return found;
    return new UserSignController;
}

RouteNode signRoute(const char *name, const char *mode)
{
    return RouteNode{name,
                     modulePage(QStringLiteral("account/UserSignView.qml")),
                     signBinding,
                     userSignController,
                     {{QStringLiteral("mode"), QString::fromLatin1(mode)}}};
}

} // namespace

RouteNode userRoute()
{
    return RouteNode{"/user",
                     modulePage(QStringLiteral("core/EmptyPage.qml")),
                     userBinding,
                     {},
                     {},
                     {
                         signRoute("/signin", "signin"),
                         signRoute("/signup", "signup"),
                         signRoute("/recover", "recover"),
                     }};
}

RouteNode commonRoute()
{
    return RouteNode{"/common", modulePage(QStringLiteral("core/EmptyPage.qml")), userBinding};
}

void userBinding()
{
    ControllerRegistry::instance().lazyPut<UserController>([] { return new UserController; });
    signBinding();
}

void signBinding()
{
    ControllerRegistry::instance().lazyPut<UserSignController>([] { return new UserSignController; });
}
