#include "link/ui/TNastHeslo.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowTexts.h"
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

QString t(const char *key)
{
    return registeredText("SetHeslo", key);
}

} // namespace

TNastHeslo::TNastHeslo(DeviceCommands &commands, quint32 subcode, QWidget *parent)
    : QDialog(parent), change_(commands, subcode)
{
    setObjectName(QStringLiteral("TNastHeslo"));
    heslo_ = new QLineEdit(this);
    heslo_->setObjectName(QStringLiteral("EHeslo"));
    // A password is never shown on the screen.
    heslo_->setEchoMode(QLineEdit::Password);
    heslo_->setMaxLength(8);
    napis_ = new QLabel(this);
    napis_->setObjectName(QStringLiteral("LNapis"));
    auto *minula = new QLabel(t("LMinulaZmena"), this);
    minula->setObjectName(QStringLiteral("LMinulaZmena"));
    casDat_ = new QLabel(this);
    casDat_->setObjectName(QStringLiteral("PCasDat"));
    auto *znaky4 = new QLabel(t("Znaky4"), this);
    znaky4->setObjectName(QStringLiteral("Label2"));
    auto *znaky8 = new QLabel(t("Znaky8"), this);
    znaky8->setObjectName(QStringLiteral("Label3"));
    auto *ok = new QPushButton(t("BOk"), this);
    ok->setObjectName(QStringLiteral("BOk"));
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

    applyWindowTexts(this, QStringLiteral("SetHeslo"), {{QStringLiteral("Label2"), QStringLiteral("Znaky4")},
                                                        {QStringLiteral("Label3"), QStringLiteral("Znaky8")}});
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
    const QString typed = heslo_->text();
    heslo_->clear();
    PasswordChange::StepResult r;
    try {
        r = change_.step(typed);
    } catch (const ElvorError &e) {
        showError(e);
        return;
    }
    showStatus(r.status);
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
