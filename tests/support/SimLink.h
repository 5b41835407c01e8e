#pragma once

#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "link/LinkError.h"
#include "link/LinkInterfaces.h"
#include "sim/DevicePasswords.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <memory>

namespace elvor {

// Answers the device's password requests with the factory passwords of a profile, as a
// technician who knows them would type them into the password dialog. A password the device
// refuses (it was changed) makes the request fail with the device's own return code.
class FactoryPasswords final : public PasswordPrompt {
public:
    explicit FactoryPasswords(sim::Profile profile) : passwords_(profile) {}

    int asked = 0;

    bool unlock(int returnCode, DeviceCommands &commands) override
    {
        ++asked;
        const bool metro = returnCode == RcMetroPassword;
        const QByteArray password =
            passwords_.password(metro ? sim::PasswordLevel::Metrological : sim::PasswordLevel::User);
        try {
            return commands.sendPassword(password, metro ? MetroPasswordSubcode : UserPasswordSubcode);
        } catch (const DeviceError &) {
            return false;
        }
    }

private:
    sim::DevicePasswords passwords_;
};

// A virtual bus on the in-process port "SIM" and the program's link to it, the way the program
// talks to a device: through the real link and command layers. Devices are added to `bus`;
// open() opens the link at a station address, speed and parity.
struct SimLink {
    std::shared_ptr<sim::SimBus> bus = std::make_shared<sim::SimBus>();
    DeviceLink link;
    DeviceCommands commands{link};
    FactoryPasswords passwords;

    explicit SimLink(sim::Profile profile = sim::Profile::Elvor29) : passwords(profile)
    {
        sim::registerSimPort(bus);
        commands.setPasswordPrompt(&passwords);
    }
    ~SimLink() { unregisterTransport(sim::SimPortName); }
    SimLink(const SimLink &) = delete;
    SimLink &operator=(const SimLink &) = delete;

    void open(quint8 address = 0, quint32 baud = 4800, Parity parity = Parity::None)
    {
        link.portSettings().name = sim::SimPortName;
        link.portSettings().baudRate = baud;
        link.portSettings().parity = parity;
        link.setStationAddress(address);
        link.openPort();
    }

    // The device at a station address; a test that names a missing one stops.
    sim::VirtualDevice &device(quint8 address = 0) const
    {
        sim::VirtualDevice *d = bus->device(address);
        if (!d)
            qFatal("no virtual device at station %d", int(address));
        return *d;
    }
    // Requests the bus has heard so far.
    quint64 requests() const { return bus->requestCount(); }
};

} // namespace elvor
