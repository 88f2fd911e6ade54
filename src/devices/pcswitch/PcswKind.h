#pragma once

#include "home/DeviceKind.h"

// The descriptor of the "BOOT_SWITCH" kind.
DeviceKind pcswKind();
