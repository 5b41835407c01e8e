/*
 * Builds the sums window around a SumsGrid, which holds the device link, the format box, the grid
 * and the time label, so all reading, formatting and hint loading goes through sums_. load() runs
 * before the window is shown: names first, so that the row count can size the window, then values,
 * then format codes. Later readings come from the read button, a change of format, a press in the
 * grid or keyboard focus entering it. Each of these goes through runReported, which shows a device
 * error in a message box instead of letting it escape a slot.
 */
#include "views/ui/TZobrSumy.h"

#include "ui/OpenView.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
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

namespace {
const TextRegistration kTexts{
    {"ZobrSumy", "Caption", "Sumy"},
    {"ZobrSumy", "BPrecist", "&Přečíst"},
};

const WindowBuilder kUi(QStringLiteral("ZobrSumy"));
} // namespace

TZobrSumy::TZobrSumy(DeviceCommands &commands, QWidget *parent)
    : QWidget(parent),
      CBFormat(kUi.named<QComboBox>("CBFormat", this)),
      BPrecist(kUi.named<QPushButton>("BPrecist", this)),
      SGSumy(makeViewGrid(this, QStringLiteral("SGSumy"), {80, 210, 80})),
      LDatCas(kUi.label("LDatCas", this)),
      LPocet(kUi.label("LPocet", this)),
      sums_(commands, XSum, CBFormat, SGSumy, LDatCas)
{
    kUi.nameWindow(this, "TZobrSumy");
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
    kUi.applyTexts(this);
}

void TZobrSumy::load()
{
    sums_.loadNames();
    LPocet->setText(QString::number(sums_.count()));
    // The height is one 18-pixel row per sum plus 93 pixels for the top line and the frame; for 10
    // sums that is 18 * 10 + 93 = 273 pixels.
    resize(550, 18 * sums_.count() + 93);
    sums_.readValues();
    sums_.readFormatCodes();
}

TZobrSumy *TZobrSumy::open(DeviceCommands &commands, QWidget *parent)
{
    return openLoadedView<TZobrSumy>(commands, parent);
}

void TZobrSumy::readValues()
{
    runReported([this] { sums_.readValues(); });
}

bool TZobrSumy::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse press on the viewport reads the values again; a mouse movement lets sums_ load its
    // hints, with errors reported like a reading.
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
    // The event is never consumed, so the grid still handles the press, the movement and the focus
    // change itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace elvor
