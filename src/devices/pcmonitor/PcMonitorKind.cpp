#include "devices/pcmonitor/PcMonitorKind.h"

DeviceKind pcMonitorKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("PC_MONITOR");
    kind.route = QStringLiteral("/sensor/pc_monitor");
    kind.blockTakesController = true;
    return kind;
}
