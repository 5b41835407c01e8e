/*
 * Connects the user menu dialog to the device. readUserMenu fetches the page catalogue and one
 * menu record. UserMenuLogic turns the record's walk into page numbers for a TelegramListLogic
 * that counts from 0, and record() turns the edited list back into links on a copy of the loaded
 * record for writeUserMenu.
 */
#include "config/UserMenuSettings.h"

#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/TextObject.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"MenuUser", "Poskozeno",
     "Menu uživatel %s v přístroji je poškozené (odkaz mimo seznam stránek nebo zpět do menu). "
     "Zobrazeny jsou jen položky nalezené před poškozením."},
};

} // namespace

UserMenuDevice readUserMenu(DeviceCommands &commands, int menu)
{
    using Form = UserMenuRecord::Form;
    UserMenuDevice d;
    d.pages = readTextObject(commands, XDisplay, UserMenuRecord::PageCatalogueSubcode).lines();
    Form form = Form::Xor;
    QByteArray bytes;
    try {
        // Menu 1's XOR Subcode is read even for menus 2 and 3, only to learn the form; for menu 1
        // in the XOR form this answer is the record itself.
        bytes = commands.readBlock(XDisplay, UserMenuRecord::subcode(Form::Xor, 1));
    } catch (const DeviceError &e) {
        if (!isNotPresent(e.returnCode()))
            throw;
        form = Form::Pairs;
    }
    if (menu != 1 || form == Form::Pairs)
        bytes = commands.readBlock(XDisplay, UserMenuRecord::subcode(form, menu));
    d.record = UserMenuRecord::decode(bytes, form);
    return d;
}

void writeUserMenu(DeviceCommands &commands, int menu, const UserMenuRecord &record)
{
    commands.writeBlock(XDisplay, UserMenuRecord::subcode(record.form(), menu), record.encode());
}

void UserMenuLogic::load(const UserMenuDevice &device)
{
    record_ = device.record;
    pages_ = device.pages;
    // The walk stops at the page count, so a link to a page the catalogue does not list counts as
    // damage.
    const UserMenuRecord::Walk walk = record_.walk(int(pages_.size()));
    intact_ = walk.intact;
    QList<int> pages;
    for (const int e : walk.entries)
        pages.append(e - 1);
    setMenu(pages);
}

void UserMenuLogic::setMenu(const QList<int> &pages)
{
    QByteArray indices;
    for (const int page : pages)
        indices.append(char(page));
    lists_.load(pages_, indices);
}

QString UserMenuLogic::damagedText(int menu)
{
    return formatText(registeredText(QStringLiteral("MenuUser"), QStringLiteral("Poskozeno")), {QString::number(menu)});
}

UserMenuRecord UserMenuLogic::record() const
{
    QList<int> entries;
    // With first number 0 the byte is the page number and the entry is page + 1; setEntries throws
    // InputError for a page beyond the record's N.
    for (const char index : lists_.telegramBytes())
        entries.append(quint8(index) + 1);
    UserMenuRecord r = record_;
    r.setEntries(entries);
    return r;
}

} // namespace elvor
