#include "device/TextObjectReader.h"

#include "link/DeviceCommands.h"

namespace elvor {

TextObject readTextObject(DeviceCommands &commands, quint8 code, quint32 subcode)
{
    return TextObject::decode(commands.readStream(code, subcode), commands.link().textCodePage());
}

} // namespace elvor
