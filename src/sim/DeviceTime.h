#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace elvor::sim {

// The device's packed date-time: bits 31-26 year - 2000, 25-22 month, 21-17 day, 16-12 hour,
// 11-6 minute, 5-0 second. 0 means "not occurred", 0xFFFFFFFF "cannot be determined".
inline quint32 packDeviceTime(const QDateTime &t)
{
    if (!t.isValid())
        return 0xFFFFFFFFu;
    const QDate d = t.date();
    const QTime c = t.time();
    return quint32((d.year() - 2000) & 63) << 26 | quint32(d.month()) << 22 | quint32(d.day()) << 17
        | quint32(c.hour()) << 12 | quint32(c.minute()) << 6 | quint32(c.second());
}

// An invalid QDateTime for the reserved values and for fields that form no date.
inline QDateTime unpackDeviceTime(quint32 v)
{
    if (v == 0 || v == 0xFFFFFFFFu)
        return {};
    const QDate d(int(v >> 26) + 2000, int(v >> 22 & 15), int(v >> 17 & 31));
    const QTime c(int(v >> 12 & 31), int(v >> 6 & 63), int(v & 63));
    if (!d.isValid() || !c.isValid())
        return {};
    return QDateTime(d, c);
}

} // namespace elvor::sim
