/*
 * Holds the fixed table of the six variable and constant groups and turns the device's value,
 * limit and write objects into float bit patterns and texts for the views, and back. Values stay
 * as 32-bit patterns, and bitsFromFloat maps any NaN to NanValueBits. Output goes through
 * fixedText with the separator of Locale::current(). Typed values go through parseDecimal, rounded
 * once to SingleFormat. pickListSource gives the command and subcode of each choice list.
 */
#include "model/Catalogue.h"

#include "base/Locale.h"
#include "base/Texts.h"
#include "base/Errors.h"
#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "model/ConversionErrors.h"
#include "model/TextObject.h"

#include <bit>
#include <cmath>

namespace elvor {

namespace {

// Commands 25 (variables) and 10 (constants).
constexpr quint8 kVariables = 25;
constexpr quint8 kConstants = 10;

// Entries are in menu order. Only the user and metrological groups have limit and unit subcodes
// and are writable, and the system group alone has no hints; the user group, for example, reads
// values at 0x41000000, limits at 0x45000000 and 0x49000000 and units at 0x42000000.
const std::array<VariableGroup, 6> kGroups{{
    {VariableGroupId::System, "system", "Systemové proměnné", kVariables, 0x00000000u, 0x01000000u,
     false, false, 0, 0, 0, false},
    {VariableGroupId::Instant, "instant", "Okamžité proměnné", kVariables, 0x40000000u, 0x41000000u,
     true, false, 0, 0, 0, false},
    {VariableGroupId::Auxiliary, "aux", "Pomocné proměnné", kVariables, 0x20000000u, 0x21000000u,
     true, false, 0, 0, 0, false},
    {VariableGroupId::Fixed, "fixed", "Pevné konstanty", kConstants, 0x00000000u, 0x01000000u,
     true, false, 0, 0, 0, false},
    {VariableGroupId::User, "user", "Uživatelské konstanty", kConstants, 0x40000000u, 0x41000000u,
     true, true, 0x45000000u, 0x49000000u, 0x42000000u, true},
    {VariableGroupId::Metrological, "metro", "Metrologické konstanty", kConstants, 0x20000000u, 0x21000000u,
     true, true, 0x25000000u, 0x29000000u, 0x22000000u, true},
}};

// "%w.df" with the locale's decimal separator; NaN and infinities as the device tools write
// them, right-aligned in the same width.
QString fixedText(float value, int width, int decimals)
{
    // Widening to double is exact, and asprintf takes a double for %f anyway.
    const double v = value;
    QString s;
    if (std::isnan(v))
        s = QStringLiteral("NAN");
    else if (std::isinf(v))
        s = v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    else {
        // The '.' that asprintf puts out is swapped for the locale's separator, so 12.5 with 4
        // decimals becomes "12,5000" under a comma locale.
        s = QString::asprintf("%.*f", decimals, v);
        s.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    }
    // Pads only: a text longer than the width, such as a large value with nine decimals, stays
    // whole.
    return s.rightJustified(width, QLatin1Char(' '));
}

} // namespace

const std::array<VariableGroup, 6> &variableGroups()
{
    return kGroups;
}

const VariableGroup &variableGroup(VariableGroupId id)
{
    // The enum has exactly these six ids, so the loop finds every one; the fallback to the system
    // group is not reached for them.
    for (const VariableGroup &g : kGroups) {
        if (g.id == id)
            return g;
    }
    return kGroups.front();
}

const VariableGroup *variableGroupByKey(const QString &key)
{
    for (const VariableGroup &g : kGroups) {
        // "AUX" and "aux" both find the auxiliary group.
        if (key.compare(QLatin1String(g.key), Qt::CaseInsensitive) == 0)
            return &g;
    }
    return nullptr;
}

float floatFromBits(quint32 bits)
{
    return std::bit_cast<float>(bits);
}

quint32 bitsFromFloat(float value)
{
    return std::isnan(value) ? NanValueBits : std::bit_cast<quint32>(value);
}

bool isNanBits(quint32 bits)
{
    return std::isnan(floatFromBits(bits));
}

ValueObject ValueObject::decode(const QByteArray &bytes)
{
    ValueObject v;
    v.time = readU32(bytes, 0);
    // readU32 at offset 0 throws first when there are fewer than 4 bytes, so n is never negative.
    // A 255-byte block gives (251)/4 = 62 values; a 10-byte object gives one value and its last 2
    // bytes are ignored.
    const qsizetype n = std::min<qsizetype>((bytes.size() - 4) / 4, MaxGroupValues);
    v.bits.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        v.bits.append(readU32(bytes, 4 + 4 * i));
    return v;
}

float ValueObject::value(qsizetype i) const
{
    // An index outside the object reads as NaN, the same as an entry the device sent as "no
    // value".
    return i >= 0 && i < bits.size() ? floatFromBits(bits.at(i)) : floatFromBits(NanValueBits);
}

QList<float> decodeLimitObject(const QByteArray &bytes)
{
    QList<float> out;
    // Whole floats only: 10 bytes give 2 limits.
    const qsizetype n = bytes.size() / 4;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(readF32(bytes, 4 * i));
    return out;
}

QString formatVariableValue(float value)
{
    return QStringLiteral("  ") + fixedText(value, 9, 9);
}

QString formatLimitValue(float value)
{
    // An empty text, so a cell with no limits shows only its unit.
    if (std::isnan(value))
        return QString();
    return QStringLiteral("  ") + fixedText(value, 9, 4);
}

QString formatLimitsCell(float first, const QString &unit, float second)
{
    // Limits 0 and 100 with unit "m3" give "     0,0000 m3   100,0000" under a comma locale.
    return formatLimitValue(first) + QLatin1Char(' ') + unit + formatLimitValue(second);
}

bool isNanText(const QString &text)
{
    // Matches the padded "NAN" that formatVariableValue writes, wherever it sits in the cell.
    return text.contains(QLatin1String("NAN"));
}

quint32 parseVariableValue(const QString &text)
{
    const QString t = text.trimmed();
    // Only an exact, upper-case "NAN" is taken; "nan" goes on to parseDecimal and is rejected
    // there.
    if (t == QLatin1String("NAN"))
        return NanValueBits;
    const BinaryFloat f = parseDecimal(t, Locale::current().decimalSeparator(), SingleFormat);
    // A number that rounds to infinity in a single float is out of range like any other.
    if (!f.isFinite())
        throw floatOverflowError(text);
    return f.singleBits();
}

QByteArray encodeValues(const QList<quint32> &bits)
{
    QByteArray out;
    // Just the floats, in entry order, with no time stamp, unlike a value object.
    out.reserve(4 * bits.size());
    for (quint32 b : bits)
        appendU32(out, b);
    return out;
}

float GroupLimits::firstLimit(qsizetype i) const
{
    // Entries past the end of a limit object get NaN limits, which formatLimitValue shows as
    // empty.
    return i >= 0 && i < first.size() ? first.at(i) : floatFromBits(NanValueBits);
}

float GroupLimits::secondLimit(qsizetype i) const
{
    return i >= 0 && i < second.size() ? second.at(i) : floatFromBits(NanValueBits);
}

PickListSource pickListSource(PickList list)
{
    switch (list) {
    case PickList::InstantVariables: return {25, 0x40000000u};
    case PickList::Sums: return {21, 0x00000000u};
    case PickList::ErrorMessages: return {13, 0x40000000u};
    case PickList::MenuItems: return {12, 0x42000000u};
    case PickList::OperatingDisplays: return {12, 0x44000000u};
    case PickList::UserConstants: return {10, 0x40000000u};
    case PickList::TelegramItems: return {8, 0x40000000u};
    case PickList::BaudRatesA: return {8, 0x00000000u};
    case PickList::BaudRatesB: return {8, 0x01000000u};
    case PickList::DisplayEncodings: return {16, 0x08000000u};
    case PickList::ArchiveGroups: return {6, 0x40000000u};
    }
    // Reached only for a value outside the enumerators, and answers like InstantVariables.
    return {25, 0x40000000u};
}

} // namespace elvor
