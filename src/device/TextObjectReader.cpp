/*
 * Reads a text object with readStream and decodes it in the link's text code page; the optional
 * variant turns a not-present answer into nullopt.
 */
#include "device/TextObjectReader.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"

namespace elvor {

TextObject readTextObject(DeviceCommands &commands, quint8 code, quint32 subcode)
{
    return TextObject::decode(commands.readStream(code, subcode), commands.link().textCodePage());
}

std::optional<TextObject> readOptionalTextObject(DeviceCommands &commands, quint8 code, quint32 subcode)
{
    try {
        return readTextObject(commands, code, subcode);
    } catch (const DeviceError &e) {
        // isNotPresent decides which return codes mean the object is absent; any other device
        // error propagates.
        if (!isNotPresent(e.returnCode()))
            throw;
        return std::nullopt;
    }
}

} // namespace elvor
