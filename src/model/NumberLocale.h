#pragma once

#include <QChar>
#include <QLocale>

namespace elvor {

// The locale whose decimal separator the number texts of the device data model use (fixed-width
// values, the float converters). It is the system locale unless someone sets another: the
// program's one locale object or a test that needs a decimal comma or point.
QLocale numberLocale();
void setNumberLocale(const QLocale &locale);
// Back to the system locale.
void resetNumberLocale();
// The decimal separator of numberLocale() (',' or '.', as the locale says).
QChar decimalSeparator();

} // namespace elvor
