#pragma once

#include "model/BinaryFloat.h"

#include <QString>

namespace elvor {

// A number in general format with at most `significantDigits` significant digits: the exact value
// rounded once (ties away from zero), trailing zeros dropped, fixed-point while the integer part
// has at most `significantDigits` digits and the value is at least 0.00001 in magnitude, otherwise
// "d.dddE+xx". The decimal separator is that of Locale::current(). Not-a-number reads "NAN" (the
// form in which the program writes such values everywhere), infinities "INF" and "-INF".
QString generalNumberText(const BinaryFloat &value, int significantDigits);

} // namespace elvor
