#include "link/ui/TFSetPCAdvanced.h"

#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/DialogTexts.h"
#include "ui/WindowTexts.h"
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

QString t(const char *key)
{
    return registeredText("SetPCAdv", key);
}

} // namespace

TFSetPCAdvanced::TFSetPCAdvanced(Settings &settings, DeviceLink &link, QWidget *parent)
    : QDialog(parent), settings_(settings), link_(link)
{
    setObjectName(QStringLiteral("TFSetPCAdvanced"));
    setWindowTitle(t("Caption"));

    flowControl_ = new QComboBox(this);
    flowControl_->setObjectName(QStringLiteral("FlowControl_CB"));
    flowControl_->addItems(directionControlTexts());
    rts_ = new QCheckBox(t("RTS_ChB"), this);
    rts_->setObjectName(QStringLiteral("RTS_ChB"));
    dtr_ = new QCheckBox(t("DTR_ChB"), this);
    dtr_->setObjectName(QStringLiteral("DTR_ChB"));
    cAlternace_ = new QCheckBox(t("CBCAlternace"), this);
    cAlternace_->setObjectName(QStringLiteral("CBCAlternace"));
    timeout_ = new QSpinBox(this);
    timeout_->setObjectName(QStringLiteral("Ttimeout_SE"));
    timeout_->setRange(PcAdvancedSettings::MinTimeout, PcAdvancedSettings::MaxTimeout);
    timeout_->setSingleStep(100);
    attempts_ = new QSpinBox(this);
    attempts_->setObjectName(QStringLiteral("SetPCMaxRetransmission"));
    attempts_->setRange(0, PcAdvancedSettings::MaxAttempts);
    attempts_->setToolTip(t("HSetPCMaxRetransmission"));

    auto *charSet = new QGroupBox(t("RGCharSet"), this);
    charSet->setObjectName(QStringLiteral("RGCharSet"));
    win1250_ = new QRadioButton(QStringLiteral("Win1250 (EastEurope)"), charSet);
    win1251_ = new QRadioButton(QStringLiteral("Win1251 (Russian)"), charSet);
    auto *charSetLayout = new QVBoxLayout(charSet);
    charSetLayout->addWidget(win1250_);
    charSetLayout->addWidget(win1251_);

    auto *optoHlava = new QPushButton(t("BOptoHlava"), this);
    optoHlava->setObjectName(QStringLiteral("BOptoHlava"));
    auto *usbDefault = new QPushButton(t("SB485_BB"), this);
    usbDefault->setObjectName(QStringLiteral("SB485_BB"));
    usbDefault->setToolTip(t("HSB485_BB"));
    auto *nastavit = new QPushButton(t("BNastavit"), this);
    nastavit->setObjectName(QStringLiteral("BNastavit"));
    nastavit->setDefault(true);
    auto *close = new QPushButton(langText(QStringLiteral("Common"), QStringLiteral("Close"), QStringLiteral("&Zavřít")), this);
    close->setObjectName(QStringLiteral("Close_BB"));
    close->setToolTip(langText(QStringLiteral("Common"), QStringLiteral("HClose"), QStringLiteral("Zavření okna")));

    auto *form = new QFormLayout;
    auto *lFlow = new QLabel(t("LFlowControl"), this);
    lFlow->setObjectName(QStringLiteral("LFlowControl"));
    form->addRow(lFlow, flowControl_);
    form->addRow(rts_);
    form->addRow(dtr_);
    form->addRow(cAlternace_);
    auto *lTimeout = new QLabel(t("LTimeout"), this);
    lTimeout->setObjectName(QStringLiteral("LTimeout"));
    form->addRow(lTimeout, timeout_);
    auto *lAttempts = new QLabel(t("LMaxRetransmission"), this);
    lAttempts->setObjectName(QStringLiteral("LMaxRetransmission"));
    form->addRow(lAttempts, attempts_);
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

    applyWindowTexts(this, QStringLiteral("SetPCAdv"));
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
        const QSignalBlocker block(attempts_);
        attempts_->setValue(a.attempts);
    }
    (a.cyrillic ? win1251_ : win1250_)->setChecked(true);
}

void TFSetPCAdvanced::timeoutLeft()
{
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
    attempts_->setValue(a.attempts);
    timeout_->setValue(a.timeout);
}

void TFSetPCAdvanced::nastavitClick()
{
    PcAdvancedSettings a;
    a.directionIndex = qMax(0, flowControl_->currentIndex());
    a.rtsOn = rts_->isChecked();
    a.dtrOn = dtr_->isChecked();
    a.cFieldBit = cAlternace_->isChecked();
    // The value the field keeps when it is left, also when the button is reached by a key.
    a.timeout = roundTimeoutDown(timeout_->value());
    a.attempts = attempts_->value();
    a.cyrillic = win1251_->isChecked();
    a.apply(settings_, link_);
    accept();
}

} // namespace elvor
