/*
 * Collects every translatable text of the program as section, key and Czech default, kept in
 * registration order, and answers lookups of them regardless of case and surrounding spaces. The
 * one registry is built on first use with the built-in entries and those of resourceConsts();
 * TextRegistration objects add more. registeredText hands the registered default to langText as
 * its fallback, and writeLanguageTemplate dumps every entry into a code page 1250 INI file, which
 * runLanguageTemplateSwitch does when the command line asks for it.
 */
#include "base/TextRegistry.h"

#include "base/IniFile.h"
#include "base/ResourceConsts.h"
#include "base/Texts.h"
#include "base/Errors.h"

#include <cstdio>

namespace elvor {
namespace {

// Lookup form of section and key names, so " langstr" and "LangStr" reach the same entry.
QString fold(const QString &s) { return s.trimmed().toCaseFolded(); }

// Sections that sections() lists first, in this order, ahead of the sorted rest.
const QStringList &leadingSections()
{
    static const QStringList s = {QStringLiteral("Common"), QStringLiteral("LangStr"), QStringLiteral("LanguageHelp"),
                                  QStringLiteral("IDCasy"), QStringLiteral("ResourceConsts")};
    return s;
}

} // namespace

TextRegistry::TextRegistry()
{
    add({
        {"Common", "CharSet", "238"},
        {"Common", "BOk", "&Ok"},
        {"Common", "Close", "&Zavřít"},
        {"Common", "HClose", "Zavření okna"},
        {"Common", "Help", "&Help"},
        {"Common", "Pocet", "Počet"},
        {"Common", "Precist", "&Přečíst"},
        {"Common", "HPrecist", "Přečtení hodnot"},
        {"Common", "HDatCas", "čas a datum čtení (čas ELVORu)"},
        {"Common", "NejsouData", "ELVOR neobsahuje tato data"},

        {"LangStr", "PortNelzeOtevrit", "Port  %s  nelze otevřít"},
        {"LangStr", "KomunikacniLinkaJeObsazena", "Komunikační linka je obsazena"},
        {"LangStr", "ChybaKomunikace", "Chyba komunikace!"},
        {"LangStr", "ElvorNeodpovida", "Elvor neodpovídá ..."},
        {"LangStr", "SpatnyKontrolniSoucetFCS_SD2", "Špatný kontrolní součet FCS SD2!"},
        {"LangStr", "PackedZJineStanice", "Packet z jiné stanice"},
        {"LangStr", "SpatnaHlavickaPacketu",
         "Špatná hlavička packetu LF (le != ler), zkontrolujte správné nastavení linky!"},
        {"LangStr", "ProdluzteTimeOut", "Přijata nedefinovaná data, zkuste prodloužit timeout!"},
        {"LangStr", "ZapisNaPortSelhal", "Zápis na port %1 selhal: %2"},
        {"LangStr", "KratkyPozadavek", "Požadavek o %1 B je kratší než rámec, nebyl odeslán."},
        {"LangStr", "PrenosPrerusen", "Přenos byl přerušen uživatelem."},
        {"LangStr", "PokracovaniSeOpakuje", "ELVOR opakuje pokračování přenosu (%1), přenos byl ukončen."},
        {"LangStr", "PrenosBezKonce", "ELVOR neukončil přenos ani po %1 bajtech, přenos byl ukončen."},
        {"LangStr", "OpravduTenBin", "Opravdu ten BIN tam chces nacpat?"},
        {"LangStr", "Nenastalo", "Nenastalo"},
        {"LangStr", "NelzeZjisit", "Nelze zjistit"},
        {"LangStr", "NepodariloSeNacistCas", "Nepodařilo se načíst čas."},
        {"LangStr", "PrilisMnohoPromennych", "Příliš mnoho proměnných se stejným jménem."},
        {"LangStr", "Str_Dni", "dní"},
        {"LangStr", "SumaSeSmazePokracovat", "Nastavením se vynulují všechny sumy !! Pokračovat?"},
        {"LangStr", "SkutecneDataNepotrebujete", "Skutečně stará data nepotřebujete?"},
        {"LangStr", "SkupinaNelzeZapsat", "Tyto hodnoty nelze do ELVORu zapsat."},
        {"LangStr", "PrilisMnohoHodnot", "Příliš mnoho hodnot pro jeden zápis do ELVORu."},

        {"LanguageHelp", "Help", "QVS82002.chm"},
        {"IDCasy", "DATUM_CAS", "Datum a čas"},

        {"Main", "StrZmenaJazyka", "Změna jazyka nemá bez Resetu aplikace vliv na již otevřená okna."},
    });
    // Added after the built-in list; each constant's Czech text is decoded from UTF-8 into the
    // ResourceConsts section.
    for (const ResourceConst &rc : resourceConsts())
        add(QStringLiteral("ResourceConsts"), QLatin1String(rc.key), QString::fromUtf8(rc.czechDefault));
}

TextRegistry &TextRegistry::instance()
{
    // Function-local static, constructed on the first call, so a TextRegistration built during
    // static initialization of another file still finds a constructed registry.
    static TextRegistry registry;
    return registry;
}

void TextRegistry::add(const QString &section, const QString &key, const QString &czechDefault)
{
    const QString fs = fold(section);
    auto it = index_.constFind(fs);
    int i;
    // A new section keeps its trimmed spelling for output; index_ maps the folded name to its
    // position in sections_, which only grows, so stored positions stay valid.
    if (it == index_.constEnd()) {
        i = int(sections_.size());
        sections_.append(Section{section.trimmed(), {}, {}});
        index_.insert(fs, i);
    } else {
        i = *it;
    }
    Section &s = sections_[i];
    const QString fk = fold(key);
    // The first registration of a key wins: a later one with the same folded key, even with
    // another default, is ignored and adds no duplicate to keys.
    if (s.defaults.contains(fk))
        return;
    s.keys.append(key.trimmed());
    s.defaults.insert(fk, czechDefault);
}

void TextRegistry::add(std::initializer_list<TextEntry> entries)
{
    for (const TextEntry &e : entries)
        add(QString::fromUtf8(e.section), QString::fromUtf8(e.key), QString::fromUtf8(e.czechDefault));
}

bool TextRegistry::contains(const QString &section, const QString &key) const
{
    auto it = index_.constFind(fold(section));
    return it != index_.constEnd() && sections_[*it].defaults.contains(fold(key));
}

QString TextRegistry::czechDefault(const QString &section, const QString &key) const
{
    auto it = index_.constFind(fold(section));
    // An unknown section or key gives an empty string.
    return it == index_.constEnd() ? QString() : sections_[*it].defaults.value(fold(key));
}

QStringList TextRegistry::sections() const
{
    // Registered sections {Common, Main, abc} come out as Common, abc, Main: leading names keep
    // their fixed order and registered spelling, the rest are sorted ignoring case.
    QStringList lead, rest;
    for (const QString &name : leadingSections())
        if (index_.contains(fold(name)))
            lead.append(sections_[index_.value(fold(name))].name);
    for (const Section &s : sections_)
        if (!leadingSections().contains(s.name, Qt::CaseInsensitive))
            rest.append(s.name);
    std::sort(rest.begin(), rest.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return lead + rest;
}

QStringList TextRegistry::keys(const QString &section) const
{
    auto it = index_.constFind(fold(section));
    return it == index_.constEnd() ? QStringList() : sections_[*it].keys;
}

void TextRegistry::writeLanguageTemplate(const QString &path) const
{
    // Entries are written in sections() order and, within a section, in registration order.
    IniFile ini(1250);
    for (const QString &section : sections())
        for (const QString &key : keys(section))
            ini.writeString(section, key, czechDefault(section, key));
    ini.save(path);
}

TextRegistration::TextRegistration(std::initializer_list<TextEntry> entries)
{
    TextRegistry::instance().add(entries);
}

QString registeredText(const QString &section, const QString &key)
{
    // An unregistered text gets an empty fallback.
    return langText(section, key, TextRegistry::instance().czechDefault(section, key));
}

void writeLanguageTemplate(const QString &path)
{
    TextRegistry::instance().writeLanguageTemplate(path);
}

std::optional<int> runLanguageTemplateSwitch(const QStringList &args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--write-language-template"));
    // Absent (-1) or at index 0, the program name, means no switch: nullopt lets the caller start
    // normally.
    if (at < 1)
        return std::nullopt;
    // For {"app", "--write-language-template"} at + 1 equals the size 2, so the message is printed
    // and 2 returned.
    if (at + 1 >= args.size() || args.at(at + 1).isEmpty()) {
        std::fputs("--write-language-template: chybí jméno souboru\n", stderr);
        return 2;
    }
    try {
        writeLanguageTemplate(args.at(at + 1));
    } catch (const ElvorError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace elvor
