#pragma once

#include "sim/ObjectStore.h"

namespace elvor::sim {

// Replaces the serial line record (command 8, Subcode 0) and its companion objects with the
// generation of the given length: 4 (line A), 8 (lines A to D with byte orders and telegram
// lengths at 0x10000000, 0x20000000, 0x30000000), 16 (line A with buffer pointers) or 24 (lines
// A and B with telegram lengths, and the baud rates of line B at 0x01000000). The profiles
// install 24 (ELVOR 29) and 8 (ELVOR 20); tests of the serial line dialog can pick the other two.
// Returns false, changing nothing, for any other length.
bool installSerialLineRecord(ObjectStore &store, int length);

// Where a line record keeps the station address of the line the PC talks over: line A of the 4-
// and 16-byte records (they describe no other), the line the device flags in the 8- and 24-byte
// records. -1 when no line is flagged or the length is none of the four.
int pcLineAddressOffset(const QByteArray &record);

} // namespace elvor::sim
