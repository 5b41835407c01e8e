#include "model/ConversionErrors.h"

#include "base/TextRegistry.h"

#include "base/ResourceConsts.h"
#include "base/Texts.h"

namespace elvor {

namespace {

const TextRegistration kMessageTexts{
    {"LangStr", "CisloMimoRozsah", "Číslo '%s' je mimo rozsah zvoleného typu."},
    {"LangStr", "RokMimoRozsah", "Rok %s je mimo rozsah času ELVORu (2000 až 2063)."},
    {"LangStr", "NeplatneHexBajty", "'%s': čekáno %1 bajtů zapsaných šestnáctkově (dvojice znaků 0-9, A-F)."},
};

} // namespace
namespace {

// Language texts use the "%s" placeholder of the platform texts; the value is put in place of
// the first one only, and never read as a format itself.
QString withValue(const QString &pattern, const QString &value)
{
    QString out = pattern;
    const qsizetype at = out.indexOf(QLatin1String("%s"));
    if (at >= 0)
        out.replace(at, 2, value);
    return out;
}

InputError resourceError(const char *key, const QString &value)
{
    return InputError(withValue(platformText(key), value));
}

// A platform key whose Czech default here is worded otherwise than the platform's own.
InputError resourceError(const char *key, const char *czechDefault, const QString &value)
{
    return InputError(withValue(langText(QStringLiteral("ResourceConsts"), QLatin1String(key),
                                         QString::fromUtf8(czechDefault)),
                                value));
}

} // namespace

InputError invalidFloatError(const QString &text)
{
    return resourceError("rs_SUInvalidFloat", "'%s' není platné reálné číslo", text);
}

InputError floatOverflowError(const QString &text)
{
    return InputError(withValue(registeredText(QStringLiteral("LangStr"), QStringLiteral("CisloMimoRozsah")),
                                text));
}

InputError invalidIntegerError(const QString &text)
{
    return resourceError("rs_SInvalidInteger", text);
}

InputError invalidDateError(const QString &text)
{
    return resourceError("rs_SInvalidDate", text);
}

InputError invalidTimeError(const QString &text)
{
    return resourceError("rs_SInvalidTime", text);
}

InputError invalidDateTimeError(const QString &text)
{
    return resourceError("rs_SInvalidDateTime", "'%s' není platné datum a čas", text);
}

InputError yearOutOfRangeError(int year)
{
    return InputError(withValue(registeredText(QStringLiteral("LangStr"), QStringLiteral("RokMimoRozsah")),
                                QString::number(year)));
}

InputError invalidHexBytesError(const QString &text, int byteCount)
{
    // The count goes in before the typed text, so that a "%1" typed by the user stays as typed.
    QString pattern = registeredText(QStringLiteral("LangStr"), QStringLiteral("NeplatneHexBajty"));
    pattern.replace(QLatin1String("%1"), QString::number(byteCount));
    return InputError(withValue(pattern, text));
}

} // namespace elvor
