#include "devices/plant/PlantKind.h"

DeviceKind plantKind()
{
    DeviceKind kind;
    kind.productType = QStringLiteral("PLANT");
    kind.route = QStringLiteral("/sensor/plant");
    kind.blockTakesController = false;
    return kind;
}
