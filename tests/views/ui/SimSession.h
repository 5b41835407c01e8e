#pragma once

#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "link/LinkInterfaces.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <memory>

// The program's side of a link to one virtual device on the in-process port "SIM", with the
// passwords answered as a technician who knows them would.
class SimSession {
public:
    explicit SimSession(elvor::sim::Profile profile)
        : bus_(elvor::sim::SimBus::withDevice(0, profile))
    {
        device().clock().freeze(QDateTime(QDate(2024, 3, 14), QTime(10, 37, 12)));
        elvor::sim::registerSimPort(bus_);
        link.portSettings().name = QStringLiteral("SIM");
        link.openPort();
        commands.setPasswordPrompt(&passwords_);
    }
    ~SimSession() { elvor::unregisterTransport(QStringLiteral("SIM")); }

    elvor::sim::VirtualDevice &device() { return *bus_->device(0); }
    elvor::sim::ObjectStore &store() { return device().store(); }
    // Requests the device has heard so far.
    quint64 requests() const { return bus_->requestCount(); }

    elvor::DeviceLink link;
    elvor::DeviceCommands commands{link};

private:
    struct Passwords : elvor::PasswordPrompt {
        SimSession *session;
        explicit Passwords(SimSession *s) : session(s) {}
        bool unlock(int rc, elvor::DeviceCommands &c) override
        {
            using elvor::sim::PasswordLevel;
            const bool metro = rc == elvor::RcMetroPassword;
            const QByteArray pw =
                session->device().passwords().password(metro ? PasswordLevel::Metrological : PasswordLevel::User);
            return c.sendPassword(pw, metro ? elvor::MetroPasswordSubcode : elvor::UserPasswordSubcode);
        }
    };

    std::shared_ptr<elvor::sim::SimBus> bus_;
    Passwords passwords_{this};
};
