#pragma once

#include "sim/ObjectStore.h"

namespace elvor::sim {

// The text objects by which a device describes itself (command 16): labels and values of the
// identification, library versions, the application text, the older identification whose first
// line is the serial number, the two-line circuit name and the display's character encodings.
//
// An ELVOR 29 lists 7 values, so the program takes the serial from line 1; an ELVOR 20 lists 6,
// so the program falls back to line 0 of the older identification. The circuit name is written
// as text to 0x18000000 + encoding index * 0x01000000 for every encoding the device lists.
void installIdentityObjects(ObjectStore &store, Profile profile, const QString &serial);
// Rewrites the objects that carry the serial number.
void setIdentitySerial(ObjectStore &store, Profile profile, const QString &serial);
// "29100000" + address on an ELVOR 29, "20000000" + address on an ELVOR 20.
QString defaultSerial(Profile profile, quint8 address);

} // namespace elvor::sim
