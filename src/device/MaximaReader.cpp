/*
 * Reads the maxima object in either of two layouts and zeroes the current period. read() first
 * tries the older zeroing object; an RcNotPresent answer sets newerForm_ for the rest of this
 * reader's life, after which only the newer subcodes are read. The previous period is reached by
 * adding MaximaPreviousPeriod to every subcode. The free functions read titles, names and optional
 * hints as text objects under the same command code.
 */
#include "device/MaximaReader.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "device/TextObjectReader.h"

namespace elvor {

namespace {

constexpr quint8 kMaxima = XMaxima;

} // namespace

MaximaReading MaximaReader::read(bool previous)
{
    // Base subcode to which every object's offset is added.
    const quint32 a = previous ? MaximaPreviousPeriod : 0;
    MaximaReading r;
    if (!newerForm_) {
        try {
            r.zeroed = decodeZeroingTime(commands_.readBlock(kMaxima, a));
        } catch (const DeviceError &e) {
            // Only RcNotPresent switches layouts; every other error leaves read() with newerForm_
            // unchanged.
            if (e.returnCode() != RcNotPresent)
                throw;
            newerForm_ = true;
        }
    }
    r.newerForm = newerForm_;
    if (!newerForm_) {
        // Older layout: the quarter-hour maxima with their time, then one object holding both peak
        // lists.
        const DecodedMaxima q = decodeOlderQuarterHours(commands_.readBlock(kMaxima, a + MaximaQuarterHours));
        r.time = q.time;
        r.maxima = q.entries;
        const DecodedOlderPeaks p = decodeOlderPeaks(commands_.readBlock(kMaxima, a + MaximaMinutePeaks));
        r.minutePeaks = p.minutes;
        r.secondPeaks = p.seconds;
        return r;
    }
    // Newer layout: the zeroing time has its own subcode, and each of the three lists is read as
    // pairs.
    r.zeroed = decodeZeroingTime(commands_.readBlock(kMaxima, a + MaximaZeroedNewer));
    const DecodedMaxima q = decodePairs(commands_.readBlock(kMaxima, a + MaximaQuarterHours));
    r.time = q.time;
    r.maxima = q.entries;
    r.secondPeaks = decodePairs(commands_.readBlock(kMaxima, a + MaximaSecondPeaks)).entries;
    // The minute grid has as many rows as the second peaks; a row without a minute value stays
    // empty rather than showing a value that belongs to no name.
    r.minutePeaks = decodePairs(commands_.readBlock(kMaxima, a + MaximaMinutePeaks)).entries;
    // Missing rows are added as entries marked not present; a longer minute list is cut to the
    // second-peaks length.
    r.minutePeaks.resize(r.secondPeaks.size(), MaximumEntry{0, 0, false});
    return r;
}

void MaximaReader::zero()
{
    // Always subcode 0, so only the current period is zeroed, in either layout.
    commands_.writeBlock(kMaxima, 0, QByteArray(1, '\0'));
}

MaximaTexts readMaximaTexts(DeviceCommands &commands)
{
    MaximaTexts t;
    t.maximaTitles = readTextObject(commands, kMaxima, MaximaTitlesSubcode);
    t.minuteTitles = readTextObject(commands, kMaxima, MinutePeakTitlesSubcode);
    t.secondTitles = readTextObject(commands, kMaxima, SecondPeakTitlesSubcode);
    t.maximaNames = readTextObject(commands, kMaxima, MaximaNamesSubcode);
    t.peakNames = readTextObject(commands, kMaxima, PeakNamesSubcode);
    return t;
}

MaximaHints readMaximaHints(DeviceCommands &commands)
{
    // Absent hints become empty text objects.
    return {readOptionalTextObject(commands, kMaxima, MaximaHintsSubcode).value_or(TextObject()),
            readOptionalTextObject(commands, kMaxima, PeakHintsSubcode).value_or(TextObject())};
}
} // namespace elvor
