#pragma once

#include "model/TextObject.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace elvor {

// The device's operating-time counters (command 22): the names as a text object and the counters
// as unsigned 32-bit seconds, one per name, under the same subcode; hints under the next one.
constexpr quint32 OperatingTimesSubcode = 0x20000000;
constexpr quint32 OperatingTimeHintsSubcode = 0x21000000;

// A counter name without the three-character unit every name line ends in.
QString operatingTimeName(const QString &line);

// The counters of a reply: one per whole 4 bytes; a reply of 3 bytes or fewer holds none.
QList<quint32> decodeOperatingTimes(const QByteArray &payload);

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


} // namespace elvor
