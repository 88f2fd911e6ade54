#include "devices/outlet/OutletKind.h"

DeviceKind outletKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("POWER_SWITCH");
    kind.route = QStringLiteral("/sensor/outlet");
    kind.blockTakesController = false;
    return kind;
}
