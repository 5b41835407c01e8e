/*
 * A dialog with four block buttons, Help and Close. load reads the record count of each block.
 * eraseBlock passes that count as the progress total, so a count stays zero until load has run.
 * Each erase runs ArchiveErase::eraseInteractive inside runReported, and the progress sink's
 * window takes the captions the erase supplies.
 */
#include "archive/ui/TAMazatArchiv.h"

#include "archive/ArchiveErase.h"
#include "base/Help.h"
#include "base/Prompter.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"AMazatArchiv", "HBClose", "Zavření okna"},
};

const WindowBuilder kUi(QStringLiteral("AMazatArchiv"), {}, WindowBuilder::Lookup::NamesOnly);

} // namespace

TAMazatArchiv::TAMazatArchiv(DeviceCommands &commands, ProgressSink *progress, QWidget *parent)
    : QDialog(parent), commands_(commands), progress_(progress)
{
    kUi.nameWindow(this, "TAMazatArchiv");
    setWindowTitle(ArchiveErase::windowCaption());
    auto *layout = new QVBoxLayout(this);
    for (int k = 1; k <= 4; ++k) {
        // Button k erases block k, for k from 1 to 4; counts_ is indexed by k - 1.
        auto *b = kUi.named<QPushButton>(QStringLiteral("BBlok%1").arg(k), ArchiveErase::buttonCaption(k), this);
        // Keeps an erase button from becoming the dialog's default button when it has focus.
        b->setAutoDefault(false);
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, k] { eraseBlock(k); });
    }
    auto *help = kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    help->setAutoDefault(false);
    layout->addWidget(help);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QStringLiteral("1327")); });
    auto *close = kUi.closeButton("BClose", this);
    close->setToolTip(registeredText(QStringLiteral("AMazatArchiv"), QStringLiteral("HBClose")));
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TAMazatArchiv::load()
{
    counts_ = ArchiveErase::readRecordCounts(commands_);
}

bool TAMazatArchiv::eraseBlock(int k)
{
    bool erased = false;
    runReported([&] {
        erased = ArchiveErase::eraseInteractive(prompter(), commands_, k, counts_[size_t(k - 1)], progress_,
                                                [this](const QString &caption) {
                                                    // The caption is shown only when the progress sink
                                                    // is also a widget; otherwise it is dropped.
                                                    if (auto *w = dynamic_cast<QWidget *>(progress_))
                                                        w->setWindowTitle(caption);
                                                });
    });
    // erased stays false unless the lambda ran and eraseInteractive returned true.
    return erased;
}

} // namespace elvor
