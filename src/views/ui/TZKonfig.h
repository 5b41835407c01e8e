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
    explicit TZKonfig(DeviceCommands &commands, QWidget *parent = nullptr);
    // The pages, then the device clock. Link and device errors pass on.
    void load();

    QTableWidget *SGKonfig;
    QPushButton *BPrecist;
    QLabel *LDatCas;

public Q_SLOTS:
    void readPages();

private:
    void read();

    DeviceCommands &commands_;
};

} // namespace elvor
