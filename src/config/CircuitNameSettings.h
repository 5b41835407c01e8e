#pragma once

#include "config/CircuitName.h"

#include <QStringList>

namespace elvor {

class DeviceCommands;

// What the circuit name dialog reads: the two lines without trailing blanks, the display's
// encodings and the one selected at first.
struct CircuitNameDevice {
    CircuitName name;
    QStringList encodings;
    int encoding = 0;
};

// The encoding the settings name when the device lists it, else the first.
int chooseEncoding(const QStringList &encodings, int preferred);

// Link and device errors pass on.
CircuitNameDevice readCircuitName(DeviceCommands &commands, int preferredEncoding);
// Replaces the escape sequences in both lines and writes them for the encoding; returns the
// lines as sent, which the dialog then shows. An encoding outside 0..encodingCount - 1 is refused
// (InputError) before anything is sent.
CircuitName writeCircuitName(DeviceCommands &commands, const CircuitName &typed, int encoding, int encodingCount);

} // namespace elvor
