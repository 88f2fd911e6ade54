#pragma once

#include "home/DeviceKind.h"

// The descriptor of the "POWER_SWITCH" kind.
DeviceKind outletKind();
