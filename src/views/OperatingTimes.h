#pragma once

#include "model/TextObject.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace elvor {

class DeviceCommands;

// The device's operating-time counters (command 22): the names as a text object and the counters
// as unsigned 32-bit seconds, one per name, under the same subcode; hints under the next one.
constexpr quint32 OperatingTimesSubcode = 0x20000000;
constexpr quint32 OperatingTimeHintsSubcode = 0x21000000;

// A counter name without the three-character unit every name line ends in.
QString operatingTimeName(const QString &line);
// The names of the counters, units cut off.
QStringList readOperatingTimeNames(DeviceCommands &commands, int codePage);
// Hints of the counters; empty when the device has none (return code 16 or 52).
TextObject readOperatingTimeHints(DeviceCommands &commands, int codePage);

// The counters of a reply: one per whole 4 bytes; a reply of 3 bytes or fewer holds none.
QList<quint32> decodeOperatingTimes(const QByteArray &payload);
QList<quint32> readOperatingTimes(DeviceCommands &commands);

// The view's form of a counter: days, then hours, minutes and seconds,
// "%4.4d    %2.2d:%2.2d:%2.2d".
QString operatingTimeText(quint32 seconds);

// The setting dialog edits a counter as ten digits in the mask "9999 99:99:99" (days, hours,
// minutes, seconds).
QString operatingTimeDigits(quint32 seconds);      // "%4.4d%2.2d%2.2d%2.2d"
QString operatingTimeMaskText(quint32 seconds);    // the same in the mask: "0001 01:01:01"
// Back from the ten digits (blanks and colons of the mask are skipped): days from digits 1 to 4,
// hours from 5 and 6 modulo 24, minutes from 7 and 8 modulo 60, seconds from 9 and 10 modulo 60,
// with no carry into the next field. Anything but exactly ten digits throws the invalid-integer
// InputError.
quint32 operatingTimeFromDigits(const QString &text);

// The setting dialog's device side: it takes only a record of two counters (work time and error
// time, 8 bytes) or three (and a second error time, 12 bytes) and writes back as many as it read.
class OperatingTimeSetting {
public:
    explicit OperatingTimeSetting(DeviceCommands &commands) : commands_(commands) {}

    // Reads the counters; another length throws "Nepodařilo se načíst časy".
    QList<quint32> read();
    const QList<quint32> &counters() const { return counters_; }
    // Writes one counter per edit text (as many as were read; texts beyond are ignored). A text
    // that still reads exactly as the counter was shown stands for the counter as read, so a
    // counter beyond 9999 days, which the ten digits cannot hold, is written back unchanged. Every
    // text is converted before anything is sent; before a successful read nothing can be written
    // and the read error is raised.
    void write(const QStringList &texts);

private:
    DeviceCommands &commands_;
    QList<quint32> counters_;
};

} // namespace elvor
