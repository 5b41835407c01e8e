#pragma once

#include "model/TextObject.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// The operating-times view ("Provozní časy", language section ProvozniCasy2, not modal): one row
// per counter, its name and its days and time.
class TDProvozniCasy2 : public QWidget {
    Q_OBJECT
public:
    explicit TDProvozniCasy2(DeviceCommands &commands, QWidget *parent = nullptr);

    // Names and the counters. Link and device errors pass on.
    void load();
    static TDProvozniCasy2 *open(DeviceCommands &commands, QWidget *parent = nullptr);

    QTableWidget *SGCasy;
    QPushButton *BPrecist;
    QLabel *LPocet;

public Q_SLOTS:
    // BPrecist, a click into the grid, the grid getting the focus.
    void readValues();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readCounters();
    void loadHintsOnce();

    DeviceCommands &commands_;
    bool hintsLoaded_ = false;
};

} // namespace elvor
