/*
 * Shows the device's identification grid and the text about its application, leaving all reading,
 * and the choice of what the grid shows, to IdentificationViewLogic. The constructor only builds
 * the widgets. load() fills the grid from the logic's two columns and fills the note from the
 * application text; its errors pass to the caller. The version button asks the logic to toggle,
 * and only when that succeeds does it redraw both columns and the button's caption, so a failed
 * reading leaves the grid as it was.
 */
#include "views/ui/TZobrazIdent.h"

#include "base/Help.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"
#include "base/Errors.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"Identifikace", "Caption", "Identifikace"},
    {"Identifikace", "GBElvor", "Elvor"},
    {"Identifikace", "BVerzeLib1", "Verze"},
    {"Identifikace", "BVerzeLib2", "Knihovny"},
    {"Identifikace", "KAplikaci", "K aplikaci"},
};

// The note's key is what its frame says.
const WindowBuilder kUi(QStringLiteral("Identifikace"), {{QStringLiteral("GPPoznamka"), QStringLiteral("KAplikaci")}});

constexpr int kColumnWidth = 160;
constexpr int kRowHeight = 18;

} // namespace

TZobrazIdent::TZobrazIdent(DeviceCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window), logic_(commands)
{
    kUi.nameWindow(this, "TZobrazIdent");
    setAttribute(Qt::WA_DeleteOnClose);

    elvorBox_ = kUi.named<QGroupBox>("GBElvor", this);
    // The grid has a fixed IdentificationViewLogic::GridRows rows and two columns, with both
    // headers hidden, so showColumns replaces cells in place rather than adding rows.
    elvorStrings_ = kUi.named<QTableWidget>("ElvorStrings", IdentificationViewLogic::GridRows, 2, elvorBox_);
    elvorStrings_->horizontalHeader()->hide();
    elvorStrings_->verticalHeader()->hide();
    elvorStrings_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    elvorStrings_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    elvorStrings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The minimum size fits both 160-pixel columns and every 18-pixel row, plus 4 pixels for the
    // frame; with 10 rows that would be 2 * 160 + 4 = 324 by 10 * 18 + 4 = 184.
    elvorStrings_->setMinimumSize(2 * kColumnWidth + 4, IdentificationViewLogic::GridRows * kRowHeight + 4);
    auto *boxLayout = new QVBoxLayout(elvorBox_);
    boxLayout->addWidget(elvorStrings_);

    // The button starts with the logic's caption; showColumns sets the caption again after every
    // successful toggle, so it follows what the grid shows.
    bVerzeLib_ = kUi.named<QPushButton>("BVerzeLib", logic_.buttonCaption(), this);

    gpPoznamka_ = kUi.named<QGroupBox>("GPPoznamka", this);
    mPoznamka_ = kUi.named<QPlainTextEdit>("MPoznamka", gpPoznamka_);
    mPoznamka_->setReadOnly(true);
    mPoznamka_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A fixed-pitch font keeps the application text's characters in columns; the Monospace hint
    // lets Qt choose another fixed font when Courier New is absent.
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    mPoznamka_->setFont(fixed);
    auto *noteLayout = new QVBoxLayout(gpPoznamka_);
    noteLayout->addWidget(mPoznamka_);

    bHelp_ = kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    bClose_ = kUi.closeButton("BClose", this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bVerzeLib_);
    buttons->addStretch();
    buttons->addWidget(bHelp_);
    buttons->addWidget(bClose_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(elvorBox_);
    layout->addWidget(gpPoznamka_, 1);
    layout->addLayout(buttons);

    kUi.applyTexts(this);

    connect(bVerzeLib_, &QPushButton::clicked, this, &TZobrazIdent::BVerzeLibClick);
    connect(bHelp_, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(bClose_, &QPushButton::clicked, this, &QWidget::close);
}

TZobrazIdent *TZobrazIdent::open(DeviceCommands &commands, QWidget *parent)
{
    return openLoadedView<TZobrazIdent>(commands, parent);
}

void TZobrazIdent::load()
{
    logic_.showVersionTable();
    showColumns();
    mPoznamka_->setPlainText(logic_.readApplicationText());
}

void TZobrazIdent::BVerzeLibClick()
{
    try {
        logic_.toggle();
    } catch (const ElvorError &e) {
        // The grid keeps what it had.
        prompter().message(Prompter::Icon::Error, e.message());
        return;
    }
    showColumns();
}

void TZobrazIdent::showColumns()
{
    for (int c = 0; c < 2; ++c) {
        const QStringList &lines = logic_.column(c);
        for (int r = 0; r < IdentificationViewLogic::GridRows; ++r) {
            // QStringList::value returns an empty string past the end, so a column with fewer
            // lines than GridRows blanks its remaining cells instead of reading out of range.
            auto *item = new QTableWidgetItem(lines.value(r));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            elvorStrings_->setItem(r, c, item);
        }
    }
    bVerzeLib_->setText(logic_.buttonCaption());
}

} // namespace elvor
