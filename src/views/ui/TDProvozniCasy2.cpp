/*
 * Shows the device's operating-time counters, one row each, with the name in column 0 and the
 * counter as text in column 1. load reads the names, sizes the grid and the count label from them,
 * then reads the counters. Later counter reads come from BPrecist, a mouse press in the grid, or
 * the grid getting keyboard focus. Row hints are read once, on the first mouse move over the grid.
 * load has to run first, because the grid's row count limits how many counters are shown.
 */
#include "views/ui/TDProvozniCasy2.h"

#include "ui/OpenView.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "device/OperatingTimesReader.h"
#include "views/ui/ViewGrid.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ProvozniCasy2", "Caption", "Provozní časy"},
    {"ProvozniCasy2", "BPrecist", "&Přečíst"},
};

// Gives the widget names and language texts of section ProvozniCasy2 to the widgets made below.
const WindowBuilder kUi(QStringLiteral("ProvozniCasy2"));

} // namespace

TDProvozniCasy2::TDProvozniCasy2(DeviceCommands &commands, QWidget *parent)
    : QWidget(parent),
      SGCasy(makeViewGrid(this, QStringLiteral("SGCasy"), {150, 210})),
      BPrecist(kUi.named<QPushButton>("BPrecist", this)),
      LPocet(kUi.label("LPocet", this)),
      commands_(commands)
{
    kUi.nameWindow(this, "TDProvozniCasy2");
    fitNameColumn(SGCasy);
    auto *top = new QHBoxLayout;
    top->addWidget(BPrecist);
    top->addStretch();
    top->addWidget(LPocet);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SGCasy);

    connect(BPrecist, &QPushButton::clicked, this, &TDProvozniCasy2::readValues);
    // Two filters: focus events reach the table itself, while mouse moves and presses reach its
    // viewport.
    SGCasy->installEventFilter(this);
    SGCasy->viewport()->installEventFilter(this);
    kUi.applyTexts(this);
}

void TDProvozniCasy2::load()
{
    const QStringList names = readOperatingTimeNames(commands_);
    // The number of names sets the number of rows, so a later counter read fills only these rows.
    SGCasy->setRowCount(int(names.size()));
    setColumnTexts(SGCasy, 0, names);
    LPocet->setText(QString::number(names.size()));
    // The height grows by 18 pixels per counter: for example, 10 names give 18 × 10 + 173 = 353.
    resize(550, 18 * int(names.size()) + 173);
    readCounters();
}

TDProvozniCasy2 *TDProvozniCasy2::open(DeviceCommands &commands, QWidget *parent)
{
    return openLoadedView<TDProvozniCasy2>(commands, parent);
}

void TDProvozniCasy2::readValues()
{
    // Unlike load, which lets errors pass on, reads started from the window go through
    // runReported.
    runReported([this] { readCounters(); });
}

void TDProvozniCasy2::readCounters()
{
    // Counters beyond the row count are ignored, because the loop runs over the rows.
    const QList<quint32> counters = readOperatingTimes(commands_);
    // A reply too short for one counter shows nothing; rows without a counter stay empty.
    for (int i = 0; i < SGCasy->rowCount(); ++i)
        setCellText(SGCasy, i, 1, i < counters.size() ? operatingTimeText(counters.at(i)) : QString());
}

void TDProvozniCasy2::loadHintsOnce()
{
    if (hintsLoaded_)
        return;
    // The flag is set before the read, so a read that fails is not tried again on every later
    // mouse move.
    hintsLoaded_ = true;
    runReported([this] {
        const TextObject hints = readOperatingTimeHints(commands_);
        // Bounded by both counts: extra hints are dropped, and rows without a hint keep none.
        for (int i = 0; i < SGCasy->rowCount() && i < hints.count(); ++i)
            setRowHint(SGCasy, i, hints.line(i));
    });
}

bool TDProvozniCasy2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SGCasy->viewport()) {
        if (event->type() == QEvent::MouseMove)
            loadHintsOnce();
        else if (event->type() == QEvent::MouseButtonPress)
            readValues();
    } else if (watched == SGCasy && event->type() == QEvent::FocusIn) {
        // A click reads by itself; focus coming back with the window (after a message box)
        // must not read again.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only keyboard focus reasons read. A mouse click already read on its press, and other
        // reasons such as window activation are skipped.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            readValues();
    }
    // The event always goes on to the base class; the filter only watches and never consumes.
    return QWidget::eventFilter(watched, event);
}

} // namespace elvor
