/*
 * A communication log window. appendLines adds each given line at the end of a read-only,
 * unwrapped, fixed-pitch text, and logText returns all of it. The buttons clear the text or hide
 * the window. Because Close only hides the window, the text stays for the next time it is shown.
 */
#include "app/ui/TDMonitor.h"

#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/WindowBuilder.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {
// Default texts of the "Monitor" section, applied by applyTexts near the end of the constructor.
const TextRegistration texts{
    {"Monitor", "Caption", "Monitor communications"},
    {"Monitor", "BSmazat", "&Smazat"},
    {"Monitor", "HBSmazat", "Smazání výpisu"},
};
const WindowBuilder kUi(QStringLiteral("Monitor"));

// A monitor left open through a long archive readout must not grow without end: the oldest
// lines give way (a frame takes four lines).
constexpr int kMaxLines = 200000;
} // namespace

TDMonitor::TDMonitor(QWidget *parent) : QDialog(parent)
{
    kUi.nameWindow(this, "DMonitor");
    auto *column = new QVBoxLayout(this);
    Memo1 = kUi.named<QPlainTextEdit>("Memo1", this);
    Memo1->setReadOnly(true);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each appended line is one block; past the cap, the oldest blocks are dropped.
    Memo1->setMaximumBlockCount(kMaxLines);
    column->addWidget(Memo1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BSmazat = kUi.named<QPushButton>("BSmazat", this);
    // Neither button becomes the dialog's default, so Enter does not clear the log or hide the
    // window.
    BSmazat->setAutoDefault(false);
    buttons->addWidget(BSmazat);
    BClose = kUi.closeButton("BClose", this);
    BClose->setAutoDefault(false);
    buttons->addWidget(BClose);
    column->addLayout(buttons);

    connect(BSmazat, &QPushButton::clicked, Memo1, &QPlainTextEdit::clear);
    connect(BClose, &QPushButton::clicked, this, &QWidget::hide);

    kUi.applyTexts(this);
    // The Close texts come from the "Common" section, falling back to whatever the button already
    // shows.
    BClose->setText(langText(QStringLiteral("Common"), QStringLiteral("Close"), BClose->text()));
    BClose->setToolTip(langText(QStringLiteral("Common"), QStringLiteral("HClose"), BClose->toolTip()));
    resize(720, 420);
}

void TDMonitor::appendLines(const QStringList &lines)
{
    for (const QString &line : lines)
        Memo1->appendPlainText(line);
}

QString TDMonitor::logText() const
{
    return Memo1->toPlainText();
}

} // namespace elvor
