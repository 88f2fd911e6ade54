#include "devices/pcswitch/PcswKind.h"

DeviceKind pcswKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("BOOT_SWITCH");
    kind.route = QStringLiteral("/sensor/pcsw");
    kind.blockTakesController = true;
    return kind;
}
