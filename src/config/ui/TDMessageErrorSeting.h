#pragma once

#include "config/ErrorMessageSettings.h"

#include <QDialog>
#include <array>
#include <utility>

class QListWidget;
class QListWidgetItem;

namespace elvor {

class DeviceCommands;

// "Chybová hlášení": per error message of the device whether it is reported, held and flashed, as
// three check lists that scroll together. Messages the device keeps fixed cannot be ticked.
class TDMessageErrorSeting : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1160;

    TDMessageErrorSeting(DeviceCommands &commands, QWidget *parent = nullptr);

    // Link and device errors pass on, and the attribute checks of the read.
    void load();

    const ErrorMessageSettings &settings() const { return settings_; }

private:
    // Each check list with the flag it ticks.
    std::array<std::pair<QListWidget *, ErrorMessageFlags::Bit>, 3> columns() const;
    void itemChanged(QListWidget *list, QListWidgetItem *item, ErrorMessageFlags::Bit bit);
    void alignTo(QListWidget *list);
    void write();

    DeviceCommands &commands_;
    ErrorMessageSettings settings_;
    QListWidget *msg_;
    QListWidget *hold_;
    QListWidget *blik_;
    bool filling_ = false;
};

} // namespace elvor
