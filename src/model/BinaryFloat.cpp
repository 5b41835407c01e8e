/*
 * Converts IEEE single, double and 80-bit extended bit patterns to and from BinaryFloat, which
 * holds a kind, a sign and an exact value of significand × 2^exponent. Decoding is exact. Encoding
 * goes through roundTo and roundToFormat, which round to the target format with ties to even, and
 * storedForm then splits the result into a biased exponent and stored bits. NaN payloads are kept
 * with their top bit at bit 62 of the significand so that they carry between formats. exponentText
 * prints from the exact decimal expansion, and parseDecimal rounds decimal text correctly by long
 * division on BigUInt.
 */
#include "model/BinaryFloat.h"

#include "model/Bytes.h"
#include "model/ConversionErrors.h"

#include <bit>

#include <algorithm>
#include <vector>

namespace elvor {
namespace {

// 10^0 to 10^9, indexed by a digit count from 0 to 9; 10^9 is the largest power of ten that fits
// in 32 bits.
constexpr quint32 SmallPowersOfTen[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                          1000000000};

// Number of significant bits: 0 for 0, 3 for 5 (binary 101).
int bitLength64(quint64 v)
{
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Unsigned integer of any size: 32-bit limbs, least significant first, no zero limbs on top.
class BigUInt {
public:
    BigUInt() = default;
    // Splits v into 32-bit limbs; 0 gives no limbs, which is the zero value.
    explicit BigUInt(quint64 v)
    {
        while (v) {
            limbs_.push_back(quint32(v));
            v >>= 32;
        }
    }

    // isZero and compare rely on the trimmed form: a value never keeps a zero limb on top, so
    // equal values have equal limb counts.
    bool isZero() const { return limbs_.empty(); }
    int bitLength() const
    {
        // The full limbs below the top one plus the top limb's own length: limbs {0, 5} give 32 +
        // 3 = 35.
        return limbs_.empty() ? 0 : int(limbs_.size() - 1) * 32 + bitLength64(limbs_.back());
    }
    bool testBit(int i) const
    {
        // Bits past the top limb or below 0 read as 0, so low64After may read beyond the end.
        if (i < 0 || i / 32 >= int(limbs_.size()))
            return false;
        return (limbs_[i / 32] >> (i % 32)) & 1u;
    }
    // Whether any of the bits 0 .. n-1 is set.
    bool anyBitBelow(int n) const
    {
        for (int limb = 0; limb < int(limbs_.size()) && limb * 32 < n; ++limb) {
            const int bits = std::min(32, n - limb * 32);
            // With n = 40 this checks all of limb 0 and the low 8 bits of limb 1. A full limb
            // takes the all-ones mask because 1u << 32 is undefined.
            const quint32 mask = bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
            if (limbs_[limb] & mask)
                return true;
        }
        return false;
    }
    void setBit(int i)
    {
        if (i / 32 >= int(limbs_.size()))
            limbs_.resize(i / 32 + 1, 0);
        limbs_[i / 32] |= 1u << (i % 32);
    }
    void mulAdd(quint32 m, quint32 a)
    {
        // Sets this to this × m + a in one pass, with each limb's carry feeding the next. A limb
        // product plus carry is at most 2^64 - 2^32, so it fits. On zero the value becomes a.
        quint64 carry = a;
        for (quint32 &limb : limbs_) {
            const quint64 p = quint64(limb) * m + carry;
            limb = quint32(p);
            carry = p >> 32;
        }
        if (carry)
            limbs_.push_back(quint32(carry));
        // A multiplier of 0 zeroes every limb; trim restores the form without a zero top limb.
        trim();
    }
    void shiftLeft(int n)
    {
        if (isZero() || n <= 0)
            return;
        // Bits move within the limbs first, each limb's top bits carried into the next, and then
        // whole zero limbs are inserted at the bottom. The top limb stays non-zero, so no trim is
        // needed.
        const int whole = n / 32;
        const int bits = n % 32;
        if (bits) {
            quint32 carry = 0;
            for (quint32 &limb : limbs_) {
                const quint32 next = limb >> (32 - bits);
                limb = (limb << bits) | carry;
                carry = next;
            }
            if (carry)
                limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), whole, 0u);
    }
    // The low 64 bits of this >> n.
    quint64 low64After(int n) const
    {
        // Works bit by bit through testBit, so when fewer than 64 bits remain after the shift the
        // top is filled with zeros.
        quint64 v = 0;
        for (int i = 0; i < 64; ++i)
            if (testBit(n + i))
                v |= quint64(1) << i;
        return v;
    }
    int compare(const BigUInt &o) const
    {
        // With both values trimmed, more limbs means larger; equal counts compare from the top
        // limb down.
        if (limbs_.size() != o.limbs_.size())
            return limbs_.size() < o.limbs_.size() ? -1 : 1;
        for (size_t i = limbs_.size(); i-- > 0;)
            if (limbs_[i] != o.limbs_[i])
                return limbs_[i] < o.limbs_[i] ? -1 : 1;
        return 0;
    }
    // Requires *this >= o.
    void subtract(const BigUInt &o)
    {
        // A limb difference below zero gets 2^32 added and borrows 1 from the next limb; with
        // *this >= o the last borrow is 0.
        qint64 borrow = 0;
        for (size_t i = 0; i < limbs_.size(); ++i) {
            qint64 d = qint64(limbs_[i]) - borrow - (i < o.limbs_.size() ? qint64(o.limbs_[i]) : 0);
            borrow = d < 0 ? 1 : 0;
            if (d < 0)
                d += qint64(1) << 32;
            limbs_[i] = quint32(d);
        }
        trim();
    }
    static BigUInt powerOfTen(int k)
    {
        // Multiplies by 10^9 while k >= 9, then by the remaining 10^k, so k = 12 gives 10^9 ×
        // 10^3. k must not be negative.
        BigUInt p(1);
        for (; k >= 9; k -= 9)
            p.mulAdd(1000000000u, 0);
        p.mulAdd(SmallPowersOfTen[k], 0);
        return p;
    }

private:
    void trim()
    {
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }
    std::vector<quint32> limbs_;
};

// Rounds q × 2^exponent (plus a fraction below its last bit when `sticky`) to `format`, ties to
// even.
BinaryFloat roundToFormat(bool negative, const BigUInt &q, int exponent, bool sticky, const BinaryFormat &format)
{
    BinaryFloat r;
    r.negative = negative;
    const int p = format.significandBits;
    // With 24 significand bits and a minExponent of -126 this is -149, the exponent fromSingleBits
    // gives to subnormals.
    const int lowestBit = format.minExponent - (p - 1);   // exponent of the last bit of a subnormal
    const int qb = q.bitLength();
    // The number of low bits of q to drop: enough to leave p bits, or more when keeping p bits
    // would put the last bit below lowestBit, which yields a subnormal.
    const int shift = std::max(qb - p, lowestBit - exponent);
    quint64 m;
    int e;
    if (shift <= 0) {
        m = q.low64After(0);   // fits exactly
        e = exponent;
    } else {
        // When every bit of q is dropped, the kept part is 0, and half and rest still decide
        // whether it rounds up to the smallest step.
        m = qb > shift ? q.low64After(shift) : 0;
        const bool half = q.testBit(shift - 1);
        const bool rest = sticky || q.anyBitBelow(shift - 1);
        e = exponent + shift;
        // Ties to even: round up above half, or at exactly half when m is odd. With p = 2, q = 11
        // (1011b) and exponent 0, two bits drop, m = 2, half and rest are set, so m = 3 and e = 2,
        // giving 12.
        if (half && (rest || (m & 1))) {
            // m is all ones only when p is 64; adding 1 would wrap, so m becomes 2^63 one exponent
            // higher.
            if (m == ~quint64(0)) {
                m = quint64(1) << 63;
                ++e;
            } else {
                ++m;
                // Rounding up from p ones gives 2^p, one bit too many, and halving it is exact. A
                // subnormal that rounds up to 2^(p-1) stays within p bits and becomes the smallest
                // normal without a special case.
                if (bitLength64(m) > p) {
                    m >>= 1;
                    ++e;
                }
            }
        }
    }
    // Underflow to zero keeps the sign.
    if (m == 0) {
        r.kind = BinaryFloat::Kind::Zero;
        return r;
    }
    // This test follows rounding, so a value that rounds up past the largest finite one also
    // becomes infinite.
    if (e + bitLength64(m) - 1 > format.maxExponent) {
        r.kind = BinaryFloat::Kind::Infinite;
        return r;
    }
    r.kind = BinaryFloat::Kind::Finite;
    r.significand = m;
    r.exponent = e;
    return r;
}

// A rounded finite value as (biased exponent, stored significand with the leading bit at p - 1);
// a biased exponent of 0 is a subnormal.
void storedForm(const BinaryFloat &v, const BinaryFormat &f, int &biased, quint64 &stored)
{
    const int p = f.significandBits;
    const int b = bitLength64(v.significand);
    // lead is the exponent of the leading bit. A normal value moves that bit to p - 1 and is
    // biased so that minExponent maps to 1; with minExponent -126 and p = 24, 1.0 (significand 1,
    // exponent 0) gives biased 127 and stored 1 << 23. roundToFormat already put a subnormal's
    // exponent at or above the last subnormal bit, so its shift is not negative.
    const int lead = v.exponent + b - 1;
    if (lead >= f.minExponent) {
        biased = lead - f.minExponent + 1;
        stored = v.significand << (p - b);
    } else {
        biased = 0;
        stored = v.significand << (v.exponent - (f.minExponent - (p - 1)));
    }
}

// A payload, when given, goes in the significand; the exponent keeps its default.
BinaryFloat special(BinaryFloat::Kind kind, bool negative, quint64 payload = 0)
{
    BinaryFloat r;
    r.kind = kind;
    r.negative = negative;
    r.significand = payload;
    return r;
}

BinaryFloat finite(bool negative, quint64 significand, int exponent)
{
    // A zero significand becomes the Zero kind with the sign kept, so a Finite value made here
    // never has a zero significand.
    if (significand == 0)
        return special(BinaryFloat::Kind::Zero, negative);
    BinaryFloat r;
    r.kind = BinaryFloat::Kind::Finite;
    r.negative = negative;
    r.significand = significand;
    r.exponent = exponent;
    return r;
}

// The 63 bits below the extended format's integer bit, where NaN payloads are kept here.
constexpr quint64 PayloadMask = 0x7FFFFFFFFFFFFFFFull;

// Decimal digits of significand × 2^exponent, exact, and the power of ten of the first digit.
QByteArray exactDigits(quint64 significand, int exponent, int &decimalExponent)
{
    // Base 10^9 limbs, least significant first.
    std::vector<quint32> limbs;
    // The significand must be non-zero, because limbs.back() below needs at least one limb. Base
    // 10^9 lets each limb print as exactly nine digits.
    for (quint64 v = significand; v; v /= 1000000000u)
        limbs.push_back(quint32(v % 1000000000u));
    // Multiplies by any m up to 2^32 - 1; limb × m + carry stays below 2^64.
    const auto multiply = [&limbs](quint32 m) {
        quint64 carry = 0;
        for (quint32 &limb : limbs) {
            const quint64 p = quint64(limb) * m + carry;
            limb = quint32(p % 1000000000u);
            carry = p / 1000000000u;
        }
        while (carry) {
            limbs.push_back(quint32(carry % 1000000000u));
            carry /= 1000000000u;
        }
    };
    int pointShift = 0;   // the value is the digits × 10^-pointShift
    if (exponent >= 0) {
        int k = exponent;
        // Powers of two go in steps of 2^30 and then 2^k with k < 30, so each multiplier fits in
        // 32 bits.
        for (; k >= 30; k -= 30)
            multiply(1u << 30);
        multiply(1u << k);
    } else {
        // m / 2^k = m × 5^k / 10^k
        int k = -exponent;
        pointShift = k;
        // 5^13 is the largest power of five below 2^32, so 5^k is applied thirteen at a time and
        // the rest, at most 5^12, in one step.
        for (; k >= 13; k -= 13)
            multiply(1220703125u);   // 5^13
        quint32 rest = 1;
        while (k-- > 0)
            rest *= 5;
        multiply(rest);
    }
    // The top limb prints without leading zeros, and each lower limb is padded to nine digits.
    QByteArray digits = QByteArray::number(limbs.back());
    for (size_t i = limbs.size() - 1; i-- > 0;)
        digits += QByteArray::number(limbs[i]).rightJustified(9, '0');
    // With significand 3 and exponent -1, 3 × 5 = 15 and pointShift is 1, so the digits are "15"
    // and decimalExponent is 0, i.e. 1.5.
    decimalExponent = int(digits.size()) - 1 - pointShift;
    return digits;
}

} // namespace

BinaryFloat BinaryFloat::fromSingleBits(quint32 bits)
{
    const bool negative = bits >> 31;
    const int e = int((bits >> 23) & 0xFF);
    const quint32 frac = bits & 0x7FFFFF;
    // A NaN fraction shifted left by 40 ends at bit 62, the same place as the other formats'
    // payloads.
    if (e == 0xFF)
        return frac ? special(Kind::NaN, negative, quint64(frac) << 40) : special(Kind::Infinite, negative);
    if (e == 0)
        return finite(negative, frac, -149);
    // Normal values gain the hidden bit, and their exponent is the biased exponent minus 150 (bias
    // 127 plus 23 fraction bits): 0x3F800000 gives 2^23 × 2^-23 = 1. Subnormals have no hidden bit
    // and the exponent -149.
    return finite(negative, frac | 0x800000u, e - 150);
}

BinaryFloat BinaryFloat::fromDoubleBits(quint64 bits)
{
    const bool negative = bits >> 63;
    const int e = int((bits >> 52) & 0x7FF);
    const quint64 frac = bits & 0xFFFFFFFFFFFFFull;
    if (e == 0x7FF)
        return frac ? special(Kind::NaN, negative, frac << 11) : special(Kind::Infinite, negative);
    if (e == 0)
        return finite(negative, frac, -1074);
    // 1075 is the bias of 1023 plus 52 fraction bits.
    return finite(negative, frac | (quint64(1) << 52), e - 1075);
}

BinaryFloat BinaryFloat::fromExtended(quint64 significand, quint16 signExponent)
{
    const bool negative = signExponent >> 15;
    const int e = signExponent & 0x7FFF;
    const bool integerBit = significand >> 63;
    // Only an integer bit that is set with a zero payload makes infinity; with the integer bit
    // clear the pattern is read as NaN.
    if (e == 0x7FFF) {
        if (integerBit && (significand & PayloadMask) == 0)
            return special(Kind::Infinite, negative);
        return special(Kind::NaN, negative, significand & PayloadMask);
    }
    if (e == 0)   // subnormal, also the pseudo-subnormal with the integer bit set
        return finite(negative, significand, -16445);
    if (!integerBit)   // unnormal
        return special(Kind::NaN, negative, significand & PayloadMask);
    // 16446 is the bias of 16383 plus 63, because the integer bit is stored explicitly at bit 63.
    return finite(negative, significand, e - 16446);
}

BinaryFloat BinaryFloat::roundTo(const BinaryFormat &format) const
{
    // Zero, infinity and NaN pass through unchanged, so a NaN keeps its payload for the encoders.
    if (kind != Kind::Finite)
        return *this;
    return roundToFormat(negative, BigUInt(significand), exponent, false, format);
}

quint32 BinaryFloat::singleBits() const
{
    const BinaryFloat v = roundTo(SingleFormat);
    const quint32 sign = v.negative ? 0x80000000u : 0u;
    switch (v.kind) {
    case Kind::Zero:
        return sign;
    case Kind::Infinite:
        return sign | 0x7F800000u;
    case Kind::NaN:
        // Every NaN is written quiet, and the payload bits 40 to 62 fill the 23-bit fraction.
        return sign | 0x7FC00000u | quint32((v.significand >> 40) & 0x7FFFFF);
    case Kind::Finite:
        break;
    }
    int biased;
    quint64 stored;
    storedForm(v, SingleFormat, biased, stored);
    // The mask drops the hidden bit at 23; a subnormal has biased 0 and no hidden bit.
    return sign | (quint32(biased) << 23) | quint32(stored & 0x7FFFFF);
}

quint64 BinaryFloat::doubleBits() const
{
    const BinaryFloat v = roundTo(DoubleFormat);
    const quint64 sign = v.negative ? quint64(1) << 63 : 0;
    switch (v.kind) {
    case Kind::Zero:
        return sign;
    case Kind::Infinite:
        return sign | 0x7FF0000000000000ull;
    case Kind::NaN:
        return sign | 0x7FF8000000000000ull | ((v.significand >> 11) & 0xFFFFFFFFFFFFFull);
    case Kind::Finite:
        break;
    }
    int biased;
    quint64 stored;
    storedForm(v, DoubleFormat, biased, stored);
    return sign | (quint64(biased) << 52) | (stored & 0xFFFFFFFFFFFFFull);
}

void BinaryFloat::extendedParts(quint64 &sig, quint16 &signExponent) const
{
    const BinaryFloat v = roundTo(ExtendedFormat);
    const quint16 sign = v.negative ? 0x8000 : 0;
    switch (v.kind) {
    case Kind::Zero:
        sig = 0;
        signExponent = sign;
        return;
    case Kind::Infinite:
        sig = quint64(1) << 63;
        signExponent = sign | 0x7FFF;
        return;
    case Kind::NaN:
        // Sets the integer bit and the top payload bit, with the rest of the payload below them.
        sig = 0xC000000000000000ull | (v.significand & PayloadMask);
        signExponent = sign | 0x7FFF;
        return;
    case Kind::Finite:
        break;
    }
    int biased;
    // storedForm keeps the integer bit at 63, which the extended format stores, so sig is complete
    // as written.
    storedForm(v, ExtendedFormat, biased, sig);
    signExponent = quint16(sign | biased);
}

BinaryFloat readExtended(const QByteArray &record, qsizetype offset)
{
    // Ten bytes: the 64-bit significand, then sign and exponent in 16 bits.
    requireBytes(record, offset, 10);
    return BinaryFloat::fromExtended(readU64(record, offset), readU16(record, offset + 8));
}

QByteArray extendedBytes(const BinaryFloat &value)
{
    quint64 significand;
    quint16 signExponent;
    value.extendedParts(significand, signExponent);
    QByteArray out;
    appendU64(out, significand);
    appendU16(out, signExponent);
    return out;
}

double extendedToDouble(const QByteArray &record, qsizetype offset)
{
    // Rounds to double with ties to even; values beyond double's range become infinity or a signed
    // zero.
    return std::bit_cast<double>(readExtended(record, offset).doubleBits());
}

QByteArray doubleToExtended(double value)
{
    // Every double fits the extended format exactly, so only the encoding changes.
    return extendedBytes(BinaryFloat::fromDoubleBits(std::bit_cast<quint64>(value)));
}

QString exponentText(const BinaryFloat &value, int digits, int exponentDigits, QChar decimalSeparator)
{
    // A digit count below one is raised to one.
    digits = std::max(1, digits);
    switch (value.kind) {
    case BinaryFloat::Kind::NaN:
        return QStringLiteral("NAN");
    case BinaryFloat::Kind::Infinite:
        return value.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    default:
        break;
    }
    QByteArray d;
    int exp10 = 0;
    // Zero skips this block and leaves d empty, so it prints as zeros with exponent +0, and a
    // negative zero keeps its minus sign.
    if (value.kind == BinaryFloat::Kind::Finite) {
        d = exactDigits(value.significand, value.exponent, exp10);
        if (d.size() > digits) {
            // The digits are exact, so a first dropped digit of 5 or more means the value is at or
            // above half, and rounding goes away from zero.
            const bool up = d.at(digits) >= '5';   // ties away from zero
            d.truncate(digits);
            if (up) {
                qsizetype i = digits - 1;
                while (i >= 0 && d[i] == '9')
                    d[i--] = '0';
                // All kept digits were 9: "999" with a dropped 6 becomes "1000", is cut back to
                // "100", and the exponent rises by one.
                if (i < 0) {
                    d.prepend('1');
                    d.truncate(digits);
                    ++exp10;
                } else {
                    d[i] = char(d[i] + 1);
                }
            }
        }
    }
    // Pads expansions shorter than the digit count: 1.5 with three digits becomes "150".
    d = d.leftJustified(digits, '0');

    QString out;
    if (value.negative)
        out += u'-';
    out += QChar(d.at(0));
    if (digits > 1) {
        out += decimalSeparator;
        out += QString::fromLatin1(d.mid(1));
    }
    out += u'E';
    out += exp10 < 0 ? u'-' : u'+';
    // With 1.5, three digits, exponentDigits 2 and ',' as separator the result is "1,50E+00".
    out += QString::number(std::abs(exp10)).rightJustified(exponentDigits, u'0');
    return out;
}

BinaryFloat parseDecimal(const QString &text, QChar decimalSeparator, const BinaryFormat &format)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    const auto isDigit = [&s](qsizetype at) { return at < s.size() && s[at] >= u'0' && s[at] <= u'9'; };

    // Accepts an optional sign, integer digits, then the given separator with fraction digits, at
    // least one digit in all, then an optional e or E with a sign and at least one digit; anything
    // left over is an error. With ',' as separator "5," and ",5" pass and "," alone fails.
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    QByteArray digits;
    int fractionDigits = 0;
    while (isDigit(i))
        digits += char(s[i++].unicode());
    if (i < s.size() && s[i] == decimalSeparator) {
        ++i;
        while (isDigit(i)) {
            digits += char(s[i++].unicode());
            ++fractionDigits;
        }
    }
    if (digits.isEmpty())
        throw invalidFloatError(text);
    qint64 exp10 = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            negativeExponent = s[i++] == u'-';
        if (!isDigit(i))
            throw invalidFloatError(text);
        while (isDigit(i)) {
            // The clamp at 10^8 keeps a long exponent string from overflowing.
            exp10 = std::min<qint64>(exp10 * 10 + (s[i++].unicode() - u'0'), 100000000);
        }
        if (negativeExponent)
            exp10 = -exp10;
    }
    if (i != s.size())
        throw invalidFloatError(text);

    // value = digits × 10^q
    qint64 q = exp10 - fractionDigits;
    // Leading zeros only shift the position; trailing zeros move into q, so 1200 becomes digits
    // "12" with q = 2.
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    digits.remove(0, first);
    if (digits.isEmpty())
        return special(BinaryFloat::Kind::Zero, negative);
    while (digits.endsWith('0')) {
        digits.chop(1);
        ++q;
    }
    // Far outside every format: decide without big numbers.
    const qint64 leading = qint64(digits.size()) - 1 + q;
    // leading is the decimal exponent of the first digit; these bounds fail or return zero before
    // any big number is built, so an input such as 1e99999999 costs no work.
    if (leading > 4933)
        throw floatOverflowError(text);
    if (leading < -4952)
        return special(BinaryFloat::Kind::Zero, negative);

    BigUInt num;
    // Nine digits per step: num = num × 10^len + chunk, where the last chunk may be shorter, so
    // "1234567891" gives 123456789 and then × 10 + 1.
    for (qsizetype at = 0; at < digits.size(); at += 9) {
        const QByteArray chunk = digits.mid(at, 9);
        num.mulAdd(SmallPowersOfTen[chunk.size()], chunk.toUInt());
    }
    BigUInt den(1);
    // A non-negative q scales num, and a negative q becomes the denominator 10^-q, so the value is
    // num / den exactly.
    if (q >= 0) {
        qint64 k = q;
        for (; k >= 9; k -= 9)
            num.mulAdd(1000000000u, 0);
        num.mulAdd(SmallPowersOfTen[k], 0);
    } else {
        den = BigUInt::powerOfTen(int(-q));
    }

    // Scale so that the quotient has p + 3 or p + 4 bits, then divide bit by bit.
    const int p = format.significandBits;
    // After the shift, num's bit length exceeds den's by p + 3, which puts num / den in [2^(p+2),
    // 2^(p+4)): the quotient has p + 3 or p + 4 bits, p for the significand and the rest for
    // rounding.
    const int exponent = num.bitLength() - den.bitLength() - (p + 3);
    if (exponent >= 0)
        den.shiftLeft(exponent);
    else
        num.shiftLeft(-exponent);
    BigUInt quotient;
    // Long division from bit p + 3 down to bit 0; num ends as the remainder.
    for (int bit = p + 3; bit >= 0; --bit) {
        BigUInt step = den;
        step.shiftLeft(bit);
        if (num.compare(step) >= 0) {
            num.subtract(step);
            quotient.setBit(bit);
        }
    }
    // A non-zero remainder becomes the sticky flag below the quotient's last bit, so exact ties
    // are told apart from values just above them.
    const BinaryFloat r = roundToFormat(negative, quotient, exponent, !num.isZero(), format);
    // Overflow is an error for text input, while the bit encoders turn it into infinity.
    if (r.kind == BinaryFloat::Kind::Infinite)
        throw floatOverflowError(text);
    return r;
}

} // namespace elvor
