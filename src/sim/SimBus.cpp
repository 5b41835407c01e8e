/*
 * Keeps a list of virtual devices, each with the speed and parity it listens at, and one fault
 * injector. exchange() draws the faults for each request, picks the devices that hear the port's
 * settings, joins their answers and then spoils them. Adding a device or setting faults copies the
 * plan's content faults into every device's balance flags. The one mutex guards the member list,
 * the injector and each exchange.
 */
#include "sim/SimBus.h"

#include "sim/DeviceFrames.h"

namespace elvor::sim {

std::shared_ptr<SimBus> SimBus::withDevice(quint8 address, Profile profile, quint32 baudRate, Parity parity)
{
    auto bus = std::make_shared<SimBus>();
    bus->addDevice(address, profile, baudRate, parity);
    return bus;
}

// The bus keeps the device alive through its shared_ptr, so the returned reference stays valid as
// long as the bus does.
VirtualDevice &SimBus::addDevice(quint8 address, Profile profile, quint32 baudRate, Parity parity)
{
    auto device = std::make_shared<VirtualDevice>(address, profile);
    VirtualDevice &d = *device;
    addDevice(std::move(device), baudRate, parity);
    return d;
}

void SimBus::addDevice(std::shared_ptr<VirtualDevice> device, quint32 baudRate, Parity parity)
{
    std::lock_guard<std::mutex> guard(mutex_);
    members_.append(Member{std::move(device), baudRate, parity});
    // Run on every addition, so a device added after setFaults() still gets the present plan's
    // balance faults.
    applyContentFaults();
}

void SimBus::applyContentFaults()
{
    const FaultPlan &plan = faults_.faults();
    for (const Member &m : members_) {
        BalanceFaults &b = m.device->balanceFaults();
        b.outOfOrder = plan.has(FaultKind::BalanceOutOfOrder);
        b.partialRecord = plan.has(FaultKind::BalancePartialRecord);
        b.badTime = plan.has(FaultKind::BalanceBadTime);
    }
}

VirtualDevice *SimBus::device(quint8 address) const
{
    for (const Member &m : members_) {
        if (m.device->address() == address)
            return m.device.get();
    }
    return nullptr;
}

QList<std::shared_ptr<VirtualDevice>> SimBus::devices() const
{
    QList<std::shared_ptr<VirtualDevice>> list;
    for (const Member &m : members_)
        list.append(m.device);
    return list;
}

void SimBus::setFaults(FaultPlan faultList, quint64 seed)
{
    std::lock_guard<std::mutex> guard(mutex_);
    faults_.reset(std::move(faultList), seed);
    applyContentFaults();
}

FaultPlan SimBus::faults() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return faults_.faults();
}

quint64 SimBus::requestCount() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return faults_.requestCount();
}

// Example: a device at 9600 Bd, no parity, hears a port at 9600 Bd with mark parity, and one at
// 9600 Bd, even parity, does not; with no port parity both hear it, and an AnySpeed device hears
// any port.
bool SimBus::hears(quint32 deviceBaud, Parity deviceParity, quint32 portBaud, std::optional<Parity> portParity)
{
    if (deviceBaud == AnySpeed)
        return true;
    if (deviceBaud != portBaud)
        return false;
    if (!portParity)
        return true;
    return deviceParity == *portParity || (*portParity == Parity::Mark && deviceParity == Parity::None);
}

BusAnswer SimBus::exchange(const QByteArray &frame, quint32 baudRate, std::optional<Parity> parity)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Drawn before anything else, so every request advances requestCount() and the fault sequence,
    // even one that no device hears.
    const RequestFaults struck = faults_.next();
    BusAnswer answer;
    if (struck.silence)
        return answer;

    const auto station = DeviceFrames::station(frame);
    if (struck.deviceError >= 0) {
        // Refused by the first device that would have taken the request; a broadcast stays
        // unanswered as always.
        if (!station || *station == VirtualDevice::Broadcast)
            return answer;
        for (const Member &m : members_) {
            if (hears(m.baudRate, m.parity, baudRate, parity) && m.device->hearsStation(*station)) {
                answer.bytes = m.device->errorReplyTo(frame, quint8(struck.deviceError));
                break;
            }
        }
    } else {
        for (const Member &m : members_) {
            if (hears(m.baudRate, m.parity, baudRate, parity))
                answer.bytes.append(m.device->handleFrame(frame));
        }
    }
    // Corruptions and the delay apply only to an answer that exists; an unanswered request stays
    // empty with no delay.
    if (answer.bytes.isEmpty())
        return answer;
    for (const FaultItem &f : struck.corruptions)
        answer.bytes = FaultInjector::corrupt(answer.bytes, f);
    answer.delayMs = struck.delayMs;
    return answer;
}

} // namespace elvor::sim
