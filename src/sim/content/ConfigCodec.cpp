/*
 * Implements the little-endian field codec, the packed-time conversions, text-object line handling
 * and write refusals. Builder and put/get helpers are all built on their 8-bit forms, so byte
 * order and the bounds check each live in one place. Times travel as seconds counted from
 * 2000-01-01 00:00:00 of the device calendar, and the packed time fields are year bits 26 and up,
 * month 22–25, day 17–21, hour 12–16, minute 6–11, second 0–5.
 */
#include "sim/content/ConfigCodec.h"

#include "base/CodePage.h"

#include <QDate>
#include <QTime>
#include <cstring>

namespace elvor::sim::content {

namespace {
const QDate &deviceEpoch()
{
    static const QDate epoch(2000, 1, 1);
    return epoch;
}
} // namespace

float nanFloat()
{
    float f;
    const quint32 bits = NanBits;
    // memcpy reinterprets the bit pattern without breaking aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

RecordBuilder &RecordBuilder::u8(int v)
{
    data_.append(char(quint8(v)));
    return *this;
}

RecordBuilder &RecordBuilder::u16(quint32 v)
{
    // Low byte first; u32 chains through u16 the same way.
    u8(int(v & 0xFF));
    return u8(int((v >> 8) & 0xFF));
}

RecordBuilder &RecordBuilder::u32(quint32 v)
{
    u16(v & 0xFFFF);
    return u16(v >> 16);
}

RecordBuilder &RecordBuilder::f32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

RecordBuilder &RecordBuilder::zeros(int count)
{
    data_.append(QByteArray(count, '\0'));
    return *this;
}

RecordBuilder &RecordBuilder::bytes(const QByteArray &b)
{
    data_.append(b);
    return *this;
}

quint8 getU8(const QByteArray &b, int offset)
{
    // Each byte is checked on its own, so a getU32 with only two bytes left returns those two in
    // the low half and 0 above.
    return offset >= 0 && offset < b.size() ? quint8(b.at(offset)) : 0;
}

quint16 getU16(const QByteArray &b, int offset)
{
    return quint16(getU8(b, offset) | (getU8(b, offset + 1) << 8));
}

quint32 getU32(const QByteArray &b, int offset)
{
    return quint32(getU16(b, offset)) | (quint32(getU16(b, offset + 2)) << 16);
}

float getF32(const QByteArray &b, int offset)
{
    const quint32 bits = getU32(b, offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void putU8(QByteArray &b, int offset, quint8 v)
{
    // A putU32 that straddles the end writes the bytes that fit and drops the rest.
    if (offset >= 0 && offset < b.size())
        b[offset] = char(v);
}

void putU16(QByteArray &b, int offset, quint16 v)
{
    putU8(b, offset, quint8(v & 0xFF));
    putU8(b, offset + 1, quint8(v >> 8));
}

void putU32(QByteArray &b, int offset, quint32 v)
{
    putU16(b, offset, quint16(v & 0xFFFF));
    putU16(b, offset + 2, quint16(v >> 16));
}

void putF32(QByteArray &b, int offset, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(b, offset, bits);
}

qint64 deviceSeconds(const QDateTime &localTime)
{
    // Milliseconds are truncated; for example 2000-01-02 01:00:00.700 gives 86400 + 3600 = 90000.
    return deviceEpoch().daysTo(localTime.date()) * 86400
        + localTime.time().msecsSinceStartOfDay() / 1000;
}

quint32 pkTimeFromSeconds(qint64 secs)
{
    if (secs < 0)
        return 0xFFFFFFFFu;
    const QDate date = deviceEpoch().addDays(secs / 86400);
    const int year = date.year() - 2000;
    if (year > 63)
        return 0xFFFFFFFFu;
    const qint64 s = secs % 86400;
    // For 90000 seconds: year 0, month 1, day 2, hour 1, giving (1 << 22) | (2 << 17) | (1 << 12).
    return (quint32(year) << 26) | (quint32(date.month()) << 22) | (quint32(date.day()) << 17)
        | (quint32(s / 3600) << 12) | (quint32((s / 60) % 60) << 6) | quint32(s % 60);
}

qint64 secondsFromPkTime(quint32 pk)
{
    if (pk == 0 || pk == 0xFFFFFFFFu)
        return -1;
    // A day or month field of 0 makes the QDate invalid, so it is reported as -1 below.
    const QDate date(2000 + int(pk >> 26), int((pk >> 22) & 0x0F), int((pk >> 17) & 0x1F));
    const int hour = int((pk >> 12) & 0x1F), minute = int((pk >> 6) & 0x3F), second = int(pk & 0x3F);
    // The 5- and 6-bit fields can hold hours up to 31 and minutes or seconds up to 63, hence these
    // limits.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return -1;
    return deviceEpoch().daysTo(date) * 86400 + hour * 3600 + minute * 60 + second;
}

QByteArray textBytes(const ObjectStore &store, const QStringList &lines)
{
    return store.encodeText(lines.join(QStringLiteral("\r\n")));
}

QStringList textLines(const ObjectStore &store, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QString text = decodeCodePage(bytes, store.codePage());
    // Folding CR LF into LF first lets a lone LF end a line too.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text that ends with a line break has no further, empty line.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void refuse(const ObjectStore &store, quint8 code, const QString &text)
{
    // Throwing unwinds a write handler before it stores anything, so a refused write leaves the
    // object's bytes unchanged.
    throw DeviceReturn{code, store.encodeText(text)};
}

void refuseLength(const ObjectStore &store, int got, int expected)
{
    refuse(store, RcWrongLength,
           QStringLiteral("Chybná délka dat (%1 B, očekáváno %2 B)").arg(got).arg(expected));
}

void refuseValue(const ObjectStore &store, const QString &what)
{
    refuse(store, RcInvalidValue, QStringLiteral("Neplatná hodnota: %1").arg(what));
}

} // namespace elvor::sim::content
