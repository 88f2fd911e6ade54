#include "devices/pcswitch/PcswKind.h"

#include "core/ControllerRegistry.h"
#include "devices/pcswitch/PCSWController.h"

namespace {

// The screen creates the controller; the detail screen uses the one the screen registered (a new
// one only when it is opened on its own).
CommonController *pcswController()
{
    if (PCSWController *found = ControllerRegistry::instance().find<PCSWController>())
        return found;
    return new PCSWController;
}

} // namespace

DeviceKind pcswKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("BOOT_SWITCH");
    kind.route = QStringLiteral("/sensor/pcsw");
    kind.homeBlock = modulePage(QStringLiteral("devices/pcswitch/SensorPCSWHomeBlock.qml"));
    kind.blockTakesController = true;
    kind.routes = [] {
        return QList<RouteNode>{
            RouteNode{QStringLiteral("/sensor/pcsw"),
                      modulePage(QStringLiteral("devices/pcswitch/SensorPcswView.qml")),
                      {},
                      pcswController,
                      {},
                      {RouteNode{QStringLiteral("/detail"),
                                 modulePage(QStringLiteral("devices/pcswitch/details/PcswDetailView.qml")),
                                 {},
                                 pcswController},
                       RouteNode{QStringLiteral("/history"),
                                 modulePage(QStringLiteral("devices/pcswitch/details/PcHistoryView.qml")),
                                 {},
                                 pcswController}}},
        };
    };
    return kind;
}
