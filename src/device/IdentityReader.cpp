/*
 * Reads the identity values text object and derives the identity, handing over a callback that
 * reads the older object only if it is called.
 */
#include "device/IdentityReader.h"

#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"

namespace elvor {

DeviceIdentity readDeviceIdentity(DeviceCommands &commands)
{
    const QStringList values = readTextObject(commands, XElvor, IdentityValuesSubcode).lines();
    return deriveDeviceIdentity(values, [&commands] {
        return readTextObject(commands, XElvor, IdentityOlderSubcode).lines();
    });
}

} // namespace elvor
