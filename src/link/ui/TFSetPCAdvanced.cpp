/*
 * Edits the finer line settings: direction control, RTS and DTR, the C-field bit, timeout,
 * attempts and character set. fill loads them from PcAdvancedSettings::fromSettings. The two
 * preset buttons overwrite only some fields, taking the values from a fresh PcAdvancedSettings.
 * Nastavit builds a complete PcAdvancedSettings from the fields and applies it to the settings and
 * the link. The attempts count is the exception: every change of its field is written to the
 * settings and the link at once, without Nastavit.
 */
#include "link/ui/TFSetPCAdvanced.h"

#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceLink.h"
#include "link/PcSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetPCAdv", "Caption", "Nastavení - detaily"},
    {"SetPCAdv", "LFlowControl", "Řízení směru:"},
    {"SetPCAdv", "RTS_ChB", "Zapnutí RTS"},
    {"SetPCAdv", "DTR_ChB", "Zapnutí DTR"},
    {"SetPCAdv", "CBCAlternace", "C field + 0x8?"},
    {"SetPCAdv", "LTimeout", "Timeout [ms]:"},
    {"SetPCAdv", "LMaxRetransmission", "Počet opakování:"},
    {"SetPCAdv", "HSetPCMaxRetransmission", "Počet opakování při neuspěšném čtení"},
    {"SetPCAdv", "RGCharSet", "Kódování z ELVORu"},
    {"SetPCAdv", "BOptoHlava", "&Opto hlava"},
    {"SetPCAdv", "SB485_BB", "Default"},
    {"SetPCAdv", "HSB485_BB", "Defaultní nastavení pro USB to RS485 převodník"},
    {"SetPCAdv", "BNastavit", "&Nastavit"},
};

const WindowBuilder kUi(QStringLiteral("SetPCAdv"));

} // namespace

TFSetPCAdvanced::TFSetPCAdvanced(Settings &settings, DeviceLink &link, QWidget *parent)
    : QDialog(parent), settings_(settings), link_(link)
{
    kUi.nameWindow(this, "TFSetPCAdvanced");

    flowControl_ = kUi.named<QComboBox>("FlowControl_CB", this);
    flowControl_->addItems(directionControlTexts());
    rts_ = kUi.named<QCheckBox>("RTS_ChB", this);
    dtr_ = kUi.named<QCheckBox>("DTR_ChB", this);
    cAlternace_ = kUi.named<QCheckBox>("CBCAlternace", this);
    timeout_ = kUi.named<QSpinBox>("Ttimeout_SE", this);
    // The range comes from PcAdvancedSettings and the field moves in steps of 100 ms. timeoutLeft
    // passes any typed value through roundTimeoutDown.
    timeout_->setRange(PcAdvancedSettings::MinTimeout, PcAdvancedSettings::MaxTimeout);
    timeout_->setSingleStep(100);
    attempts_ = kUi.named<QSpinBox>("SetPCMaxRetransmission", this);
    // attemptsChanged narrows this value to quint8 before passing it to the link.
    attempts_->setRange(0, PcAdvancedSettings::MaxAttempts);

    auto *charSet = kUi.named<QGroupBox>("RGCharSet", this);
    // Both buttons have charSet as parent, so Qt keeps them mutually exclusive. fill and
    // nastavitClick map win1251_ to the cyrillic flag.
    win1250_ = new QRadioButton(QStringLiteral("Win1250 (EastEurope)"), charSet);
    win1251_ = new QRadioButton(QStringLiteral("Win1251 (Russian)"), charSet);
    auto *charSetLayout = new QVBoxLayout(charSet);
    charSetLayout->addWidget(win1250_);
    charSetLayout->addWidget(win1251_);

    auto *optoHlava = kUi.named<QPushButton>("BOptoHlava", this);
    auto *usbDefault = kUi.named<QPushButton>("SB485_BB", this);
    auto *nastavit = kUi.named<QPushButton>("BNastavit", this);
    nastavit->setDefault(true);
    auto *close = kUi.closeButton("Close_BB", this);

    auto *form = new QFormLayout;
    form->addRow(kUi.label("LFlowControl", this), flowControl_);
    form->addRow(rts_);
    form->addRow(dtr_);
    form->addRow(cAlternace_);
    form->addRow(kUi.label("LTimeout", this), timeout_);
    form->addRow(kUi.label("LMaxRetransmission", this), attempts_);
    auto *presets = new QHBoxLayout;
    presets->addWidget(optoHlava);
    presets->addWidget(usbDefault);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nastavit);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(charSet);
    layout->addLayout(presets);
    layout->addLayout(buttons);

    kUi.applyTexts(this);
    // fill runs before the connections below, so loading the fields calls none of the handlers.
    fill();

    connect(timeout_, &QSpinBox::editingFinished, this, &TFSetPCAdvanced::timeoutLeft);
    connect(attempts_, &QSpinBox::valueChanged, this, &TFSetPCAdvanced::attemptsChanged);
    connect(optoHlava, &QPushButton::clicked, this, &TFSetPCAdvanced::optoHlavaClick);
    connect(usbDefault, &QPushButton::clicked, this, &TFSetPCAdvanced::defaultClick);
    connect(nastavit, &QPushButton::clicked, this, &TFSetPCAdvanced::nastavitClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TFSetPCAdvanced::fill()
{
    const PcAdvancedSettings a = PcAdvancedSettings::fromSettings(settings_);
    flowControl_->setCurrentIndex(a.directionIndex);
    rts_->setChecked(a.rtsOn);
    dtr_->setChecked(a.dtrOn);
    cAlternace_->setChecked(a.cFieldBit);
    timeout_->setValue(a.timeout);
    {
        // Blocked so that filling the field never reaches attemptsChanged, which would write the
        // value straight to the settings and the link.
        const QSignalBlocker block(attempts_);
        attempts_->setValue(a.attempts);
    }
    (a.cyrillic ? win1251_ : win1250_)->setChecked(true);
}

void TFSetPCAdvanced::timeoutLeft()
{
    // Connected to editingFinished, so a typed value is rounded only once the field is left or
    // Enter is pressed, not on every keystroke.
    timeout_->setValue(roundTimeoutDown(timeout_->value()));
}

void TFSetPCAdvanced::attemptsChanged(int attempts)
{
    // Taken at once, also by the link in use: a user retrying a failing read need not reopen
    // the port first.
    settings_.SetPCAdv.MaxRetransmission = attempts;
    link_.setMaxRetransmission(static_cast<quint8>(attempts));
}

void TFSetPCAdvanced::optoHlavaClick()
{
    // A fresh record serves only to carry the preset. The field's attempts are copied in, and the
    // preset's direction, RTS, DTR and timeout are then shown. The C-field bit, the character set
    // and the attempts field keep their current state, and nothing is stored until Nastavit.
    PcAdvancedSettings a;
    a.attempts = attempts_->value();
    a.presetOpticalHead();
    flowControl_->setCurrentIndex(a.directionIndex);
    rts_->setChecked(a.rtsOn);
    dtr_->setChecked(a.dtrOn);
    timeout_->setValue(a.timeout);
}

void TFSetPCAdvanced::defaultClick()
{
    PcAdvancedSettings a;
    a.presetUsbConverter();
    flowControl_->setCurrentIndex(a.directionIndex);
    rts_->setChecked(a.rtsOn);
    dtr_->setChecked(a.dtrOn);
    // setValue emits valueChanged when the number changes, so the preset attempts reach the
    // settings and the link at once through attemptsChanged. The other preset values wait for
    // Nastavit.
    attempts_->setValue(a.attempts);
    timeout_->setValue(a.timeout);
}

void TFSetPCAdvanced::nastavitClick()
{
    PcAdvancedSettings a;
    // An index of -1 (nothing selected) becomes direction 0.
    a.directionIndex = qMax(0, flowControl_->currentIndex());
    a.rtsOn = rts_->isChecked();
    a.dtrOn = dtr_->isChecked();
    a.cFieldBit = cAlternace_->isChecked();
    // The value the field keeps when it is left, also when the button is reached by a key.
    a.timeout = roundTimeoutDown(timeout_->value());
    a.attempts = attempts_->value();
    a.cyrillic = win1251_->isChecked();
    // Applied to both the settings and the link before the dialog closes with accept.
    a.apply(settings_, link_);
    accept();
}

} // namespace elvor
