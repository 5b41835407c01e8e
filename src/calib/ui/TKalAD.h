#pragma once

#include "calib/AdCalibrationLogic.h"
#include "calib/AdLaboratory.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QScrollBar;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace elvor {

class WindowBuilder;

// The A/D input calibration of either board: "TKalAD820D" for the older board (offset and gain
// in the device's A/D configuration record), "TKalAD829" for the 12-input board (Zero and Full
// listed for the factory). The two differ in a few columns and buttons; the rows, the sampling
// and the switches are the same.
class TKalAD : public QDialog {
    Q_OBJECT

public:
    TKalAD(AdCalibrationLogic &logic, QWidget *parent = nullptr);
    ~TKalAD() override;

    // The menu command: the older board's window when the device answers its record and a first
    // reading, else the 12-input board's window. Errors of the latter pass on.
    static void openFromMenu(DeviceCommands &commands, Settings &settings, QWidget *parent);
    // One reading at opening; errors pass on.
    void load();

    AdCalibrationLogic &logic() { return logic_; }
    bool sampling() const;
    // One timer tick (also what the running timer calls).
    void tick();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QCheckBox *check = nullptr;
        QLineEdit *etalon = nullptr;
        QLineEdit *measured = nullptr;
        QLineEdit *deviation = nullptr;
        QLineEdit *offset = nullptr;
        QLineEdit *gain = nullptr;
        QLineEdit *min = nullptr;
        QLineEdit *max = nullptr;
        QComboBox *type = nullptr;
    };
    bool older() const { return logic_.board() == AdBoard::Board820D; }
    const WindowBuilder &ui() const;
    QLineEdit *edit(const QString &name, bool readOnly = false);
    void refresh();
    void precistClick();
    void kalibrujClick();
    void nastavitClick();
    void startClick();
    void stopSampling();
    void etalonEdited(int input);
    void followCalibrator(int input);
    void listingClick();
    void setSamplingControls(bool running);
    double number(const QLineEdit *e, double fallback) const;
    // The older board's laboratory panel.
    void buildLaboratory(QLayout *layout);
    void refreshLaboratory();
    AdLaboratory::Typed laboratoryTyped() const;
    void laboratoryReread();
    void laboratorySave();
    void laboratoryCommand(quint8 bits);

    AdCalibrationLogic &logic_;
    QVector<Row> rows_;
    QPushButton *point_, *averaging_, *limits_;
    QPushButton *precist_, *kalibruj_, *nastavit_, *start_, *stop_, *nulovat_, *listingButton_ = nullptr;
    QSpinBox *target_;
    QLineEdit *count_;
    QCheckBox *meatesty_;
    QVector<QLineEdit *> gains_;
    QLineEdit *vref_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
    QTimer *timer_;
    bool refreshing_ = false;

    struct LabRow {
        QCheckBox *enabled = nullptr;
        QLineEdit *zero = nullptr, *full = nullptr, *gain = nullptr;
        QScrollBar *zeroBar = nullptr, *fullBar = nullptr, *gainBar = nullptr;
    };
    QCheckBox *labShown_ = nullptr;
    QGroupBox *lab_ = nullptr;
    QVector<LabRow> labRows_;
    QLineEdit *filter_ = nullptr;
    QScrollBar *filterBar_ = nullptr;
    QCheckBox *drdy_ = nullptr, *unipolar_ = nullptr, *currentBoost_ = nullptr, *wordLength_ = nullptr;
    QVector<QRadioButton *> commandInputs_;
};

} // namespace elvor
