/*
 * Builds the modal password dialog shown when the device asks for a user or metrological password,
 * and sends what is typed. The constructor lays out the entry, two length hints and the buttons.
 * It then applies the section's texts and overrides them with the prompt chosen by the return code
 * and the shared texts. BOkClick encodes the entry in the link's code page, clears it, sends it
 * with the matching subcode and ends the dialog accepted or rejected. PasswordDialogPrompt::unlock
 * runs the dialog modally and reports whether it was accepted.
 */
#include "app/ui/TOdblokHeslo.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "device/PasswordChange.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"
#include "base/CodePage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace elvor {

namespace {
const TextRegistration texts{
    {"OdbHeslo", "Caption", "Zadání hesla ELVORu"},
    {"OdbHeslo", "Napis3", "Zadejte heslo"},
    {"OdbHeslo", "Napis6", "Zadejte metrologické heslo"},
    {"SetHeslo", "Znaky4", PasswordChange::FourCharacters},
    {"SetHeslo", "Znaky8", PasswordChange::EightCharacters},
};

const WindowBuilder kUi(QStringLiteral("OdbHeslo"));

QString text(const char *section, const char *key)
{
    return registeredText(QLatin1String(section), QLatin1String(key));
}
} // namespace

TOdblokHeslo::TOdblokHeslo(int returnCode, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), returnCode_(returnCode), commands_(commands)
{
    kUi.nameWindow(this, "OdblokHeslo");
    auto *grid = new QGridLayout(this);
    LNapis1 = kUi.label("LNapis1", this);
    grid->addWidget(LNapis1, 0, 0, 1, 2);
    EHeslo = kUi.named<QLineEdit>("EHeslo", this);
    EHeslo->setEchoMode(QLineEdit::Password);
    EHeslo->setMaxLength(8);
    // The entry spans rows 1 and 2, so both length hints sit beside it.
    grid->addWidget(EHeslo, 1, 0, 2, 1);
    Label2 = kUi.label("Label2", this);
    grid->addWidget(Label2, 1, 1);
    Label3 = kUi.label("Label3", this);
    grid->addWidget(Label3, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BOk = kUi.named<QPushButton>("BOk", text("Common", "BOk"), this);
    BClose = kUi.closeButton("BClose", this);
    // Enter in the entry sends through returnPressed alone; a default button would send twice.
    for (QPushButton *b : {BOk, BClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(BOk, &QPushButton::clicked, this, &TOdblokHeslo::BOkClick);
    connect(EHeslo, &QLineEdit::returnPressed, this, &TOdblokHeslo::BOkClick);
    connect(BClose, &QPushButton::clicked, this, &QDialog::reject);

    kUi.applyTexts(this);
    // The prompt follows the password asked for; the lengths and the buttons keep their shared
    // texts whatever the section says.
    LNapis1->setText(kUi.text(returnCode_ == RcMetroPassword ? "Napis6" : "Napis3"));
    Label2->setText(text("SetHeslo", "Znaky4"));
    Label3->setText(text("SetHeslo", "Znaky8"));
    BOk->setText(text("Common", "BOk"));
    BClose->setText(text("Common", "Close"));
    BClose->setToolTip(text("Common", "HClose"));
    EHeslo->setFocus();
}

void TOdblokHeslo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sounds once each time the dialog is shown, after the base class has handled the show.
    QApplication::beep();
}

void TOdblokHeslo::BOkClick()
{
    // The typed password leaves the entry before it goes out, so it is nowhere on screen once
    // the dialog has answered.
    const QByteArray password = encodeCodePage(EHeslo->text(), commands_.link().textCodePage());
    EHeslo->clear();
    // RcMetroPassword picks the metrological subcode; every other return code, the user-password
    // one included, sends the user subcode.
    const quint32 subcode = returnCode_ == RcMetroPassword ? MetroPasswordSubcode : UserPasswordSubcode;
    try {
        commands_.sendPassword(password, subcode);
    } catch (const ElvorError &e) {
        // Any ElvorError from the send is shown and the dialog ends rejected, so unlock reports
        // false; other exception types leave the slot uncaught here.
        prompter().message(Prompter::Icon::Error, e.message());
        reject();
        return;
    }
    accept();
}

bool PasswordDialogPrompt::unlock(int returnCode, DeviceCommands &commands)
{
    TOdblokHeslo dialog(returnCode, commands, parent_);
    // True only when BOkClick reached accept(); closing the dialog or a failed send gives false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace elvor
