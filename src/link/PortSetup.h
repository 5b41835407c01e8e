#pragma once

#include "link/DeviceLink.h"

#include <QString>
#include <array>

namespace elvor {

struct Settings;

// The 43 line speeds the program offers; settings store the index (RS485IxSpeed).
constexpr std::array<quint32, 43> SpeedTable = {
    300, 600, 900, 1200, 1800, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 72000, 96000,
    115200, 128000, 144000, 153600, 192000, 230400, 256000, 288000, 307200, 384000, 460800, 500000,
    512000, 576000, 614400, 768000, 800000, 842105, 921600, 1000000, 1024000, 1152000, 1200000,
    1333333, 1454545, 1500000, 1714285, 2000000,
};
constexpr int DefaultSpeedIndex = 7;   // 9600 Bd: what SpeedIndexOf falls back to

// The rate of a speed index; indexes outside the table give the default 4800 Bd entry.
quint32 speedOfIndex(int index);
// The list text of an entry: right-aligned with a blank as thousands separator
// ("       4 800", "   115 200", "2 000 000"); entry 18 reads "   153 000" (its rate is 153600).
QString speedText(int index);
// The index of the entry whose decimal text equals the text without its blanks; 7 when none.
int SpeedIndexOf(const QString &text);

// Copies the saved communication settings (and the code page of the device's texts) into the
// link and (re)opens the port: the saved port when the machine has it (a name of the list,
// compared case-insensitively, or the path of an existing device such as
// /dev/serial/by-id/...), else the first port found, which is then saved. Returns what the user
// must be told: empty, or that the saved port was missing and which one is used instead. With
// no port at all, throws LinkError with the "no serial port" text. On any failure the start
// options (collect data after start, processor load at start) are switched off and the error
// passes on.
QString ApplyPortSettings(Settings &settings, DeviceLink &link);
// The same with the port list given (what enumerating the machine's ports gave).
QString ApplyPortSettings(Settings &settings, DeviceLink &link, const QStringList &ports);

} // namespace elvor
