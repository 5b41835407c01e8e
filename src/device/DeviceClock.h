#pragma once

#include "model/PkTime.h"

#include <QString>

namespace elvor {

class DeviceCommands;

// The device clock: command 22 (XTime), Subcode 0, read with readBlock; a pkTime of 4 bytes.
// Any other length throws InputError "Nepodařilo se načíst čas." (key NepodariloSeNacistCas);
// link and device errors pass on.
PkTime ReadDeviceClock(DeviceCommands &commands);
// The clock by PkTimeToText (so 0 and 0xFFFFFFFF give their texts).
QString ReadDeviceClockText(DeviceCommands &commands);
// Hour, minute and second of the clock, "%2.2d:%2.2d:%2.2d".
QString ReadDeviceClockTimeText(DeviceCommands &commands);
// The seconds field of the clock (0..63 as packed).
int ReadDeviceClockSeconds(DeviceCommands &commands);

} // namespace elvor
