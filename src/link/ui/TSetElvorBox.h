#pragma once

#include "device/ElvorSettings.h"

#include <QDateTime>
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Nastavení Elvoru": the device's display language and text encoding, display timing, clock
// correction and setting, battery state and the two password buttons.
class TSetElvorBox : public QDialog {
    Q_OBJECT

public:
    TSetElvorBox(Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);

    // Reads what the dialog shows. Link and device errors pass on (execLoaded shows them and does
    // not open the dialog).
    void load();
    // Where "Nastavit podle PC" takes the time from (the PC's clock).
    void setClockSource(std::function<QDateTime()> now) { now_ = std::move(now); }

private:
    void fillFromRecord();
    void showClock(PkTime clock);
    void nastavitClick();
    void nastavitCasClick();
    void datumEdited(const QString &text);
    void dlePcClicked();
    void passwordClick(quint32 subcode);

    Settings &settings_;
    DeviceCommands &commands_;
    ElvorSettings logic_;
    DeviceSettingsRecord record_;
    std::function<QDateTime()> now_;

    QCheckBox *dlePc_;
    QComboBox *jazyk_;
    QComboBox *kodovani_;
    QSpinBox *kalibr_;
    QComboBox *kompenzace_;
    QCheckBox *letniZimni_;
    QCheckBox *menuRotation_;
    QSpinBox *kontrast_;
    QComboBox *podsvetleni_;
    // The five periods: the field, its control and the value the control showed after reading.
    struct PeriodField {
        quint32 DeviceSettingsRecord::*field;
        QDoubleSpinBox *box;
        double shown;
    };
    std::array<PeriodField, 5> periods_;
    int shownContrast_ = 0;
    QGroupBox *baterie_;
    QLabel *bat_;
    QLabel *trtc_;
    QLabel *batTime_;
    QLabel *casDat_;
    QLineEdit *cas_;
    QLineEdit *dat_;
    QComboBox *den_;
};

} // namespace elvor
