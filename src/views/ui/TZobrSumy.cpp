#include "views/ui/TZobrSumy.h"

#include "views/ui/OpenView.h"

#include "ui/WindowTexts.h"
#include "link/DeviceCommands.h"
#include "views/ui/ViewGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

TZobrSumy::TZobrSumy(DeviceCommands &commands, int codePage, QWidget *parent)
    : QWidget(parent),
      CBFormat(new QComboBox(this)),
      BPrecist(new QPushButton(QStringLiteral("&Přečíst"), this)),
      SGSumy(makeViewGrid(this, QStringLiteral("SGSumy"), {80, 210, 80})),
      LDatCas(new QLabel(this)),
      LPocet(new QLabel(this)),
      sums_(commands, codePage, XSum, CBFormat, SGSumy, LDatCas)
{
    setObjectName(QStringLiteral("TZobrSumy"));
    setWindowTitle(QStringLiteral("Sumy"));
    CBFormat->setObjectName(QStringLiteral("CBFormat"));
    BPrecist->setObjectName(QStringLiteral("BPrecist"));
    LDatCas->setObjectName(QStringLiteral("LDatCas"));
    LPocet->setObjectName(QStringLiteral("LPocet"));
    SumsGrid::fillFormats(CBFormat, false);
    fitNameColumn(SGSumy);

    auto *top = new QHBoxLayout;
    top->addWidget(CBFormat);
    top->addWidget(BPrecist);
    top->addStretch();
    top->addWidget(LPocet);
    top->addWidget(LDatCas);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SGSumy);

    connect(BPrecist, &QPushButton::clicked, this, &TZobrSumy::readValues);
    connect(CBFormat, &QComboBox::currentIndexChanged, this, &TZobrSumy::readValues);
    SGSumy->installEventFilter(this);
    SGSumy->viewport()->installEventFilter(this);
    applyWindowTexts(this, QStringLiteral("ZobrSumy"));
}

bool TZobrSumy::load()
{
    return runReported([this] {
        sums_.loadNames();
        LPocet->setText(QString::number(sums_.count()));
        resize(550, 18 * sums_.count() + 93);
        sums_.readValues();
        sums_.readFormatCodes();
    });
}

TZobrSumy *TZobrSumy::open(DeviceCommands &commands, int codePage, QWidget *parent)
{
    return openLoadedView<TZobrSumy>(commands, codePage, parent);
}

void TZobrSumy::readValues()
{
    runReported([this] { sums_.readValues(); });
}

bool TZobrSumy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SGSumy->viewport()) {
        if (event->type() == QEvent::MouseMove)
            runReported([this] { sums_.loadHintsOnce(); });
        else if (event->type() == QEvent::MouseButtonPress)
            readValues();
    } else if (watched == SGSumy && event->type() == QEvent::FocusIn) {
        // Entering the grid from the keyboard reads; a click reads by itself, and focus that
        // comes back with the window (after a message box) must not read again.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            readValues();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace elvor
