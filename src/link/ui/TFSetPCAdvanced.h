#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace elvor {

class DeviceLink;
struct Settings;

// "Nastavení - detaily": direction control of the RS485 converter, timeout, attempts, C-field
// bit and the character set of device texts. The port is reopened only when the PC settings
// dialog is confirmed afterwards.
class TFSetPCAdvanced : public QDialog {
    Q_OBJECT

public:
    TFSetPCAdvanced(Settings &settings, DeviceLink &link, QWidget *parent = nullptr);

private:
    void fill();
    void timeoutLeft();
    void attemptsChanged(int attempts);
    void optoHlavaClick();
    void defaultClick();
    void nastavitClick();

    Settings &settings_;
    DeviceLink &link_;
    QComboBox *flowControl_;
    QCheckBox *rts_;
    QCheckBox *dtr_;
    QCheckBox *cAlternace_;
    QSpinBox *timeout_;
    QSpinBox *attempts_;
    QRadioButton *win1250_;
    QRadioButton *win1251_;
};

} // namespace elvor
