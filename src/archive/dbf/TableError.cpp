/*
 * Holds the Czech default texts of the table engine's messages, each registered under its key in
 * the section LangStr, and gives tableMessage, which fetches the text in force for a key. The
 * texts keep their placeholders, and the caller fills "%1", "%2" and, where a message has it, "%3"
 * with QString::arg.
 */
#include "archive/dbf/TableError.h"

#include "base/TextRegistry.h"

namespace elvor {

namespace {

// "%1", "%2" filled by the caller.
const TextRegistration kMessages{
    {"LangStr", "DbfNelzeVytvorit", "Tabulku \"%1\" nelze vytvořit: %2"},
    {"LangStr", "DbfNelzeSmazat", "Soubor \"%1\" se nepodařilo vymazat."},
    {"LangStr", "DbfNenalezena", "Tabulka \"%1\" nebyla nalezena."},
    {"LangStr", "DbfNelzeOtevrit", "Tabulku \"%1\" nelze otevřít: %2"},
    {"LangStr", "DbfChybnaStruktura", "Soubor \"%1\" není platná tabulka dBASE: %2"},
    {"LangStr", "DbfIndexNeexistuje", "Tabulka \"%1\" nemá index \"%2\"."},
    {"LangStr", "DbfNeniOtevrena", "Tabulka není otevřena."},
    {"LangStr", "DbfPoleNeexistuje", "Tabulka \"%1\" nemá pole \"%2\"."},
    {"LangStr", "DbfNeniEditace", "Tabulka \"%1\" není v režimu úprav."},
    {"LangStr", "DbfMimoRozsah", "Hodnota %1 se nevejde do pole \"%2\"."},
    {"LangStr", "DbfNeniCislo", "\"%1\" není platná hodnota pole \"%2\"."},
    {"LangStr", "DbfJenProCteni", "Tabulka \"%1\" je otevřena jen pro čtení."},
    {"LangStr", "DbfZapisSelhal", "Zápis do tabulky \"%1\" selhal: %2"},
    {"LangStr", "DbfPrazdna", "Tabulka \"%1\" je prázdná."},
    {"LangStr", "DbfDuplicitniKlic", "Tabulka \"%1\": klíč se opakuje (index %2)."},
    // A value typed into the grid: "%1" the text, "%2" the field, "%3" what the field takes.
    {"LangStr", "DbfNeniCeleCislo", "\"%1\" není celé číslo, pole \"%2\" bere celá čísla od -2147483648 do 2147483647."},
    {"LangStr", "DbfNeniDatum", "\"%1\" není datum, pole \"%2\" je bere ve tvaru %3."},
    {"LangStr", "DbfNeniLogicka", "\"%1\" není logická hodnota, pole \"%2\" bere T nebo F."},
    {"LangStr", "DbfTextDelsiNezPole", "Text \"%1\" se do pole \"%2\" nevejde: pole má %3 znaků."},
    {"LangStr", "DbfZnakMimoKodovani", "Text \"%1\" má znaky, které kódová stránka %3 pole \"%2\" nemá."},
    {"LangStr", "DbfRadekSmazan", "Řádek tabulky \"%1\" byl mezitím smazán, změny nelze uložit."},
};

} // namespace

// The key is taken as Latin-1, so keys are plain ASCII names such as "DbfNelzeOtevrit". The
// readers pass the keys they register in their own files through this same function.
QString tableMessage(const char *key)
{
    // The section is always "LangStr", the one every entry above and in the readers' tables is
    // registered under, so only the key varies.
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

} // namespace elvor
