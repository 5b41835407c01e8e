#include "device/TextObjectReader.h"

#include "link/DeviceCommands.h"

namespace elvor {

TextObject readTextObject(DeviceCommands &commands, quint8 code, quint32 subcode, int codePage)
{
    return TextObject::decode(commands.readStream(code, subcode), codePage);
}

} // namespace elvor
