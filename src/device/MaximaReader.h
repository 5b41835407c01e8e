#pragma once

#include "model/Maxima.h"

namespace elvor {

class DeviceCommands;

// Reads the maxima of one window's life. The first reading asks for the older zeroing object;
// a device that answers 16 has the newer objects, and from then on they are read without asking
// for the older one again.
class MaximaReader {
public:
    explicit MaximaReader(DeviceCommands &commands) : commands_(commands) {}

    MaximaReading read(bool previous);
    // Zeroes the maxima of the current period (one byte to subcode 0).
    void zero();
    bool newerForm() const { return newerForm_; }

private:
    DeviceCommands &commands_;
    bool newerForm_ = false;
};
// The texts of the maxima window: column titles of the three grids, the names (one list for the
// maxima, one for both peak grids) and, read on demand, the hints.
struct MaximaTexts {
    TextObject maximaTitles, minuteTitles, secondTitles;
    TextObject maximaNames, peakNames;
};
MaximaTexts readMaximaTexts(DeviceCommands &commands);
struct MaximaHints {
    TextObject maxima, peaks;
};
// A device without hints (return code 16 or 52) gives empty lists.
MaximaHints readMaximaHints(DeviceCommands &commands);

} // namespace elvor
