#pragma once

#include "firmware/FirmwareImage.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace elvor {

class DeviceCommands;
struct Settings;

// "Nahrání BIN souboru do ELVORu": choose an image, see its text and header, choose the options
// the image allows, upload it, or reset a loading in progress.
class TFHexToFLASH : public QDialog {
    Q_OBJECT

public:
    TFHexToFLASH(Settings &settings, DeviceCommands &commands, QWidget *parent = nullptr);

    // The file of SpeedButton1 after the open dialog (tests call it with a path); false when the
    // file was refused (the error has been shown).
    bool chooseFile(const QString &path);
    // BNahrat.
    void upload();
    // The options the check boxes give.
    quint32 checkedOptions() const;
    // Where the progress window's caption goes ("Load : " + the file name).
    void setProgressCaption(std::function<void(const QString &)> f) { progressCaption_ = std::move(f); }

private:
    void speedButtonClick();
    void bootResetClick();
    void setBusy(bool busy);

    Settings &settings_;
    DeviceCommands &commands_;
    std::optional<FirmwareImage> image_;
    std::function<void(const QString &)> progressCaption_;

    QLineEdit *edit1_;
    QTableWidget *metadata_;
    QWidget *options_;
    // In the order of the Subcode bits 25 to 30.
    std::array<QCheckBox *, 6> boxes_{};
    QPushButton *nahrat_;
    QPushButton *bootReset_;
    QLabel *label1_;
};

} // namespace elvor
