/*
 * Describes the "PLANT" device kind. It names the home block and the device route. Its route tree
 * is the sensor screen with a nested settings screen. Each route carries a factory that makes that
 * screen's controller.
 */
#include "devices/plant/PlantKind.h"

#include "devices/plant/PlantController.h"

namespace {

CommonController *plantController()
{
    // A new controller on every call, one for each opening of the plant screen.
    return new PlantController;
}

// The settings screen only reads the device record: a plain device controller that sends nothing.
CommonController *settingController()
{
    return new SensorController;
}

} // namespace

DeviceKind plantKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("PLANT");
    kind.route = QStringLiteral("/sensor/plant");
    kind.homeBlock = modulePage(QStringLiteral("devices/plant/SensorPlantHomeBlock.qml"));
    kind.blockTakesController = false;
    kind.routes = [] {
        // The settings node sits in the children list of the plant node, so its path "/setting" is
        // relative to "/sensor/plant".
        return QList<RouteNode>{
            RouteNode{QStringLiteral("/sensor/plant"),
                      modulePage(QStringLiteral("devices/plant/SensorPlantView.qml")),
                      {},
                      plantController,
                      {},
                      {RouteNode{QStringLiteral("/setting"),
                                 modulePage(QStringLiteral("devices/plant/PlantSettingView.qml")),
                                 {},
                                 settingController}}},
        };
    };
    return kind;
}
