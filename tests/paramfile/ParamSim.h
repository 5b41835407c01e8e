/*
 * Builds a test harness around a VirtualDevice on a SimBus. SimDevice registers a transport
 * factory under the port name "SIM", so DeviceLink::openPort creates a LoggingTransport. That
 * transport forwards every call to a SimTransport on the shared bus and records each matching
 * written frame in a shared RequestLog. Tests then drive DeviceCommands and inspect either the log
 * or the device's ObjectStore.
 */
#pragma once

// A virtual device with a frozen clock on the port "SIM", reached through the real link and
// command layers, with every request the PC sends taken apart into a log.

#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "link/LinkError.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"
#include "sim/VirtualDevice.h"
#include "support/SimLink.h"

#include <QDateTime>
#include <QList>
#include <QtEndian>

#include <memory>

namespace paramtest {

// The clock time SimDevice hands to the virtual device unless a test passes another.
inline const QDateTime kFrozen(QDate(2025, 3, 10), QTime(12, 7, 0));

// One request as the PC sent it.
struct Request {
    bool write = false;
    quint8 code = 0;
    quint32 subcode = 0;
    QByteArray data;
};

// Shared through a shared_ptr by the harness and by every transport the factory creates, so frames
// from each reopened port land in one list.
struct RequestLog {
    QList<Request> requests;
    void clear() { requests.clear(); }
    // Keeps write requests only and leaves out those whose code is XPasswd.
    QList<Request> writes() const
    {
        QList<Request> out;
        for (const Request &r : requests)
            if (r.write && r.code != elvor::XPasswd)
                out.append(r);
        return out;
    }
};

// The virtual device's port, with each long frame written also logged.
class LoggingTransport final : public elvor::Transport {
public:
    LoggingTransport(std::shared_ptr<elvor::sim::SimBus> bus, std::shared_ptr<RequestLog> log)
        : inner_(std::move(bus)), log_(std::move(log))
    {
    }
    void open(const elvor::PortSettings &s) override { inner_.open(s); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    void purge() override { inner_.purge(); }
    void write(const QByteArray &f) override
    {
        // Only frames of at least 13 bytes that start with 0x68 and carry 0xC0 or more in byte 6
        // are logged; all others pass through unrecorded.
        if (f.size() >= 13 && quint8(f.at(0)) == 0x68 && quint8(f.at(6)) >= 0xC0) {
            Request r;
            // A request counts as a write when bits 0x70 of byte 4 equal 0x40.
            r.write = (quint8(f.at(4)) & 0x70) == 0x40;
            r.code = quint8(quint8(f.at(6)) - 0xC0);
            r.subcode = qFromLittleEndian<quint32>(f.constData() + 7);
            // Data runs from byte 11 up to, but not including, the last two bytes; a 13-byte frame
            // gives empty data.
            r.data = f.mid(11, f.size() - 13);
            log_->requests.append(r);
        }
        // Every frame, logged or not, still reaches the simulated bus.
        inner_.write(f);
    }
    QByteArray read(qsizetype n, int timeoutMs) override { return inner_.read(n, timeoutMs); }
    void setRts(bool on) override { inner_.setRts(on); }
    void setDtr(bool on) override { inner_.setDtr(on); }
    void idle(int ms) override { inner_.idle(ms); }

private:
    elvor::sim::SimTransport inner_;
    std::shared_ptr<RequestLog> log_;
};

// Answers yes to every confirmation, so a command that asks never stops a test.
struct AlwaysConfirm : elvor::ConfirmPrompt {
    bool confirm(const QString &) override { return true; }
};

struct SimDevice {
    std::shared_ptr<elvor::sim::SimBus> bus = std::make_shared<elvor::sim::SimBus>();
    std::shared_ptr<elvor::sim::VirtualDevice> device;
    std::shared_ptr<RequestLog> log = std::make_shared<RequestLog>();
    elvor::DeviceLink link;
    // commands is built from link, so link must stay declared before it: members are constructed
    // in declaration order.
    elvor::DeviceCommands commands{link};
    elvor::FactoryPasswords passwords;
    AlwaysConfirm confirm;

    // Order matters: the factory is registered and the port settings are set before openPort,
    // which creates the transport by the name "SIM".
    explicit SimDevice(elvor::sim::Profile profile, const QDateTime &at = kFrozen) : passwords(profile)
    {
        device = std::make_shared<elvor::sim::VirtualDevice>(0, profile, at);
        bus->addDevice(device);
        // Copies of the shared pointers go into the factory, so each transport it makes keeps the
        // bus and the log alive.
        auto b = bus;
        auto l = log;
        elvor::registerTransport(QStringLiteral("SIM"),
                                 [b, l]() { return std::make_unique<LoggingTransport>(b, l); });
        link.portSettings().name = QStringLiteral("SIM");
        // A short response timeout and a single retransmission keep a failing exchange from
        // slowing the test.
        link.portSettings().responseTimeoutMs = 200;
        link.setMaxRetransmission(1);
        link.openPort();
        commands.setPasswordPrompt(&passwords);
        commands.setConfirmPrompt(&confirm);
    }
    // Removes the factory, which holds copies of this device's bus and log, from the registry.
    ~SimDevice() { elvor::unregisterTransport(QStringLiteral("SIM")); }

    elvor::sim::ObjectStore &store() { return device->store(); }
    QByteArray bytes(quint8 code, quint32 subcode) { return store().bytes(code, subcode); }
};

} // namespace paramtest
