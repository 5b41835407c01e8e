#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QSpinBox;

namespace elvor {

class DeviceLink;
struct Settings;

// "Nastavení počítače": the station address, port, speed and parity of the link. "&Nastavit"
// stores them and reopens the port; a port that cannot be opened is reported, the choice stays
// saved and the dialog stays open.
class TFSetPC : public QDialog {
    Q_OBJECT

public:
    TFSetPC(Settings &settings, DeviceLink &link, QWidget *parent = nullptr);

private:
    void addressChanged(int address);
    void nastavitClick();
    void advancedClick();

    Settings &settings_;
    DeviceLink &link_;
    QSpinBox *address_;
    QLabel *popis_;
    QComboBox *port_;
    QComboBox *speed_;
    QComboBox *parity_;
};

} // namespace elvor
