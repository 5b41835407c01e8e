#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace elvor {

// Text objects of command 16 (XElvor) that describe the device.
constexpr quint32 IdentityOlderSubcode = 0x00000000u;     // older firmware: line 0 is the serial
constexpr quint32 IdentityLabelsSubcode = 0x20000000u;
constexpr quint32 IdentityValuesSubcode = 0x30000000u;

// Who the connected device is. Nothing of it is stored in the device as such: it is derived
// from the lines of the identification values each time it is needed.
struct DeviceIdentity {
    QString serial;        // at most 16 characters; "default" when the device gives none
    QString typ;           // at most 12 characters; empty when no line carries "TYP"
    QString calcVersion;   // at most 16 characters; empty when no line has both "." and "/"
    bool security = true;  // off only when the last line is exactly "no"

    bool operator==(const DeviceIdentity &) const = default;
};

constexpr int SerialWidth = 16;
constexpr int TypWidth = 12;
constexpr int CalcVersionWidth = 16;

// The derivation from the lines of the values object. With exactly 7 lines the serial is line 1;
// otherwise readOlderLines is called (once) for the lines of the older identification object
// and its line 0 is the serial. An empty serial or one NUL character gives "default".
//   typ:         the last line containing "TYP", without its first three characters;
//   calcVersion: the last line containing both "." and "/";
//   security:    off when the last line equals "no" exactly (case matters).
// Errors of readOlderLines pass on.
DeviceIdentity deriveDeviceIdentity(const QStringList &valueLines,
                                    const std::function<QStringList()> &readOlderLines);

// The serial as the stem of a file name offered for the device's files. The serial is a device
// text: separators, "..", characters a file name cannot hold and control characters become "_",
// so the name always stays a plain name inside the folder it is offered in. An empty result
// gives "default".
QString serialFileStem(const QString &serial);


} // namespace elvor
