/*
 * Edits user menu number menu_ by moving pages between two lists held by UserMenuLogic. The list
 * editor gets no change callback, so the write button stays enabled. load reads the menu, shows it
 * and warns when the menu was damaged, while write sends logic_.record() to the device.
 */
#include "config/ui/TDSetMenuUser.h"

#include "base/Errors.h"
#include "base/Prompter.h"
#include "base/Texts.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QPushButton>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"MenuUser", "Caption", "Menu Uživatel %d - nastavení"},
    {"MenuUser", "Kdispozici", "K dispozici"},
    {"MenuUser", "Vybrane", "Položky menu"},
    {"MenuUser", "HNastavit", "Nastavit menu uživatel"},
};

const WindowBuilder kUi(QStringLiteral("MenuUser"));

} // namespace

TDSetMenuUser::TDSetMenuUser(DeviceCommands &commands, int menu, QWidget *parent)
    : QDialog(parent), commands_(commands), menu_(menu)
{
    kUi.nameWindow(this, "TDSetMenuUser");
    // No callback: nothing here depends on the list contents.
    lists_ = std::make_unique<ListPairEditor>(logic_.lists(), kUi, this, nullptr);
    auto *nastavit = dialogButton(kUi, "BNastavit", kUi.text("Nastavit"), this);
    nastavit->setToolTip(kUi.text("HNastavit"));
    lists_->arrange(kUi.label("Kdispozici", this), kUi.label("Vybrane", this), {nastavit}, HelpTopic);

    kUi.applyTexts(this);
    // The caption's placeholder is filled with the menu number.
    setWindowTitle(formatText(kUi.text("Caption"), {QString::number(menu_)}));

    connect(nastavit, &QPushButton::clicked, this, &TDSetMenuUser::write);
    lists_->show(-1, -1);
}

void TDSetMenuUser::load()
{
    logic_.load(readUserMenu(commands_, menu_));
    lists_->show(-1, -1);
    // The warning comes after the lists are refreshed, so the part that could be followed is
    // already shown.
    if (!logic_.intact())
        prompter().message(Prompter::Icon::Warning, UserMenuLogic::damagedText(menu_));
}

void TDSetMenuUser::write()
{
    try {
        writeUserMenu(commands_, menu_, logic_.record());
    } catch (const ElvorError &e) {
        // The lists stay as they are, so the user can try again.
        showError(e);
    }
}

} // namespace elvor
