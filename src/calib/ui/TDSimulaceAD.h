#pragma once

#include "calib/AdSimulation.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace elvor {

// "Simulace AD": the device's measured-input values, edited and sent back for the device to
// compute with, until "&Vypnout" ends the simulation. Closing leaves the simulation on.
class TDSimulaceAD : public QDialog {
    Q_OBJECT

public:
    TDSimulaceAD(DeviceCommands &commands, QWidget *parent = nullptr);
    // Reads the values, then the names. Errors pass on.
    void load();
    static TDSimulaceAD *open(DeviceCommands &commands, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void readValues();
    void nastavitClick();
    void vypnoutClick();

    AdSimulation logic_;
    QTableWidget *grid_;
    QLabel *count_;
    QLabel *time_;
    int values_ = 0;   // rows that hold a value of the device
};

} // namespace elvor
