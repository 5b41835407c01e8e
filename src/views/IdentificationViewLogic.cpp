/*
 * Reads identification text objects from the device and fills the two grid columns: either labels
 * beside values, or the library list alone. showVersionTable and showLibraryList set
 * libraryShown_, and toggle and buttonCaption both branch on it.
 */
#include "views/IdentificationViewLogic.h"

#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "model/DeviceIdentity.h"
#include "model/TextObject.h"
#include "device/TextObjectReader.h"

namespace elvor {

QStringList IdentificationViewLogic::readLines(quint32 subcode)
{
    // mid(0, GridRows) keeps a shorter text whole and drops every line from the fourteenth on.
    return readTextObject(commands_, XElvor, subcode).lines().mid(0, GridRows);
}

void IdentificationViewLogic::showVersionTable()
{
    QStringList labels = readLines(IdentityLabelsSubcode);
    QStringList values = readLines(IdentityValuesSubcode);
    // Assigned only after both reads have returned, so an exception from either leaves the columns
    // untouched.
    column0_ = std::move(labels);
    column1_ = std::move(values);
    libraryShown_ = false;
}

void IdentificationViewLogic::showLibraryList()
{
    column0_ = readLines(IdentityLibrariesSubcode);
    column1_.clear();
    libraryShown_ = true;
}

void IdentificationViewLogic::toggle()
{
    if (libraryShown_)
        showVersionTable();
    else
        showLibraryList();
}

QString IdentificationViewLogic::readApplicationText()
{
    return readTextObject(commands_, XElvor, IdentityApplicationSubcode).lines().join(QLatin1Char('\n'));
}

QString IdentificationViewLogic::buttonCaption() const
{
    if (libraryShown_)
        return langText(QStringLiteral("Identifikace"), QStringLiteral("BVerzeLib1"), QStringLiteral("Verze"));
    return langText(QStringLiteral("Identifikace"), QStringLiteral("BVerzeLib2"), QStringLiteral("Knihovny"));
}

} // namespace elvor
