#pragma once

#include "model/Sums.h"

namespace elvor {

class DeviceCommands;

// Reads the values in `format`; a device without that format (return code 16 or 17) is asked for
// the next smaller one, down to format 0, where the refusal passes on like any other error.
SumReading readSumValues(DeviceCommands &commands, quint8 code, int format);
QStringList readSumFormatCodes(DeviceCommands &commands, quint8 code);
// Writes them one by one in the given order (command 24); a device error stops the loop and the
// writes before it stay done.
void writeUserSums(DeviceCommands &commands, const QList<UserSumWrite> &writes);
// The same for the device's own sums (command 21), as the service dialog sets them.
void writeSums(DeviceCommands &commands, const QList<UserSumWrite> &writes);

} // namespace elvor
