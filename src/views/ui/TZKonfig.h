#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// The configuration pages ("Zobrazení displejů KONFIG", language section ZKonfig, modal).
class TZKonfig : public QDialog {
    Q_OBJECT
public:
    TZKonfig(DeviceCommands &commands, int codePage, QWidget *parent = nullptr);
    // The pages, then the device clock. A failure is shown through prompter() (false).
    bool load();

    QTableWidget *SGKonfig;
    QPushButton *BPrecist;
    QLabel *LDatCas;

public Q_SLOTS:
    void readPages();

private:
    void read();

    DeviceCommands &commands_;
    int codePage_;
};

} // namespace elvor
