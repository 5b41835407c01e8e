#pragma once

#include "config/OutputSettings.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QListWidget;

namespace elvor {

class DeviceCommands;

// "Impulsní výstup n": pulses per increment of a sum, or a contact switched by chosen error
// messages.
class TDImpOut : public QDialog {
    Q_OBJECT

public:
    static constexpr int HelpTopic = 1180;

    // position: 0..3.
    TDImpOut(DeviceCommands &commands, int position, QWidget *parent = nullptr);

    // Reads the record (output 1 falls back to the older record), the error messages and the
    // sums. Errors pass on.
    void load();

private:
    PulseOutputChoice choiceFromControls() const;
    void applyMode();
    void updateRecommendation();
    void nastavitClick();

    OutputSettings logic_;
    int position_;
    PulseOutputContent content_;
    PulseOutputChoice shown_;
    QComboBox *sum_;
    QDoubleSpinBox *increment_;
    QDoubleSpinBox *width_;
    QLabel *recommendation_;
    QListWidget *messages_;
    QButtonGroup *mode_;
    QComboBox *polarity_;
    QGroupBox *pulses_;
    QGroupBox *errors_;
};

} // namespace elvor
