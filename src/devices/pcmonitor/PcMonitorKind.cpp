/*
 * Describes the "PC_MONITOR" device kind: its route, its home block page and the route tree built
 * from three controller factories. Each factory returns a fresh controller with no parent. The
 * monitor screen reuses the PC switch controller set to the monitor fold, the add screen gets
 * PcMonitorController, and settings get a plain SensorController.
 */
#include "devices/pcmonitor/PcMonitorKind.h"

#include "devices/common/SensorController.h"
#include "devices/pcmonitor/PcMonitorController.h"
#include "devices/pcswitch/PCSWController.h"

namespace {

// The monitor's screen runs the PC switch's controller with the monitor's own fold.
CommonController *monitorController()
{
    auto *pc = new PCSWController;
    // With this fold, incoming records go through foldPcMonitor, which skips the power card's
    // status fields, instead of through foldPowerSwitch.
    pc->setFold(PCSWController::Fold::PcMonitor);
    return pc;
}

CommonController *addController()
{
    return new PcMonitorController;
}

CommonController *settingController()
{
    return new SensorController;
}

} // namespace

DeviceKind pcMonitorKind()
{
    // Fields not set here keep DeviceKind's defaults.
    DeviceKind kind;
    kind.productType = QStringLiteral("PC_MONITOR");
    kind.route = QStringLiteral("/sensor/pc_monitor");
    kind.homeBlock = modulePage(QStringLiteral("devices/pcmonitor/SensorPcMonitorHomeBlock.qml"));
    kind.blockTakesController = true;
    // The tree is built again on each call: the monitor page is the parent, with "/add" and
    // "/setting" as its children.
    kind.routes = [] {
        // The settings screen hides the light, firmware and network rows: the PC client has none.
        const QVariantMap settingParams{{QStringLiteral("developer"), QStringLiteral("true")},
                                        {QStringLiteral("hardware"), QStringLiteral("false")},
                                        {QStringLiteral("custom"), QStringLiteral("true")}};
        return QList<RouteNode>{
            RouteNode{QStringLiteral("/sensor/pc_monitor"),
                      modulePage(QStringLiteral("devices/pcmonitor/SensorPcMonitorView.qml")),
                      {},
                      monitorController,
                      {},
                      {RouteNode{QStringLiteral("/add"),
                                 modulePage(QStringLiteral("devices/pcmonitor/SensorPcMonitorAddView.qml")),
                                 {},
                                 addController},
                       RouteNode{QStringLiteral("/setting"),
                                 modulePage(QStringLiteral("devices/pcmonitor/PcMonitorSettingView.qml")),
                                 {},
                                 settingController,
                                 settingParams}}},
        };
    };
    return kind;
}
