#pragma once

#include "archive/ArchiveSetup.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
class QWidget;

namespace elvor {

class DeviceCommands;
class ItemSelection;

// "Nastavení archivace / vymazat starší záznamy": which blocks applying erases. A block whose
// layout changed is checked and cannot be unchecked; the others may be added.
class TBlokErase : public QDialog {
    Q_OBJECT

public:
    TBlokErase(const std::array<bool, 4> &forced, QWidget *parent = nullptr);
    std::array<bool, 4> marks() const;
    QCheckBox *box(int b) const { return boxes_[size_t(b)]; }

Q_SIGNALS:
    // "Vyčíst původní archivaci": the readout of the old records, opened by whoever shows this.
    void readOldRecords();

private:
    std::array<QCheckBox *, 4> boxes_{};
};

// "Parametry archivace": reads, edits and writes the device's archive configuration. The rules
// are those of ArchiveParamLogic; the window copies fields between its controls and the logic.
class TArchParam2 : public QDialog {
    Q_OBJECT

public:
    explicit TArchParam2(DeviceCommands &commands, QWidget *parent = nullptr);
    ~TArchParam2() override;

    // Link and device errors and failed checks pass on; the window is then not shown.
    void load();

    // What a test or the apply button drives.
    ArchiveParamLogic *logic() { return logic_.get(); }
    void selectBlock(int b);
    void chooseVariables();
    void chooseOperand(int condition, bool right);
    // Runs the erase question (given as a function so that a test can answer it) and writes.
    bool apply();
    // Opens the archive readout so that the old records can be saved before an erase.
    void setReadoutOpener(std::function<void(QWidget *)> open) { openReadout_ = std::move(open); }
    // The window whose caption names the block being erased (the progress window).
    void setProgressWindow(QWidget *w) { progressWindow_ = w; }
    void setEraseQuestion(std::function<std::optional<std::array<bool, 4>>(const std::array<bool, 4> &)> q)
    {
        eraseQuestion_ = std::move(q);
    }

private:
    void showBlock(int b);
    BlockForm readForm() const;
    void storeCurrent();
    void updateSpace();
    void updateEstimate();
    void updateVisibility();
    void updateConditions();
    void updateRam();

    DeviceCommands &commands_;
    std::unique_ptr<ArchiveParamLogic> logic_;
    std::unique_ptr<ItemSelection> variableSelection_;
    std::unique_ptr<ItemSelection> operandSelection_;
    std::function<std::optional<std::array<bool, 4>>(const std::array<bool, 4> &)> eraseQuestion_;
    bool showing_ = false;
    QWidget *progressWindow_ = nullptr;
    std::function<void(QWidget *)> openReadout_;

    std::array<QToolButton *, 4> blockButtons_{};
    QLineEdit *name_;
    QLabel *lastChange_, *memory_, *freeSpace_, *availRam_, *freeRam_;
    QWidget *blockPanel_;
    QCheckBox *enabled_;
    QLineEdit *fileName_;
    QComboBox *trigger_, *records_;
    QLabel *maxRecords_, *reserved_, *blockRam_;
    QCheckBox *cyclic_, *resetMaxima_;
    QGroupBox *periodGroup_;
    QSpinBox *periodValue_;
    QComboBox *unit_, *weekday_;
    QCheckBox *startSync_;
    QSpinBox *startHour_;
    QLabel *startUnit_, *estimate_;
    QGroupBox *conditionsGroup_;
    struct ConditionControls {
        QCheckBox *enabled;
        QComboBox *relop;
        QLineEdit *left, *right;
        QPushButton *chooseLeft, *chooseRight;
        QCheckBox *constant, *integer;
        QDoubleSpinBox *value;
    };
    std::array<ConditionControls, 2> conditions_{};
    QComboBox *boolCond_;
    QGroupBox *statusGroup_;
    QListWidget *statusBits_;
    std::array<QTableWidget *, 4> grids_{};
};

} // namespace elvor
