#pragma once

#include "link/AddressSearch.h"

#include <QDialog>

class QCheckBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace elvor {

class DeviceCommands;
class DeviceLink;
struct Settings;

// "Hledání přístrojů": probes a range of station addresses at the current line settings and
// marks the answering stations in a 16 × 16 map. A right click on a cell makes its address the
// program's station address.
class TFindAdress : public QDialog {
    Q_OBJECT

public:
    TFindAdress(Settings &settings, DeviceLink &link, DeviceCommands &commands, QWidget *parent = nullptr);

    QTableWidget *map() const { return map_; }
    bool searching() const { return search_.running(); }
    // The popup of a cell, with its one item "Nastavit adresu: N"; none for title cells or while
    // a search runs.
    QMenu *cellMenu(int row, int column);

    // Closing stops a running search and saves the range.
    void done(int result) override;

Q_SIGNALS:
    void probed(int address, bool present);

private:
    void rangeChanged(bool minimumMoved);
    void recolour();
    void hledejClick();
    void paintProbe(int address);
    void paintResult(int address, bool present);
    void setAddress(int address);

    Settings &settings_;
    DeviceLink &link_;
    AddressSearch search_;
    QTableWidget *map_;
    QSpinBox *min_;
    QSpinBox *max_;
    QSpinBox *timeout_;
    QPushButton *hledej_;
    QCheckBox *repeat_;
    QMenu *menu_;
};

} // namespace elvor
