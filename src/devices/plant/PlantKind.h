#pragma once

#include "home/DeviceKind.h"

// The descriptor of the "PLANT" kind.
DeviceKind plantKind();
