#pragma once

#include "device/Diagnostics.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Diagnostika": the device's event counters, status, error counters and stop causes, with the
// names of every row from the device. Two further pages, the stack and registers dump and the
// event log, are factory tools: they are reachable only when the program runs with its factory
// functions shown; otherwise every refresh hides them.
class TTestDiag : public QDialog {
    Q_OBJECT

public:
    TTestDiag(Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);

    // Whether the stack and event log pages may be shown (before load()).
    void setFactoryPages(bool shown) { factoryPages_ = shown; }

    // Reads the name lists and refreshes; errors pass on (the window does not open).
    void load();
    // BPrecist: refreshes the page shown; errors are shown, the window stays.
    void refresh();
    // BVynulovat.
    void reset();
    // The event log page's export: asks for a file (".xls" gives a worksheet, anything else CSV
    // with the chosen separator) and writes the events shown.
    void exportEvents();

private:
    void refreshOrThrow();
    void readStackPage();
    void readEventPage();
    void pageChanged(int index);

    Diagnostics diag_;
    Diagnostics::Names names_;
    QList<Diagnostics::EventRow> events_;
    bool factoryPages_ = false;
    QTabWidget *pages_;
    QTableWidget *diagn_;
    QTableWidget *stop_;
    QTableWidget *stack_;
    QTableWidget *log_;
    QComboBox *separator_;
    QLabel *datCas_;
};

} // namespace elvor
