#pragma once

#include "model/PkTime.h"

#include <QByteArray>
#include <functional>

namespace elvor {

class DeviceCommands;

// Sets the clock of every device on the bus at once: the password and the time go to the
// broadcast address 255, where no device answers, so a wrong password or a refused time cannot
// be reported.
class BroadcastClock {
public:
    static constexpr quint8 BroadcastAddress = 255;
    // Passwords of both models fit (4 characters on an ELVOR 20, 8 on an ELVOR 29).
    static constexpr int MaxPasswordLength = 8;

    // Sets the station address and reopens the port with it (the window saves it in the settings
    // and applies them; the command line sets the link's address).
    using ApplyAddress = std::function<void(quint8 address)>;

    // Switches to the broadcast address, sends the user password (Subcode 0) and the time (code
    // 22, Subcode 0, 4 bytes), and puts the saved address back. The address is put back and the
    // port reopened also when a step fails; that failure then passes on.
    static void run(DeviceCommands &commands, const QByteArray &password, PkTime time, const ApplyAddress &apply);
};

} // namespace elvor
