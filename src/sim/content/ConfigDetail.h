#pragma once

// Shared between the files of the configuration content; not used outside src/sim/content.

#include "sim/ObjectStore.h"
#include "sim/SimClock.h"
#include "sim/content/ConfigCodec.h"

#include <functional>
#include <optional>

namespace elvor::sim::content {

// Checks a record the PC writes against the one the device holds and returns what the device
// keeps; throws DeviceReturn to refuse it.
using RecordCheck = std::function<QByteArray(const QByteArray &written, const QByteArray &held)>;

// A record the PC reads with ReadBlock and writes back whole with the same command and Subcode.
// With `text`, a stream read (bit 31) of the same Subcode answers that text instead: several
// objects share a Subcode between a text list and a record. Without `check`, a write must have
// the record's length and is kept as written.
SimObject &defineRecord(ObjectStore &store, quint8 code, quint32 subcode, const QByteArray &record,
                        const RecordCheck &check = {},
                        const std::optional<QStringList> &text = std::nullopt);
// The same for a record that cannot be written.
SimObject &defineReadOnly(ObjectStore &store, quint8 code, quint32 subcode, const QByteArray &record,
                          const std::optional<QStringList> &text = std::nullopt);
RecordCheck exactLength(const ObjectStore &store, int length);

// One installer per group of objects; installConfigObjects calls them all.
void installDeviceSettings(ObjectStore &store, Profile profile, SimClock &clock);   // 0, 1, 7, 9, 11, 20
void installSerialLines(ObjectStore &store, Profile profile);                       // 8
void installOutputs(ObjectStore &store, Profile profile);                           // 15, 17
void installMenusNamesMessages(ObjectStore &store, Profile profile);                // 12, 13, 16
void installGasComposition(ObjectStore &store, Profile profile, SimClock &clock);   // 14
void installArchive(ObjectStore &store, Profile profile, SimClock &clock);          // 2 to 6

} // namespace elvor::sim::content
