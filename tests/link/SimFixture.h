#pragma once

#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "base/Errors.h"
#include "link/LinkInterfaces.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <memory>

// Answers the device's password return codes with the virtual device's default passwords, as a
// user typing them into the password dialog would.
class DefaultPasswordPrompt final : public elvor::PasswordPrompt {
public:
    explicit DefaultPasswordPrompt(elvor::sim::Profile profile) : profile_(profile) {}
    int asked = 0;
    bool unlock(int returnCode, elvor::DeviceCommands &commands) override
    {
        ++asked;
        const bool metro = returnCode == elvor::RcMetroPassword;
        const int n = profile_ == elvor::sim::Profile::Elvor20 ? 4 : 8;
        const QByteArray password(n, metro ? '9' : '0');
        try {
            return commands.sendPassword(password, metro ? elvor::MetroPasswordSubcode : elvor::UserPasswordSubcode);
        } catch (const elvor::ElvorError &) {
            return false;
        }
    }

private:
    elvor::sim::Profile profile_;
};

// A virtual bus on the port "SIM" and an open link to it. Devices are added to `bus`; the link
// starts at the given address, speed and parity.
struct SimFixture {
    std::shared_ptr<elvor::sim::SimBus> bus = std::make_shared<elvor::sim::SimBus>();
    elvor::DeviceLink link;
    elvor::DeviceCommands commands{link};
    DefaultPasswordPrompt passwords;

    explicit SimFixture(elvor::sim::Profile profile = elvor::sim::Profile::Elvor29) : passwords(profile)
    {
        elvor::sim::registerSimPort(bus);
        commands.setPasswordPrompt(&passwords);
    }
    ~SimFixture() { elvor::unregisterTransport(elvor::sim::SimPortName); }
    SimFixture(const SimFixture &) = delete;
    SimFixture &operator=(const SimFixture &) = delete;

    void open(quint8 address = 0, quint32 baud = 4800, elvor::Parity parity = elvor::Parity::None)
    {
        link.portSettings().name = elvor::sim::SimPortName;
        link.portSettings().baudRate = baud;
        link.portSettings().parity = parity;
        link.setStationAddress(address);
        link.openPort();
    }
};
