#include "app/DeviceKindList.h"

// A new kind: its folder under devices/ defines its descriptor, and it is listed here once.
#include "devices/outlet/OutletKind.h"
#include "devices/pcmonitor/PcMonitorKind.h"
#include "devices/pcswitch/PcswKind.h"
#include "devices/plant/PlantKind.h"
#include "devices/switch/SwitchKind.h"

QList<DeviceKind> deviceKindList()
{
    return {
        pcswKind(), pcMonitorKind(), outletKind(), switchKind(), plantKind(),
    };
}
