#include "AppRoutes.h"

#include "ControllerRegistry.h"
#include "UserCacheManageController.h"

namespace {
QUrl page(const char *file)
{
    return QUrl(QStringLiteral("qrc:/Vandu/") + QString::fromLatin1(file));
}
} // namespace

// Bindings register their controllers lazily; a type already registered keeps its instance.
void homeBinding() {}
void userBinding() {}
void signBinding() {}

QList<RouteNode> appRoutes()
{
    return {
        RouteNode{"/", page("shell/StartView.qml"), homeBinding, {}, {},
                  {
                      RouteNode{"/home", page("shell/EmptyPage.qml")},
                      RouteNode{"/home/add", page("shell/EmptyPage.qml")},
                  }},
        RouteNode{"/common", page("shell/EmptyPage.qml"), userBinding, {}, {},
                  {
                      RouteNode{"/404", page("shell/NotFoundView.qml")},
                      // The settings screen creates its own cache manager.
                      RouteNode{"/settings", page("shell/SettingsView.qml"), {},
                                [] { return new UserCacheManageController; }},
                  }},
        RouteNode{"/user", page("shell/EmptyPage.qml"), userBinding, {}, {}, {}},
    };
}
