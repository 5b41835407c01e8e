/*
 * Converts the device's packed date-time word to and from display text, Qt date-times and typed
 * fields, and formats durations, fixed-width numbers and hex digits. unpackPkTime splits the word
 * by shifts and masks, and the text and QDateTime conversions build on it after setting the two
 * reserved words apart. Packing goes the other way through one masking helper. It is reached
 * either from a QDateTime, which is clamped into the storable years, or from typed fields, which
 * are validated and throw instead. Texts for the reserved words and the day unit come from the
 * LangStr group of the text registry.
 */
#include "model/PkTime.h"

#include "base/TextRegistry.h"
#include "model/ConversionErrors.h"
#include "base/Locale.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace elvor {
namespace {

QString langStr(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

QString reservedText(PkTime t)
{
    // Callers pass only the two reserved words, so anything other than 0 is the unknown time.
    return t == PkTimeNotOccurred ? langStr("Nenastalo") : langStr("NelzeZjisit");
}

bool isReserved(PkTime t) { return t == PkTimeNotOccurred || t == PkTimeUnknown; }

PkTime pack(int yearField, int month, int day, int hour, int minute, int second)
{
    // Each field is masked to its width before shifting, so an oversized value loses high bits
    // instead of spilling into its neighbour. For example, 12.01.2013 11:00:00 packs year field
    // 13, month 1, day 12, hour 11, minute 0 and second 0.
    return (quint32(yearField & 0x3F) << 26) | (quint32(month & 0x0F) << 22) | (quint32(day & 0x1F) << 17)
        | (quint32(hour & 0x1F) << 12) | (quint32(minute & 0x3F) << 6) | quint32(second & 0x3F);
}

// One ":"- or "."-separated part of a typed time or date.
int typedNumber(const QString &part)
{
    const QString trimmed = part.trimmed();
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    // Signs are refused, because "-5" and "+5" parse as integers but do not start with a digit,
    // and a part of blanks alone trims to empty.
    if (!ok || trimmed.isEmpty() || !trimmed.at(0).isDigit())
        throw invalidIntegerError(part);
    return value;
}

} // namespace

PkTimeFields unpackPkTime(PkTime t)
{
    PkTimeFields f;
    // No mask is needed, since shifting the 32-bit word by 26 leaves only the six year bits.
    f.yearField = int(t >> 26);
    f.month = int((t >> 22) & 0x0F);
    f.day = int((t >> 17) & 0x1F);
    f.hour = int((t >> 12) & 0x1F);
    f.minute = int((t >> 6) & 0x3F);
    f.second = int(t & 0x3F);
    return f;
}

QString PkTimeToText(PkTime t)
{
    if (isReserved(t))
        return reservedText(t);
    const PkTimeFields f = unpackPkTime(t);
    // A year field of 0 stands for "no year" on the device and is shown as 0000.
    const int year = f.yearField == 0 ? 0 : f.year();
    return QString::asprintf("%2d.%2.2d.%4.4d   %2.2d:%2.2d:%2.2d", f.day, f.month, year, f.hour, f.minute,
                             f.second);
}

QString PkTimeToTimeText(PkTime t)
{
    return isReserved(t) ? reservedText(t) : PkTimeClockText(t);
}

QString PkTimeClockText(PkTime t)
{
    const PkTimeFields f = unpackPkTime(t);
    return QString::asprintf("%2.2d:%2.2d:%2.2d", f.hour, f.minute, f.second);
}

QDateTime PkTimeToDateTime(PkTime t)
{
    if (isReserved(t))
        return {};
    const PkTimeFields f = unpackPkTime(t);
    // Year field 0 becomes 2000 here, unlike the 0000 shown by PkTimeToText.
    const QDate date(f.year(), f.month, f.day);
    const QTime time(f.hour, f.minute, f.second);
    if (!date.isValid() || !time.isValid())
        throw invalidDateTimeError(PkTimeToText(t));
    return QDateTime(date, time, Qt::UTC);
}

PkTime DateTimeToPkTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return PkTimeNotOccurred;
    const QDate d = dt.date();
    const QTime tm = dt.time();
    // The year is tested before any field is packed, so 1999 gives 1.1.2000 0:00:00 whatever its
    // month and time.
    if (d.year() < PkTimeFirstYear)
        return pack(0, 1, 1, 0, 0, 0);
    if (d.year() > PkTimeLastYear)
        return pack(PkTimeLastYear - PkTimeFirstYear, 12, 31, 23, 59, 59);
    return pack(d.year() - PkTimeFirstYear, d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
}

PkTime packPkTime(int year, int month, int day, int hour, int minute, int second)
{
    if (!QDate::isValid(year, month, day))
        throw invalidDateError(QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(year));
    if (year < PkTimeFirstYear || year > PkTimeLastYear)
        throw yearOutOfRangeError(year);
    if (!QTime::isValid(hour, minute, second))
        throw invalidTimeError(QString::asprintf("%d:%2.2d:%2.2d", hour, minute, second));
    // (year + 48) mod 256 is how typed years have always been packed; for 2000..2063 it is
    // exactly year - 2000.
    return pack((year + 48) % 256, month, day, hour, minute, second);
}

PkTime packPkTimeText(const QString &timeText, const QString &dateText)
{
    // Both texts are split before any number is parsed, so a wrong count of parts throws the time
    // or date error naming the whole text.
    const QStringList time = timeText.split(u':');
    if (time.size() != 3)
        throw invalidTimeError(timeText);
    const QStringList date = dateText.split(u'.');
    if (date.size() != 3)
        throw invalidDateError(dateText);
    const int hour = typedNumber(time[0]);
    const int minute = typedNumber(time[1]);
    const int second = typedNumber(time[2]);
    const int day = typedNumber(date[0]);
    const int month = typedNumber(date[1]);
    const int year = typedNumber(date[2]);
    return packPkTime(year, month, day, hour, minute, second);
}

QString SecondsToDurationText(quint32 n)
{
    const quint32 days = n / 86400;
    // Each field subtracts the larger units already taken. For example, 90061 seconds give 1 day,
    // 25 - 24 = 1 hour, 1501 - 1440 - 60 = 1 minute and 1 second, shown as "   1 -  1:01:01".
    const quint32 hours = n / 3600 - 24 * days;
    const quint32 minutes = n / 60 - 1440 * days - 60 * hours;
    const quint32 seconds = n - 86400 * days - 3600 * hours - 60 * minutes;
    return QString::asprintf("%4u - %2u:%2.2u:%2.2u", days, hours, minutes, seconds);
}

QString OperatingTimeText(quint32 n)
{
    // The language text is put in beside the numbers, never used as a format.
    return QString::asprintf("%4u ", n / 86400) + langStr("Str_Dni")
        + QString::asprintf(" %2u:%2.2u:%2.2u", (n / 3600) % 24, (n / 60) % 60, n % 60);
}

QString FormatFixedWidth(int width, double x)
{
    // Widths outside 1..255 are clamped first, so width 0 is treated as 1.
    const int w = std::clamp(width, 1, 255);
    const QString overflowUp = QStringLiteral(">+1E") + QString::number(w);
    const QString overflowDown = QStringLiteral("<-1E") + QString::number(w);
    // The limit 10^w is parsed from text: for w = 3 it is 1000, and 1000.5 gives ">+1E3".
    const double limit = QStringLiteral("1e%1").arg(w).toDouble();
    if (x > limit)
        return overflowUp;
    if (x < -limit)
        return overflowDown;
    if (std::isnan(x))
        return QStringLiteral("NAN").left(w);

    // At most w significant digits and at most w - 2 decimals: the rounding happens at whichever
    // comes first, once.
    const double whole = std::floor(std::fabs(x));
    const int intDigits = whole < 1 ? 0 : int(QString::number(whole, 'f', 0).size());
    // For example, w = 6 and 123.456 give 3 integer digits and min(4, 3) = 3 decimals, so
    // "123.456" is later cut to "123.45". Numbers below 1 count no integer digits and get w - 2
    // decimals.
    const int decimals = std::max(0, std::min(w - 2, w - intDigits));
    QString text = QString::number(x, 'f', decimals);
    // The zero test compares the count of zeros with the length less the sign and point. For
    // example, w = 4 and -0.0001 print "-0.00", with three zeros in five characters, so the sign
    // goes.
    if (text.startsWith(u'-') && text.count(u'0') == text.size() - 1 - (decimals > 0 ? 1 : 0))
        text.remove(0, 1);   // a negative number rounded to zero is shown as zero

    const qsizetype point = text.indexOf(u'.');
    const qsizetype integerPart = point < 0 ? text.size() : point;
    // Rounding can add a digit: 99999.7 with w = 5 has 5 integer digits and 0 decimals but prints
    // "100000", six integer characters, so ">+1E5" is returned.
    if (integerPart > w)   // cutting would drop leading digits and show a wrong number
        return x < 0 ? overflowDown : overflowUp;
    // The cut drops trailing decimals without rounding them again.
    text.truncate(w);
    text.replace(u'.', Locale::current().decimalSeparator());
    return text;
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace elvor
