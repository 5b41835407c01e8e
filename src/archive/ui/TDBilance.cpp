/*
 * Shows the device's balance archive in five tab pages, one grid per page, reading each page from
 * the device only when it is first shown or refreshed. `load` reads the sum names and the memory
 * layout and then the hours page. Each read goes through `BalanceReader` into `pages_`, and
 * `showPage` turns the stored rows into grid text with `fillGrid`. The buttons set `period_` and
 * re-read the active page, switch between sums and increases, export the page, or open the chart
 * and layout dialogs. The chart dialog works on its own copy of a page, while the layout dialog
 * edits the window's `layout_` through a reference.
 */
#include "archive/ui/TDBilance.h"

#include "archive/TableExport.h"
#include "archive/ui/BalanceBarChart.h"
#include "archive/ui/TFAObdobi.h"
#include "base/Errors.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "model/Sums.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Default wordings registered per language section and key; the window builders below look their
// texts up by these sections.
const TextRegistration kTexts{
    {"Bilance", "Caption", "Bilance"},
    {"Bilance", "Refresh", "&Přečíst"},
    {"Bilance", "HRefresh", "Znovu načtení dat (pouze vybraná záložka)"},
    {"Bilance", "HDelta", "Zobrazení Suma / rozdíl sumy (přírůstek za periodu)"},
    {"Bilance", "Graf", "Graf"},
    {"Bilance", "HGraf", "Zobrazit graf (pouze přírůstky za periodu)"},
    {"Bilance", "Nastaveni", "Nastavení"},
    {"Bilance", "HNastaveni", "Nastavení rozložení paměti"},
    {"Bilance", "CSV", "XLS/CSV"},
    {"Bilance", "HCSV", "Uložit data do XLS/CSV souboru"},
    {"Bilance", "GroupBox", "Převod dat do  XLS/CSV souboru (Excel)"},
    {"Bilance", "SBSeparator", "Jako oddělovač v CSV souboru použít :"},
    {"Bilance", "HCBFormat", "Formát zobrazení sumy"},
    {"Bilance", "Str2", "Sumy"},
    {"Bilance", "Str3", "Delta"},
    {"Bilance", "Str6", "Rozdíl"},
    {"Bilance", "SVyberObdobi", "Výběr období"},
    {"Bilance", "SVybrat", "Vybrat"},
    {"Bilance", "VycteniBilanci", "Vyčtení Bilancí"},
    {"Bilance", "SUlozeni", "Uložení dat do XLS/CSV souboru"},
    {"Bilance", "SFiltr", "Excel *.xls|*.xls|Data *.csv|*.csv|Vše *.*|*.*"},
    {"Bilance", "SNeuplny", "Poslední záznam bilance byl neúplný (%1 B) a není zobrazen."},
    {"BilanceGraf", "Caption", "Bilance - Graf"},
    {"BilanceGraf", "SVynechano", "Záznamů bez platného času nebo čísla (bez sloupce v grafu): %1"},
    {"BilanceNastaveni", "Caption", "Bilance - rozdělení"},
    {"BilanceNastaveni", "Zaznamu", "Záznamů"},
    {"BilanceNastaveni", "Roku", "Roků"},
    {"BilanceNastaveni", "Mesicu", "Měsíců"},
    {"BilanceNastaveni", "Dni", "Dní"},
    {"BilanceNastaveni", "Hodin", "Hodin"},
    {"BilanceNastaveni", "Ctvrthodin", "Čtvrthodin"},
    {"BilanceNastaveni", "HZaznamu", "Velikost paměti vyhrazená v ELVORu"},
    {"BilanceNastaveni", "HLMinuty", "Vypočtený zbytek paměti"},
    {"BilanceNastaveni", "v", "v"},
    {"BilanceNastaveni", "CasUkladani", "Čas ukládání"},
    {"BilanceNastaveni", "SBCasUkladani", "Čas ukládaní (hodina ve dni)"},
    {"BilanceNastaveni", "maleHodin", "hodin"},
    {"BilanceNastaveni", "Nastavit", "&Nastavit"},
    {"BilanceNastaveni", "HNastavit", "Nastavení bilancí"},
};

// Pairs of widget object name and text key; `BRefresh` and `BAll` both take the `Refresh` text.
const WindowBuilder kUi(QStringLiteral("Bilance"), {{QStringLiteral("BRefresh"), QStringLiteral("Refresh")},
                                                    {QStringLiteral("BAll"), QStringLiteral("Refresh")},
                                                    {QStringLiteral("BDelta"), QStringLiteral("Delta")},
                                                    {QStringLiteral("BGraf"), QStringLiteral("Graf")},
                                                    {QStringLiteral("BNastavit"), QStringLiteral("Nastaveni")},
                                                    {QStringLiteral("BUlozit"), QStringLiteral("CSV")}});
const WindowBuilder kGrafUi(QStringLiteral("BilanceGraf"));
const WindowBuilder kSetUi(QStringLiteral("BilanceNastaveni"), {{QStringLiteral("BNastavit"), QStringLiteral("Nastavit")},
                                                                {QStringLiteral("LZaznamu"), QStringLiteral("Zaznamu")}});

// Indexed by page number, in the same order in which the constructor adds the tabs.
const char *const kGridNames[BalancePageCount] = {"SGRoky", "SGMesice", "SGDny", "SGHodiny", "SGMinuty"};

QString text(const char *key) { return kUi.text(key); }

// The first row is the header and the rest are data. Three lists of four entries give 4 columns
// and 2 rows. With no rows the grid keeps 2 columns, 0 rows and its old header labels. `value(c)`
// leaves cells empty where a row is shorter than the header.
void fillGrid(QTableWidget *grid, const QVector<QStringList> &rows)
{
    const int columns = rows.isEmpty() ? 2 : int(rows.first().size());
    grid->clearContents();
    grid->setColumnCount(columns);
    // `qMax` keeps the row count at 0 rather than -1 when `rows` is empty.
    grid->setRowCount(int(qMax<qsizetype>(0, rows.size() - 1)));
    if (!rows.isEmpty())
        grid->setHorizontalHeaderLabels(rows.first());
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            setCellText(grid, r - 1, c, rows[r].value(c));
    // The same widths that the constructor passes to `makeViewGrid`, reapplied because the column
    // count may have changed.
    grid->setColumnWidth(0, 115);
    grid->setColumnWidth(1, 115);
    for (int c = 2; c < columns; ++c)
        grid->setColumnWidth(c, 90);
}

} // namespace

TDBilance::TDBilance(Settings &settings, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent),
      CBFormat(kUi.named<QComboBox>("CBFormat", this)),
      BRefresh(kUi.named<QPushButton>("BRefresh", this)),
      BAll(kUi.named<QPushButton>("BAll", this)),
      BDelta(kUi.named<QPushButton>("BDelta", text("Str3"), this)),
      BGraf(kUi.named<QPushButton>("BGraf", this)),
      BNastavit(kUi.named<QPushButton>("BNastavit", this)),
      BUlozit(kUi.named<QPushButton>("BUlozit", this)),
      CBSeparator(kUi.named<QComboBox>("CBSeparator", this)),
      PageControl(kUi.named<QTabWidget>("PageControl", this)),
      settings_(settings),
      commands_(commands)
{
    kUi.nameWindow(this, "TDBilance");
    for (int f = 0; f < SumFormatCount; ++f)
        CBFormat->addItem(sumFormatText(f, true));
    // The combo's index is the sum format passed to `readPage`; `loadPage` may move it to the
    // format the reader actually used.
    CBFormat->setCurrentIndex(DefaultSumFormat);
    CBFormat->setToolTip(text("HCBFormat"));
    CBSeparator->addItems({QStringLiteral("  ;"), QStringLiteral("  ,"), QStringLiteral("tab")});
    // Clamps the stored separator to the three items, so an out-of-range setting still selects
    // one.
    CBSeparator->setCurrentIndex(qBound(0, settings_.Bilance.Separator, 2));
    CBSeparator->setToolTip(text("SBSeparator"));
    // Without this, Enter in the dialog would click one of these buttons.
    for (QPushButton *b : {BRefresh, BAll, BDelta, BGraf, BNastavit, BUlozit})
        b->setAutoDefault(false);
    // Enabled by `updateButtons` only while the active page shows increases.
    BGraf->setEnabled(false);

    // Tab index equals page index, which `activePage`, `pages_` and `grids` all rely on.
    for (int p = 0; p < BalancePageCount; ++p) {
        grids[size_t(p)] = makeViewGrid(PageControl, QLatin1String(kGridNames[p]), {115, 115, 90});
        grids[size_t(p)]->horizontalHeader()->setVisible(true);
        PageControl->addTab(grids[size_t(p)], balancePageTitle(p));
    }

    auto *group = kUi.named<QGroupBox>("GBExport", this);
    group->setToolTip(text("GroupBox"));
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(BUlozit);
    groupLayout->addWidget(CBSeparator);

    auto *top = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{CBFormat, BRefresh, BAll, BDelta, BGraf, BNastavit})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(group);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl);
    resize(900, 500);
    kUi.applyTexts(this);

    connect(BRefresh, &QPushButton::clicked, this, &TDBilance::BRefreshClick);
    connect(BAll, &QPushButton::clicked, this, &TDBilance::BAllClick);
    connect(BDelta, &QPushButton::clicked, this, &TDBilance::BDeltaClick);
    connect(BGraf, &QPushButton::clicked, this, &TDBilance::BGrafClick);
    connect(BNastavit, &QPushButton::clicked, this, &TDBilance::BNastavitClick);
    connect(BUlozit, &QPushButton::clicked, this, &TDBilance::BUlozitClick);
    // The separator choice is saved to the settings on every change, not only when exporting.
    connect(CBSeparator, &QComboBox::currentIndexChanged, this, [this](int i) { settings_.Bilance.Separator = i; });
    // Connected after the tabs are added, so adding the first tab cannot start a page read during
    // construction.
    connect(PageControl, &QTabWidget::currentChanged, this, &TDBilance::pageChanged);
}

void TDBilance::load()
{
    // Names are read first because the grids and `readPage` need the number of sums.
    BalanceReader reader(commands_);
    names_ = reader.readSumNames();
    for (BalancePageData &p : pages_)
        p.clear();
    // Shows every page empty, so grids from an earlier opening do not remain.
    for (int p = 0; p < BalancePageCount; ++p)
        showPage(p);
    // `opening_` makes `pageChanged` ignore this switch, so the hours page is not read before
    // `period_` and `layout_` are set; it is read explicitly at the end.
    opening_ = true;
    PageControl->setCurrentIndex(BalanceHours);
    opening_ = false;
    period_ = BalancePeriod();
    // The layout must be read before `loadPage`, which takes the page's record count from it.
    layout_ = reader.readLayout();
    loadPage(BalanceHours);
}

int TDBilance::activePage() const
{
    return PageControl->currentIndex();
}

void TDBilance::loadPage(int page)
{
    if (progressCaption_)
        progressCaption_(text("VycteniBilanci") + QStringLiteral(" - ") + balancePageWord(page));
    BalanceReader reader(commands_);
    // Passes the chosen format, the number of sums, the period and the page's record count;
    // `r.format` is the format the reader actually used.
    const BalanceReader::PageReading r =
        reader.readPage(page, CBFormat->currentIndex(), int(names_.size()), period_, qint32(layout_.count(page)));
    {
        // Blocks the combo's signals while its index is set to the format that was read.
        const QSignalBlocker block(CBFormat);
        CBFormat->setCurrentIndex(r.format);
    }
    pages_[size_t(page)].setRecords(r.records.records);
    showPage(page);
    // The buttons describe only the active page, so reading a page in the background leaves them
    // alone.
    if (page == activePage())
        updateButtons(false);
    // The warning comes after the complete records are shown; the incomplete last record is not
    // among them.
    if (r.records.partialBytes > 0)
        prompter().message(Prompter::Icon::Warning, text("SNeuplny").arg(r.records.partialBytes));
}

void TDBilance::showPage(int p)
{
    fillGrid(grids[size_t(p)], pages_[size_t(p)].grid(names_));
}

void TDBilance::updateButtons(bool afterToggle)
{
    // Showing increases offers "Sumy" to switch back. Otherwise the label is "Rozdíl" right after
    // a toggle and "Delta" in every other case.
    const bool inc = pages_[size_t(activePage())].showsIncreases();
    BDelta->setText(inc ? text("Str2") : (afterToggle ? text("Str6") : text("Str3")));
    BGraf->setEnabled(inc);
}

void TDBilance::pageChanged(int index)
{
    // QTabWidget reports -1 when it has no current tab.
    if (opening_ || index < 0)
        return;
    // A page is read only on its first visit. Later visits show the rows already held, read with
    // the period that was current at the time.
    if (!pages_[size_t(index)].loaded())
        runReported([this, index] { loadPage(index); });
    updateButtons(false);
}

void TDBilance::reloadActive()
{
    // Only the active page is re-read; other pages keep rows from their earlier period until they
    // are refreshed.
    runReported([this] { loadPage(activePage()); });
}

void TDBilance::BRefreshClick()
{
    // Opened window-modal with `open()` and deleted on close. The period is taken only when the
    // dialog is accepted.
    auto *dialog = new TFAObdobi(settings_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCaption(text("SVyberObdobi"));
    dialog->setConfirmText(text("SVybrat"));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        period_ = BalancePeriod::fromDialog(dialog->resultStart(), dialog->resultEnd());
        reloadActive();
    });
    dialog->open();
}

void TDBilance::BAllClick()
{
    // Resets to the same default period that `load` starts with, meaning the whole archive, and
    // re-reads the active page.
    period_ = BalancePeriod();
    reloadActive();
}

void TDBilance::BDeltaClick()
{
    const int p = activePage();
    // Switches between sums and increases from rows already held, without reading the device.
    pages_[size_t(p)].toggleView();
    showPage(p);
    updateButtons(true);
}

void TDBilance::BGrafClick()
{
    const int p = activePage();
    // Matches `BGraf` being disabled while the page shows sums.
    if (!pages_[size_t(p)].showsIncreases())
        return;
    // The chart dialog keeps its own copy of the page, so a later reload does not change an open
    // chart.
    auto *graf = new TDBilanceGraf(pages_[size_t(p)], names_, this);
    graf->setAttribute(Qt::WA_DeleteOnClose);
    graf->open();
}

void TDBilance::BNastavitClick()
{
    // The dialog holds `layout_` by reference and replaces it when its write succeeds, so this
    // window must outlive it. `WA_DeleteOnClose` and the parent ensure that.
    auto *dialog = new TDBilanceNastaveni(commands_, layout_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TDBilance::BUlozitClick()
{
    const QString chosen = prompter().saveFileName(text("SUlozeni"), settings_.Bilance.File, text("SFiltr"));
    // An empty name means the save dialog was cancelled.
    if (chosen.isEmpty())
        return;
    // The chosen file is remembered even if the export below fails.
    settings_.Bilance.File = chosen;
    const int p = activePage();
    try {
        // Exports the same rows the grid shows, so the current sums or increases view is what gets
        // saved.
        exportBalancePage(pages_[size_t(p)].grid(names_), chosen, balancePageWord(p), csvSeparator(CBSeparator->currentIndex()));
    } catch (const ElvorError &e) {
        // Only `ElvorError` is shown here; any other exception passes on.
        showError(e);
    }
}

// ----- chart --------------------------------------------------------------------------------

TDBilanceGraf::TDBilanceGraf(const BalancePageData &page, const QStringList &names, QWidget *parent)
    : QDialog(parent),
      CBHodnota(kGrafUi.named<QComboBox>("CBHodnota", this)),
      Chart(new BalanceBarChart(this)),
      page_(page),
      names_(names)
{
    kGrafUi.nameWindow(this, "TDBilanceGraf");
    Chart->setObjectName(QStringLiteral("Chart"));
    // The combo's item index is the sum index passed to `showSum`.
    CBHodnota->addItems(names_);
    auto *note = kGrafUi.label("LVynechano", this);
    note->setText(QString());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CBHodnota);
    layout->addWidget(Chart, 1);
    layout->addWidget(note);
    resize(800, 500);
    kGrafUi.applyTexts(this);
    // `addItems` on the empty combo has already selected item 0 before this connection, so the
    // constructor draws sum 0 itself below.
    connect(CBHodnota, &QComboBox::currentIndexChanged, this, [this, note](int i) {
        showSum(i);
        note->setText(skipped_ ? kGrafUi.text("SVynechano").arg(skipped_) : QString());
    });
    // With no names the chart stays empty and the note blank.
    if (!names_.isEmpty()) {
        showSum(0);
        note->setText(skipped_ ? kGrafUi.text("SVynechano").arg(skipped_) : QString());
    }
}

void TDBilanceGraf::showSum(int sum)
{
    // The combo reports -1 when it has no current item.
    if (sum < 0)
        return;
    const BalanceChart chart = balanceChart(page_, names_, sum);
    // Stored so the note under the chart can report how many rows were left out.
    skipped_ = chart.skipped;
    Chart->draw(chart, sum);
}

// ----- layout dialog ------------------------------------------------------------------------

TDBilanceNastaveni::TDBilanceNastaveni(DeviceCommands &commands, BalanceLayout &layout, QWidget *parent)
    : QDialog(parent),
      LZaznamu(new QLabel(this)),
      SBCasUkladani(kSetUi.named<QSpinBox>("SBCasUkladani", this)),
      BNastavit(kSetUi.named<QPushButton>("BNastavit", this)),
      commands_(commands),
      layout_(layout)
{
    kSetUi.nameWindow(this, "TDBilanceNastaveni");
    // Both tables are in page order, as in `kGridNames`.
    static const char *const labelKeys[BalancePageCount] = {"Roku", "Mesicu", "Dni", "Hodin", "Ctvrthodin"};
    static const char *const valueNames[BalancePageCount] = {"LRoky", "LMesice", "LDny", "LHodiny", "LMinuty"};
    auto *grid = new QGridLayout;
    for (int p = 0; p < BalancePageCount; ++p) {
        counts[size_t(p)] = new QLabel(this);
        counts[size_t(p)]->setObjectName(QLatin1String(valueNames[p]));
        grid->addWidget(kSetUi.label(labelKeys[p], this), p, 0);
        grid->addWidget(counts[size_t(p)], p, 1);
    }
    // The quarter-hour count is the remainder of memory computed by the device, hence its own
    // tooltip.
    counts[BalanceQuarters]->setToolTip(kSetUi.text("HLMinuty"));
    LZaznamu->setObjectName(QStringLiteral("LPocetZaznamu"));
    LZaznamu->setToolTip(kSetUi.text("HZaznamu"));
    grid->addWidget(kSetUi.label("LZaznamu", this), BalancePageCount, 0);
    grid->addWidget(LZaznamu, BalancePageCount, 1);

    SBCasUkladani->setRange(0, 23);
    // The device's hour is unsigned and may exceed 23; capping it keeps the spin box's value
    // within its range rather than letting it be changed.
    SBCasUkladani->setValue(int(qMin<quint32>(layout_.storingHour(), 23)));
    auto *hour = new QHBoxLayout;
    hour->addWidget(kSetUi.label("CasUkladani", this));
    hour->addWidget(kSetUi.label("v", this));
    hour->addWidget(SBCasUkladani);
    hour->addWidget(kSetUi.label("maleHodin", this));
    hour->addStretch();

    BNastavit->setAutoDefault(false);
    auto *close = kSetUi.closeButton("BZavrit", this);
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BNastavit);
    buttons->addWidget(close);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(hour);
    main->addLayout(buttons);
    kSetUi.applyTexts(this);
    // The values after the texts: they are numbers, not texts of the language file.
    for (int p = 0; p < BalancePageCount; ++p)
        counts[size_t(p)]->setText(QString::number(layout_.count(p)));
    // The total of all record counts, as kept by the layout.
    LZaznamu->setText(QString::number(layout_.total()));
    SBCasUkladani->setToolTip(kSetUi.text("SBCasUkladani"));
    connect(BNastavit, &QPushButton::clicked, this, &TDBilanceNastaveni::BNastavitClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDBilanceNastaveni::BNastavitClick()
{
    // The counts go back as they were read; only the storing hour changes. The window's layout
    // takes the new hour only when the device took it.
    BalanceLayout changed = layout_;
    // Only the hour comes from the spin box; every count is copied from `layout_` unchanged.
    changed.setStoringHour(quint32(SBCasUkladani->value()));
    if (runReported([&] { BalanceReader(commands_).writeLayout(changed); }))
        layout_ = changed;
}

} // namespace elvor
