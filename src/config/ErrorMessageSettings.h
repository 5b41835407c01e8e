#pragma once

#include "config/ErrorMessageFlags.h"

#include <QStringList>

namespace elvor {

class DeviceCommands;

// The error message dialog's table: per message whether it is reported, held and flashed, and
// whether the device lets it be changed at all.
class ErrorMessageSettings {
public:
    // Throws InputError: "NepodariloSeNacistAtributy" when the flags are not one byte per
    // message, "Nelze nacist RO priznaky" when the mask is not 4 bytes.
    void load(const QStringList &messages, const QByteArray &flags, const QByteArray &readOnlyMask);

    const QStringList &messages() const { return messages_; }
    int count() const { return int(messages_.size()); }
    bool has(int i, ErrorMessageFlags::Bit bit) const { return flags_.has(i, bit); }
    // A message in the read-only mask keeps its flags.
    bool editable(int i) const;
    // Returns false (and changes nothing) for a message that is not editable.
    bool set(int i, ErrorMessageFlags::Bit bit, bool on);

    // One byte per message: reported + 2 × held + 4 × flashing; a read-only message goes back as
    // read.
    QByteArray bytes() const;

private:
    QStringList messages_;
    ErrorMessageFlags read_;
    ErrorMessageFlags flags_;
    quint32 readOnly_ = 0;
};

// Link and device errors pass on, and the load's InputError.
ErrorMessageSettings readErrorMessages(DeviceCommands &commands);
void writeErrorMessages(DeviceCommands &commands, const ErrorMessageSettings &settings);

} // namespace elvor
