#pragma once

#include "protocol/MaximaMeasurement.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;
struct Settings;

// The maxima measurement window ("Měření Čtvrthodinových maxima, minutových a sekundových
// špiček", not modal): the three grids of registers with the value read, the expected value the
// technician types and the error. A new window each time the menu opens it.
class TDMaxima : public QWidget {
    Q_OBJECT
public:
    TDMaxima(DeviceCommands &commands, Settings &settings, QWidget *parent = nullptr);

    // Identity, register names, one reading. Link and device errors pass on.
    void load();
    static TDMaxima *open(DeviceCommands &commands, Settings &settings, QWidget *parent = nullptr);

    MaximaMeasurement &measurement() { return measurement_; }

    QLabel *LTyp, *LVC, *LPocet, *LCasNul, *LDatCas;
    QTableWidget *SGMaxima, *SGMinSpicky, *SGSecSpicky;
    QPushButton *BPrecist, *BNulovat, *BUlozit, *BZavrit;

public Q_SLOTS:
    void read();
    void zero();
    void save();

private:
    void takeExpected();
    void showRows();

    Settings &settings_;
    MaximaMeasurement measurement_;
    DeviceCommands &commands_;
};

} // namespace elvor
