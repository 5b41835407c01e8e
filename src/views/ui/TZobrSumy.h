#pragma once

#include "views/ui/SumsGrid.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// The sums window ("Sumy", language section ZobrSumy): names, values in the chosen format and
// the format codes of the device's sums. Not modal.
class TZobrSumy : public QWidget {
    Q_OBJECT
public:
    explicit TZobrSumy(DeviceCommands &commands, QWidget *parent = nullptr);

    // The opening reads: names, values (falling back to smaller formats), format codes. Link and
    // device errors pass on.
    void load();
    // Creates, loads and shows the window (deleted when closed); null when it could not be loaded.
    static TZobrSumy *open(DeviceCommands &commands, QWidget *parent = nullptr);

    QComboBox *CBFormat;
    QPushButton *BPrecist;
    QTableWidget *SGSumy;
    QLabel *LDatCas;
    QLabel *LPocet;

public Q_SLOTS:
    // BPrecist, a click into the grid, entering the grid, another format: the values again.
    void readValues();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SumsGrid sums_;
};

} // namespace elvor
