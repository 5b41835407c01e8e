#pragma once

#include "paramfile/ParameterLoad.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Nastavit parametry..." — loading chosen groups of a parameter file into the connected device.
// exec() opens the file dialog in the folder of the last parameter file, reads the device's shape
// and the file (an error is shown and the dialog does not appear), then shows the dialog modally:
// device and file identity side by side, the security state, the 16 groups of the load (only
// those that fit the device can be ticked) and, after "Nastavit", "OK" or "Err" per group.
class TDCtiUlozELVOR : public QDialog {
    Q_OBJECT

public:
    TDCtiUlozELVOR(DeviceCommands &commands, Settings &settings, QWidget *parent = nullptr);
    ~TDCtiUlozELVOR() override;

    // File dialog, set-up and the modal dialog; Rejected when the user cancelled the file dialog
    // or the set-up failed.
    int exec() override;
    // The set-up without the file dialog (false: the error has been shown).
    bool prepare(const QString &path);
    // The progress window's caption while the archive blocks are erased.
    void setProgressCaption(std::function<void(const QString &)> caption);

    // "Nastavit": the load of the ticked groups.
    void BZapisClick();

private:
    void fill();

    DeviceCommands &commands_;
    Settings &settings_;
    std::unique_ptr<ParameterLoad> load_;
    QLabel *elvorSerial_, *elvorTyp_, *elvorCalc_;
    QLabel *fileSerial_, *fileTyp_, *fileCalc_;
    QLabel *security_;
    QListWidget *groups_;
    QPlainTextEdit *memo_;
    QPushButton *write_;
    QString caption_;
};

// The menu item "Nastavit parametry...": the dialog above.
void loadParametersInteractive(DeviceCommands &commands, Settings &settings, QWidget *parent);

} // namespace elvor
