#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace elvor {

struct Settings;

// "Nastavení Meatest": the ports, speeds, functions and values of the two calibrators.
class TDSetMeatest : public QDialog {
    Q_OBJECT

public:
    explicit TDSetMeatest(Settings &settings, QWidget *parent = nullptr);

private:
    struct Calibrator {
        QCheckBox *enabled;
        QGroupBox *group;
        QComboBox *port;
        QComboBox *speed;
        QComboBox *function;
        QLineEdit *value;
    };
    void build(int n);
    void nastavitClick(int n);
    void functionChosen(int n);
    void valueTyped(int n);
    void valueEntered(int n);

    Settings &settings_;
    Calibrator c_[2];
};

} // namespace elvor
