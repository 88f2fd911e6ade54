#include "devices/switch/SwitchKind.h"

DeviceKind switchKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("LED_SWITCH");
    kind.route = QStringLiteral("/sensor/switch");
    kind.blockTakesController = false;
    return kind;
}
