#pragma once

#include <QByteArray>
#include <QString>

namespace elvor {

// The logic of the converter windows of the "Testy" menu: raw bytes typed in hexadecimal to
// floating-point numbers and pkTime values, and back. Every function either returns the whole
// output text or throws InputError (and then produces nothing). Decimal texts use the decimal
// separator of the current Locale; hexadecimal output uses uppercase digits.

// Byte pairs in memory order ("00 00 80 3F", byte 0 first as it travels in a frame): blanks are
// removed, each pair gives one byte with its first character as the high nibble, either case.
// Anything but exactly byteCount pairs of hexadecimal digits throws InputError.
QByteArray parseHexBytes(const QString &text, int byteCount);
// "%2.2X" per byte, one blank between bytes.
QString hexBytesText(const QByteArray &bytes);

// 4 bytes as a little-endian IEEE single: 8 significant digits, at least 2 exponent digits
// ("1,0000000E+00").
QString hexToSingleText(const QString &hex);
// 8 bytes as an IEEE double: 16 digits, 4 exponent digits.
QString hexToDoubleText(const QString &hex);
// 10 bytes as an 80-bit x87 extended: 20 digits, 10 exponent digits, converted exactly from
// the 64-bit significand (not through a double).
QString hexToExtendedText(const QString &hex);
// 4 bytes as a little-endian pkTime, shown by PkTimeToText.
QString hexToPkTimeText(const QString &hex);

// A decimal number stored as single, double or extended, its bytes in memory order.
QString singleTextToHex(const QString &decimal);
QString doubleTextToHex(const QString &decimal);
QString extendedTextToHex(const QString &decimal);
// Time "14:36:07" and date "12.9.2013" packed as a pkTime, its 4 bytes in memory order.
QString pkTimeTextToHex(const QString &timeText, const QString &dateText);

} // namespace elvor
