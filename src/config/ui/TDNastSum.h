#pragma once

#include "views/ui/TDUserSum.h"

class QPushButton;

namespace elvor {

// "Sumy - nastavení": the device's own sums with the selection column of the user sums dialog;
// the marked sums are set to the typed values or zeroed. Modal.
class TDNastSum : public TDUserSum {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1520;

    explicit TDNastSum(DeviceCommands &commands, QWidget *parent = nullptr);

    QPushButton *BNulovat;
    QPushButton *BVybratVse;

public Q_SLOTS:
    void markAll();
    // Writes 0 to every marked sum in the chosen format; nothing when none is marked.
    void zeroMarked();
};

} // namespace elvor
