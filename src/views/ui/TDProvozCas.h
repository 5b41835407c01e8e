#pragma once

#include "device/OperatingTimesReader.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace elvor {

class DeviceCommands;

// The operating-times setting ("Provozní časy - nastavení", language section ProvozniCasy,
// modal): the work time and one or two error times as days and time in the mask
// "9999 99:99:99".
class TDProvozCas : public QDialog {
    Q_OBJECT
public:
    explicit TDProvozCas(DeviceCommands &commands, QWidget *parent = nullptr);

    // The names and the counters. Link and device errors pass on, as does a record of other than
    // two or three counters.
    void load();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *EWork1;
    QLineEdit *EError1;
    QLineEdit *EError2;
    QLabel *LDniFormat;
    QPushButton *BNacist;
    QPushButton *BSave;

public Q_SLOTS:
    void readCounters();
    // Writes as many counters as were read; a text that is not ten digits is reported and
    // nothing is sent.
    void save();

private:
    void showCounters();

    DeviceCommands &commands_;
    OperatingTimeSetting setting_;
};

} // namespace elvor
