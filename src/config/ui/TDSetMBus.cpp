/*
 * Edits the M-Bus or ModBus telegram of one serial line by moving catalogue items between two
 * lists. ListPairEditor displays logic_ and calls setButtons after changes, which enables both
 * write buttons exactly when logic_.canWrite() allows it. load reads the catalogue and the line's
 * telegram and redraws the lists. One button writes the telegram bytes to this line, the other
 * writes the same bytes to the paired line.
 */
#include "config/ui/TDSetMBus.h"

#include "base/Errors.h"
#include "base/Texts.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QPushButton>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetMBus", "Caption", "M-Bus telegram - nastavení"},
    {"SetMBus", "ModBus", "ModBus telegram - nastavení"},
    {"SetMBus", "Kdispozici", "K dispozici (nezobrazují se)"},
    {"SetMBus", "Vybrane", "Vytvořený seznam"},
    {"SetMBus", "Nastavit2", "Druhou linku %s nastavit stejně"},
};

const WindowBuilder kUi(QStringLiteral("SetMBus"));

} // namespace

TDSetMBus::TDSetMBus(DeviceCommands &commands, TelegramProtocol protocol, int line, QWidget *parent)
    : QDialog(parent), commands_(commands), protocol_(protocol), line_(line)
{
    kUi.nameWindow(this, "TDSetMBus");

    // The editor is created before the buttons exist, so its callback can run while nastavit_ is
    // still null.
    lists_ = std::make_unique<ListPairEditor>(logic_, kUi, this, [this] { setButtons(); });
    nastavit_ = dialogButton(kUi, "BNastavit", registeredText(QStringLiteral("MenuUser"), QStringLiteral("Nastavit")), this);
    // Two lines: the placeholder of the text becomes the line break.
    nastavitDruhou_ = dialogButton(kUi, "BNastavitDruhouLinku",
                                   formatText(kUi.text("Nastavit2"), {QStringLiteral("\n")}), this);
    // The buttons are listed in the order they appear in the editor's button row.
    lists_->arrange(kUi.label("Kdispozici", this), kUi.label("Vybrane", this), {nastavitDruhou_, nastavit_}, HelpTopic);

    kUi.applyTexts(this);
    setWindowTitle(kUi.text(protocol_ == TelegramProtocol::MBus ? "Caption" : "ModBus") + QLatin1Char(' ')
                   + telegramLineLetter(line_));

    connect(nastavit_, &QPushButton::clicked, this, [this] { write(line_); });
    connect(nastavitDruhou_, &QPushButton::clicked, this, [this] { write(pairedTelegramLine(line_)); });
    // Shows empty lists until load fills logic_.
    lists_->show(-1, -1);
}

void TDSetMBus::load()
{
    const QStringList catalogue = readTelegramCatalogue(commands_);
    // Both reads finish before logic_.load, so a failure in either leaves the lists unchanged.
    const QByteArray telegram = readTelegram(commands_, protocol_, line_);
    logic_.load(catalogue, telegram);
    lists_->show(-1, -1);
}

void TDSetMBus::setButtons()
{
    if (!nastavit_)
        return;   // still being built
    nastavit_->setEnabled(logic_.canWrite());
    // Both buttons share one condition, because both send the same bytes.
    nastavitDruhou_->setEnabled(logic_.canWrite());
}

void TDSetMBus::write(int line)
{
    try {
        // The line decides the target: line_ for one button, the paired line for the other.
        writeTelegram(commands_, protocol_, line, logic_.telegramBytes());
    } catch (const ElvorError &e) {
        // The lists stay as they are, so the user can try again.
        showError(e);
    }
}

} // namespace elvor
