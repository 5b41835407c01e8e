#pragma once

#include "config/OutputSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace elvor {

class DeviceCommands;

// "Proudový výstup n": maps one instantaneous variable linearly onto 4 to 20 mA.
class TDIout : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1170;

    // position: 0..3.
    TDIout(DeviceCommands &commands, int position, QWidget *parent = nullptr);

    // Reads the record (output 1 falls back to the older record) and the variable names. Errors
    // pass on; the menu then offers the pulse output of the same position.
    void load();

    // The menu item "Proudový výstup n": this dialog, or the pulse output dialog of the same
    // position when the device has no current output there.
    static void openFromMenu(DeviceCommands &commands, int position, QWidget *parent);

private:
    void showRecord(const CurrentOutputRecord &record);
    void nastavitClick();
    void precistClick();

    OutputSettings logic_;
    int position_;
    CurrentOutputContent content_;
    CurrentOutputChoice shown_;
    QComboBox *variable_;
    QDoubleSpinBox *min_;
    QDoubleSpinBox *max_;
    QCheckBox *inverse_;
    QLabel *tangent_;
    QLabel *da_;
};

} // namespace elvor
