/*
 * Builds the route entries for the timed-job screens of three device kinds. One template makes a
 * kind's pair of nodes, a list page and an add page, each under a prefix; both nodes get the same
 * factory, which creates a new controller of the kind's type. The per-kind functions pass an empty
 * prefix, and routes() passes each kind's full device path.
 */
#include "automation/AutomationRoutes.h"

#include "automation/SceneController.h"
#include "home/DeviceKind.h"

namespace AutomationRoutes {

namespace {

template<typename Controller>
QList<RouteNode> sceneRoutes(const char *listPage, const char *addPage, const QString &prefix)
{
    // Each call of the factory makes a fresh controller, returned as its CommonController base.
    auto factory = [] { return static_cast<CommonController *>(new Controller); };
    return {
        RouteNode{prefix + QStringLiteral("/scene"), modulePage(QString::fromLatin1(listPage)), {}, factory},
        RouteNode{prefix + QStringLiteral("/scene/add"), modulePage(QString::fromLatin1(addPage)), {}, factory},
    };
}

} // namespace

QList<RouteNode> pcswSceneRoutes()
{
    // With the empty prefix the paths come out as "/scene" and "/scene/add".
    return sceneRoutes<PCSWSceneController>("automation/PcswSceneView.qml", "automation/PcswSceneAddView.qml", {});
}

QList<RouteNode> switchSceneRoutes()
{
    return sceneRoutes<SwitchSceneController>("automation/SwitchSceneView.qml", "automation/SwitchSceneAddView.qml",
                                              {});
}

QList<RouteNode> outletSceneRoutes()
{
    return sceneRoutes<PowerSwitchSceneController>("automation/OutletSceneView.qml",
                                                   "automation/OutletSceneAddView.qml", {});
}

QList<RouteNode> routes()
{
    QList<RouteNode> out;
    // With this prefix the pair becomes "/sensor/pcsw/scene" and "/sensor/pcsw/scene/add",
    // matching the constants in the header.
    out << sceneRoutes<PCSWSceneController>("automation/PcswSceneView.qml", "automation/PcswSceneAddView.qml",
                                            QStringLiteral("/sensor/pcsw"));
    out << sceneRoutes<SwitchSceneController>("automation/SwitchSceneView.qml", "automation/SwitchSceneAddView.qml",
                                              QStringLiteral("/sensor/switch"));
    out << sceneRoutes<PowerSwitchSceneController>(
        "automation/OutletSceneView.qml", "automation/OutletSceneAddView.qml", QStringLiteral("/sensor/outlet"));
    return out;
}

} // namespace AutomationRoutes
