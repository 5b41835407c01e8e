#pragma once

#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/Sums.h"

#include <algorithm>

namespace elvor {

// Runs read(format) and, while the device answers that it has no such format (return code 16 or
// 17), runs it again with the next smaller format; at format `lowest` the refusal passes on like
// any other error. `format` ends as the format that worked. The sums, the balance records and the
// value cache (which wants floats, so stops at format 1) share this rule.
template <class Read>
auto withSumFormatFallback(int &format, Read &&read, int lowest = 0) -> decltype(read(0))
{
    format = std::clamp(format, lowest, SumFormatCount - 1);
    for (;;) {
        try {
            return read(format);
        } catch (const DeviceError &e) {
            const bool missingFormat = e.returnCode() == RcNotPresent || e.returnCode() == RcSumsNotPresent;
            if (!missingFormat || format == lowest)
                throw;
            --format;
        }
    }
}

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
