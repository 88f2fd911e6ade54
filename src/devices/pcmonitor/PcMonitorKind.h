#pragma once

#include "home/DeviceKind.h"

// The descriptor of the "PC_MONITOR" kind.
DeviceKind pcMonitorKind();
