/*
 * Reads the device clock as a four-byte time and offers it as the raw time, as full text, as clock
 * text or as its seconds.
 */
#include "device/DeviceClock.h"

#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"
#include "model/Bytes.h"

namespace elvor {

PkTime ReadDeviceClock(DeviceCommands &commands)
{
    const QByteArray answer = commands.readBlock(XTime, 0);
    // Any answer that is not exactly four bytes is refused before decoding.
    if (answer.size() != 4)
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("NepodariloSeNacistCas")));
    return readU32(answer, 0);
}

QString ReadDeviceClockText(DeviceCommands &commands)
{
    return PkTimeToText(ReadDeviceClock(commands));
}

QString ReadDeviceClockTimeText(DeviceCommands &commands)
{
    return PkTimeClockText(ReadDeviceClock(commands));
}

int ReadDeviceClockSeconds(DeviceCommands &commands)
{
    return unpackPkTime(ReadDeviceClock(commands)).second;
}

} // namespace elvor
