/*
 * Shows one pulse output's settings, read through OutputSettings, and writes them back. load reads
 * the output's content and fills the controls from the choice derived from its record. applyMode
 * greys out the parts the chosen mode does not use. nastavitClick builds a choice from the
 * controls and hands it to the writer with the loaded content. choiceFromControls compares against
 * shown_, the values the fields showed after load, so fields the user did not touch return the
 * values as read.
 */
#include "config/ui/TDImpOut.h"

#include "base/Errors.h"
#include "base/Help.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ImpOut", "RGRezim", "Režim"},
    {"ImpOut", "GBImpulsy", "  Impulsy  "},
    {"ImpOut", "GBChyby", "  Chyby na které má reagovat ELVOR"},
    {"ImpOut", "LSuma", "Suma:"},
    {"ImpOut", "LImp", "xx/imp:"},
    {"ImpOut", "LSire", "Šířka impulsu [s]:"},
    {"ImpOut", "LSpinat", "Aktivní polarita výstupu:"},
    {"ImpOut", "BNastavit", "&Nastavit"},
};

const WindowBuilder kUi(QStringLiteral("ImpOut"));

// The error list reads black while it is in use and silver while the mode leaves it alone.
const QColor InUse(Qt::black);
const QColor NotInUse(0xC0, 0xC0, 0xC0);

} // namespace

TDImpOut::TDImpOut(DeviceCommands &commands, int position, QWidget *parent)
    : QDialog(parent), logic_(commands), position_(position)
{
    kUi.nameWindow(this, "TDImpOut");
    auto *rezim = kUi.named<QGroupBox>("RGRezim", this);
    mode_ = new QButtonGroup(this);
    auto *rezimLayout = new QHBoxLayout(rezim);
    const QStringList modes = pulseModeTexts();
    for (int i = 0; i < modes.size(); ++i) {
        auto *b = new QRadioButton(modes[i], rezim);
        // A mode button's id is its index in pulseModeTexts(); applyMode and choiceFromControls
        // use that id as the mode value.
        mode_->addButton(b, i);
        rezimLayout->addWidget(b);
    }

    pulses_ = kUi.named<QGroupBox>("GBImpulsy", this);
    sum_ = kUi.named<QComboBox>("CBsum", pulses_);
    increment_ = kUi.named<QDoubleSpinBox>("CEImp", pulses_);
    increment_->setDecimals(6);
    // The limits come from OutputLimits; setValue clamps any value read from the device into them.
    increment_->setRange(OutputLimits::MinIncrement, OutputLimits::MaxIncrement);
    width_ = kUi.named<QDoubleSpinBox>("CESire1", pulses_);
    width_->setDecimals(2);
    width_->setRange(OutputLimits::MinWidth, OutputLimits::MaxWidth);
    width_->setSingleStep(0.1);
    recommendation_ = kUi.label("LMax", pulses_);
    recommendation_->setWordWrap(true);
    auto *pulseForm = new QFormLayout(pulses_);
    pulseForm->addRow(kUi.label("LSuma", pulses_), sum_);
    pulseForm->addRow(kUi.label("LImp", pulses_), increment_);
    pulseForm->addRow(kUi.label("LSire", pulses_), width_);
    pulseForm->addRow(recommendation_);

    errors_ = kUi.named<QGroupBox>("GBChyby", this);
    messages_ = kUi.named<QListWidget>("RXMsg", errors_);
    auto *errorLayout = new QVBoxLayout(errors_);
    errorLayout->addWidget(messages_);

    polarity_ = kUi.named<QComboBox>("CBSpinat", this);
    polarity_->addItems(polarityTexts());
    auto *polarityRow = new QHBoxLayout;
    polarityRow->addWidget(kUi.label("LSpinat", this));
    polarityRow->addWidget(polarity_);

    auto *nastavit = kUi.named<QPushButton>("BNastavit", this);
    nastavit->setAutoDefault(false);
    auto *help = kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    help->setAutoDefault(false);
    auto *close = kUi.closeButton("Close_BB", this);
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {nastavit, help, close})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rezim);
    layout->addLayout(polarityRow);
    layout->addWidget(pulses_);
    layout->addWidget(errors_);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    setWindowTitle(pulseOutputCaption(position_));

    // idClicked comes only from clicks, so load calls applyMode itself after checking a button in
    // code.
    connect(mode_, &QButtonGroup::idClicked, this, &TDImpOut::applyMode);
    connect(increment_, &QDoubleSpinBox::valueChanged, this, &TDImpOut::updateRecommendation);
    connect(nastavit, &QPushButton::clicked, this, &TDImpOut::nastavitClick);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDImpOut::load()
{
    content_ = logic_.readPulse(position_);
    messages_->clear();
    sum_->clear();
    sum_->addItems(content_.sums);
    const PulseOutputChoice c = OutputSettings::choiceOf(content_.record, int(content_.messages.size()));
    for (int i = 0; i < content_.messages.size(); ++i) {
        auto *item = new QListWidgetItem(content_.messages[i], messages_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A message the choice holds no flag for starts unchecked, as value() returns false past
        // the end.
        item->setCheckState(c.ticked.value(i) ? Qt::Checked : Qt::Unchecked);
    }
    // A sum index the combo does not have shows no selection instead of another sum;
    // choiceFromControls then keeps the sum as read.
    sum_->setCurrentIndex(c.sum < sum_->count() ? c.sum : -1);
    increment_->setValue(c.increment);
    width_->setValue(c.widthSeconds);
    // A mode with no button leaves the checked button as it was.
    if (QAbstractButton *b = mode_->button(c.mode))
        b->setChecked(true);
    // Polarity index 1 means opening and 0 anything else; choiceFromControls maps it back the same
    // way.
    polarity_->setCurrentIndex(c.opening ? 1 : 0);
    shown_ = c;
    // shown_ keeps the values after the spin boxes clamped them, so an out-of-range value from the
    // device does not count as a user change. Example: a width above MaxWidth shows as MaxWidth;
    // if the user leaves it, the read width is written back.
    shown_.increment = increment_->value();
    shown_.widthSeconds = width_->value();
    // setChecked emits no idClicked, and setValue signals only when the value changes, so both
    // updates run here directly.
    applyMode();
    updateRecommendation();
}

void TDImpOut::applyMode()
{
    const int mode = mode_->checkedId();
    // With no button checked (id -1) both the pulse group and the message list are disabled.
    pulses_->setEnabled(mode == PulseOutputRecord::Pulses);
    const bool errorsInUse = mode == PulseOutputRecord::ErrorState;
    messages_->setEnabled(errorsInUse);
    for (int i = 0; i < messages_->count(); ++i)
        messages_->item(i)->setForeground(errorsInUse ? InUse : NotInUse);
}

void TDImpOut::updateRecommendation()
{
    recommendation_->setText(OutputSettings::recommendation(increment_->value()));
}

PulseOutputChoice TDImpOut::choiceFromControls() const
{
    // Values the user left as the fields showed them go back as read.
    const PulseOutputChoice read = OutputSettings::choiceOf(content_.record, messages_->count());
    PulseOutputChoice c = read;
    for (int i = 0; i < c.ticked.size(); ++i)
        c.ticked[i] = messages_->item(i)->checkState() == Qt::Checked;
    if (sum_->currentIndex() >= 0)
        c.sum = sum_->currentIndex();
    // A spin box wins only when its value differs from what load showed; the comparison is exact
    // because both values come from the same spin box.
    if (increment_->value() != shown_.increment)
        c.increment = increment_->value();
    if (width_->value() != shown_.widthSeconds)
        c.widthSeconds = width_->value();
    if (mode_->checkedId() >= 0)
        c.mode = mode_->checkedId();
    c.opening = polarity_->currentIndex() == 1;
    return c;
}

void TDImpOut::nastavitClick()
{
    try {
        // The record the writer returns replaces the loaded one, so later choices start from what
        // was written; on an error the loaded record stays and the error is shown.
        content_.record = logic_.write(content_, choiceFromControls());
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
