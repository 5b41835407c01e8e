#include "model/NumberLocale.h"

#include <optional>

namespace elvor {
namespace {

std::optional<QLocale> &overrideLocale()
{
    static std::optional<QLocale> locale;
    return locale;
}

} // namespace

QLocale numberLocale()
{
    const std::optional<QLocale> &set = overrideLocale();
    return set ? *set : QLocale::system();
}

void setNumberLocale(const QLocale &locale)
{
    overrideLocale() = locale;
}

void resetNumberLocale()
{
    overrideLocale().reset();
}

QChar decimalSeparator()
{
    // QLocale gives a string (some locales use more than one code unit); the device texts
    // and the typed numbers use one character.
    const QString point = numberLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

} // namespace elvor
