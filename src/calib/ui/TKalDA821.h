#pragma once

#include "calib/DaCalibration.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace elvor {

// "Kalibrace analogového výstupu": forces a current output to its 4 or 20 mA constant and corrects
// both constants from the currents measured. The output is released whenever the window closes.
class TKalDA821 : public QDialog {
    Q_OBJECT

public:
    TKalDA821(DeviceCommands &commands, int output, QWidget *parent = nullptr);   // output 0..3
    ~TKalDA821() override;
    // Reads the record and forces the selected point. Errors pass on.
    void load();

protected:
    void done(int result) override;

private:
    bool at20mA() const;
    void showConstants();
    void precistClick();
    void nastavitClick();
    void kalibrujClick();
    void pointChosen();
    void releaseReported();

    DaCalibration logic_;
    QDoubleSpinBox *zero_;
    QDoubleSpinBox *end_;
    QDoubleSpinBox *measured4_;
    QDoubleSpinBox *measured20_;
    QComboBox *point_;
};

} // namespace elvor

namespace elvor {

struct Settings;

// The main window's "Ulozit DA 29 konstanty..." and "Nahrat DA 29 Konstatnty...": the file is
// chosen, then the constants of every current output are saved or loaded. A failure is shown
// (outputs already done stay done).
void saveDaConstantsInteractive(DeviceCommands &commands, Settings &settings, QWidget *parent);
void loadDaConstantsInteractive(DeviceCommands &commands, Settings &settings, QWidget *parent);

} // namespace elvor
