#pragma once

#include "device/Diagnostics.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Diagnostika": the device's event counters, status, error counters and stop causes, with the
// names of every row from the device.
class TTestDiag : public QDialog {
    Q_OBJECT

public:
    TTestDiag(Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);

    // Reads the name lists and refreshes; errors pass on (the window does not open).
    void load();
    // BPrecist: errors are shown, the window stays.
    void refresh();
    // BVynulovat.
    void reset();

private:
    void refreshOrThrow();

    Diagnostics diag_;
    Diagnostics::Names names_;
    QTableWidget *diagn_;
    QTableWidget *stop_;
    QLabel *datCas_;
};

} // namespace elvor
