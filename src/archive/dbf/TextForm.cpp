/*
 * Turns doubles, integers, dates and times into display text in a caller's char buffer, each
 * function returning how many chars it wrote, with no terminating zero. writeGeneralNumber gives
 * printf's "%.15g" by trying routes in turn: a long double scaling for magnitudes from 1e-4 up to
 * 1e15, then the shortest round-trip digits of std::to_chars rounded to 15, and an exact to_chars
 * conversion where neither can decide; writeDigits lays out the chosen digits. writeFixedNumber
 * uses to_chars with a fixed count of decimals and falls back to the general form. DateTimePattern
 * parses its pattern once into tokens and literals, together with the longest text they can give,
 * which format uses to size its buffer.
 */
#include "archive/dbf/TextForm.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>

namespace elvor {

namespace {

// NaN gives "NAN", positive infinity "INF" and negative infinity "-INF", so 3 or 4 chars with no
// terminator.
int writeSpecial(double value, char *out)
{
    const char *text = std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    const int n = int(std::strlen(text));
    std::memcpy(out, text, size_t(n));
    return n;
}

// std::to_chars always writes '.', so only its first '.' is swapped for the caller's point; a
// number text holds at most one.
void replacePoint(char *begin, char *end, char decimalPoint)
{
    if (decimalPoint == '.')
        return;
    for (char *p = begin; p != end; ++p)
        if (*p == '.') {
            *p = decimalPoint;
            return;
        }
}

} // namespace

// Writes significant digits d1.d2d3... x 10^exponent as "%g" does: fixed notation for
// exponents -4 .. 14, else d.ddde+XX; trailing zeros are dropped.
static int writeDigits(bool negative, const char *digits, int n, int exponent, char decimalPoint, char *out)
{
    // Trailing zeros go but one digit stays: digits "1200" with exponent 3 keep "12", and the
    // whole-part loop below pads them back to "1200".
    while (n > 1 && digits[n - 1] == '0')
        --n;

    char *o = out;
    if (negative)
        *o++ = '-';
    // Scientific form, with an exponent of at least two digits and three from 100 on. Digits "15"
    // with exponent 20 give "1.5e+20"; digits "1" with exponent -300 give "1e-300".
    if (exponent < -4 || exponent >= 15) {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = decimalPoint;
            std::memcpy(o, digits + 1, size_t(n - 1));
            o += n - 1;
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 100)
            *o++ = char('0' + magnitude / 100);
        *o++ = char('0' + magnitude / 10 % 10);
        *o++ = char('0' + magnitude % 10);
    } else if (exponent < 0) {
        *o++ = '0';
        *o++ = decimalPoint;
        // One zero goes out for each place between the point and the first digit: digits "25" with
        // exponent -3 give "0.0025".
        for (int i = -1; i > exponent; --i)
            *o++ = '0';
        std::memcpy(o, digits, size_t(n));
        o += n;
    } else {
        // exponent + 1 digits go before the point, zero-padded when the digits run out. Digits
        // "15" with exponent 3 give "1500"; digits "12345" with exponent 1 give "12.345".
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            *o++ = i < n ? digits[i] : '0';
        if (n > whole) {
            *o++ = decimalPoint;
            std::memcpy(o, digits + whole, size_t(n - whole));
            o += n - whole;
        }
    }
    return int(o - out);
}


// Fast path for the values a grid mostly shows (1e-4 <= |v| < 1e15): the value scaled to a
// 15-digit integer in 64-bit-mantissa arithmetic is off by far less than the distance to the
// next rounding decision, except within 1e-4 of a midpoint, which is left to the exact path.
static bool writeGeneralFast(double value, char decimalPoint, char *out, int *length)
{
    // Without a 64-bit long double mantissa the scaled value is no more exact than a double, so
    // the other paths take every value.
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        return false;
    } else {
        static const long double kPow10[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L,
                                             1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};
        const double a = std::fabs(value);
        if (!(a >= 1e-4 && a < 1e15))
            return false;
        // floor(log10(a)) from the binary exponent, at most one too small.
        quint64 bits = 0;
        std::memcpy(&bits, &a, sizeof bits);
        const int binaryExponent = int((bits >> 52) & 0x7FF) - 1023;
        // 78913 / 2^18 is close to log10(2), and the right shift floors for negative exponents
        // too. For 1000 the binary exponent 9 gives x = 2, one too small, which the check below
        // corrects.
        int x = std::clamp((binaryExponent * 78913) >> 18, -4, 14);
        // Scaling by 10^(14 - x) gives m 15 integer digits when x is right. For 1000 with x = 2, m
        // = 1e15, so x becomes 3 and m becomes 1e14.
        long double m = static_cast<long double>(a) * kPow10[14 - x];
        if (m >= 1e15L && x < 14) {
            ++x;
            m = static_cast<long double>(a) * kPow10[14 - x];
        } else if (m < 1e14L && x > -4) {
            --x;
            m = static_cast<long double>(a) * kPow10[14 - x];
        }
        // m stays out of range only where the clamp at -4 or 14 kept x from moving; the other
        // paths decide those values.
        if (m < 1e14L || m >= 1e15L)
            return false;
        const long long nearest = std::llrint(m);   // the default rounding mode: to nearest
        const long double off = m - static_cast<long double>(nearest);
        // A fraction within 1e-4 of one half, e.g. 0.49995, could round either way once the
        // scaling error counts, so such a value goes to the exact path.
        if (std::fabs(std::fabs(off) - 0.5L) < 1e-4L)
            return false;
        quint64 mantissa = quint64(nearest);
        // Rounding 999999999999999.6 gives 1e15, a 16-digit mantissa. It becomes 1 followed by 14
        // zeros with x one higher, and an x of 15 needs the scientific form, which is left to the
        // other paths.
        if (mantissa == 1000000000000000ULL) {
            mantissa = 100000000000000ULL;
            if (++x >= 15)
                return false;
        }
        // Holds two chars for each number from 00 to 99, found at offset 2 * number.
        static const char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        char digits[16];
        // The 15 digits are split as 7 and 8 so each half fits 32 bits. low fills digits 7..14
        // pair by pair from the right, high fills digits 1..6, and its last remaining digit goes
        // to digits[0].
        quint32 high = quint32(mantissa / 100000000);   // 7 digits
        quint32 low = quint32(mantissa % 100000000);    // 8 digits
        for (int i = 14; i >= 8; i -= 2) {
            std::memcpy(digits + i - 1, kPairs + 2 * (low % 100), 2);
            low /= 100;
        }
        for (int i = 6; i >= 1; i -= 2) {
            std::memcpy(digits + i - 1, kPairs + 2 * (high % 100), 2);
            high /= 100;
        }
        digits[0] = char('0' + high);
        int n = 15;
        while (n > 1 && digits[n - 1] == '0')
            --n;
        *length = writeDigits(value < 0, digits, n, x, decimalPoint, out);
        return true;
    }
}

// The general form with 15 significant digits, as printf's "%.15g" writes it. The slow part of
// printing a double is the correctly rounded conversion to 15 digits; the shortest digits that
// read back as the same double are found much faster, and rounding those to 15 digits gives
// the same result except when they end exactly on the rounding midpoint (then the exact
// conversion decides). Subnormal doubles carry too few bits for that argument and are always
// converted exactly.
int writeGeneralNumber(double value, char decimalPoint, char *out)
{
    if (!std::isfinite(value))
        return writeSpecial(value, out);
    if (value == 0) {   // also -0: "0", as a grid shows it
        out[0] = '0';
        return 1;
    }
    int length = 0;
    if (writeGeneralFast(value, decimalPoint, out, &length))
        return length;
    // Subnormals are converted exactly by to_chars in general format with precision 15, which
    // matches printf's "%.15g".
    if (std::fabs(value) < std::numeric_limits<double>::min()) {
        const auto slow = std::to_chars(out, out + kMaxNumberText, value, std::chars_format::general, 15);
        replacePoint(out, slow.ptr, decimalPoint);
        return int(slow.ptr - out);
    }
    char sci[40];
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // at most 17 of them, so both sci and digits have room.
    const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char *p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // "d[.ddd]e[+-]dd": the exponent is within the last five characters.
    const char *e = r.ptr - 1;
    while (*e != 'e')
        --e;
    char digits[24];
    int n = 1;
    digits[0] = *p;
    // With more than one digit, p[1] is the point, and the digits between it and the 'e' follow
    // the first one.
    if (p + 1 < e) {   // p[1] is the point
        std::memcpy(digits + 1, p + 2, size_t(e - p - 2));
        n += int(e - p - 2);
    }
    int exponent = 0;
    for (const char *x = e + 2; x < r.ptr; ++x)
        exponent = exponent * 10 + (*x - '0');
    if (e[1] == '-')
        exponent = -exponent;
    if (n > 15) {
        // Sixteen digits ending in 5 lie on the 15-digit midpoint as far as the shortest digits
        // tell, so the exact conversion settles the rounding. With 17 digits the last one is
        // nonzero, so a 5 in the 16th place rounds up.
        const bool exactHalf = n == 16 && digits[15] == '5';
        if (exactHalf) {
            const auto slow = std::to_chars(out, out + kMaxNumberText, value, std::chars_format::general, 15);
            replacePoint(out, slow.ptr, decimalPoint);
            return int(slow.ptr - out);
        }
        const bool up = digits[15] >= '5';
        n = 15;
        if (up) {
            int i = 14;
            // The carry turns trailing nines to zeros. If all 15 digits were nines the result is 1
            // with the exponent one higher, so 9.999999999999999e2 becomes "1000".
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {   // 999...9 rounded up to 1000...0
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    return writeDigits(negative, digits, n, exponent, decimalPoint, out);
}

int writeFixedNumber(double value, int decimals, char decimalPoint, char *out)
{
    if (!std::isfinite(value))
        return writeSpecial(value, out);
    if (decimals < 0)
        return writeGeneralNumber(value, decimalPoint, out);
    // Decimals are capped at 17. to_chars fails when the text would not fit in kMaxNumberText, and
    // the general form is written instead.
    if (decimals > 17)
        decimals = 17;
    const auto r = std::to_chars(out, out + kMaxNumberText, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return writeGeneralNumber(value, decimalPoint, out);
    // "-0.00" is shown as "0.00": a sign on a zero confuses more than it tells.
    if (out[0] == '-') {
        // Only the digits 1 to 9 make the text nonzero. -0.001 with 2 decimals gives "-0.00",
        // which is shifted left by one char to "0.00".
        bool zero = true;
        for (const char *p = out + 1; p != r.ptr; ++p)
            if (*p >= '1' && *p <= '9')
                zero = false;
        if (zero) {
            std::memmove(out, out + 1, size_t(r.ptr - out - 1));
            replacePoint(out, r.ptr - 1, decimalPoint);
            return int(r.ptr - out - 1);
        }
    }
    replacePoint(out, r.ptr, decimalPoint);
    return int(r.ptr - out);
}

int writeInteger(long long value, char *out)
{
    const auto r = std::to_chars(out, out + 24, value);
    return int(r.ptr - out);
}

int displayFormatDecimals(const QString &format)
{
    // "0" gives 0 decimals and "0.000" gives 3. Anything else, "0." included, gives -1, which
    // writeFixedNumber takes as the general form.
    if (format == u"0")
        return 0;
    if (!format.startsWith(u"0.") || format.size() < 3)
        return -1;
    for (qsizetype i = 2; i < format.size(); ++i)
        if (format.at(i) != u'0')
            return -1;
    return int(format.size() - 2);
}

DateTimePattern::DateTimePattern(const QString &pattern)
{
    // Tokens are tried in this order, the longer one of a letter first, so "yyyy" wins over "yy"
    // and "MM" over "M". width is the most chars a token writes, which is still two for the
    // one-letter forms.
    static const struct { const char *text; Token token; int width; } kTokens[] = {
        {"yyyy", Token::Year4, 4}, {"yy", Token::Year2, 2}, {"MM", Token::Month2, 2}, {"M", Token::Month, 2},
        {"dd", Token::Day2, 2}, {"d", Token::Day, 2}, {"hh", Token::Hour2, 2}, {"h", Token::Hour, 2},
        {"HH", Token::Hour2, 2}, {"H", Token::Hour, 2}, {"mm", Token::Minute2, 2}, {"m", Token::Minute, 2},
        {"ss", Token::Second2, 2}, {"s", Token::Second, 2}, {"zzz", Token::Milli3, 3}, {"z", Token::Milli, 3},
    };
    const QByteArray p = pattern.toUtf8();
    qsizetype i = 0;
    auto addLiteral = [this](const QByteArray &text) {
        if (!parts_.empty() && parts_.back().token == Token::Literal)
            parts_.back().literal += text;
        else
            parts_.push_back({Token::Literal, text});
        maxLength_ += int(text.size());
    };
    while (i < p.size()) {
        // Text between single quotes is a literal. "''" gives one quote, and a quote left open
        // runs to the end of the pattern.
        if (p[i] == '\'') {
            const qsizetype end = p.indexOf('\'', i + 1);
            const qsizetype stop = end < 0 ? p.size() : end;
            addLiteral(stop == i + 1 ? QByteArray("'") : p.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        bool matched = false;
        for (const auto &t : kTokens) {
            const qsizetype n = qsizetype(std::strlen(t.text));
            if (p.mid(i, n) == t.text) {
                parts_.push_back({t.token, {}});
                // A year outside 0..9999 is written in full with its sign, so Year4 reserves 8
                // more chars.
                maxLength_ += t.width + (t.token == Token::Year4 ? 8 : 0);
                i += n;
                matched = true;
                break;
            }
        }
        if (!matched) {
            // Bytes that match no token, such as separators or a lone 'y', become literals. A
            // UTF-8 character is added byte by byte and merged back into one literal.
            addLiteral(p.mid(i, 1));
            ++i;
        }
    }
}

int DateTimePattern::write(QDate date, int msecsOfDay, char *out) const
{
    int y = 0, mo = 0, d = 0;
    date.getDate(&y, &mo, &d);
    return write(y, mo, d, msecsOfDay, out);
}

int DateTimePattern::write(int y, int mo, int d, int msecsOfDay, char *out) const
{
    // For example, 45296789 ms gives 12, 34, 56 and 789.
    const int h = msecsOfDay / 3600000, mi = msecsOfDay / 60000 % 60, s = msecsOfDay / 1000 % 60, ms = msecsOfDay % 1000;
    char *o = out;
    auto two = [&o](int v) { *o++ = char('0' + v / 10 % 10); *o++ = char('0' + v % 10); };
    auto var = [&o, &two](int v) { if (v >= 10) two(v); else *o++ = char('0' + v); };
    for (const Part &part : parts_) {
        switch (part.token) {
        case Token::Literal: std::memcpy(o, part.literal.constData(), size_t(part.literal.size())); o += part.literal.size(); break;
        case Token::Day: var(d); break;
        case Token::Day2: two(d); break;
        case Token::Month: var(mo); break;
        case Token::Month2: two(mo); break;
        case Token::Year2: two(y % 100); break;
        case Token::Year4:
            // 987 is written as "0987"; years such as -44 or 12000 go through writeInteger.
            if (y >= 0 && y <= 9999) { two(y / 100); two(y % 100); }
            else o += writeInteger(y, o);
            break;
        case Token::Hour: var(h); break;
        case Token::Hour2: two(h); break;
        case Token::Minute: var(mi); break;
        case Token::Minute2: two(mi); break;
        case Token::Second: var(s); break;
        case Token::Second2: two(s); break;
        case Token::Milli: o += writeInteger(ms, o); break;
        // Milli3 pads to three digits, so 7 gives "007", while Milli writes 7 as "7".
        case Token::Milli3: *o++ = char('0' + ms / 100); two(ms % 100); break;
        }
    }
    return int(o - out);
}

QString DateTimePattern::format(QDate date, int msecsOfDay) const
{
    // maxLength_ bounds what write can put out. The buffer needs no zeroing, since only the length
    // write returns is decoded.
    QByteArray buffer(maxLength_ + 16, Qt::Uninitialized);
    return QString::fromUtf8(buffer.constData(), write(date, msecsOfDay, buffer.data()));
}

} // namespace elvor
