#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace elvor {

// The three binary floating-point formats the devices use (IEEE single and double, 80-bit x87
// extended) taken apart into sign, significand and exponent, so that every conversion between
// them and to and from decimal text is exact and the same on every platform: nothing here relies
// on the compiler's long double or on the FPU.

// Normal numbers of a format have `significandBits` bits with the leading one at exponents
// minExponent..maxExponent; below minExponent they are subnormal.
struct BinaryFormat {
    int significandBits;
    int minExponent;
    int maxExponent;
};
constexpr BinaryFormat SingleFormat{24, -126, 127};
constexpr BinaryFormat DoubleFormat{53, -1022, 1023};
constexpr BinaryFormat ExtendedFormat{64, -16382, 16383};

struct BinaryFloat {
    enum class Kind { Zero, Finite, Infinite, NaN };
    Kind kind = Kind::Zero;
    bool negative = false;
    // Finite: the value is significand × 2^exponent (significand not 0).
    // NaN: the payload, as the fraction bits 62..0 of an extended significand.
    quint64 significand = 0;
    int exponent = 0;

    bool isFinite() const { return kind == Kind::Zero || kind == Kind::Finite; }

    static BinaryFloat fromSingleBits(quint32 bits);
    static BinaryFloat fromDoubleBits(quint64 bits);
    // The x87 layout: significand with its explicit integer bit 63, and sign (bit 15) with the
    // biased exponent (bias 16383). Unnormals and pseudo-infinities, which the FPU refuses as
    // invalid operands, are taken as not-a-number.
    static BinaryFloat fromExtended(quint64 significand, quint16 signExponent);

    // Encoders: the value must already fit the format (see roundTo); a NaN becomes a quiet NaN
    // keeping as much of its payload as the format holds.
    quint32 singleBits() const;
    quint64 doubleBits() const;
    void extendedParts(quint64 &significand, quint16 &signExponent) const;

    // The nearest value of the format, ties to even; subnormal results as the format has them, a
    // magnitude beyond the format's largest number becomes infinity.
    BinaryFloat roundTo(const BinaryFormat &format) const;
};

// 80-bit extended values as they travel (10 bytes, little-endian: significand, then sign and
// exponent). Reading checks the bounds like the record helpers of Bytes.h.
BinaryFloat readExtended(const QByteArray &record, qsizetype offset);
QByteArray extendedBytes(const BinaryFloat &value);
// The nearest double (ties to even, subnormals kept, too large gives infinity, NaN stays NaN).
double extendedToDouble(const QByteArray &record, qsizetype offset = 0);
// Exact: every double is an extended value.
QByteArray doubleToExtended(double value);

// The exact value in exponent form: "-d.ddd…E+xx" with `digits` significant digits (rounded,
// ties away from zero) and at least `exponentDigits` exponent digits; "0.000…E+00" for zero
// (with "-" for a negative zero), "INF", "-INF" and "NAN" for the others.
QString exponentText(const BinaryFloat &value, int digits, int exponentDigits, QChar decimalSeparator);

// A decimal number as typed ("-12,5", "3.25E-3"; blanks around it allowed): optional sign,
// digits with at most one `decimalSeparator`, optional exponent. Converted exactly and rounded
// once to the nearest value of `format`. Malformed text throws the invalid-number InputError, a
// number too large for the format the overflow InputError; a number too small becomes zero or a
// subnormal.
BinaryFloat parseDecimal(const QString &text, QChar decimalSeparator, const BinaryFormat &format);

} // namespace elvor
