#pragma once

#include "config/TelegramLists.h"
#include "config/ui/ListPairEditor.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace elvor {

class DeviceCommands;

// "M-Bus telegram - nastavení" / "ModBus telegram - nastavení": the telegram of one serial line
// built by moving catalogue items between two lists, written to the line or to the other line
// of the pair A/B.
class TDSetMBus : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1185;

    TDSetMBus(DeviceCommands &commands, TelegramProtocol protocol, int line, QWidget *parent = nullptr);

    // Reads the catalogue and the telegram. Link and device errors pass on (execLoaded shows them
    // and the dialog does not open).
    void load();

    const TelegramListLogic &logic() const { return logic_; }

private:
    void setButtons();
    void write(int line);

    DeviceCommands &commands_;
    TelegramProtocol protocol_;
    int line_;
    TelegramListLogic logic_;

    std::unique_ptr<ListPairEditor> lists_;
    QPushButton *nastavit_ = nullptr;
    QPushButton *nastavitDruhou_ = nullptr;
};

} // namespace elvor
