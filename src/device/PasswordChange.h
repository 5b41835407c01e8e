#pragma once

#include "model/PkTime.h"

#include <QString>
#include <optional>

namespace elvor {

class DeviceCommands;

// The device's password change procedure (command 19): the object at Subcode 0 (user password)
// or 0x40000000 (metrological password) reads as 8 bytes, the time of the last change and the
// state of the procedure: 0 the device expects the current password, 1 the new one, 2 its
// confirmation. Each typed text written to Subcode + 0x01000000 is one step.
class PasswordChange {
public:
    static constexpr quint32 StepOffset = 0x01000000u;
    // Czech defaults of the password lengths the password dialogs show (SetHeslo/Znaky4, Znaky8).
    static constexpr const char *FourCharacters = "Elvor20 4 znaky";
    static constexpr const char *EightCharacters = "Elvor29 8 znaků";

    struct Status {
        PkTime lastChange = 0;
        quint32 state = 0;
    };

    // The result of one step: the state the device reports afterwards, whether the new password
    // is now set (the write was accepted and the procedure is back at its start), and the
    // device's error when the write was refused.
    struct StepResult {
        Status status;
        bool done = false;
        std::optional<QString> error;
    };

    PasswordChange(DeviceCommands &commands, quint32 subcode) : commands_(commands), subcode_(subcode) {}

    quint32 subcode() const { return subcode_; }
    bool metrological() const { return subcode_ != 0; }

    // Reads the object; a reply that is not 8 bytes throws InputError "Přijato neočekávané
    // množství dat". Link and device errors pass on.
    Status read();
    // Writes one step and reads the state again. A refused write is reported in the result (the
    // state is still read and shown); a failure of the read that follows passes on.
    StepResult step(const QString &text);

    // The prompt of a state: "Zadejte původní heslo", "Zadejte nové heslo", "Potvrďte nové heslo",
    // "Nedefinovany status".
    static QString promptText(quint32 state);
    static QString doneText();   // "Nové heslo nastaveno"
    static QString captionText(bool metrological);

private:
    DeviceCommands &commands_;
    quint32 subcode_;
};

} // namespace elvor
