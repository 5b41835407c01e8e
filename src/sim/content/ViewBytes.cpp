/*
 * Converts values to and from the device's little-endian byte forms: 32-bit words, floats and
 * doubles with a fixed NaN pattern, 80-bit extended reals, and the packed 32-bit date-time. The
 * extended conversions go through a 64-bit mantissa with an explicit integer bit and a 15-bit
 * exponent biased by 16383. The time helpers treat the device clock's fields as UTC, so that
 * seconds and packed times round-trip without any zone shift.
 */
#include "sim/content/ViewBytes.h"

#include <QtEndian>
#include <QTimeZone>
#include <bit>
#include <cmath>
#include <cstring>

namespace elvor::sim::viewbytes {

void appendU32(QByteArray &out, quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

void appendFloat(QByteArray &out, float value)
{
    // Every NaN is written as kNanBits, so payloads and signs from the host never reach the bytes.
    appendU32(out, std::isnan(value) ? kNanBits : std::bit_cast<quint32>(value));
}

void appendDouble(QByteArray &out, double value)
{
    // The double form of the device's NaN: sign set, quiet bit set, no payload.
    const quint64 bits = std::isnan(value) ? 0xFFF8000000000000ull : std::bit_cast<quint64>(value);
    char b[8];
    qToLittleEndian(bits, b);
    out.append(b, 8);
}

void appendExtended(QByteArray &out, double value)
{
    out.append(toExtended(value));
}

quint32 u32At(const QByteArray &in, int at)
{
    // No bounds check: the caller must ensure that at + 4 bytes exist.
    return qFromLittleEndian<quint32>(in.constData() + at);
}

float floatAt(const QByteArray &in, int at)
{
    return std::bit_cast<float>(u32At(in, at));
}

double doubleAt(const QByteArray &in, int at)
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(in.constData() + at));
}

double extendedAt(const QByteArray &in, int at)
{
    // mid returns fewer than 10 bytes near the end, which fromExtended turns into NaN.
    return fromExtended(in.mid(at, 10));
}

QByteArray toExtended(double value)
{
    quint64 mantissa = 0;
    quint16 exponent = 0;
    // NaN keeps the sign set, like the device's single-precision NaN 0xFFC00000.
    const bool negative = std::isnan(value) || std::signbit(value);
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (value != 0.0) {
        const quint64 bits = std::bit_cast<quint64>(value);
        const int biased = int((bits >> 52) & 0x7FF);
        const quint64 fraction = bits & 0x000FFFFFFFFFFFFFull;
        if (biased == 0) {
            // Subnormal double: normalise, the extended format has the range to hold it.
            const int shift = std::countl_zero(fraction);   // at least 12
            // Value is fraction * 2^-1074; shifting left until the top bit is set and choosing
            // exponent 15372 - shift keeps mantissa * 2^(exponent - 16446) equal to it.
            mantissa = fraction << shift;
            exponent = quint16(1 - 1023 + 16383 - (shift - 11));
        } else {
            // The implicit leading 1 becomes explicit at bit 63. For 1.0: fraction 0, biased 1023,
            // so mantissa 0x8000000000000000 and exponent 16383.
            mantissa = (fraction | (1ull << 52)) << 11;
            exponent = quint16(biased - 1023 + 16383);
        }
    }
    QByteArray out(10, '\0');
    qToLittleEndian(mantissa, out.data());
    qToLittleEndian(quint16(exponent | (negative ? 0x8000 : 0)), out.data() + 8);
    return out;
}

double fromExtended(const QByteArray &tenBytes)
{
    if (tenBytes.size() < 10)
        return std::nan("");
    char b[10];
    std::memcpy(b, tenBytes.constData(), 10);
    const quint64 mantissa = qFromLittleEndian<quint64>(b);
    const quint16 top = qFromLittleEndian<quint16>(b + 8);
    const bool negative = top & 0x8000;
    const int exponent = top & 0x7FFF;
    double magnitude;
    if (exponent == 0x7FFF) {
        // The integer bit is ignored here: an all-zero fraction means infinity, anything else NaN.
        magnitude = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    } else if (mantissa == 0) {
        magnitude = 0.0;
    } else {
        // Split the 64-bit mantissa so that both halves convert exactly; their sum rounds once.
        const int scale = (exponent == 0 ? 1 : exponent) - 16383 - 63;
        // An exponent of 0 is read as 1, the extended denormal scale. For 1.0 the scale is -63 and
        // high gives 2^31 * 2^-31 = 1.
        const double high = std::ldexp(double(mantissa >> 32), scale + 32);
        const double low = std::ldexp(double(mantissa & 0xFFFFFFFFull), scale);
        magnitude = high + low;
    }
    return negative ? -magnitude : magnitude;
}

quint32 packTime(const QDateTime &t)
{
    if (!t.isValid())
        return 0;
    const QDate d = t.date();
    const QTime c = t.time();
    // Six bits of years since 2000, then 4 of month, 5 of day, 5 of hour, 6 of minute and 6 of
    // second; years outside 2000..2063 wrap.
    return (quint32((d.year() - 2000) & 0x3F) << 26) | (quint32(d.month()) << 22)
        | (quint32(d.day()) << 17) | (quint32(c.hour()) << 12) | (quint32(c.minute()) << 6)
        | quint32(c.second());
}

QDateTime unpackTime(quint32 pk)
{
    // 0 and all-ones both mean no time.
    if (pk == 0 || pk == 0xFFFFFFFFu)
        return {};
    const QDate d(int(pk >> 26) + 2000, int((pk >> 22) & 0xF), int((pk >> 17) & 0x1F));
    const QTime c(int((pk >> 12) & 0x1F), int((pk >> 6) & 0x3F), int(pk & 0x3F));
    if (!d.isValid() || !c.isValid())
        return {};
    return QDateTime(d, c, QTimeZone::utc());
}

qint64 deviceSeconds(const QDateTime &t)
{
    // The wall-clock fields are reinterpreted as UTC whatever the zone of t.
    return QDateTime(t.date(), t.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

QDateTime fromDeviceSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

} // namespace elvor::sim::viewbytes
