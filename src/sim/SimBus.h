#pragma once

#include "transport/Transport.h"
#include "sim/FaultPlan.h"
#include "sim/VirtualDevice.h"

#include <QList>
#include <memory>
#include <mutex>
#include <optional>

namespace elvor::sim {

// A device speed that answers at every baud rate and parity.
constexpr quint32 AnySpeed = 0;

struct BusAnswer {
    QByteArray bytes;     // empty: nobody answered
    int delayMs = 0;      // an answer held back by the "slow" fault
};

// Virtual devices on one RS485 bus. Each listens at its own baud rate and parity and hears a
// request only when the PC's port is set the same way (so the multi-speed address search finds
// each at its speed); a device at AnySpeed hears every request. A PC port with mark parity
// ("ignore") reaches devices without parity: the mark bit reads as an extra stop bit.
//
// Every request frame the PC sends is counted and may be spoiled by the bus's faults (FaultPlan).
// When several devices answer the same request (the same address, or 254), their answers follow
// each other on the line and the PC gets them garbled together, as on a real bus.
//
// exchange() and the fault settings are guarded by a mutex, so a pseudo-terminal server may
// serve the bus from its own thread; change devices while it runs only under lock().
class SimBus {
public:
    SimBus() = default;
    SimBus(const SimBus &) = delete;
    SimBus &operator=(const SimBus &) = delete;

    // A bus with one device: by default an ELVOR 29 at address 0, 4800 Bd, no parity.
    static std::shared_ptr<SimBus> withDevice(quint8 address = 0, Profile profile = Profile::Elvor29,
                                              quint32 baudRate = 4800, Parity parity = Parity::None);

    VirtualDevice &addDevice(quint8 address, Profile profile = Profile::Elvor29, quint32 baudRate = AnySpeed,
                             Parity parity = Parity::None);
    void addDevice(std::shared_ptr<VirtualDevice> device, quint32 baudRate = AnySpeed,
                   Parity parity = Parity::None);
    // The first device with this address, or null.
    VirtualDevice *device(quint8 address) const;
    QList<std::shared_ptr<VirtualDevice>> devices() const;

    void setFaults(FaultPlan faultList, quint64 seed = 1);
    FaultPlan faults() const;
    // Requests seen since the faults were last set.
    quint64 requestCount() const;

    // One complete request frame sent with the given port settings. No parity: the line's parity
    // cannot be seen (a pseudo-terminal drops it), so every device at the speed hears it.
    BusAnswer exchange(const QByteArray &frame, quint32 baudRate, std::optional<Parity> parity);

    static bool hears(quint32 deviceBaud, Parity deviceParity, quint32 portBaud, std::optional<Parity> portParity);
    std::unique_lock<std::mutex> lock() const { return std::unique_lock<std::mutex>(mutex_); }

private:
    // The content faults of the plan (FaultPlan.h) onto every device; called with the lock held.
    void applyContentFaults();

    struct Member {
        std::shared_ptr<VirtualDevice> device;
        quint32 baudRate;
        Parity parity;
    };

    QList<Member> members_;
    FaultInjector faults_;
    mutable std::mutex mutex_;
};

} // namespace elvor::sim
