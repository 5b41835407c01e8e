/*
 * Decodes the command-18 replies into time-stamped maxima entries and formats them for display.
 * Each decoder reads a leading pkTime and then a number of entries derived from the reply's
 * length.
 */
#include "model/Maxima.h"

#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "model/ViewNumbers.h"

namespace elvor {


QString MaximumEntry::valueText() const
{
    return present ? generalNumberText(BinaryFloat::fromSingleBits(valueBits), MaximaDigits) : QString();
}

QString MaximumEntry::timeText() const
{
    return present ? PkTimeToText(time) : QString();
}

QString MaximaReading::countText() const
{
    return QStringLiteral("%1/%2/%3").arg(maxima.size()).arg(minutePeaks.size()).arg(secondPeaks.size());
}

PkTime decodeZeroingTime(const QByteArray &payload)
{
    return readU32(payload, 0);
}

DecodedMaxima decodeOlderQuarterHours(const QByteArray &payload)
{
    // A 36-byte reply gives n = 4: values at offsets 4..16 and their times at 20..32.
    const qsizetype n = (payload.size() / 8) % 32;
    requireBytes(payload, 0, 4 + 8 * n);
    DecodedMaxima out;
    out.time = readU32(payload, 0);
    for (qsizetype i = 0; i < n; ++i)
        out.entries.append({readU32(payload, 4 + 4 * i), readU32(payload, 4 + 4 * n + 4 * i)});
    return out;
}

DecodedMaxima decodePairs(const QByteArray &payload)
{
    const qsizetype n = (payload.size() / 8) % 32;
    requireBytes(payload, 0, 4 + 8 * n);
    DecodedMaxima out;
    out.time = readU32(payload, 0);
    // Here each entry's value and time are adjacent, and each pair starts 8 bytes after the
    // previous one.
    for (qsizetype i = 0; i < n; ++i)
        out.entries.append({readU32(payload, 4 + 8 * i), readU32(payload, 8 + 8 * i)});
    return out;
}

DecodedOlderPeaks decodeOlderPeaks(const QByteArray &payload)
{
    // Four blocks of m words follow the time: minute values, second values, minute times, second
    // times; a 68-byte reply gives m = 4, with the blocks at 4, 20, 36 and 52.
    const qsizetype m = (payload.size() / 16) % 16;
    requireBytes(payload, 0, 4 + 16 * m);
    DecodedOlderPeaks out;
    out.time = readU32(payload, 0);
    for (qsizetype i = 0; i < m; ++i) {
        out.minutes.append({readU32(payload, 4 + 4 * i), readU32(payload, 4 + 8 * m + 4 * i)});
        out.seconds.append({readU32(payload, 4 + 4 * m + 4 * i), readU32(payload, 4 + 12 * m + 4 * i)});
    }
    return out;
}

} // namespace elvor
