/*
 * Dialog for one current output position. load reads the content (record plus variable names)
 * through OutputSettings, and showRecord fills the combo box, the range boxes, the inverse check
 * box and the two read-only labels, remembering in shown_ what the fields actually displayed.
 * nastavitClick builds a choice from the fields, keeps the read values wherever the user left a
 * field as shown, writes it and refreshes the slope label. openFromMenu tries load first and opens
 * the pulse output dialog of the same position instead when that load throws; load must run before
 * the dialog is used, since nastavitClick works from content_.
 */
#include "config/ui/TDIout.h"

#include "base/Help.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "config/ui/TDImpOut.h"
#include "ui/DialogTexts.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"Iout", "LPromenna", "Proměnná:"},
    {"Iout", "LRozsah", "Rozsah:"},
    {"Iout", "LAz", "až"},
    {"Iout", "LLTangent", "Strmost:"},
    {"Iout", "LLDA", "Hodnota D/A:"},
    {"Iout", "CBtangent", "inverzní průběh"},
    {"Iout", "BNastavit", "&Nastavit"},
    {"Iout", "BitBtn2", "&Přečíst"},
};

const WindowBuilder kUi(QStringLiteral("Iout"));

// Upper bound of both range boxes, and lower bound of the minimum box as -Largest; the maximum box
// starts at OutputLimits::MinRangeMax instead.
constexpr double Largest = 1e12;

QString decimal(double v)
{
    // Up to 7 significant digits in 'g' form, so large or tiny values switch to exponent notation;
    // only the '.' is then swapped for the locale separator, e.g. 0.0125 becomes "0,0125" where
    // the separator is a comma.
    QString s = QString::number(v, 'g', 7);
    s.replace(QLatin1Char('.'), Locale::current().decimalSeparator());
    return s;
}

// A value left as the field showed it goes back as read, also when the field had to round it or
// bring it into its range.
double keptOr(double read, const QDoubleSpinBox *box, double shownValue)
{
    // Example: the record holds 12.345678, the box with 4 decimals shows 12.3457 and shown_ holds
    // 12.3457; untouched, the box still equals shownValue, so 12.345678 is written back rather
    // than the rounded value.
    return box->value() == shownValue ? read : box->value();
}

} // namespace

TDIout::TDIout(DeviceCommands &commands, int position, QWidget *parent)
    : QDialog(parent), logic_(commands), position_(position)
{
    kUi.nameWindow(this, "TDIout");
    variable_ = kUi.named<QComboBox>("CBup", this);
    min_ = kUi.named<QDoubleSpinBox>("CEMin", this);
    // Four decimals is why a read value can be rounded on display, which keptOr compensates for.
    min_->setDecimals(4);
    min_->setRange(-Largest, Largest);
    max_ = kUi.named<QDoubleSpinBox>("CEMax", this);
    max_->setDecimals(4);
    max_->setRange(OutputLimits::MinRangeMax, Largest);
    inverse_ = kUi.named<QCheckBox>("CBtangent", this);
    tangent_ = kUi.label("LTangent", this);
    da_ = kUi.label("LDA", this);
    auto *nastavit = kUi.named<QPushButton>("BNastavit", this);
    // None of the buttons is auto-default, so Enter in a field does not press one of them.
    nastavit->setAutoDefault(false);
    auto *precist = kUi.named<QPushButton>("BitBtn2", this);
    precist->setAutoDefault(false);
    auto *help = kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    help->setAutoDefault(false);
    auto *close = kUi.closeButton("Close_BB", this);
    close->setAutoDefault(false);

    auto *range = new QHBoxLayout;
    range->addWidget(min_);
    range->addWidget(kUi.label("LAz", this));
    range->addWidget(max_);
    auto *form = new QFormLayout;
    form->addRow(kUi.label("LPromenna", this), variable_);
    form->addRow(kUi.label("LRozsah", this), range);
    form->addRow(inverse_);
    form->addRow(kUi.label("LLTangent", this), tangent_);
    form->addRow(kUi.label("LLDA", this), da_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {nastavit, precist, help, close})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    // The caption depends only on the position, so it is set once here.
    setWindowTitle(currentOutputCaption(position_));

    connect(nastavit, &QPushButton::clicked, this, &TDIout::nastavitClick);
    connect(precist, &QPushButton::clicked, this, &TDIout::precistClick);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDIout::load()
{
    // A throw here leaves content_ and all fields as they were.
    content_ = logic_.readCurrent(position_);
    variable_->clear();
    // The names go in before showRecord, so the stored variable index can be checked against the
    // filled list.
    variable_->addItems(content_.variables);
    showRecord(content_.record);
}

void TDIout::showRecord(const CurrentOutputRecord &record)
{
    const CurrentOutputChoice c = OutputSettings::choiceOf(record);
    // An index the list does not reach shows no selection, e.g. variable 5 with four names gives
    // -1.
    variable_->setCurrentIndex(c.variable < variable_->count() ? c.variable : -1);
    inverse_->setChecked(c.inverse);
    min_->setValue(c.min);
    max_->setValue(c.max);
    // setValue may clamp or round, so shown_ takes min and max back from the boxes rather than
    // from c.
    shown_ = c;
    shown_.min = min_->value();
    shown_.max = max_->value();
    tangent_->setText(decimal(record.tangent()));
    da_->setText(decimal(record.converterValue()));
}

void TDIout::nastavitClick()
{
    // Compared against the record last read or written, not against a fresh device read.
    const CurrentOutputChoice read = OutputSettings::choiceOf(content_.record);
    CurrentOutputChoice c;
    // With nothing selected the variable stays as read.
    c.variable = variable_->currentIndex() < 0 ? read.variable : variable_->currentIndex();
    c.min = keptOr(read.min, min_, shown_.min);
    c.max = keptOr(read.max, max_, shown_.max);
    c.inverse = inverse_->isChecked();
    try {
        // The record returned by the write replaces the stored one, so a later write keeps values
        // against it; only the slope label is refreshed, the D/A label keeps its read value.
        content_.record = logic_.write(content_, c);
        tangent_->setText(decimal(content_.record.tangent()));
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TDIout::precistClick()
{
    try {
        load();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TDIout::openFromMenu(DeviceCommands &commands, int position, QWidget *parent)
{
    {
        // Kept in its own block so this dialog is destroyed before the pulse dialog is built.
        TDIout current(commands, position, parent);
        bool loaded = true;
        try {
            current.load();
        } catch (const ElvorError &) {
            // No current output at this position: it is a pulse output.
            loaded = false;
        }
        // Any ElvorError from load counts as "no current output here", including link errors.
        if (loaded) {
            current.exec();
            return;
        }
    }
    TDImpOut pulse(commands, position, parent);
    // The pulse dialog goes through execLoaded, which does its own loading and error handling.
    execLoaded(pulse);
}

} // namespace elvor
