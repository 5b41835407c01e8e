#pragma once

#include "archive/BoardTestLog.h"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace elvor {

class DeviceCommands;

// The two logging windows of the board tests: each takes rows of device values into dBASE
// tables, once ("Jednou") or with a timer. `ThreeTables` ("Elv29 ") writes the system variables,
// sums and instantaneous variables into three tables; `OneTable` ("Elvor 29 1 soubor") writes a
// described row with the user sums too into one table and lets the user choose the columns shown.
class TFBoardTest : public QDialog {
    Q_OBJECT

public:
    enum class Kind { ThreeTables, OneTable };

    TFBoardTest(Kind kind, DeviceCommands &commands, QWidget *parent = nullptr);
    ~TFBoardTest() override;

    // Reads the device's names and opens (or creates) the table(s) at path; errors pass on.
    void openTable(const QString &path);
    // Asks for the table ("Test 29", in the program's folder); false when cancelled or failed
    // (the error was shown).
    bool chooseTable();
    // "Jednou": one row now; a failure colours the strip red and is shown.
    bool takeRow();
    // A period button: starts the timer with that period, or stops it when it runs with it.
    void toggleTimer(int periodMs);
    bool timerRunning() const { return timer_.isActive(); }
    QString stripColour() const { return stripColour_; }

private:
    void setStrip(const char *colour);
    void showRow(const BoardTestSample &s);
    void saveSettings();
    void applyVisibility();

    Kind kind_;
    DeviceCommands &commands_;
    BoardTestNames names_;
    std::unique_ptr<BoardTestTables> tables_;
    std::unique_ptr<BoardTestFile> file_;
    QTimer timer_;
    int periodMs_ = 0;
    QString stripColour_;

    QFrame *strip_;
    QLabel *tableName_;
    QTableWidget *rows_;
    QLineEdit *popis_ = nullptr;
    QComboBox *format_ = nullptr;
    QComboBox *alignment_ = nullptr;
    QListWidget *columns_ = nullptr;
};

} // namespace elvor
