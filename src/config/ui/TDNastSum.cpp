/*
 * Extends the user sums dialog in XSum mode with two buttons, placed in the button row the base
 * class built. markAll marks every row not yet marked, and zeroMarked writes the text "0" to each
 * marked row in one writeEntries call. Everything else, including the table, the marks and the
 * writing, comes from TDUserSum.
 */
#include "config/ui/TDNastSum.h"

#include "base/Help.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"NastSum", "Caption", "Sumy - nastavení"},
    {"SumySet", "Nulovat", "Nulovat vybrané"},
    {"SumySet", "HNulovat", "Vynulování všech vybraných sum"},
    {"SumySet", "VybratVse", "&Vybrat všechny"},
    {"SumySet", "HVybratVse", "Vybrání všech sum"},
};

// Maps the two button object names to their text keys, so applyTexts can label them.
const WindowBuilder kUi(QStringLiteral("SumySet"), {{QStringLiteral("BNulovat"), QStringLiteral("Nulovat")},
                                                    {QStringLiteral("BVybratVse"), QStringLiteral("VybratVse")}});

} // namespace

TDNastSum::TDNastSum(DeviceCommands &commands, QWidget *parent)
    : TDUserSum(commands, XSum, parent),
      BNulovat(kUi.named<QPushButton>("BNulovat", this)),
      BVybratVse(kUi.named<QPushButton>("BVybratVse", this))
{
    setObjectName(QStringLiteral("TDNastSum"));
    setWindowTitle(registeredText(QStringLiteral("NastSum"), QStringLiteral("Caption")));
    BNulovat->setAutoDefault(false);
    BVybratVse->setAutoDefault(false);
    // The select-all button has no hint key of its own: a language file's zeroing hint serves
    // it too, else it says what it does.
    const bool translated = currentLanguage().contains(QStringLiteral("SumySet"), QStringLiteral("HNulovat"));
    BVybratVse->setToolTip(translated ? registeredText(QStringLiteral("SumySet"), QStringLiteral("HNulovat"))
                                      : registeredText(QStringLiteral("SumySet"), QStringLiteral("HVybratVse")));
    // Indices 3 and 4 place the new buttons after the first three entries of the inherited row.
    buttonRow_->insertWidget(3, BNulovat);
    buttonRow_->insertWidget(4, BVybratVse);
    connect(BNulovat, &QPushButton::clicked, this, &TDNastSum::zeroMarked);
    connect(BVybratVse, &QPushButton::clicked, this, &TDNastSum::markAll);
}

void TDNastSum::markAll()
{
    // Only unmarked rows are toggled, since toggling a marked row would unmark it.
    for (int i = 0; i < SGSumy->rowCount(); ++i)
        if (!isMarked(i))
            toggleMark(i);
}

void TDNastSum::zeroMarked()
{
    QList<UserSumEntry> entries;
    for (int i : markedRows())
        entries.append({i, QStringLiteral("0")});
    // With no row marked, no write is sent to the device.
    if (!entries.isEmpty())
        writeEntries(entries);
}

} // namespace elvor
