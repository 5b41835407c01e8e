#include "device/IdentityReader.h"

#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"

namespace elvor {

DeviceIdentity readDeviceIdentity(DeviceCommands &commands, int codePage)
{
    const QStringList values = readTextObject(commands, XElvor, IdentityValuesSubcode, codePage).lines();
    return deriveDeviceIdentity(values, [&commands, codePage] {
        return readTextObject(commands, XElvor, IdentityOlderSubcode, codePage).lines();
    });
}

} // namespace elvor
