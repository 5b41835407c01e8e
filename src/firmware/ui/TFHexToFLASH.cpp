/*
 * A dialog that loads a firmware file into a FirmwareImage, shows the file as text in a one-column
 * table, sets six option check boxes from the image's option byte and uploads the image through
 * FirmwareUpload. chooseFile() is the only method that sets or clears image_, and the upload
 * button stays disabled while image_ is empty. upload() reads the options straight from the check
 * boxes, so the boxes as they stand when the button is pressed go into the command.
 */
#include "firmware/ui/TFHexToFLASH.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "firmware/FirmwareUpload.h"
#include "link/DeviceCommands.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

// The check boxes' captions are the language defaults of the section.
const TextRegistration kTexts{
    {"BinToHex", "Caption", "Nahrání BIN souboru do ELVORu"},
    {"BinToHex", "OD1Title", "Otevření BIN souboru"},
    {"BinToHex", "OD1Filter", "BIN soubor"},
    {"BinToHex", "CekatNaReset", "Data byla uspěšně zapsána"},
    {"BinToHex", "Nahrat", "&Nahrát"},
    {"BinToHex", "HPrecist", "Nahrát data do Flash ELVORu"},
    {"BinToHex", "BootReset", "&Reset(!)"},
    {"BinToHex", "HBootReset", "Přerušení nahrávání aplikace..."},
    {"BinToHex", "TestovatHWkompatibilitu", "Testovat FW/HW kompatibilitu"},
    {"BinToHex", "ZachovatAD", "Zachovat nastavení převodníku"},
    {"BinToHex", "ZachovatHlavniKonfiguraci", "Zachovat konfiguraci (adresa, rychlost, kontrast, ...)"},
    {"BinToHex", "ZachovatVsechnaFRAMData", "Zachovat FRAM data (konfiguraci, sumy, log, ...)"},
    {"BinToHex", "ZachovatVsechnaExterniData", "Zachovat všechna externí data"},
    {"BinToHex", "ValidovatExterniPamet", "Validovat externi data (nahraváni bude pomalejši)"},
    {"BinToHex", "proudovy", "proudový"},
    {"BinToHex", "NahravaniSoubor", "Load : "},
};

// Control names whose key in the section is another one.
const WindowBuilder kUi(QStringLiteral("BinToHex"),
                        {{QStringLiteral("BNahrat"), QStringLiteral("Nahrat")},
                         {QStringLiteral("Label1"), QStringLiteral("CekatNaReset")},
                         {QStringLiteral("TestovatKompatibilituVstupu"), QStringLiteral("TestovatHWkompatibilitu")},
                         {QStringLiteral("ZachovatKonfigPrevodniku"), QStringLiteral("ZachovatAD")}});

// The order matches the Subcode bits: box i stands for bit 25 + i, as bitOf() computes.
constexpr const char *kBoxNames[6] = {"TestovatKompatibilituVstupu", "ZachovatKonfigPrevodniku",
                                      "ZachovatHlavniKonfiguraci",   "ZachovatVsechnaFRAMData",
                                      "ZachovatVsechnaExterniData",  "ValidovatExterniPamet"};

quint32 bitOf(size_t box)
{
    // Box 0 gives 0x02000000 (bit 25), box 3 gives 0x10000000 (KeepFram) and box 5 gives
    // 0x40000000 (bit 30).
    return 0x02000000u << box;
}

} // namespace

TFHexToFLASH::TFHexToFLASH(Settings &settings, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), settings_(settings), commands_(commands)
{
    kUi.nameWindow(this, "TFHexToFLASH");
    auto *speed = kUi.named<QToolButton>("SpeedButton1", this);
    speed->setText(QStringLiteral("..."));
    edit1_ = kUi.named<QLineEdit>("Edit1", this);
    edit1_->setReadOnly(true);
    metadata_ = kUi.named<QTableWidget>("Metadata", this);
    metadata_->setColumnCount(1);
    metadata_->horizontalHeader()->setVisible(false);
    metadata_->horizontalHeader()->setStretchLastSection(true);
    metadata_->verticalHeader()->setVisible(false);
    metadata_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    options_ = kUi.named<QWidget>("PanelOptions", this);
    auto *optionLayout = new QVBoxLayout(options_);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = kUi.named<QCheckBox>(kBoxNames[i], options_);
        // All boxes start disabled, as does the upload button, until chooseFile() accepts a file.
        boxes_[i]->setEnabled(false);
        optionLayout->addWidget(boxes_[i]);
    }
    nahrat_ = kUi.named<QPushButton>("BNahrat", this);
    nahrat_->setEnabled(false);
    bootReset_ = kUi.named<QPushButton>("BootReset", this);
    label1_ = kUi.label("Label1", this);
    label1_->setVisible(false);
    auto *close = kUi.closeButton("BClose", this);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edit1_);
    fileRow->addWidget(speed);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label1_);
    buttons->addStretch();
    buttons->addWidget(bootReset_);
    buttons->addWidget(nahrat_);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(metadata_, 1);
    layout->addWidget(options_);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    resize(640, 480);

    connect(speed, &QToolButton::clicked, this, &TFHexToFLASH::speedButtonClick);
    connect(nahrat_, &QPushButton::clicked, this, &TFHexToFLASH::upload);
    connect(bootReset_, &QPushButton::clicked, this, &TFHexToFLASH::bootResetClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFHexToFLASH::speedButtonClick()
{
    // The dialog starts from the file remembered in the settings; a cancelled dialog returns an
    // empty path and changes nothing.
    const QString path = prompter().openFileName(kUi.text("OD1Title"), settings_.BIN.File,
                                                 kUi.text("OD1Filter") + QStringLiteral(" (*.bin)"));
    if (!path.isEmpty())
        chooseFile(path);
}

bool TFHexToFLASH::chooseFile(const QString &path)
{
    try {
        // load() throws InputError before any widget changes, so for a refused file only the catch
        // below touches the dialog.
        FirmwareImage image = FirmwareImage::load(path);
        edit1_->setText(path.toLower());
        const QStringList lines = image.textLines();
        metadata_->setRowCount(int(lines.size()));
        for (int i = 0; i < lines.size(); ++i)
            metadata_->setItem(i, 0, new QTableWidgetItem(lines.at(i)));
        // The path is remembered only for an accepted file.
        settings_.BIN.File = path;
        // The user's four options are enabled when the image allows it; the FRAM and external-data
        // options, and all six when it does not, are what the image presets.
        const quint32 preset = image.presetOptions();
        for (size_t i = 0; i < boxes_.size(); ++i) {
            const quint32 bit = bitOf(i);
            const bool userOption = image.optionsEditable() && (bit & FirmwareImage::UserOptions);
            boxes_[i]->setEnabled(userOption);
            // An enabled box keeps the user's earlier tick and is also ticked where the image
            // presets the bit; a disabled box shows exactly the preset. With an editable image and
            // option byte 0x12, box 0 is enabled and ticked, box 3 is disabled and ticked, and box
            // 4 is disabled and unticked.
            boxes_[i]->setChecked(userOption ? boxes_[i]->isChecked() || (preset & bit) : (preset & bit) != 0);
        }
        // The image is moved in only after every widget has been set.
        image_ = std::move(image);
        nahrat_->setEnabled(true);
        return true;
    } catch (const InputError &e) {
        // A refused file leaves nothing to upload, also not the image chosen before.
        image_.reset();
        nahrat_->setEnabled(false);
        for (QCheckBox *b : boxes_)
            b->setEnabled(false);
        // A file that exists but was refused still shows its path; for a missing file, the
        // previous text stays.
        if (QFileInfo(path).isFile())
            edit1_->setText(path.toLower());
        showError(e);
        return false;
    }
}

quint32 TFHexToFLASH::checkedOptions() const
{
    quint32 options = 0;
    // Disabled boxes count too; they mirror the image's preset bits.
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked())
            options |= bitOf(i);
    return options;
}

void TFHexToFLASH::setBusy(bool busy)
{
    // The options panel and the upload button are locked while an upload runs; afterwards the
    // button comes back only if an image is held.
    options_->setEnabled(!busy);
    nahrat_->setEnabled(!busy && image_.has_value());
}

void TFHexToFLASH::upload()
{
    if (!image_)
        return;
    // The caption callback is optional; without one, the upload runs without setting a caption.
    if (progressCaption_)
        progressCaption_(kUi.text("NahravaniSoubor") + QFileInfo(edit1_->text()).fileName());
    // The success label is hidden first and shown again only when uploadOfferingRepeat() returns
    // true; answering no to the repeat question leaves it hidden and shows no further error.
    label1_->setVisible(false);
    setBusy(true);
    try {
        if (FirmwareUpload(commands_).uploadOfferingRepeat(*image_, checkedOptions(), prompter()))
            label1_->setVisible(true);
    } catch (const ElvorError &e) {
        // The busy state is undone before the error is shown.
        setBusy(false);
        showError(e);
        return;
    }
    setBusy(false);
}

void TFHexToFLASH::bootResetClick()
{
    try {
        // An error of the reset request is shown, but the dialog's state does not change.
        FirmwareUpload(commands_).bootReset();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
