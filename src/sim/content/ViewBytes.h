#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

namespace elvor::sim::viewbytes {

// The bit pattern in which the device sends a value that is not a number.
inline constexpr quint32 kNanBits = 0xFFC00000u;

// Little-endian pieces of the device's value objects. Any NaN is sent as kNanBits, whatever its
// payload, because that is the one pattern the PC recognises as "NAN".
void appendU32(QByteArray &out, quint32 value);
void appendFloat(QByteArray &out, float value);
void appendDouble(QByteArray &out, double value);
void appendExtended(QByteArray &out, double value);

// Readers for what the PC writes. The caller checks the length; `at` is a byte offset.
quint32 u32At(const QByteArray &in, int at);
float floatAt(const QByteArray &in, int at);
double doubleAt(const QByteArray &in, int at);
double extendedAt(const QByteArray &in, int at);

// 80-bit x87 extended precision: 64-bit mantissa with an explicit integer bit, 15-bit exponent
// (bias 16383), sign. Every double converts exactly; the way back rounds to the nearest double.
QByteArray toExtended(double value);
double fromExtended(const QByteArray &tenBytes);

// The device's packed time. Years outside 2000..2063 keep only their low six bits, as the device
// does; an invalid date-time packs as 0 ("has not occurred").
quint32 packTime(const QDateTime &deviceTime);
QDateTime unpackTime(quint32 pk);   // invalid for 0, 0xFFFFFFFF and impossible dates

// The device works in naive local time. "Device seconds" count its wall clock as if it were UTC,
// so that day boundaries and the time of day fall where the device shows them, whatever the PC's
// time zone or daylight saving does.
qint64 deviceSeconds(const QDateTime &deviceTime);
QDateTime fromDeviceSeconds(qint64 seconds);
inline quint32 packDeviceSeconds(qint64 seconds) { return packTime(fromDeviceSeconds(seconds)); }

} // namespace elvor::sim::viewbytes
