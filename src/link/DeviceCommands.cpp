#include "link/DeviceCommands.h"
// Implementation lands with the link layer.
