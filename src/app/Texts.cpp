/*
 * Stores language texts under case-folded section and key, and answers each lookup with its Czech
 * default wherever the section or the key is absent; one table serves the whole process.
 */
#include "app/Texts.h"

namespace elvor {

// Language files are edited by hand: section and key names match whatever their case.
static QString fold(const QString &s) { return s.toCaseFolded(); }

// Setting a key again replaces its text.
void LanguageTable::set(const QString &section, const QString &key, const QString &text)
{
    sections_[fold(section)][fold(key)] = text;
}

bool LanguageTable::contains(const QString &section, const QString &key) const
{
    auto s = sections_.constFind(fold(section));
    return s != sections_.constEnd() && s->contains(fold(key));
}

QString LanguageTable::text(const QString &section, const QString &key, const QString &czechDefault) const
{
    auto s = sections_.constFind(fold(section));
    if (s == sections_.constEnd())
        return czechDefault;
    auto k = s->constFind(fold(key));
    return k == s->constEnd() ? czechDefault : *k;
}

LanguageTable &currentLanguage()
{
    // Built on the first call; every caller shares this one table.
    static LanguageTable table;
    return table;
}

QString langText(const QString &section, const QString &key, const QString &czechDefault)
{
    return currentLanguage().text(section, key, czechDefault);
}

} // namespace elvor
