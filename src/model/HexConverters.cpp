/*
 * Each converter parses its whole input before producing text. Hex input goes through
 * parseHexBytes into bytes, which are read little-endian and formatted. Decimal input is parsed to
 * a BinaryFloat, and its bits are written back as bytes and printed by hexBytesText.
 */
#include "model/HexConverters.h"

#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "model/ConversionErrors.h"
#include "base/Locale.h"
#include "model/PkTime.h"

#include <QStringList>

namespace elvor {

QByteArray parseHexBytes(const QString &text, int byteCount)
{
    QString digits = text;
    digits.remove(u' ');
    // The count is checked before the digits, so "3F 80" for a 4-byte field fails on length; a
    // negative HexDigitValue marks a character that is not hexadecimal.
    if (digits.size() != 2 * qsizetype(byteCount))
        throw invalidHexBytesError(text, byteCount);
    QByteArray out;
    out.reserve(byteCount);
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = HexDigitValue(digits.at(i));
        const int low = HexDigitValue(digits.at(i + 1));
        if (high < 0 || low < 0)
            throw invalidHexBytesError(text, byteCount);
        // High nibble first: "3F" gives 3 * 16 + 15 = 63.
        out.append(char(high * 16 + low));
    }
    return out;
}

QString hexBytesText(const QByteArray &bytes)
{
    QStringList pairs;
    // Converted to quint8 first so that a byte above 0x7F prints as two digits, e.g. "80"; empty
    // input gives an empty text.
    for (char b : bytes)
        pairs.append(QString::asprintf("%2.2X", unsigned(quint8(b))));
    return pairs.join(u' ');
}

QString hexToSingleText(const QString &hex)
{
    // "00 00 80 3F" is read as the bits 0x3F800000, which is 1.0.
    const BinaryFloat v = BinaryFloat::fromSingleBits(readU32(parseHexBytes(hex, 4), 0));
    return exponentText(v, 8, 2, Locale::current().decimalSeparator());
}

QString hexToDoubleText(const QString &hex)
{
    const BinaryFloat v = BinaryFloat::fromDoubleBits(readU64(parseHexBytes(hex, 8), 0));
    return exponentText(v, 16, 4, Locale::current().decimalSeparator());
}

QString hexToExtendedText(const QString &hex)
{
    return exponentText(readExtended(parseHexBytes(hex, 10), 0), 20, 10, Locale::current().decimalSeparator());
}

QString hexToPkTimeText(const QString &hex)
{
    return PkTimeToText(readU32(parseHexBytes(hex, 4), 0));
}

QString singleTextToHex(const QString &decimal)
{
    QByteArray bytes;
    // The reverse of hexToSingleText: "1,0" under a comma locale gives "00 00 80 3F".
    appendU32(bytes, parseDecimal(decimal, Locale::current().decimalSeparator(), SingleFormat).singleBits());
    return hexBytesText(bytes);
}

QString doubleTextToHex(const QString &decimal)
{
    QByteArray bytes;
    appendU64(bytes, parseDecimal(decimal, Locale::current().decimalSeparator(), DoubleFormat).doubleBits());
    return hexBytesText(bytes);
}

QString extendedTextToHex(const QString &decimal)
{
    return hexBytesText(extendedBytes(parseDecimal(decimal, Locale::current().decimalSeparator(), ExtendedFormat)));
}

QString pkTimeTextToHex(const QString &timeText, const QString &dateText)
{
    QByteArray bytes;
    appendU32(bytes, packPkTimeText(timeText, dateText));
    return hexBytesText(bytes);
}

} // namespace elvor
