#pragma once

#include "paramfile/DeviceStateImage.h"

#include <QByteArray>

namespace elvor {

class DeviceCommands;

// What answers at an output position. A position answers as a current output when its record of
// command 17 can be read with the right length, as a pulse output likewise with command 15; any
// error or a reply of another length counts as absence.
struct OutputProbe {
    OutputKind kind = OutputKind::None;
    bool newer = false;          // the record that answered was the newer one
    QByteArray current;          // the current output record, when one answered
    RecordForm currentForm = RecordForm::Newer;
    QByteArray pulse;            // the pulse output record, when one answered
};

// Output 1: the current output in the newer record, else in the older one; then the pulse output
// in the newer record, else in the older one. A pulse answer overrides a current answer, so a
// device that answers both records is a pulse output here, in the state dump and in the load
// alike, and a file saved from a device always matches the same device.
OutputProbe probeOutput1(DeviceCommands &commands);
// Outputs 2 to 4 (position 1..3): newer records only; a pulse answer overrides a current one.
OutputProbe probeOutput(DeviceCommands &commands, int position);

// Fills the image from the connected device, starting from an empty image. Steps whose object
// some devices lack are tolerant: an error of the identity, operating pages, general settings,
// circuit name, user menu 1 (other than a not-present code), error message flags, balance, a
// telegram list or the user sums leaves that part absent (DeviceStateImage::absent); menus 2 and
// 3 are then not read; the output probes treat errors as absence and missing metrological
// constants count 0. Every other error ends the dump and passes on; the image may then hold a
// part of the new device's records, but nothing is written anywhere.
void StateDump(DeviceCommands &commands, DeviceStateImage &image);

} // namespace elvor
