#include "base/Texts.h"

#include "base/IniFile.h"
#include "base/CodePage.h"
#include "base/TextRegistry.h"

#include <cstdlib>

namespace elvor {

// Language files are edited by hand: section and key names match whatever their case.
static QString fold(const QString &s) { return s.toCaseFolded(); }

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

int LanguageTable::charSet() const
{
    bool ok = false;
    const int cs = text(QStringLiteral("Common"), QStringLiteral("CharSet"), QString()).trimmed().toInt(&ok);
    return ok ? cs : 238;
}

void LanguageTable::load(const QString &path)
{
    IniFile ini(path, 1250);
    // The file names its own code page; the section and key names are ASCII, so a first read
    // in 1250 finds CharSet whatever the file's code page is.
    if (!ini.hasByteOrderMark()) {
        const int codePage = codePageFromCharSet(ini.readInt(QStringLiteral("Common"), QStringLiteral("CharSet"), 238));
        if (codePage != ini.codePage())
            ini = IniFile(path, codePage);
    }
    LanguageTable fresh;
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            fresh.set(section, key, ini.readString(section, key));
    sections_ = std::move(fresh.sections_);
}

LanguageTable &currentLanguage()
{
    static LanguageTable table;
    return table;
}

namespace {

// With ELVOR_UNREGISTERED_TEXTS=fatal in the environment (the test runs set it), a text looked up
// under a key that no table registers ends the process naming the key: the language template
// would lack it, and translators would never see it.
bool unregisteredTextsFatal()
{
    static const bool fatal = qstrcmp(std::getenv("ELVOR_UNREGISTERED_TEXTS"), "fatal") == 0;
    return fatal;
}

} // namespace

QString langText(const QString &section, const QString &key, const QString &czechDefault)
{
    if (unregisteredTextsFatal() && !TextRegistry::instance().contains(section, key))
        qFatal("The text %s/%s is looked up but not registered", qPrintable(section), qPrintable(key));
    return currentLanguage().text(section, key, czechDefault);
}

QString formatText(const QString &pattern, const QStringList &args)
{
    static const QString kTypes = QStringLiteral("sSdDuUxXfFgGeEnNmMpP");
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            out.append(c);
            continue;
        }
        if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < pattern.size() && (pattern.at(j) == QLatin1Char('-') || pattern.at(j).isDigit()
                                      || pattern.at(j) == QLatin1Char('.') || pattern.at(j) == QLatin1Char(':')))
            ++j;
        if (j < pattern.size() && kTypes.contains(pattern.at(j))) {
            if (next < args.size())
                out.append(args.at(next));
            ++next;
            i = j;
        } else {
            out.append(c);   // a lone '%' stays as written
        }
    }
    return out;
}

} // namespace elvor
