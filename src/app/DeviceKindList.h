#pragma once

#include "home/DeviceKind.h"

// Every device kind the application knows, in the order of the product range.
QList<DeviceKind> deviceKindList();
