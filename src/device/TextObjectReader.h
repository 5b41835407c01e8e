#pragma once

#include "model/TextObject.h"

namespace elvor {

class DeviceCommands;

// Reads (code, subcode) with readStream and decodes it in the link's text code page. Link and
// device errors pass on.
TextObject readTextObject(DeviceCommands &commands, quint8 code, quint32 subcode);

} // namespace elvor
