/*
 * Describes the "BOOT_SWITCH" kind: its product type, main route, home block page, and a route
 * tree built on demand. Each route node names a QML page and a function that makes its controller.
 * The main screen, detail and history routes share a PCSWController through the controller
 * registry; the settings route falls back to a plain SensorController, and the client, HomeKit and
 * log routes each make a fresh controller of their own.
 */
#include "devices/pcswitch/PcswKind.h"

#include "core/ControllerRegistry.h"
#include "devices/pcswitch/PCSWController.h"
#include "devices/pcswitch/client/PCSWClientController.h"
#include "devices/pcswitch/homekit/PCSWHomeKitController.h"
#include "devices/pcswitch/log/PCSWLogController.h"

namespace {

// The screen creates the controller; the detail screen uses the one the screen registered (a new
// one only when it is opened on its own).
CommonController *pcswController()
{
    // Finding one in the registry lets the detail and history screens work on the screen's own
    // controller and its state.
    if (PCSWController *found = ControllerRegistry::instance().find<PCSWController>())
        return found;
    return new PCSWController;
}

// The settings screen sends its test commands through the card's screen controller when that is
// open, through a device controller of its own otherwise.
CommonController *settingController()
{
    if (PCSWController *found = ControllerRegistry::instance().find<PCSWController>())
        return found;
    // The fallback is a plain SensorController, not a PCSWController.
    return new SensorController;
}

} // namespace

DeviceKind pcswKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("BOOT_SWITCH");
    kind.route = QStringLiteral("/sensor/pcsw");
    kind.homeBlock = modulePage(QStringLiteral("devices/pcswitch/SensorPCSWHomeBlock.qml"));
    // The home block page is given a controller.
    kind.blockTakesController = true;
    // The route list is built only when this function is called.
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
                                 pcswController},
                       RouteNode{QStringLiteral("/setting"),
                                 modulePage(QStringLiteral("devices/pcswitch/settings/PCSWSettingView.qml")),
                                 {},
                                 settingController},
                       RouteNode{QStringLiteral("/client_unbind"),
                                 modulePage(QStringLiteral("devices/pcswitch/client/PCSWClientView.qml")),
                                 {},
                                 [] { return new PCSWClientController; }},
                       RouteNode{QStringLiteral("/homekit"),
                                 modulePage(QStringLiteral("devices/pcswitch/homekit/PCSWHomeKitView.qml")),
                                 {},
                                 [] { return new PCSWHomeKitController; }},
                       RouteNode{QStringLiteral("/log"),
                                 modulePage(QStringLiteral("devices/pcswitch/log/PcswLogView.qml")),
                                 {},
                                 [] { return new PCSWLogController; }}}},
        };
    };
    return kind;
}
