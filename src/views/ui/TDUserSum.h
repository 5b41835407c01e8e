#pragma once

#include "views/ui/SumsGrid.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// The user sums dialog ("Uživatelské sumy", language section SumySet, modal): the sums of
// command 24 with a selection column; the marked rows can be set in the device one by one.
class TDUserSum : public QDialog {
    Q_OBJECT
public:
    static constexpr int SelectColumn = 3;

    explicit TDUserSum(DeviceCommands &commands, QWidget *parent = nullptr);

    // The opening reads (names, values, format codes). Link and device errors pass on.
    void load();

    QComboBox *CBFormat;
    QPushButton *BPrecti;
    QPushButton *BUlozitDoElvoru;
    QTableWidget *SGSumy;
    QLabel *LDatCas;

    bool isMarked(int row) const;

public Q_SLOTS:
    void readValues();
    // Writes the marked rows in the chosen format. Every marked value is converted first: a
    // format other than Single, Double or Extended, or a value that is not a number, is reported
    // and nothing is sent.
    void writeMarked();
    void toggleMark(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DeviceCommands &commands_;
    SumsGrid sums_;
};

} // namespace elvor
