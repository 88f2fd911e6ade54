#include "devices/switch/SwitchKind.h"

#include "core/ControllerRegistry.h"
#include "devices/outlet/OutletController.h"
#include "devices/switch/SwitchController.h"

namespace {

CommonController *switchController()
{
    return new SwitchController;
}

// The wall switch's settings screen works on an outlet controller: it only reads the device
// record from it, and the controller asks the switch for its state once when it starts.
CommonController *settingController()
{
    if (OutletController *found = ControllerRegistry::instance().find<OutletController>())
        return found;
    return new OutletController;
}

} // namespace

DeviceKind switchKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("LED_SWITCH");
    kind.route = QStringLiteral("/sensor/switch");
    kind.homeBlock = modulePage(QStringLiteral("devices/switch/SwitchHomeBlock.qml"));
    kind.blockTakesController = false;
    kind.routes = [] {
        return QList<RouteNode>{
            RouteNode{QStringLiteral("/sensor/switch"),
                      modulePage(QStringLiteral("devices/switch/SwitchView.qml")),
                      {},
                      switchController,
                      {},
                      {RouteNode{QStringLiteral("/setting"),
                                 modulePage(QStringLiteral("devices/switch/SwitchSettingView.qml")),
                                 {},
                                 settingController}}},
        };
    };
    return kind;
}
