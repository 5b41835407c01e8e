/*
 * Turns the device's sum value objects into exact values with display texts, converts them to
 * doubles, names the formats and prepares user-sum writes. The format index modulo 4 chooses both
 * the value width and the decoding, so the trimmed formats 4 to 6 decode exactly like 0 to 2.
 */
#include "model/Sums.h"

#include "base/TextRegistry.h"

#include "base/Locale.h"
#include "base/Texts.h"
#include "model/Bytes.h"
#include "base/Errors.h"
#include "model/ViewNumbers.h"

#include <algorithm>
#include <bit>

namespace elvor {

namespace {

const TextRegistration kMessageTexts{
    {"SumySet", "PouzijteFloat", "Pro nastavení použijte Single, Double nebo Extended formát !"},
};

} // namespace

namespace {

// The integer is kept exact: significand n with exponent 0. A zero n keeps the default-constructed
// BinaryFloat.
BinaryFloat integerValue(quint32 n)
{
    BinaryFloat v;
    if (n != 0) {
        v.kind = BinaryFloat::Kind::Finite;
        v.significand = n;
        v.exponent = 0;
    }
    return v;
}

} // namespace

QString sumFormatText(int format, bool userSums)
{
    switch (format) {
    case 0:
        return QStringLiteral("Integer * 100");
    case 1:
        return QStringLiteral("Single");
    case 2:
        return QStringLiteral("Double");
    case 3:
        return QStringLiteral("Extended");
    case 4:
        return userSums ? QStringLiteral("Trimmed Integer * 100") : QStringLiteral("Trimmed Integer");
    case 5:
        return QStringLiteral("Trimmed Single");
    case 6:
        return QStringLiteral("Trimmed Double");
    default:
        return {};
    }
}

int sumValueWidth(int format)
{
    // Formats 4, 5 and 6 fall to 0, 1 and 2. For example, format 6 gives 6 % 4 = 2, which is 8
    // bytes.
    switch (format % 4) {
    case 2:
        return 8;
    case 3:
        return 10;
    default:
        return 4;
    }
}

double sumValueAsDouble(const BinaryFloat &value, int format)
{
    const double d = std::bit_cast<double>(value.doubleBits());
    // Integer formats carry hundredths, so a raw 12345 becomes 123.45.
    return format % 4 == 0 ? d / 100.0 : d;
}

QList<double> sumValuesAsDoubles(const SumReading &reading)
{
    QList<double> out;
    out.reserve(reading.values.size());
    for (const BinaryFloat &v : reading.values)
        out << sumValueAsDouble(v, reading.format);
    return out;
}

SumReading decodeSumValues(const QByteArray &payload, int format)
{
    requireBytes(payload, 0, 4);
    SumReading r;
    r.format = format;
    r.time = readU32(payload, 0);
    const int width = sumValueWidth(format);
    // A trailing partial value is dropped. For example, 4 + 25 bytes at width 10 give 2 values,
    // and the last 5 bytes are ignored.
    const qsizetype count = (payload.size() - 4) / width;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = 4 + i * width;
        switch (format % 4) {
        case 0: {
            const quint32 n = readU32(payload, at);
            r.values.append(integerValue(n));
            r.texts.append(QString::number(n));
            // Skips the general-number text below, so integer sums show the raw hundredths, such
            // as "12345".
            continue;
        }
        case 1:
            r.values.append(BinaryFloat::fromSingleBits(readU32(payload, at)));
            break;
        case 2:
            r.values.append(BinaryFloat::fromDoubleBits(readU64(payload, at)));
            break;
        default:
            r.values.append(readExtended(payload, at));
            break;
        }
        r.texts.append(generalNumberText(r.values.constLast(), SumDigits));
    }
    return r;
}

QString sumFormatCodeText(quint8 code)
{
    return QLatin1Char('w') + QString::number(code) + QLatin1String(".x");
}

QList<UserSumWrite> prepareUserSumWrites(int format, const QList<UserSumEntry> &entries)
{
    QList<UserSumWrite> out;
    for (const UserSumEntry &e : entries) {
        // The format is checked per entry, so an empty list returns nothing and never throws, even
        // for format 0.
        if (format < 1 || format > 3)
            throw InputError(registeredText(QStringLiteral("SumySet"), QStringLiteral("PouzijteFloat")));
        UserSumWrite w;
        // For example, format 2 and row 3 give 0x02000003.
        w.subcode = sumValuesSubcode(format) + quint32(e.index);
        const QChar sep = Locale::current().decimalSeparator();
        switch (format) {
        case 1:
            appendU32(w.bytes, parseDecimal(e.text, sep, SingleFormat).singleBits());
            break;
        case 2:
            appendU64(w.bytes, parseDecimal(e.text, sep, DoubleFormat).doubleBits());
            break;
        default:
            // Extended values are written as the 10 bytes that extendedBytes produces, not
            // appended field by field.
            w.bytes = extendedBytes(parseDecimal(e.text, sep, ExtendedFormat));
            break;
        }
        out.append(w);
    }
    return out;
}

} // namespace elvor
