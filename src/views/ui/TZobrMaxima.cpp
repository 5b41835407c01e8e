/*
 * Shows quarter-hour maxima and minute and second peaks in three grids of name, value and time.
 * load reads the column titles and the row names as text objects of XMaxima, then a current
 * reading. The buttons read the current or previous values, or zero them. showReading refills all
 * three grids and puts the stored hints on them again. Hints are read once, on the first mouse
 * move over any grid, and kept in hints_, so rows rebuilt by later readings get them too.
 */
#include "views/ui/TZobrMaxima.h"

#include "ui/OpenView.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "views/ui/ViewGrid.h"
#include "device/TextObjectReader.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ZMaxima", "Caption", "Čtvrthodinová maxima, minutové a sekundové špičky"},
    {"ZMaxima", "Aktualni", "&Aktualni"},
    {"ZMaxima", "Minula", "&Předchozi"},
    {"ZMaxima", "BVynulovat", "&Vynul."},
    {"ZMaxima", "HBVynulovat", "Vynulování maxim"},
    {"ZMaxima", "LNulovano", "Nulováno:"},
};

// The read buttons' keys are short forms of their names.
const WindowBuilder kUi(QStringLiteral("ZMaxima"), {{QStringLiteral("BPrecist"), QStringLiteral("Aktualni")},
                                                    {QStringLiteral("BMinula"), QStringLiteral("Minula")}});

// The reading sets the row count; names only labels the rows, by index.
void fillRows(QTableWidget *grid, const TextObject &names, const QList<MaximumEntry> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        setCellText(grid, i, 0, names.line(i));
        setCellText(grid, i, 1, rows[i].valueText());
        setCellText(grid, i, 2, rows[i].timeText());
    }
}

void setTitles(QTableWidget *grid, const TextObject &titles)
{
    // One header item per existing column, taken from the title lines in order.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(titles.line(c)));
    // The header is shown only once titles are set.
    grid->horizontalHeader()->show();
}

} // namespace

TZobrMaxima::TZobrMaxima(DeviceCommands &commands, QWidget *parent)
    : QWidget(parent),
      SGMaxima(makeViewGrid(this, QStringLiteral("SGMaxima"), {120, 150, 150})),
      SGMinSpicky(makeViewGrid(this, QStringLiteral("SGMinSpicky"), {120, 150, 150})),
      SGSecSpicky(makeViewGrid(this, QStringLiteral("SGSecSpicky"), {120, 150, 150})),
      BPrecist(kUi.named<QPushButton>("BPrecist", this)),
      BMinula(kUi.named<QPushButton>("BMinula", this)),
      BVynulovat(kUi.named<QPushButton>("BVynulovat", this)),
      LNulovano(kUi.named<QLabel>("LNulovano", this)),
      LCasNul(kUi.label("LCasNul", this)),
      LDatCas(kUi.label("LDatCas", this)),
      LPocet(kUi.label("LPocet", this)),
      commands_(commands),
      reader_(commands)
{
    kUi.nameWindow(this, "TZobrMaxima");

    auto *top = new QHBoxLayout;
    top->addWidget(BPrecist);
    top->addWidget(BMinula);
    top->addWidget(BVynulovat);
    top->addStretch();
    top->addWidget(LPocet);
    top->addWidget(LNulovano);
    top->addWidget(LCasNul);
    top->addWidget(LDatCas);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(SGMaxima, 2);
    auto *peaks = new QHBoxLayout;
    peaks->addWidget(SGMinSpicky);
    peaks->addWidget(SGSecSpicky);
    layout->addLayout(peaks, 1);
    resize(900, 500);

    connect(BPrecist, &QPushButton::clicked, this, &TZobrMaxima::readCurrent);
    connect(BMinula, &QPushButton::clicked, this, &TZobrMaxima::readPrevious);
    connect(BVynulovat, &QPushButton::clicked, this, &TZobrMaxima::zero);
    // Each grid's viewport is filtered, so a mouse move over any of them triggers the hint read.
    for (QTableWidget *g : {SGMaxima, SGMinSpicky, SGSecSpicky}) {
        fitNameColumn(g);
        g->viewport()->installEventFilter(this);
    }
    kUi.applyTexts(this);
}

void TZobrMaxima::load()
{
    setTitles(SGMaxima, readTextObject(commands_, XMaxima, MaximaTitlesSubcode));
    setTitles(SGMinSpicky, readTextObject(commands_, XMaxima, MinutePeakTitlesSubcode));
    setTitles(SGSecSpicky, readTextObject(commands_, XMaxima, SecondPeakTitlesSubcode));
    // The reading comes after the titles. If it throws, the row names are not read and nothing is
    // shown.
    const MaximaReading r = reader_.read(false);
    maximaNames_ = readTextObject(commands_, XMaxima, MaximaNamesSubcode);
    peakNames_ = readTextObject(commands_, XMaxima, PeakNamesSubcode);
    // load always shows the current values.
    previous_ = false;
    showReading(r);
}

TZobrMaxima *TZobrMaxima::open(DeviceCommands &commands, QWidget *parent)
{
    return openLoadedView<TZobrMaxima>(commands, parent);
}

void TZobrMaxima::readCurrent()
{
    read(false);
}

void TZobrMaxima::readPrevious()
{
    read(true);
}

void TZobrMaxima::read(bool previous)
{
    runReported([this, previous] {
        const MaximaReading r = reader_.read(previous);
        // previous_ changes only when the reading succeeded.
        previous_ = previous;
        showReading(r);
    });
}

void TZobrMaxima::showReading(const MaximaReading &r)
{
    // The zeroing time and the reading's own time are both converted from the device's time
    // format.
    LCasNul->setText(PkTimeToText(r.zeroed));
    LDatCas->setText(PkTimeToText(r.time));
    LPocet->setText(r.countText());
    fillRows(SGMaxima, maximaNames_, r.maxima);
    fillRows(SGMinSpicky, peakNames_, r.minutePeaks);
    fillRows(SGSecSpicky, peakNames_, r.secondPeaks);
    applyHints();
}

void TZobrMaxima::applyHints()
{
    for (int i = 0; i < SGMaxima->rowCount() && i < hints_.maxima.count(); ++i)
        setRowHint(SGMaxima, i, hints_.maxima.line(i));
    // Both peak grids share the peak hints.
    for (QTableWidget *g : {SGMinSpicky, SGSecSpicky})
        for (int i = 0; i < g->rowCount() && i < hints_.peaks.count(); ++i)
            setRowHint(g, i, hints_.peaks.line(i));
}

void TZobrMaxima::zero()
{
    // Zeroing does not read again; the grids keep the old values until the next read.
    runReported([this] { reader_.zero(); });
}

void TZobrMaxima::loadHintsOnce()
{
    if (hintsLoaded_)
        return;
    // Set before the read, so a failed hint read is not repeated on each later move.
    hintsLoaded_ = true;
    runReported([this] {
        hints_ = readMaximaHints(commands_);
        applyHints();
    });
}

bool TZobrMaxima::eventFilter(QObject *watched, QEvent *event)
{
    // After the first move, the flag skips the call for every watched viewport.
    if (event->type() == QEvent::MouseMove && !hintsLoaded_)
        loadHintsOnce();
    return QWidget::eventFilter(watched, event);
}

} // namespace elvor
