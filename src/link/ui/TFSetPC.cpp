/*
 * Edits the link's station address, port name, speed and parity. The constructor builds the form,
 * fills it from the saved PcPortChoice and the ports found on the machine, and then wires the
 * buttons. Nastavit collects the fields into a new PcPortChoice and hands it to apply, together
 * with the settings and the link. Detaily opens the advanced dialog modally on the same settings
 * and link.
 */
#include "link/ui/TFSetPC.h"

#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceLink.h"
#include "base/Errors.h"
#include "link/PcSettings.h"
#include "link/PortSetup.h"
#include "link/ui/TFSetPCAdvanced.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Texts for this dialog, each under section SetPC and keyed by an object or text name used below.
const TextRegistration kTexts{
    {"SetPC", "Caption", "Nastavení počítače"},
    {"SetPC", "RS485_GB", "RS485"},
    {"SetPC", "LAdresa", "Adresa ELVORu:"},
    {"SetPC", "LPort", "Port:"},
    {"SetPC", "LRychlost", "Rychlost:"},
    {"SetPC", "LParita", "Parita:"},
    {"SetPC", "Nastavit_BB", "&Nastavit"},
    {"SetPC", "Advanced_BB", "&Detaily"},
};

const WindowBuilder kUi(QStringLiteral("SetPC"));

} // namespace

TFSetPC::TFSetPC(Settings &settings, DeviceLink &link, QWidget *parent)
    : QDialog(parent), settings_(settings), link_(link)
{
    kUi.nameWindow(this, "TFSetPC");

    auto *group = kUi.named<QGroupBox>("RS485_GB", this);
    address_ = kUi.named<QSpinBox>("SEAdrELVOR", group);
    // Addresses 0 to 255 are offered. addressChanged shows specialAddressText of each value in
    // popis_.
    address_->setRange(0, 255);
    popis_ = kUi.label("LPopis", group);
    port_ = kUi.named<QComboBox>("CBPort485", group);
    // The combo is editable, so a port name that enumeratePorts does not list can still be typed
    // and saved.
    port_->setEditable(true);
    speed_ = kUi.named<QComboBox>("CBRychlost", group);
    // The speed texts are right-aligned with blanks: a fixed-pitch font keeps them in a column.
    speed_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (int i = 0; i < int(SpeedTable.size()); ++i)
        speed_->addItem(speedText(i));
    parity_ = kUi.named<QComboBox>("CBParita", group);
    parity_->addItems(pcParityTexts());

    auto *grid = new QGridLayout(group);
    grid->addWidget(kUi.label("LAdresa", group), 0, 0);
    grid->addWidget(address_, 0, 1);
    grid->addWidget(popis_, 1, 1);
    grid->addWidget(kUi.label("LPort", group), 2, 0);
    grid->addWidget(port_, 2, 1);
    grid->addWidget(kUi.label("LRychlost", group), 3, 0);
    grid->addWidget(speed_, 3, 1);
    grid->addWidget(kUi.label("LParita", group), 4, 0);
    grid->addWidget(parity_, 4, 1);

    auto *nastavit = kUi.named<QPushButton>("Nastavit_BB", this);
    nastavit->setDefault(true);
    auto *advanced = kUi.named<QPushButton>("Advanced_BB", this);
    auto *close = kUi.closeButton("Close_BB", this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(advanced);
    buttons->addStretch();
    buttons->addWidget(nastavit);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    kUi.applyTexts(this);
    // popis_ is emptied after the texts are applied. addressChanged below fills it for the loaded
    // address.
    popis_->clear();

    const PcPortChoice saved = PcPortChoice::fromSettings(settings_);
    port_->addItems(DeviceLink::enumeratePorts());
    const int portIndex = port_->findText(saved.portName, Qt::MatchFixedString);   // case-insensitive
    // A saved name that matches no listed port is kept as edit text. Nastavit therefore saves it
    // again instead of silently switching to the first listed port.
    if (portIndex >= 0)
        port_->setCurrentIndex(portIndex);
    else
        port_->setEditText(saved.portName);
    // A saved index outside the list falls back to item 6. For example, -1, or a value equal to
    // count(), both give item 6.
    speed_->setCurrentIndex(saved.speedIndex >= 0 && saved.speedIndex < speed_->count() ? saved.speedIndex : 6);
    parity_->setCurrentIndex(saved.parity);
    // The connection is made before setValue, but setValue emits only on a change. A saved address
    // equal to the spin box's current value sends no signal, so addressChanged is also called
    // directly below.
    connect(address_, &QSpinBox::valueChanged, this, &TFSetPC::addressChanged);
    address_->setValue(saved.address);
    addressChanged(saved.address);

    connect(nastavit, &QPushButton::clicked, this, &TFSetPC::nastavitClick);
    connect(advanced, &QPushButton::clicked, this, &TFSetPC::advancedClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFSetPC::addressChanged(int address)
{
    popis_->setText(specialAddressText(address));
}

void TFSetPC::nastavitClick()
{
    PcPortChoice c;
    c.address = address_->value();
    // Trimmed because the combo is editable and a typed name may carry blanks.
    c.portName = port_->currentText().trimmed();
    c.speedIndex = speed_->currentIndex();
    // An index of -1 (no item chosen) becomes parity 0.
    c.parity = qMax(0, parity_->currentIndex());
    // If apply throws ElvorError, the error is shown and the dialog stays open. accept is reached
    // only when apply returns.
    try {
        c.apply(settings_, link_);
    } catch (const ElvorError &e) {
        showError(e);
        return;
    }
    accept();
}

void TFSetPC::advancedClick()
{
    // Runs modally on the stack and works on the same settings and link as this dialog.
    TFSetPCAdvanced dialog(settings_, link_, this);
    dialog.exec();
}

} // namespace elvor
