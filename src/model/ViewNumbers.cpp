/*
 * Formats a BinaryFloat as general-number text by taking the digits and exponent from exponentText
 * and placing the decimal separator itself.
 */
#include "model/ViewNumbers.h"

#include "base/Locale.h"

#include <algorithm>
#include <cstdlib>

namespace elvor {

QString generalNumberText(const BinaryFloat &value, int significantDigits)
{
    // Fewer than 1 significant digit is raised to 1.
    significantDigits = std::max(1, significantDigits);
    if (value.kind == BinaryFloat::Kind::NaN)
        return QStringLiteral("NAN");
    if (value.kind == BinaryFloat::Kind::Infinite)
        return value.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value.kind == BinaryFloat::Kind::Zero)
        return QStringLiteral("0");

    // The exact digits come from the exponent form: "-d.ddd…E+x" with a point as separator.
    const QString e = exponentText(value, significantDigits, 1, u'.');
    const qsizetype ePos = e.indexOf(u'E');
    const bool negative = e.startsWith(u'-');
    QString digits = e.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(u'.');
    const int exp10 = e.mid(ePos + 1).toInt();
    // Trailing zeros are chopped but one digit always stays. For example, "123450…0" becomes
    // "12345".
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    const QChar sep = Locale::current().decimalSeparator();
    QString out = negative ? QStringLiteral("-") : QString();
    // The exponent form is used when the integer part would need more digits than allowed, or
    // below 1E-5. For example, 0.0000012 has exp10 −6.
    if (exp10 >= significantDigits || exp10 < -5) {
        out += digits.at(0);
        if (digits.size() > 1)
            out += sep + digits.mid(1);
        out += u'E';
        out += exp10 < 0 ? u'-' : u'+';
        out += QString::number(std::abs(exp10)).rightJustified(2, u'0');
        return out;
    }
    if (exp10 < 0)
        return out + u'0' + sep + QString(-exp10 - 1, u'0') + digits;
    const qsizetype integerDigits = exp10 + 1;
    if (digits.size() <= integerDigits)
        return out + digits + QString(integerDigits - digits.size(), u'0');
    // For example, "12345" with exp10 3 gives "1234", the separator and "5".
    return out + digits.left(integerDigits) + sep + digits.mid(integerDigits);
}

} // namespace elvor
