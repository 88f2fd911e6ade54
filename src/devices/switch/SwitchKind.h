#pragma once

#include "home/DeviceKind.h"

// The descriptor of the "LED_SWITCH" kind.
DeviceKind switchKind();
