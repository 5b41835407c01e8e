#pragma once

#include "protocol/SumsMeasurement.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;
class QTimer;

namespace elvor {

class DeviceCommands;
struct Settings;

// The sums measurement window ("Měření integrace", not modal). One instance exists: the menu
// and the protocol window bring back the same window and let it run its opening steps again.
// The window's timer drives SumsMeasurement::tick().
class TDSumy : public QWidget {
    Q_OBJECT
public:
    TDSumy(DeviceCommands &commands, Settings &settings, QWidget *parent = nullptr);
    ~TDSumy() override;

    // Identity, names, one reading; the options from the settings. Link and device errors pass on.
    void load();
    // The one window: created on first use, prepared again on every call; null when the
    // preparation failed (the error was shown).
    static TDSumy *open(DeviceCommands &commands, Settings &settings, QWidget *parent = nullptr);
    static TDSumy *instance();

    SumsMeasurement &measurement() { return measurement_; }
    // The protocol's sums point: data file, circuit, point 300 + series.
    void setProtocolPoint(const QString &datFile, int circuit, int point);

    QLabel *LVC, *LTyp, *LInterval, *LCil, *LNeulozeno, *LPocetMereni, *LCasMereni;
    QTableWidget *SG;
    QPushButton *BPrecist, *BStart, *BStop, *BVypocet, *BSave, *BSmazatPosledni;
    QCheckBox *CBAutomat, *CBProCas, *CBUkladatAll, *CBPrirAbs;
    QTimeEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit *EPopis;
    QSpinBox *CESec;
    QTimer *Timer1;

public Q_SLOTS:
    void readNow();
    void startMeasurement();
    void stopMeasurement();
    void compute();
    void saveMeasurement();
    void deleteLast();
    void timerTick();

Q_SIGNALS:
    // Measured increments were written into the protocol data file.
    void protocolWritten();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void takeGrid();
    void showRows();
    void showState();
    void storeOptions();
    void takeOptions();
    void endSound();
    QString folder() const;

    DeviceCommands &commands_;
    Settings &settings_;
    SumsMeasurement measurement_;
    bool filling_ = false;
};

} // namespace elvor
