#pragma once

#include "model/Catalogue.h"

#include <optional>

namespace elvor {

class DeviceCommands;

// Reads the objects of a group through the command layer. Link and device errors pass on except
// where a fallback is named.
class CatalogueReader {
public:
    explicit CatalogueReader(DeviceCommands &commands) : commands_(commands) {}

    QStringList readNames(const VariableGroup &group);
    // The value object; at most `count` values are kept (the number of names).
    ValueObject readValues(const VariableGroup &group, qsizetype count);
    // One hint per entry; empty when the group has none or the device answers 16 or 52.
    QStringList readHints(const VariableGroup &group);
    // Both limit objects and the unit object; nullopt when the group has no limits or the device
    // answers 16 or 52 to any of them (the view then shows names and values only).
    std::optional<GroupLimits> readLimits(const VariableGroup &group);
    // writeBlock of the floats to the values subcode. Throws InputError for a group that is not
    // writable or more floats than one block holds.
    void writeValues(const VariableGroup &group, const QList<quint32> &bits);
    QStringList readPickList(PickList list);

private:
    DeviceCommands &commands_;
};

} // namespace elvor
