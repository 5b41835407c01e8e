/*
 * Converts the device's operating-time counters between reply bytes, seconds and the day-and-clock
 * texts of the view and the setting dialog. Each text splits the seconds into days of 86400
 * seconds and the hours, minutes and seconds of the remainder. operatingTimeFromDigits reverses
 * the dialog's ten-digit form.
 */
#include "model/OperatingTimes.h"

#include "base/Texts.h"
#include "model/Bytes.h"
#include "model/ConversionErrors.h"

#include <algorithm>

namespace elvor {

namespace {

constexpr quint32 kDay = 86400;

QString twoDigits(quint32 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

QString operatingTimeName(const QString &line)
{
    // Lines of three characters or fewer give an empty name rather than a negative length.
    return line.left(std::max<qsizetype>(0, line.size() - 3));
}

QList<quint32> decodeOperatingTimes(const QByteArray &payload)
{
    QList<quint32> out;
    // A 10-byte reply gives two counters, and its last two bytes are dropped.
    for (qsizetype at = 0; at + 4 <= payload.size(); at += 4)
        out.append(readU32(payload, at));
    return out;
}

QString operatingTimeText(quint32 s)
{
    // For example, 90061 seconds give "0001    01:01:01".
    return QString::number(s / kDay).rightJustified(4, u'0') + QLatin1String("    ") + twoDigits(s / 3600 % 24)
        + u':' + twoDigits(s / 60 % 60) + u':' + twoDigits(s % 60);
}

QString operatingTimeDigits(quint32 s)
{
    return QString::number(s / kDay).rightJustified(4, u'0') + twoDigits(s / 3600 % 24) + twoDigits(s / 60 % 60)
        + twoDigits(s % 60);
}

QString operatingTimeMaskText(quint32 s)
{
    // More than 9999 days do not fit the four day digits: the mask shows 9999, and the setting
    // keeps such a counter as read unless its text is changed (see OperatingTimeSetting::write).
    const quint32 days = std::min<quint32>(s / kDay, 9999);
    return QString::number(days).rightJustified(4, u'0') + u' ' + twoDigits(s / 3600 % 24) + u':'
        + twoDigits(s / 60 % 60) + u':' + twoDigits(s % 60);
}

quint32 operatingTimeFromDigits(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (c == u' ' || c == u':')
            continue;
        if (c < u'0' || c > u'9')
            throw invalidIntegerError(text);
        digits += c;
    }
    if (digits.size() != 10)
        throw invalidIntegerError(text);
    const quint32 days = digits.left(4).toUInt();
    // Fields are checked only as digits: "0001 25:00:00" reads as 90000, because hour 25 becomes 1
    // without adding a day.
    const quint32 hours = digits.mid(4, 2).toUInt() % 24;
    const quint32 minutes = digits.mid(6, 2).toUInt() % 60;
    const quint32 seconds = digits.mid(8, 2).toUInt() % 60;
    return days * kDay + hours * 3600 + minutes * 60 + seconds;
}

} // namespace elvor
