#include "link/DeviceLink.h"
// Implementation lands with the link layer.
