/*
 * Drives a PasswordChange one step for each click of OK or each Enter. Before each step the field
 * is emptied. The status returned by the step then sets the prompt and the date of the last
 * change, and stepDone reports the new prompt. A refused step shows its error and leaves the
 * dialog open. A finished procedure clears the prompt, shows a confirmation and accepts the
 * dialog.
 */
#include "link/ui/TNastHeslo.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "base/Errors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetHeslo", "LMinulaZmena", "Minulá změna hesla"},
    {"SetHeslo", "BOk", "OK"},
};

// The two labels of the password lengths are keyed by what they say.
const WindowBuilder kUi(QStringLiteral("SetHeslo"), {{QStringLiteral("Label2"), QStringLiteral("Znaky4")},
                                                    {QStringLiteral("Label3"), QStringLiteral("Znaky8")}});

} // namespace

TNastHeslo::TNastHeslo(DeviceCommands &commands, quint32 subcode, QWidget *parent)
    : QDialog(parent), change_(commands, subcode)
{
    kUi.nameWindow(this, "TNastHeslo");
    heslo_ = kUi.named<QLineEdit>("EHeslo", this);
    // A password is never shown on the screen.
    heslo_->setEchoMode(QLineEdit::Password);
    // At most eight characters can be typed.
    heslo_->setMaxLength(8);
    napis_ = kUi.label("LNapis", this);
    auto *minula = kUi.label("LMinulaZmena", this);
    casDat_ = kUi.label("PCasDat", this);
    auto *znaky4 = kUi.label("Label2", this);
    auto *znaky8 = kUi.label("Label3", this);
    auto *ok = kUi.named<QPushButton>("BOk", this);
    // Not auto-default, so Enter in the field is handled only by returnPressed and okClick does
    // not run twice.
    ok->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(napis_, 0, 0, 1, 2);
    grid->addWidget(heslo_, 1, 0, 2, 1);
    grid->addWidget(znaky4, 1, 1);
    grid->addWidget(znaky8, 2, 1);
    grid->addWidget(minula, 3, 0);
    grid->addWidget(casDat_, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    kUi.applyTexts(this);
    // The title depends on which password change_ handles, and it is set after applyTexts.
    setWindowTitle(PasswordChange::captionText(change_.metrological()));

    connect(ok, &QPushButton::clicked, this, &TNastHeslo::okClick);
    connect(heslo_, &QLineEdit::returnPressed, this, &TNastHeslo::okClick);
}

void TNastHeslo::load()
{
    showStatus(change_.read());
}

void TNastHeslo::showStatus(const PasswordChange::Status &status)
{
    napis_->setText(PasswordChange::promptText(status.state));
    casDat_->setText(PkTimeToText(status.lastChange));
}

void TNastHeslo::okClick()
{
    // The typed text is taken and the field emptied first, so the password is gone even when the
    // step throws.
    const QString typed = heslo_->text();
    heslo_->clear();
    PasswordChange::StepResult r;
    try {
        r = change_.step(typed);
    } catch (const ElvorError &e) {
        // A link or device failure leaves the prompt unchanged and emits no stepDone.
        showError(e);
        return;
    }
    showStatus(r.status);
    // A refused step shows the prompt for the new state, emits stepDone, then shows the error; the
    // dialog stays open for the next try.
    if (r.error) {
        Q_EMIT stepDone(napis_->text());
        prompter().message(Prompter::Icon::Error, *r.error);
        return;
    }
    if (r.done) {
        napis_->clear();
        Q_EMIT stepDone(napis_->text());
        prompter().message(Prompter::Icon::Information, PasswordChange::doneText());
        accept();
        return;
    }
    Q_EMIT stepDone(napis_->text());
}

} // namespace elvor
