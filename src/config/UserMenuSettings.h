#pragma once

#include "config/TelegramLists.h"
#include "config/UserMenuRecord.h"

#include <QStringList>

namespace elvor {

class DeviceCommands;

constexpr int UserMenuCount = 3;

// What the user menu dialog reads from the device: the page catalogue (page k is entry k + 1)
// and the record of one menu in the form the device has.
struct UserMenuDevice {
    QStringList pages;
    UserMenuRecord record;
};

// Menu 1 is read in the XOR form and, when the device answers that it has no such object (16 or
// 52), in the pair form. Menus 2 and 3 share their Subcodes between the two forms, so their answer
// cannot tell the form: the device's answer for menu 1's XOR Subcode decides it for them too.
// Other link and device errors pass on.
UserMenuDevice readUserMenu(DeviceCommands &commands, int menu);
void writeUserMenu(DeviceCommands &commands, int menu, const UserMenuRecord &record);

// The two lists of the user menu dialog. Entries read "k:  page", k the page number from 0; the
// walk of a damaged record (a cycle, a link beyond the pages) shows what it found up to the
// damage and says so through intact().
class UserMenuLogic {
public:
    void load(const UserMenuDevice &device);

    TelegramListLogic &lists() { return lists_; }
    const TelegramListLogic &lists() const { return lists_; }
    bool intact() const { return intact_; }
    int pageCount() const { return int(pages_.size()); }
    // The menu becomes these pages (numbers from 0) in this order; the rest are available.
    void setMenu(const QList<int> &pages);
    // The text that says the menu was damaged, for menu m.
    static QString damagedText(int menu);

    // The record to write: the loaded one with the links of the menu list in its order.
    UserMenuRecord record() const;

private:
    TelegramListLogic lists_{0};
    QStringList pages_;
    UserMenuRecord record_;
    bool intact_ = true;
};

} // namespace elvor
