#pragma once

#include "config/UserMenuSettings.h"
#include "config/ui/ListPairEditor.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace elvor {

class DeviceCommands;

// "Menu Uživatel m - nastavení": the pages the device's keyboard steps through in user menu m,
// built by moving pages between two lists and written back in the form the device has.
class TDSetMenuUser : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1150;

    TDSetMenuUser(DeviceCommands &commands, int menu, QWidget *parent = nullptr);

    // Reads the pages and the menu; a damaged menu is shown as far as it could be followed, with
    // a warning. Link and device errors pass on.
    void load();

    const UserMenuLogic &logic() const { return logic_; }

private:
    void write();

    DeviceCommands &commands_;
    int menu_;
    UserMenuLogic logic_;
    std::unique_ptr<ListPairEditor> lists_;
};

} // namespace elvor
