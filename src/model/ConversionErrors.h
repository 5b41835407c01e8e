#pragma once

#include "base/Errors.h"

#include <QString>

namespace elvor {

// The errors of typed numbers, dates and times and of raw bytes that make no value. Each text has
// a language key: the platform's conversion texts (section `ResourceConsts`) where such a text
// exists, otherwise a key of `LangStr`. The offending text is quoted in the message.
InputError invalidFloatError(const QString &text);      // "'%s' není platné reálné číslo"
InputError floatOverflowError(const QString &text);     // the number does not fit the chosen type
InputError invalidIntegerError(const QString &text);    // "'%s' není celočíselná hodnota"
InputError invalidDateError(const QString &text);       // "'%s' není platný datum"
InputError invalidTimeError(const QString &text);       // "'%s' není platný čas"
InputError invalidDateTimeError(const QString &text);   // "'%s' není platné datum a čas"
InputError yearOutOfRangeError(int year);               // outside 2000..2063
InputError invalidHexBytesError(const QString &text, int byteCount);

} // namespace elvor
