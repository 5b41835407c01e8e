#pragma once

#include "model/PkTime.h"
#include "model/TextObject.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace elvor {

// The quarter-hour maxima and the minute and second peaks (command 18) of the current or the
// previous period. Two generations of objects exist:
//
// | subcode (a = 0 current, 0x04000000 previous) | older form                     | newer form          |
// |---|---|---|
// | a              | pkTime of the last zeroing                        | answers 16            |
// | a + 0x02000000 | (none)                                            | pkTime of the last zeroing |
// | a + 0x21000000 | pk, N floats, N pkTimes                           | pk, N (float, pkTime) |
// | a + 0x11000000 | (none)                                            | pk, M (float, pkTime) second peaks |
// | a + 0x19000000 | pk, M minute floats, M second floats, M minute pkTimes, M second pkTimes | pk, minute peaks as pairs |
// N = (length / 8) modulo 32, M = (length / 16) modulo 16 (older peaks) or (length / 8) modulo 32.
constexpr quint32 MaximaPreviousPeriod = 0x04000000;
constexpr quint32 MaximaZeroedNewer = 0x02000000;
constexpr quint32 MaximaQuarterHours = 0x21000000;
constexpr quint32 MaximaSecondPeaks = 0x11000000;
constexpr quint32 MaximaMinutePeaks = 0x19000000;
constexpr quint32 MaximaTitlesSubcode = 0x60000000;
constexpr quint32 MinutePeakTitlesSubcode = 0x48000000;
constexpr quint32 SecondPeakTitlesSubcode = 0x50000000;
constexpr quint32 MaximaNamesSubcode = 0x20000000;
constexpr quint32 PeakNamesSubcode = 0x10000000;
constexpr quint32 MaximaHintsSubcode = 0x21000000;
constexpr quint32 PeakHintsSubcode = 0x11000000;
// Significant digits of maxima values as shown.
constexpr int MaximaDigits = 10;

struct MaximumEntry {
    quint32 valueBits = 0;     // IEEE single as sent
    PkTime time = 0;
    bool present = true;       // false: a row the device sent no value for

    QString valueText() const;   // general format, 10 significant digits; empty when not present
    QString timeText() const;    // PkTimeToText; empty when not present
};

struct MaximaReading {
    bool newerForm = false;
    PkTime zeroed = 0;          // last zeroing
    PkTime time = 0;            // device time of the reading
    QList<MaximumEntry> maxima;
    QList<MaximumEntry> minutePeaks;   // as many rows as the second peaks
    QList<MaximumEntry> secondPeaks;
    // "N/M/M" for the count label.
    QString countText() const;
};

// Decoders of the objects above. They check the lengths: a reply too short for the count its
// length announces, or without its time stamp, throws the record-too-short InputError.
struct DecodedMaxima {
    PkTime time = 0;
    QList<MaximumEntry> entries;
};
DecodedMaxima decodeOlderQuarterHours(const QByteArray &payload);
DecodedMaxima decodePairs(const QByteArray &payload);
struct DecodedOlderPeaks {
    PkTime time = 0;
    QList<MaximumEntry> minutes;
    QList<MaximumEntry> seconds;
};
DecodedOlderPeaks decodeOlderPeaks(const QByteArray &payload);
PkTime decodeZeroingTime(const QByteArray &payload);



} // namespace elvor
