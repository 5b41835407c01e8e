/*
 * Edits the two lines of the circuit name and the display encoding. load reads the name using the
 * encoding stored in the settings, fills both line edits and replaces the encoding list with the
 * names the device reports. write sends the typed lines with the selected encoding index, then
 * shows the lines as they were actually sent, which may differ from what was typed. The settings
 * are only read here, never changed.
 */
#include "config/ui/TDNazevOkruhu.h"

#include "base/Errors.h"
#include "base/Settings.h"
#include "config/CircuitNameSettings.h"
#include "config/ui/ListPairEditor.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"NazevOkruhu", "Caption", "Název okruhu"},
    {"NazevOkruhu", "LRadek1", "1. řádek"},
    {"NazevOkruhu", "LRadek2", "2. řádek"},
    {"NazevOkruhu", "LKodovani", "Kódování"},
    {"NazevOkruhu", "HCBKodovani", "Pro korektní zobrazení na ELVORu vyberte aktuální kodování"},
    {"NazevOkruhu", "BNastavit", "&Nastavit"},
};

const WindowBuilder kUi(QStringLiteral("NazevOkruhu"));

} // namespace

TDNazevOkruhu::TDNazevOkruhu(const Settings &settings, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), settings_(settings), commands_(commands)
{
    kUi.nameWindow(this, "TDNazevOkruhu");
    l1_ = kUi.named<QLineEdit>("L1", this);
    l2_ = kUi.named<QLineEdit>("L2", this);
    encoding_ = kUi.named<QComboBox>("CBKodovani", this);
    encoding_->setToolTip(kUi.text("HCBKodovani"));
    auto *nastavit = dialogButton(kUi, "BNastavit", kUi.text("BNastavit"), this);
    auto *close = kUi.closeButton("BClose", this);
    close->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(kUi.label("LRadek1", this), l1_);
    form->addRow(kUi.label("LRadek2", this), l2_);
    form->addRow(kUi.label("LKodovani", this), encoding_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nastavit);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    kUi.applyTexts(this);

    connect(nastavit, &QPushButton::clicked, this, &TDNazevOkruhu::write);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDNazevOkruhu::load()
{
    // The stored encoding setting is passed in for the read; the result carries the name, the
    // encoding names and the current encoding index.
    const CircuitNameDevice d = readCircuitName(commands_, settings_.NazevOkruhu.Kodovani);
    l1_->setText(d.name.line1);
    l2_->setText(d.name.line2);
    // Cleared first, so a repeated load does not append the encodings twice.
    encoding_->clear();
    encoding_->addItems(d.encodings);
    encoding_->setCurrentIndex(d.encoding);
}

void TDNazevOkruhu::write()
{
    try {
        const CircuitName sent = writeCircuitName(commands_, CircuitName{l1_->text(), l2_->text()},
                                                  qMax(0, encoding_->currentIndex()), encoding_->count());
        // The fields take the returned lines, so the user sees exactly what the device received.
        l1_->setText(sent.line1);
        l2_->setText(sent.line2);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
