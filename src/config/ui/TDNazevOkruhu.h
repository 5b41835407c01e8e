#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Název okruhu": the two lines of the circuit name on the device display and the display
// encoding they are written for.
class TDNazevOkruhu : public QDialog {
    Q_OBJECT

public:
    TDNazevOkruhu(const Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);

    // Link and device errors pass on.
    void load();

private:
    void write();

    const Settings &settings_;
    DeviceCommands &commands_;
    QLineEdit *l1_;
    QLineEdit *l2_;
    QComboBox *encoding_;
};

} // namespace elvor
