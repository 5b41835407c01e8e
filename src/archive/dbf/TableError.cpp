#include "archive/dbf/TableError.h"

#include "base/Texts.h"

#include <cstring>

namespace elvor {

namespace {

struct TableMessage {
    const char *key;
    const char *czechDefault;   // UTF-8; "%1", "%2" filled by the caller
};

const TableMessage kMessages[] = {
    {"DbfNelzeVytvorit", "Tabulku \"%1\" nelze vytvořit: %2"},
    {"DbfNelzeSmazat", "Soubor \"%1\" se nepodařilo vymazat."},
    {"DbfNenalezena", "Tabulka \"%1\" nebyla nalezena."},
    {"DbfNelzeOtevrit", "Tabulku \"%1\" nelze otevřít: %2"},
    {"DbfChybnaStruktura", "Soubor \"%1\" není platná tabulka dBASE: %2"},
    {"DbfIndexNeexistuje", "Tabulka \"%1\" nemá index \"%2\"."},
    {"DbfNeniOtevrena", "Tabulka není otevřena."},
    {"DbfPoleNeexistuje", "Tabulka \"%1\" nemá pole \"%2\"."},
    {"DbfNeniEditace", "Tabulka \"%1\" není v režimu úprav."},
    {"DbfMimoRozsah", "Hodnota %1 se nevejde do pole \"%2\"."},
    {"DbfNeniCislo", "\"%1\" není platná hodnota pole \"%2\"."},
    {"DbfJenProCteni", "Tabulka \"%1\" je otevřena jen pro čtení."},
    {"DbfZapisSelhal", "Zápis do tabulky \"%1\" selhal: %2"},
    {"DbfPrazdna", "Tabulka \"%1\" je prázdná."},
    {"DbfDuplicitniKlic", "Tabulka \"%1\": klíč se opakuje (index %2)."},
};

} // namespace

QString tableMessage(const char *key)
{
    for (const TableMessage &m : kMessages)
        if (std::strcmp(m.key, key) == 0)
            return langText(QStringLiteral("LangStr"), QLatin1String(key), QString::fromUtf8(m.czechDefault));
    return QLatin1String(key);
}

} // namespace elvor
