#pragma once

#include "model/TextObject.h"
#include "device/MaximaReader.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// The maxima window ("Čtvrthodinová maxima, minutové a sekundové špičky", language section
// ZMaxima, not modal): quarter-hour maxima, minute and second peaks of the current or the
// previous period, each row name, value and time.
class TZobrMaxima : public QWidget {
    Q_OBJECT
public:
    explicit TZobrMaxima(DeviceCommands &commands, QWidget *parent = nullptr);

    // Titles of the grids, the current period, then the names. Link and device errors pass on.
    void load();
    static TZobrMaxima *open(DeviceCommands &commands, QWidget *parent = nullptr);

    QTableWidget *SGMaxima;
    QTableWidget *SGMinSpicky;
    QTableWidget *SGSecSpicky;
    QPushButton *BPrecist;
    QPushButton *BMinula;
    QPushButton *BVynulovat;
    QLabel *LNulovano;
    QLabel *LCasNul;
    QLabel *LDatCas;
    QLabel *LPocet;

    bool showsPreviousPeriod() const { return previous_; }

public Q_SLOTS:
    void readCurrent();
    void readPrevious();
    // Zeroes the maxima in the device; the window shows what it showed until the next reading.
    void zero();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void read(bool previous);
    void showReading(const MaximaReading &r);
    // The first mouse movement over any grid reads the hints; later readings keep them.
    void loadHintsOnce();
    void applyHints();

    DeviceCommands &commands_;
    MaximaReader reader_;
    TextObject maximaNames_, peakNames_;
    MaximaHints hints_;
    bool previous_ = false;
    bool hintsLoaded_ = false;
};

} // namespace elvor
