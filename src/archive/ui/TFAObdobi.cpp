/*
 * Lets the user choose a time period for record removal, or everything, through a PeriodControls
 * widget. The last choice is restored from the settings section ParDBFErase with the current
 * date-time as reference. It is written back there on every close, whether by confirm or by close.
 * After the dialog closes, the caller reads the start, the end and whether the whole table was
 * chosen.
 */
#include "archive/ui/TFAObdobi.h"

#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "archive/ui/PeriodControls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const elvor::TextRegistration texts{
    {"AObdobi", "Caption", "Odstranění záznamů z databáze"},
    {"AObdobi", "BVyber", "Odstranit"},
    {"AObdobi", "BClose", "&Zavřít"},
};

const WindowBuilder kUi(QStringLiteral("AObdobi"));

} // namespace

TFAObdobi::TFAObdobi(Settings &settings, QWidget *parent) : QDialog(parent), settings_(settings)
{
    kUi.nameWindow(this, "TFAObdobi");
    auto *layout = new QVBoxLayout(this);
    period_ = new PeriodControls(false, this);
    layout->addWidget(period_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // The caption is set by applyTexts from the "BVyber" key. setConfirmText can replace it
    // afterwards.
    confirm_ = kUi.named<QPushButton>("BVyber", this);
    confirm_->setDefault(true);
    auto *close = kUi.named<QPushButton>("BClose", this);
    buttons->addWidget(confirm_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    kUi.applyTexts(this);

    PeriodSelection p;
    // Stored choices are resolved against the current date-time at the moment the dialog is built.
    p.loadDialogSettings(settings_.ParDBFErase, QDateTime::currentDateTime());
    period_->setPeriod(p);
}

void TFAObdobi::setConfirmText(const QString &text)
{
    confirm_->setText(text);
}

QDateTime TFAObdobi::resultStart() const
{
    return period_->period().resultStart();
}

QDateTime TFAObdobi::resultEnd() const
{
    return period_->period().resultEnd();
}

bool TFAObdobi::wholeTable() const
{
    return period_->period().kind() == PeriodSelection::All;
}

// done() runs for accept and reject alike, so the period is saved even when the user closes
// without confirming.
void TFAObdobi::done(int result)
{
    period_->period().saveDialogSettings(settings_.ParDBFErase);
    QDialog::done(result);
}

} // namespace elvor
