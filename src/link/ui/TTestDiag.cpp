/*
 * Builds the diagnostics dialog from named widgets and fills its tables from a Diagnostics object
 * that wraps the device commands. load() must run first: it reads the row names into names_ and
 * writes them in column 0, and every later read writes values beside them by row index. BPrecist
 * and clicks on either diagnostics table re-read the page on view. Switching to the stack or event
 * log tab reads that page. The events last read are kept in events_, so the export writes what the
 * log table shows.
 */
#include "link/ui/TTestDiag.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include "archive/TableExport.h"
#include "base/Prompter.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Texts the dialog reads through kUi by key, among them the STOP marker and the export prompt and
// file filter.
const TextRegistration kTexts{
    {"TestDiag", "Caption", "Diagnostika"},
    {"TestDiag", "BPrecist", "&Přečíst"},
    {"TestDiag", "HBPrecist", "Přečtení hodnot"},
    {"TestDiag", "BVynulovat", "N&ulovat"},
    {"TestDiag", "HBVynulovat", "Nulovat diagnostiku (pouze s propojkou)"},
    {"TestDiag", "HLDatCas", "čas a datum čtení (čas ELVORu)"},
    {"TestDiag", "StrStop", "STOP"},
    {"TestDiag", "TSDiagnostika", "Diagnostika"},
    {"TestDiag", "TSZasobnik", "Zásobník a registry"},
    {"TestDiag", "TSLog", "Log udalosti"},
    {"TestDiag", "BExport", "Export..."},
    {"TestDiag", "HBExport", "Uložit log do souboru XLS nebo CSV"},
    {"TestDiag", "LOddelovac", "Oddělovač CSV"},
    {"TestDiag", "ExportTitle", "Export logu událostí"},
    {"TestDiag", "ExportFilter", "Excel (*.xls)|*.xls|CSV (*.csv)|*.csv|Všechny soubory (*.*)|*.*"},
};

const WindowBuilder kUi(QStringLiteral("TestDiag"));

// Makes a read-only table with both headers hidden, so only the cells show; the last column
// stretches to the table's width.
QTableWidget *grid(const char *name, int columns, QWidget *parent)
{
    auto *g = kUi.named<QTableWidget>(name, parent);
    g->setColumnCount(columns);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);
    return g;
}

// Each call puts a new item in the cell, and QTableWidget deletes any item already there, so
// repeated refreshes do not pile up items.
void setCell(QTableWidget *g, int row, int column, const QString &text)
{
    g->setItem(row, column, new QTableWidgetItem(text));
}

// Tab indices that follow the order of the addTab calls in the constructor (diagnostics 0, stack
// 1, event log 2); refresh and pageChanged dispatch wrongly if that order changes.
constexpr int StackPage = 1;
constexpr int EventPage = 2;

} // namespace

TTestDiag::TTestDiag(Settings &, DeviceCommands &commands, QWidget *parent) : QDialog(parent), diag_(commands)
{
    kUi.nameWindow(this, "TTestDiag");
    pages_ = kUi.named<QTabWidget>("PageControl1", this);
    auto *diagPage = kUi.named<QWidget>("TSDiagnostika");
    auto *stackPage = kUi.named<QWidget>("TSZasobnik");
    auto *logPage = kUi.named<QWidget>("TSLog");
    diagn_ = grid("Diagn", 3, diagPage);
    stop_ = grid("Stop", 2, diagPage);
    stack_ = grid("SGZasobnik", 3, stackPage);
    // Courier New is fixed-width, so the hex and ASCII columns of the dump line up.
    stack_->setFont(QFont(QStringLiteral("Courier New")));
    log_ = grid("SGLog", 2, logPage);
    separator_ = kUi.named<QComboBox>("CBOddelovac", logPage);
    // The item order is the index that exportEvents passes to csvSeparator.
    separator_->addItems({QStringLiteral("  ;"), QStringLiteral("  ,"), QStringLiteral("tab")});
    auto *exportButton = kUi.named<QPushButton>("BExport", logPage);
    datCas_ = kUi.label("LDatCas", this);
    auto *precist = kUi.named<QPushButton>("BPrecist", this);
    auto *vynulovat = kUi.named<QPushButton>("BVynulovat", this);
    auto *close = kUi.closeButton("BClose", this);
    auto *grids = new QHBoxLayout(diagPage);
    grids->addWidget(diagn_, 3);
    grids->addWidget(stop_, 1);
    (new QVBoxLayout(stackPage))->addWidget(stack_);
    auto *logLayout = new QVBoxLayout(logPage);
    logLayout->addWidget(log_, 1);
    auto *exportRow = new QHBoxLayout;
    exportRow->addWidget(kUi.label("LOddelovac", logPage));
    exportRow->addWidget(separator_);
    exportRow->addStretch();
    exportRow->addWidget(exportButton);
    logLayout->addLayout(exportRow);
    pages_->addTab(diagPage, kUi.text("TSDiagnostika"));
    pages_->addTab(stackPage, kUi.text("TSZasobnik"));
    pages_->addTab(logPage, kUi.text("TSLog"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(datCas_);
    buttons->addStretch();
    buttons->addWidget(precist);
    buttons->addWidget(vynulovat);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    resize(700, 520);
    connect(precist, &QPushButton::clicked, this, &TTestDiag::refresh);
    connect(vynulovat, &QPushButton::clicked, this, &TTestDiag::reset);
    // A click on any cell re-reads the values; the row and column the signal carries are dropped,
    // since refresh takes no arguments.
    connect(diagn_, &QTableWidget::cellClicked, this, &TTestDiag::refresh);
    connect(stop_, &QTableWidget::cellClicked, this, &TTestDiag::refresh);
    connect(exportButton, &QPushButton::clicked, this, &TTestDiag::exportEvents);
    connect(pages_, &QTabWidget::currentChanged, this, &TTestDiag::pageChanged);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TTestDiag::load()
{
    names_ = diag_.readNames();
    // One row per counter, status and error name, in that order; refreshOrThrow fills columns 1
    // and 2 by the same index. stop_ gets one row per stop cause.
    diagn_->setRowCount(int(names_.counters.size() + names_.status.size() + names_.errors.size()));
    stop_->setRowCount(int(names_.stopCauses.size()));
    int row = 0;
    for (const QStringList *list : {&names_.counters, &names_.status, &names_.errors})
        for (const QString &name : *list)
            setCell(diagn_, row++, 0, name);
    for (int i = 0; i < names_.stopCauses.size(); ++i)
        setCell(stop_, i, 0, names_.stopCauses.at(i));
    // The first refresh also applies factoryPages_ to the tab visibility, which is why
    // setFactoryPages has to come before load.
    refreshOrThrow();
}

void TTestDiag::refreshOrThrow()
{
    const Diagnostics::Snapshot s = diag_.refresh(names_);
    // Placement is by index only: snapshot row i lands beside name row i, and stopped flag b sets
    // or clears the STOP text of stop cause b.
    for (int i = 0; i < s.rows.size(); ++i) {
        setCell(diagn_, i, 1, s.rows.at(i).value);
        setCell(diagn_, i, 2, s.rows.at(i).count);
    }
    datCas_->setText(PkTimeToText(s.clock));
    for (int b = 0; b < s.stopped.size(); ++b)
        setCell(stop_, b, 1, s.stopped.at(b) ? kUi.text("StrStop") : QString());
    pages_->setTabVisible(StackPage, factoryPages_);
    pages_->setTabVisible(EventPage, factoryPages_);
}

void TTestDiag::refresh()
{
    try {
        // Only the page on view is read, and any other index means the diagnostics tab. Every read
        // finishes before a cell is written, so on an ElvorError the tables keep their old
        // contents.
        switch (pages_->currentIndex()) {
        case StackPage: readStackPage(); break;
        case EventPage: readEventPage(); break;
        default: refreshOrThrow(); break;
        }
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TTestDiag::pageChanged(int index)
{
    // Arriving on the diagnostics tab reads nothing; only the two factory pages are read as soon
    // as they are shown.
    if (index == StackPage || index == EventPage)
        refresh();
}

void TTestDiag::readStackPage()
{
    const QList<DiagnosticStackRow> rows = diag_.readStack();
    stack_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const DiagnosticStackRow &r = rows.at(i);
        setCell(stack_, i, 0, r.address);
        setCell(stack_, i, 1, r.hex);
        setCell(stack_, i, 2, r.ascii);
        // setCell has just created all three items of row i, so item() returns them here and the
        // whole marked row turns yellow.
        if (r.marked)
            for (int c = 0; c < 3; ++c)
                stack_->item(i, c)->setBackground(QColor(Qt::yellow));
    }
    stack_->resizeColumnsToContents();
}

void TTestDiag::readEventPage()
{
    // A failed read leaves the page as it was: the export writes what is shown.
    const QList<Diagnostics::EventRow> rows = diag_.readEvents(names_);
    // The export builds its grid from these rows as data, not from the table's text.
    events_ = rows;
    log_->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        setCell(log_, i, 0, rows.at(i).time);
        setCell(log_, i, 1, rows.at(i).event);
    }
}

void TTestDiag::exportEvents()
{
    const QString path = prompter().saveFileName(kUi.text("ExportTitle"), QString(), kUi.text("ExportFilter"));
    // An empty path means the file prompt was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    try {
        // The separator combo's index picks the CSV separator; the rows come from events_, which
        // stays empty until the log page has been read once.
        exportGrid(Diagnostics::eventGrid(events_), path, csvSeparator(separator_->currentIndex()));
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TTestDiag::reset()
{
    try {
        // If the reset command throws, the snapshot is not read and the tables keep the old
        // values; otherwise they are read again to show the state after the reset.
        diag_.reset();
        refreshOrThrow();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
