#include "views/ui/TDProvozniCasy2.h"

#include "views/ui/OpenView.h"

#include "ui/WindowTexts.h"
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

TDProvozniCasy2::TDProvozniCasy2(DeviceCommands &commands, int codePage, QWidget *parent)
    : QWidget(parent),
      SGCasy(makeViewGrid(this, QStringLiteral("SGCasy"), {150, 210})),
      BPrecist(new QPushButton(QStringLiteral("&Přečíst"), this)),
      LPocet(new QLabel(this)),
      commands_(commands),
      codePage_(codePage)
{
    setObjectName(QStringLiteral("TDProvozniCasy2"));
    setWindowTitle(QStringLiteral("Provozní časy"));
    BPrecist->setObjectName(QStringLiteral("BPrecist"));
    LPocet->setObjectName(QStringLiteral("LPocet"));
    fitNameColumn(SGCasy);
    auto *top = new QHBoxLayout;
    top->addWidget(BPrecist);
    top->addStretch();
    top->addWidget(LPocet);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SGCasy);

    connect(BPrecist, &QPushButton::clicked, this, &TDProvozniCasy2::readValues);
    SGCasy->installEventFilter(this);
    SGCasy->viewport()->installEventFilter(this);
    applyWindowTexts(this, QStringLiteral("ProvozniCasy2"));
}

bool TDProvozniCasy2::load()
{
    return runReported([this] {
        const QStringList names = readOperatingTimeNames(commands_, codePage_);
        SGCasy->setRowCount(int(names.size()));
        setColumnTexts(SGCasy, 0, names);
        LPocet->setText(QString::number(names.size()));
        resize(550, 18 * int(names.size()) + 173);
        readCounters();
    });
}

TDProvozniCasy2 *TDProvozniCasy2::open(DeviceCommands &commands, int codePage, QWidget *parent)
{
    return openLoadedView<TDProvozniCasy2>(commands, codePage, parent);
}

void TDProvozniCasy2::readValues()
{
    runReported([this] { readCounters(); });
}

void TDProvozniCasy2::readCounters()
{
    const QList<quint32> counters = readOperatingTimes(commands_);
    // A reply too short for one counter shows nothing; rows without a counter stay empty.
    for (int i = 0; i < SGCasy->rowCount(); ++i)
        setCellText(SGCasy, i, 1, i < counters.size() ? operatingTimeText(counters.at(i)) : QString());
}

void TDProvozniCasy2::loadHintsOnce()
{
    if (hintsLoaded_)
        return;
    hintsLoaded_ = true;
    runReported([this] {
        const TextObject hints = readOperatingTimeHints(commands_, codePage_);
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
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            readValues();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace elvor
