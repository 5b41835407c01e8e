#pragma once

#include "model/DeviceIdentity.h"

namespace elvor {

class DeviceCommands;

// Reads the values object (and the older object when needed) and derives the identity. Nothing
// is cached: every call asks the device again. Link and device errors pass on.
DeviceIdentity readDeviceIdentity(DeviceCommands &commands);

} // namespace elvor
