/*
 * Runs the calibration window for one current output and the file commands for the D/A constants.
 * All device work goes through the DaCalibration member: load reads the record, shows the 4 mA and
 * 20 mA constants and forces the output to the point chosen in the combo box. The buttons either
 * write the typed constants or correct them with daCorrect from the currents the user measured.
 * Button handlers catch and show errors, while load lets them pass to its caller. Closing releases
 * the forced output. The two free functions ask for a file path and then save or load the
 * constants.
 */
#include "calib/ui/TKalDA821.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

// The texts are keyed by the window name "KalDA821", which kUi uses for labels, tool tips, the
// caption and the file dialogs below.
const TextRegistration kTexts{
    {"KalDA821", "Caption", "Kalibrace analogového výstupu ELVOR20  "},
    {"KalDA821", "LKonstanty", "Konstanty"},
    {"KalDA821", "LNamerena", "Naměřená"},
    {"KalDA821", "LZacatek", "Začátek"},
    {"KalDA821", "LKonec", "Konec"},
    {"KalDA821", "HEZ1", "Konstanta pro 4 mA"},
    {"KalDA821", "HEK1", "Konstanta pro 20 mA"},
    {"KalDA821", "HENzac", "Změřená hodnota pro 4 mA"},
    {"KalDA821", "HENkon", "Změřená hodnota pro 20 mA"},
    {"KalDA821", "HBVnutitVystup", "Vnutit proudovému signálu výstup"},
    {"KalDA821", "BPrecist", "&Přečíst"},
    {"KalDA821", "HBPrecist", "Přečíst konstanty z ELVORu"},
    {"KalDA821", "BNastavit", "&Nastavit"},
    {"KalDA821", "HBNastavit", "Nastav do ELVORu"},
    {"KalDA821", "BKalibruj", "&Kalibruj"},
    {"KalDA821", "HBKalibruj", "Kalibruj začátek i konec rozsahu"},
};

const WindowBuilder kUi(QStringLiteral("KalDA821"));

// Builds a named spin box that accepts values from 0 to max. Its tool tip key is "H" plus the
// widget name, so "EZ1" looks up "HEZ1".
QDoubleSpinBox *spin(const char *name, int decimals, double max, QWidget *parent)
{
    auto *s = kUi.named<QDoubleSpinBox>(name, parent);
    s->setDecimals(decimals);
    s->setRange(0, max);
    s->setToolTip(kUi.text(QString(QStringLiteral("H") + QLatin1String(name))));
    return s;
}

} // namespace

TKalDA821::TKalDA821(DeviceCommands &commands, int output, QWidget *parent)
    : QDialog(parent), logic_(commands, output)
{
    kUi.nameWindow(this, "TKalDA821");
    // The constants take values from 0 to 1 with 5 decimals. The measured currents take values
    // from 0 to 100 with 7 decimals.
    zero_ = spin("EZ1", 5, 1.0, this);
    end_ = spin("EK1", 5, 1.0, this);
    measured4_ = spin("ENzac", 7, 100.0, this);
    measured20_ = spin("ENkon", 7, 100.0, this);
    point_ = kUi.named<QComboBox>("BVnutitVystup", this);
    // Index 0 is 4 mA and index 1 is 20 mA. at20mA depends on this order.
    point_->addItems({QStringLiteral("   4 mA"), QStringLiteral(" 20 mA ")});
    point_->setToolTip(kUi.text(u"HBVnutitVystup"));
    auto *precist = kUi.named<QPushButton>("BPrecist", this);
    auto *nastavit = kUi.named<QPushButton>("BNastavit", this);
    auto *kalibruj = kUi.named<QPushButton>("BKalibruj", this);
    auto *close = kUi.closeButton("BClose", this);
    // Auto-default is turned off so that pressing Enter in a spin box does not click a button that
    // writes to the device.
    for (QPushButton *b : {precist, nastavit, kalibruj}) {
        b->setAutoDefault(false);
        // Tool tip keys follow the same "H" plus name rule, so "BPrecist" looks up "HBPrecist".
        b->setToolTip(kUi.text(QString(QStringLiteral("H") + b->objectName())));
    }
    close->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(kUi.label("LKonstanty", this), 0, 1);
    grid->addWidget(kUi.label("LNamerena", this), 0, 2);
    grid->addWidget(kUi.label("LZacatek", this), 1, 0);
    grid->addWidget(zero_, 1, 1);
    grid->addWidget(measured4_, 1, 2);
    grid->addWidget(kUi.label("LKonec", this), 2, 0);
    grid->addWidget(end_, 2, 1);
    grid->addWidget(measured20_, 2, 2);
    grid->addWidget(point_, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {precist, nastavit, kalibruj, close})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    // Outputs are numbered from 1 in the title, so output 0 shows as 1. The caption's trailing
    // spaces separate it from the number.
    setWindowTitle(kUi.text(u"Caption") + QString::number(output + 1));
    // The measured fields start at the nominal currents until the user types the real readings.
    measured4_->setValue(4);
    measured20_->setValue(20);

    connect(precist, &QPushButton::clicked, this, &TKalDA821::precistClick);
    connect(nastavit, &QPushButton::clicked, this, &TKalDA821::nastavitClick);
    connect(kalibruj, &QPushButton::clicked, this, &TKalDA821::kalibrujClick);
    // activated fires only when the user picks an entry, not when the index is set in code.
    // Forcing therefore follows the user's choice.
    connect(point_, &QComboBox::activated, this, &TKalDA821::pointChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

TKalDA821::~TKalDA821() = default;   // the logic releases a forced output

bool TKalDA821::at20mA() const
{
    return point_->currentIndex() == 1;
}

void TKalDA821::showConstants()
{
    zero_->setValue(logic_.record().constant4());
    end_->setValue(logic_.record().constant20());
}

// The steps run in order: read, display, then force. An exception from the read stops the sequence
// before the fields change or the output is forced.
void TKalDA821::load()
{
    logic_.read();
    showConstants();
    logic_.force(at20mA());
}

void TKalDA821::precistClick()
{
    try {
        load();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TKalDA821::nastavitClick()
{
    try {
        // The spin box values are narrowed to float. The chosen point is passed along with them.
        logic_.setConstants(float(zero_->value()), float(end_->value()), at20mA());
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TKalDA821::kalibrujClick()
{
    const auto c = daCorrect(zero_->value(), end_->value(), measured4_->value(), measured20_->value());
    if (!c)
        return;   // equal constants: no span to correct with
    // The fields are updated before the write, so they show the corrected constants even if the
    // device write then fails.
    zero_->setValue(c->c4);
    end_->setValue(c->c20);
    // The constants as computed, not as the fields round them for display.
    try {
        logic_.setConstants(c->c4, c->c20, at20mA());
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TKalDA821::pointChosen()
{
    try {
        logic_.force(at20mA());
    } catch (const ElvorError &e) {
        showError(e);
    }
}

// Catches the error so that done can always continue to QDialog::done.
void TKalDA821::releaseReported()
{
    try {
        logic_.release();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

// However the window closes, the output returns to normal operation.
void TKalDA821::done(int result)
{
    // The release comes first, and a failed release is only shown, so the window closes anyway.
    releaseReported();
    QDialog::done(result);
}

} // namespace elvor

#include "base/Prompter.h"
#include "base/Settings.h"

#include <QFileInfo>

namespace elvor {

namespace {

const TextRegistration kFileTexts{
    {"KalDA821", "UlozitKonstanty", "Uložit D/A konstanty"},
    {"KalDA821", "NahratKonstanty", "Nahrát D/A konstanty"},
    {"KalDA821", "FiltrKonstant", "D/A konstanty (*.ini);;Všechny soubory (*.*)"},
};

QString folderOf(const Settings &settings)
{
    // Returns the folder that holds the hardware path, so "/data/hw/setup" gives "/data/hw".
    return QFileInfo(settings.AdresarHW.Adresar).absolutePath();
}

} // namespace

void saveDaConstantsInteractive(DeviceCommands &commands, Settings &settings, QWidget *)
{
    const QString path = prompter().saveFileName(kUi.text(u"UlozitKonstanty"), folderOf(settings), kUi.text(u"FiltrKonstant"));
    // An empty path means the dialog was cancelled, and nothing is read or written.
    if (path.isEmpty())
        return;
    try {
        saveDaConstants(commands, path);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void loadDaConstantsInteractive(DeviceCommands &commands, Settings &settings, QWidget *)
{
    const QString path = prompter().openFileName(kUi.text(u"NahratKonstanty"), folderOf(settings), kUi.text(u"FiltrKonstant"));
    if (path.isEmpty())
        return;
    try {
        loadDaConstants(commands, path);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
