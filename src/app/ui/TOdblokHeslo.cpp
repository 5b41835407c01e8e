#include "app/ui/TOdblokHeslo.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/WindowTexts.h"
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
    {"SetHeslo", "Znaky4", "Elvor20 4 znaky"},
    {"SetHeslo", "Znaky8", "Elvor29 8 znaků"},
};

QString t(const char *section, const char *key, const char *czech)
{
    return langText(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromUtf8(czech));
}
} // namespace

TOdblokHeslo::TOdblokHeslo(int returnCode, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), returnCode_(returnCode), commands_(commands)
{
    setObjectName(QStringLiteral("OdblokHeslo"));
    setWindowTitle(QStringLiteral("Zadání hesla ELVORu"));
    auto *grid = new QGridLayout(this);
    LNapis1 = new QLabel(this);
    LNapis1->setObjectName(QStringLiteral("LNapis1"));
    grid->addWidget(LNapis1, 0, 0, 1, 2);
    EHeslo = new QLineEdit(this);
    EHeslo->setObjectName(QStringLiteral("EHeslo"));
    EHeslo->setEchoMode(QLineEdit::Password);
    EHeslo->setMaxLength(8);
    grid->addWidget(EHeslo, 1, 0, 2, 1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(Label2, 1, 1);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    grid->addWidget(Label3, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BOk = new QPushButton(QStringLiteral("&Ok"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BClose = new QPushButton(QStringLiteral("&Zavřít"), this);
    BClose->setObjectName(QStringLiteral("BClose"));
    BClose->setToolTip(QStringLiteral("Zavření okna"));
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

    applyWindowTexts(this, QStringLiteral("OdbHeslo"));
    LNapis1->setText(returnCode_ == RcMetroPassword ? t("OdbHeslo", "Napis6", "Zadejte metrologické heslo")
                                                    : t("OdbHeslo", "Napis3", "Zadejte heslo"));
    Label2->setText(t("SetHeslo", "Znaky4", "Elvor20 4 znaky"));
    Label3->setText(t("SetHeslo", "Znaky8", "Elvor29 8 znaků"));
    BOk->setText(t("Common", "BOk", "&Ok"));
    BClose->setText(t("Common", "Close", "&Zavřít"));
    BClose->setToolTip(t("Common", "HClose", "Zavření okna"));
    EHeslo->setFocus();
}

void TOdblokHeslo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QApplication::beep();
}

void TOdblokHeslo::BOkClick()
{
    // The typed password leaves the entry before it goes out, so it is nowhere on screen once
    // the dialog has answered.
    const QByteArray password = encodeCodePage(EHeslo->text(), commands_.link().textCodePage());
    EHeslo->clear();
    const quint32 subcode = returnCode_ == RcMetroPassword ? MetroPasswordSubcode : UserPasswordSubcode;
    try {
        commands_.sendPassword(password, subcode);
    } catch (const ElvorError &e) {
        prompter().message(Prompter::Icon::Error, e.message());
        reject();
        return;
    }
    accept();
}

bool PasswordDialogPrompt::unlock(int returnCode, DeviceCommands &commands)
{
    TOdblokHeslo dialog(returnCode, commands, parent_);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace elvor
