#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

namespace elvor {

// The device's packed date-time, little-endian on the wire:
//   bits 31..26 year - 2000, 25..22 month, 21..17 day, 16..12 hour, 11..6 minute, 5..0 second.
// No time zone, no weekday: the device keeps its own local time.
using PkTime = quint32;
constexpr PkTime PkTimeNotOccurred = 0;            // the event has not happened yet
constexpr PkTime PkTimeUnknown = 0xFFFFFFFFu;      // the time cannot be determined
constexpr int PkTimeFirstYear = 2000;
constexpr int PkTimeLastYear = 2063;

// The six fields as packed; `yearField` is the raw 6-bit value (year - 2000).
struct PkTimeFields {
    int yearField = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int year() const { return PkTimeFirstYear + yearField; }
};
PkTimeFields unpackPkTime(PkTime t);

// "12.01.2013   11:00:00" ("%2d.%2.2d.%4.4d   %2.2d:%2.2d:%2.2d"), or the language texts
// `Nenastalo` for 0 and `NelzeZjisit` for 0xFFFFFFFF. A year field of 0 is shown as year 0000:
// the devices use it for dates without a year.
QString PkTimeToText(PkTime t);
// "%2.2d:%2.2d:%2.2d", or the same two reserved texts.
QString PkTimeToTimeText(PkTime t);
// Hour, minute and second as "%2.2d:%2.2d:%2.2d" whatever the value (no reserved texts).
QString PkTimeClockText(PkTime t);

// The calendar value of a pkTime (year field 0 is the year 2000 here). Both reserved values give
// a null QDateTime. The result carries Qt::UTC only as a zone-less holder: date() and time() are
// the device's fields, untouched by any daylight-saving rule of the PC (a local-time QDateTime
// would be invalid for a device time in the spring gap). Fields that make no real date or time
// (31 February, hour 25) throw InputError naming the value.
QDateTime PkTimeToDateTime(PkTime t);
// Packs date() and time() of the value as they stand, whatever time zone setting it carries;
// milliseconds are dropped. A null or invalid value gives 0 (not occurred). Times before
// 1.1.2000 0:00:00 or after 31.12.2063 23:59:59 cannot be packed and are clamped to those two
// ends rather than wrapped into another year.
PkTime DateTimeToPkTime(const QDateTime &dt);

// Packs typed fields (a full year). The year field is (year + 48) modulo 256, which equals
// year - 2000 for every year the device can hold; a date or time that does not exist, or a year
// outside 2000..2063, throws InputError instead of spilling into the neighbouring fields.
PkTime packPkTime(int year, int month, int day, int hour, int minute, int second);
// The same from typed texts: hours, minutes and seconds separated by ":" ("14:36:07") and day,
// month and year separated by "." ("12.9.2013"); blanks around the numbers are allowed.
// Malformed text throws InputError.
PkTime packPkTimeText(const QString &timeText, const QString &dateText);

// "%4d - %2d:%2.2d:%2.2d": days, hours, minutes, seconds.
QString SecondsToDurationText(quint32 seconds);
// "%4d %s %2d:%2.2d:%2.2d": days, the language text `Str_Dni` ("dní"), hours, minutes, seconds.
QString OperatingTimeText(quint32 seconds);

// A number in exactly `width` characters (1 to 255) for fixed grids: fixed-point with
// width - 2 decimals and at most `width` significant digits, cut to `width` characters.
// Numbers above 10^width show ">+1E<width>", below -10^width "<-1E<width>"; so does a number
// whose integer part (with its sign) would not fit, rather than losing its leading digits to the
// cut. The decimal separator is that of the current Locale.
QString FormatFixedWidth(int width, double x);

// "0".."9" give 0..9, "A".."F" and "a".."f" 10..15; any other character -1.
int HexDigitValue(QChar c);

} // namespace elvor
