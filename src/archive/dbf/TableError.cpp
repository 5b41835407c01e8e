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
};

} // namespace

QString tableMessage(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

} // namespace elvor
