#pragma once

#include "support/SimLink.h"
#include "sim/VirtualDevice.h"

#include <QDateTime>

#include <memory>

namespace elvor {

// One virtual device at station 0 whose clock stands still at `now`, and the link opened to it.
struct StoppedClockDevice {
    SimLink link;
    std::shared_ptr<sim::VirtualDevice> device;
    StoppedClockDevice(sim::Profile profile, const QDateTime &now) : link(profile)
    {
        device = std::make_shared<sim::VirtualDevice>(0, profile, now);
        link.bus->addDevice(device);
        link.open();
    }
};

} // namespace elvor
