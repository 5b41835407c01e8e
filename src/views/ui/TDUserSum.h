#pragma once

#include "model/Sums.h"
#include "views/ui/SumsGrid.h"

#include <QDialog>

class QComboBox;
class QHBoxLayout;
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
    QPushButton *BHelp;

    bool isMarked(int row) const;
    int helpTopic() const;

public Q_SLOTS:
    void readValues();
    // Writes the marked rows in the chosen format. Every marked value is converted first: a
    // format other than Single, Double or Extended, or a value that is not a number, is reported
    // and nothing is sent.
    void writeMarked();
    void toggleMark(int row);

protected:
    // The same dialog on the device's own sums (command 21), for the service dialog.
    TDUserSum(DeviceCommands &commands, quint8 code, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Converts every entry, then writes them; a failure is reported and nothing is sent.
    void writeEntries(const QList<UserSumEntry> &entries);
    QList<int> markedRows() const;

    QHBoxLayout *buttonRow_;

private:
    DeviceCommands &commands_;
    quint8 code_;
    SumsGrid sums_;
};

} // namespace elvor
