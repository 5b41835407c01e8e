#include "device/BroadcastClock.h"

#include "link/DeviceCommands.h"
#include "model/Bytes.h"

namespace elvor {

void BroadcastClock::run(DeviceCommands &commands, const QByteArray &password, PkTime time, const ApplyAddress &apply)
{
    DeviceLink &link = commands.link();
    const quint8 saved = link.stationAddress();
    const auto restore = [&] {
        // Back at the device's own address even when reopening the port fails below.
        link.setStationAddress(saved);
        apply(saved);
    };
    try {
        apply(BroadcastAddress);
        commands.sendPassword(password.left(MaxPasswordLength), 0);
        QByteArray packed;
        appendU32(packed, time);
        commands.writeBlock(XTime, 0, packed);
    } catch (...) {
        try {
            restore();
        } catch (...) {
            // The step's own failure is the one to report.
        }
        throw;
    }
    restore();
}

} // namespace elvor
