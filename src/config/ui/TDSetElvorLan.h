#pragma once

#include "config/ServiceRecords.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace elvor {

class DeviceCommands;

// "Nastavení Elvoru - LAN": the device's IP address, subnet mask and default gateway.
class TDSetElvorLan : public QDialog {
    Q_OBJECT

public:
    explicit TDSetElvorLan(DeviceCommands &commands, QWidget *parent = nullptr);

    // A record that is not 44 bytes throws "delka test"; link and device errors pass on.
    void load();

private:
    void okClick();

    DeviceCommands &commands_;
    LanRecord record_;
    QLineEdit *ip_;
    QLineEdit *mask_;
    QLineEdit *gateway_;
    QLabel *mac_;
};

} // namespace elvor
