#include "devices/outlet/OutletKind.h"

#include "core/ControllerRegistry.h"
#include "devices/outlet/OutletController.h"

namespace {

// The screen creates the controller; the settings screen uses the one the screen registered (a
// new one, which asks the outlet for its state, when it is opened on its own).
CommonController *outletController()
{
    if (OutletController *found = ControllerRegistry::instance().find<OutletController>())
        return found;
    return new OutletController;
}

} // namespace

DeviceKind outletKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("POWER_SWITCH");
    kind.route = QStringLiteral("/sensor/outlet");
    kind.homeBlock = modulePage(QStringLiteral("devices/outlet/OutletHomeBlock.qml"));
    kind.blockTakesController = false;
    kind.routes = [] {
        return QList<RouteNode>{
            RouteNode{QStringLiteral("/sensor/outlet"),
                      modulePage(QStringLiteral("devices/outlet/OutletView.qml")),
                      {},
                      outletController,
                      {},
                      {RouteNode{QStringLiteral("/setting"),
                                 modulePage(QStringLiteral("devices/outlet/OutletSettingView.qml")),
                                 {},
                                 outletController}}},
        };
    };
    return kind;
}
