#pragma once

#include "model/BinaryFloat.h"
#include "model/PkTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace elvor {

// The device's sums (command 21) and user sums (command 24). The device sends the values in the
// format the PC asks for: the format index travels in the top byte of the subcode.
//
// | format | width | decoded as                         |
// |--------|-------|------------------------------------|
// | 0, 4   | 4     | unsigned 32-bit integer (sum × 100) |
// | 1, 5   | 4     | IEEE single                        |
// | 2, 6   | 8     | IEEE double                        |
// | 3      | 10    | 80-bit extended                    |
// Formats 4 to 6 are "trimmed" forms of 0 to 2; what trimming does is the device's affair.
constexpr int SumFormatCount = 7;
constexpr int DefaultSumFormat = 3;
constexpr quint32 SumNamesSubcode = 0x00000000;
constexpr quint32 SumHintsSubcode = 0x01000000;
constexpr quint32 SumFormatCodesSubcode = 0x84000000;
// Significant digits of floating sums as shown.
constexpr int SumDigits = 18;

inline quint32 sumValuesSubcode(int format) { return quint32(format) << 24; }
// The item text of the format combo; the user sums call format 4 "Trimmed Integer * 100".
QString sumFormatText(int format, bool userSums);
// Bytes per value: 4, 4, 8 or 10 (by format modulo 4).
int sumValueWidth(int format);

struct SumReading {
    int format = DefaultSumFormat;   // the format the device answered in
    PkTime time = 0;                 // device time of the reading
    QList<BinaryFloat> values;       // exact values; integers of formats 0 and 4 as they are
    QStringList texts;               // as the views show them
};

// A value object of the given format: the pkTime, then as many whole values as follow it. An
// object without its 4-byte time stamp throws the record-too-short InputError.
SumReading decodeSumValues(const QByteArray &payload, int format);
// A value of a reading as a number: the nearest double; formats 0 and 4 carry whole hundredths.
double sumValueAsDouble(const BinaryFloat &value, int format);
QList<double> sumValuesAsDoubles(const SumReading &reading);


// The format-codes object: one byte per sum, shown as "w" + the byte + ".x".
QString sumFormatCodeText(quint8 code);

// Setting user sums. Each marked row is written by itself, in the width of the chosen format,
// to subcode format × 0x01000000 + the row's index.
struct UserSumEntry {
    int index = 0;      // from 0, in the order of the names
    QString text;       // the value as typed
};
struct UserSumWrite {
    quint32 subcode = 0;
    QByteArray bytes;
};
// Converts every entry first, so that a format without a settable form ("Pro nastavení použijte
// Single, Double nebo Extended formát !") or a text that is not a number stops everything before
// the first byte is sent. Numbers use the decimal separator of Locale::current().
QList<UserSumWrite> prepareUserSumWrites(int format, const QList<UserSumEntry> &entries);

} // namespace elvor
