#pragma once

#include "model/TextObject.h"

#include <optional>

namespace elvor {

class DeviceCommands;

// Reads (code, subcode) with readStream and decodes it in the link's text code page. Link and
// device errors pass on.
TextObject readTextObject(DeviceCommands &commands, quint8 code, quint32 subcode);

// The same for an object that older or smaller devices lack: nullopt when the device answers that
// it has no such object (return code 16 or 52), so that "absent" stays apart from "empty". Every
// other error passes on.
std::optional<TextObject> readOptionalTextObject(DeviceCommands &commands, quint8 code, quint32 subcode);

} // namespace elvor
