/*
 * The full-screen remote panel builds eight tabs in its constructor: value grids, balance tables
 * with a chart, a diagnostics list and two schema pictures. It also builds a keypad column and a
 * status strip. Once shown, a one-second timer calls Timer1Timer, which reads through reader_ the
 * device clock, only the active tab's data and the self-diagnostic messages. Every read sets the
 * Busy light first and Ok or Failed after it. Balance data are read only on demand (entering the
 * balance tab when schedule_ says so, or F1) into balance_, and both the tables and the chart are
 * drawn from that one copy. Closing is refused until the password dialog sets unlocked_.
 */
#include "app/ui/TDPanel.h"

#include "archive/ui/BalanceBarChart.h"
#include "base/Errors.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "model/Sums.h"
#include "model/ViewNumbers.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Keys of the Panel language section with their Czech defaults; SChybaBilance and SBilanceCas
// contain %1, which reloadBalance fills through arg().
const TextRegistration kTexts{
    {"Panel", "Caption", "Panel"},
    {"Panel", "BLeva", "<"},
    {"Panel", "HBLeva", "Předchozí stránka"},
    {"Panel", "BPrava", ">"},
    {"Panel", "HBPrava", "Další stránka"},
    {"Panel", "BNahoru", "Nahoru"},
    {"Panel", "BDolu", "Dolů"},
    {"Panel", "BEnter", "Enter"},
    {"Panel", "BESC", "Esc"},
    {"Panel", "BF1", "F1"},
    {"Panel", "BLogo", "ELVOR"},
    {"Panel", "BVynulovat", "Vynulovat"},
    {"Panel", "Image11", "Pozor: chybová hlášení"},
    {"Panel", "Image22", "Bez chybových hlášení"},
    {"Panel", "LBilanceCas", " "},
    {"Panel", "SInfo", "Dálkový panel přístroje ELVOR 29"},
    {"Panel", "SHeslo", "Heslo pro ukončení panelu:"},
    {"Panel", "SChybaBilance", "Bilance se nepodařilo načíst: %1"},
    {"Panel", "SBilanceCas", "Načteno: %1"},
    {"Panel", "SSchema1", "Schéma 1"},
    {"Panel", "SSchema2", "Schéma 2"},
};

// Every named widget, label and text lookup below goes through this builder for the Panel section.
const WindowBuilder kUi(QStringLiteral("Panel"));

// Colours of the panel: the active tab and the grids, and the window with the other tabs.
const QColor kActive(0x33, 0xFF, 0xCC);   // 0xCCFF33 as 0x00BBGGRR
const QColor kWindow(0x99, 0xCC, 0xFF);   // 0xFFCC99
const QColor kRed(0xFF, 0, 0);            // 0x0000FF

// Object names of the balance grids, indexed by balance page; the constructor uses the same index
// for the grid, its tab and its slot in balanceGrids.
const char *const kBalanceGrids[BalancePageCount] = {"SGBRoky", "SGBMesice", "SGBDny", "SGBHodiny", "SGBMinuty"};

// The grids are display only: with no selection and no focus, a touch on them changes nothing, and
// the keypad (scrollActive) is the only way to move them. The font is six points above the
// default, e.g. 9 becomes 15.
QTableWidget *panelGrid(QWidget *parent, const char *name, const QList<int> &widths)
{
    QTableWidget *g = makeViewGrid(parent, QLatin1String(name), widths);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    QPalette p = g->palette();
    p.setColor(QPalette::Base, kActive);
    g->setPalette(p);
    QFont f = g->font();
    f.setPointSize(f.pointSize() + 6);
    g->setFont(f);
    return g;
}

// Clears the old cells, sets the row count from pages.rows(), then writes the first list into
// column 0 and the second into column 1.
void fillColumns(QTableWidget *grid, const PageColumns &pages)
{
    grid->clearContents();
    grid->setRowCount(int(pages.rows()));
    setColumnTexts(grid, 0, pages.first);
    setColumnTexts(grid, 1, pages.second);
}

} // namespace

// now_ defaults to the PC clock; setClock replaces it, and every time the panel reads (the sums'
// five-second rule, the balance schedule and the load time stamp) goes through now_.
TDPanel::TDPanel(Settings &settings, DeviceCommands &commands, const QString &schemaIniPath, QWidget *parent)
    : QDialog(parent), settings_(settings), commands_(commands), reader_(commands),
      now_([] { return QDateTime::currentDateTime(); })
{
    kUi.nameWindow(this, "TDPanel");
    // No frame and full screen: the window has no title bar to close it or move it with.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowFullScreen);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindow);
    setPalette(pal);
    setAutoFillBackground(true);
    // Only InputError is caught: a bad panel.ini is reported and schema_ keeps its default value,
    // while any other exception leaves the constructor.
    try {
        schema_ = PanelSchemaConfig::load(schemaIniPath);
    } catch (const InputError &e) {
        showError(e);   // the schema then shows the first values
    }

    PageControl1 = kUi.named<QTabWidget>("PageControl1", this);
    // Tabs use the window colour and the selected tab uses kActive, the same colour panelGrid
    // gives to the grids, so the active tab and its content appear as one surface.
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { background: %1; padding: 8px 18px; }"
                                               "QTabBar::tab:selected { background: %2; }")
                                    .arg(kWindow.name(), kActive.name()));
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    PageControl1->setFont(big);

    SGUzivatel = panelGrid(PageControl1, "SGUzivatel", {400, 400});
    SGProvoz = panelGrid(PageControl1, "SGProvoz", {400, 400});
    SGKonfigurace = panelGrid(PageControl1, "SGKonfigurace", {400, 400});
    SGServis = panelGrid(PageControl1, "SGServis", {400, 400});
    SGSumy = panelGrid(PageControl1, "SGSumy", {400, 400});

    // Balance: the five tables, or the chart of the active one.
    BilanceStack = kUi.named<QStackedWidget>("BilanceStack", PageControl1);
    auto *tables = new QWidget(BilanceStack);
    BilancePages = kUi.named<QTabWidget>("BilancePages", tables);
    // Each balance grid starts with three column widths; unlike the other grids it shows its
    // header, because showBalance puts the column names there.
    for (int p = 0; p < BalancePageCount; ++p) {
        balanceGrids[size_t(p)] = panelGrid(BilancePages, kBalanceGrids[p], {230, 230, 150});
        balanceGrids[size_t(p)]->horizontalHeader()->setVisible(true);
        BilancePages->addTab(balanceGrids[size_t(p)], balancePageTitle(p));
    }
    LBilanceCas = kUi.label("LBilanceCas", tables);
    auto *tablesLayout = new QVBoxLayout(tables);
    tablesLayout->addWidget(BilancePages);
    tablesLayout->addWidget(LBilanceCas);
    // The chart page is added second (index 1) and the tables first (index 0); chartShown and
    // BEnterClick depend on that order.
    auto *chartPage = new QWidget(BilanceStack);
    CBHodnotaGrafu = kUi.named<QComboBox>("CBHodnotaGrafu", chartPage);
    BilanceGraf = new BalanceBarChart(chartPage);
    BilanceGraf->setObjectName(QStringLiteral("BilanceGraf"));
    auto *chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addWidget(CBHodnotaGrafu);
    chartLayout->addWidget(BilanceGraf, 1);
    BilanceStack->addWidget(tables);
    BilanceStack->addWidget(chartPage);

    // Diagnostics.
    auto *diagnostics = new QWidget(PageControl1);
    LBDiagnostika = kUi.named<QListWidget>("LBDiagnostika", diagnostics);
    LBDiagnostika->setFont(big);
    BVynulovat = kUi.named<QPushButton>("BVynulovat", diagnostics);
    Image11 = kUi.label("Image11", diagnostics);
    Image22 = kUi.label("Image22", diagnostics);
    Image11->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto *diagLayout = new QVBoxLayout(diagnostics);
    auto *diagTop = new QHBoxLayout;
    diagTop->addWidget(Image11);
    diagTop->addWidget(Image22);
    diagTop->addStretch();
    diagTop->addWidget(BVynulovat);
    diagLayout->addLayout(diagTop);
    diagLayout->addWidget(LBDiagnostika);

    // Schema: two pictures with the value fields, the caption from panel.ini.
    auto *schemaPage = new QWidget(PageControl1);
    LPopis = kUi.named<QLabel>("LPopis", schemaPage);
    LPopis->setFont(big);
    SchemaStack = kUi.named<QStackedWidget>("SchemaStack", schemaPage);
    // Picture 0 holds one value label per schema variable (LOP<i>) and picture 1 one label per sum
    // (LSUM<i>); Timer1Timer writes them by the same index i, and BESCClick flips between the two
    // pictures.
    for (int picture = 0; picture < 2; ++picture) {
        auto *w = new QWidget(SchemaStack);
        auto *grid = new QGridLayout(w);
        grid->addWidget(new QLabel(kUi.text(picture == 0 ? "SSchema1" : "SSchema2"), w), 0, 0, 1, 2);
        if (picture == 0) {
            for (int i = 0; i < PanelSchemaConfig::VariableCount; ++i) {
                grid->addWidget(new QLabel(QLatin1String(PanelSchemaConfig::variableKey(i)), w), i + 1, 0);
                schemaValues[size_t(i)] = new QLabel(w);
                schemaValues[size_t(i)]->setObjectName(QStringLiteral("LOP%1").arg(i));
                grid->addWidget(schemaValues[size_t(i)], i + 1, 1);
            }
        } else {
            for (int i = 0; i < PanelSchemaConfig::SumCount; ++i) {
                grid->addWidget(new QLabel(QLatin1String(PanelSchemaConfig::sumKey(i)), w), i + 1, 0);
                schemaSums[size_t(i)] = new QLabel(w);
                schemaSums[size_t(i)]->setObjectName(QStringLiteral("LSUM%1").arg(i));
                grid->addWidget(schemaSums[size_t(i)], i + 1, 1);
            }
        }
        SchemaStack->addWidget(w);
    }
    auto *schemaLayout = new QVBoxLayout(schemaPage);
    schemaLayout->addWidget(LPopis);
    schemaLayout->addWidget(SchemaStack, 1);

    // The position of each page here is its tab index, and activeGrid, Timer1Timer, pageChanged
    // and the key handlers compare the current index with PanelUser, PanelBalance, PanelSchema and
    // the other Panel constants, so this order and those constants must agree.
    QWidget *pages[PanelPageCount] = {SGUzivatel, SGProvoz, BilanceStack, diagnostics, SGSumy, SGKonfigurace, SGServis, schemaPage};
    for (int p = 0; p < PanelPageCount; ++p)
        PageControl1->addTab(pages[p], panelPageTitle(p));

    // The keypad and the indicator.
    BLeva = kUi.named<QPushButton>("BLeva", this);
    BPrava = kUi.named<QPushButton>("BPrava", this);
    BNahoru = kUi.named<QPushButton>("BNahoru", this);
    BDolu = kUi.named<QPushButton>("BDolu", this);
    BEnter = kUi.named<QPushButton>("BEnter", this);
    BESC = kUi.named<QPushButton>("BESC", this);
    BF1 = kUi.named<QPushButton>("BF1", this);
    BLogo = kUi.named<QPushButton>("BLogo", this);
    auto *keys = new QVBoxLayout;
    keys->addWidget(BLogo);
    // No focus and no auto-default: a keyboard Enter cannot click a keypad button, so each button
    // acts only when it is touched.
    for (QPushButton *b : {BLeva, BPrava, BNahoru, BDolu, BEnter, BESC, BF1}) {
        b->setFont(big);
        b->setMinimumSize(120, 70);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        keys->addWidget(b);
    }
    // The logo opens the password dialog, the only way out, so it gets the same protection from
    // the keyboard.
    BLogo->setAutoDefault(false);
    BLogo->setFocusPolicy(Qt::NoFocus);
    keys->addStretch();

    Panel2 = kUi.named<QFrame>("Panel2", this);
    Panel2->setAutoFillBackground(true);
    Panel485 = kUi.named<QFrame>("Panel485", Panel2);
    ImageRed = kUi.named<QLabel>("ImageRed", Panel485);
    ImageYellow = kUi.named<QLabel>("ImageYellow", Panel485);
    ImageGreen = kUi.named<QLabel>("ImageGreen", Panel485);
    ImageRed->setStyleSheet(QStringLiteral("color: red;"));
    ImageYellow->setStyleSheet(QStringLiteral("color: #c8b400;"));
    ImageGreen->setStyleSheet(QStringLiteral("color: green;"));
    auto *indicator = new QHBoxLayout(Panel485);
    indicator->addWidget(ImageRed);
    indicator->addWidget(ImageYellow);
    indicator->addWidget(ImageGreen);
    LDatCas = kUi.named<QLabel>("LDatCas", QString(), Panel2);
    LDatCas->setFont(big);
    auto *status = new QHBoxLayout(Panel2);
    status->addWidget(Panel485);
    status->addStretch();
    status->addWidget(LDatCas);

    auto *main = new QGridLayout(this);
    main->addWidget(PageControl1, 0, 0);
    main->addLayout(keys, 0, 1);
    main->addWidget(Panel2, 1, 0, 1, 2);
    main->setColumnStretch(0, 1);
    kUi.applyTexts(this);
    // Texts that are not the language file's: the schema's caption and the indicator's lights.
    LPopis->setText(schema_.caption);
    // Each light is a filled circle coloured by its style sheet; setLink keeps exactly one of them
    // visible.
    for (QLabel *light : {ImageRed, ImageYellow, ImageGreen})
        light->setText(QStringLiteral("\u25CF"));
    // Until the first messages arrive, the clear button is off and the warning is hidden, leaving
    // Image22 ("no messages") in view.
    BVynulovat->setEnabled(false);
    Image11->hide();
    setLink(Link::Ok);

    connect(BLeva, &QPushButton::clicked, this, &TDPanel::BLevaClick);
    connect(BPrava, &QPushButton::clicked, this, &TDPanel::BPravaClick);
    connect(BNahoru, &QPushButton::clicked, this, &TDPanel::BNahoruClick);
    connect(BDolu, &QPushButton::clicked, this, &TDPanel::BDoluClick);
    connect(BEnter, &QPushButton::clicked, this, &TDPanel::BEnterClick);
    connect(BESC, &QPushButton::clicked, this, &TDPanel::BESCClick);
    connect(BF1, &QPushButton::clicked, this, &TDPanel::BF1Click);
    connect(BLogo, &QPushButton::clicked, this, &TDPanel::BLogoClick);
    connect(BVynulovat, &QPushButton::clicked, this, &TDPanel::BVynulovatClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TDPanel::pageChanged);
    // A change of balance tab redraws only when the chart is on screen; a change of the chosen sum
    // always redraws, and drawChart itself skips index -1.
    connect(BilancePages, &QTabWidget::currentChanged, this, [this] {
        if (chartShown())
            drawChart();
    });
    connect(CBHodnotaGrafu, &QComboBox::currentIndexChanged, this, [this] { drawChart(); });

    // 1000 ms; the timer starts in showEvent, not here, so a panel that is built but not shown
    // does not talk to the device. It stops on unlock and in the destructor.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TDPanel::Timer1Timer);
}

TDPanel::~TDPanel()
{
    // No tick may reach the device or the widgets while the panel is being destroyed.
    Timer1->stop();
}

void TDPanel::showEvent(QShowEvent *event)
{
    // The base class runs first; start() also restarts a timer that is already running, so showing
    // the panel again gives a full second before the next read.
    QDialog::showEvent(event);
    // A dialog places itself over its parent when shown; the panel covers its whole screen.
    if (QScreen *s = screen())
        setGeometry(s->geometry());
    Timer1->start();
}

void TDPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;   // the panel's own Esc button has its meaning; the key does not close it
    QDialog::keyPressEvent(event);
}

void TDPanel::closeEvent(QCloseEvent *event)
{
    // Alt+F4 and the window manager's close are ignored until the password has set unlocked_.
    if (!unlocked_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TDPanel::reject()
{
    if (unlocked_)
        QDialog::reject();
}

bool TDPanel::chartShown() const
{
    // Index 1 of BilanceStack is the chart page added second in the constructor.
    return BilanceStack->currentIndex() == 1;
}

// link_ records the state for linkState(); each state shows one light, e.g. Busy shows only the
// yellow one.
void TDPanel::setLink(Link state)
{
    link_ = state;
    ImageYellow->setVisible(state == Link::Busy);
    ImageGreen->setVisible(state == Link::Ok);
    ImageRed->setVisible(state == Link::Failed);
}

// Grids exist only for the tabs listed; diagnostics and schema give nullptr, and scrollActive
// handles the diagnostics list itself. qMax turns an index of -1 (no inner balance tab) into 0.
QTableWidget *TDPanel::activeGrid() const
{
    switch (PageControl1->currentIndex()) {
    case PanelUser: return SGUzivatel;
    case PanelOperating: return SGProvoz;
    case PanelBalance: return balanceGrids[size_t(qMax(0, BilancePages->currentIndex()))];
    case PanelSums: return SGSumy;
    case PanelConfig: return SGKonfigurace;
    case PanelService: return SGServis;
    default: return nullptr;
    }
}

// The list is replaced, not appended to. A non-empty list shows the red warning and enables the
// clear button; an empty one shows Image22 and disables it.
void TDPanel::showMessages(const QStringList &messages)
{
    LBDiagnostika->clear();
    LBDiagnostika->addItems(messages);
    const bool any = !messages.isEmpty();
    Image11->setVisible(any);
    Image22->setVisible(!any);
    BVynulovat->setEnabled(any);
}

// Reads run in order: clock, active page, messages. An ElvorError from any of them skips the rest
// of that tick, so later widgets keep their previous values until a tick succeeds.
void TDPanel::Timer1Timer()
{
    setLink(Link::Busy);
    try {
        LDatCas->setText(reader_.readClock());
        switch (PageControl1->currentIndex()) {
        case PanelUser:
            fillColumns(SGUzivatel, reader_.readUserPage());
            break;
        case PanelOperating:
            fillColumns(SGProvoz, reader_.readPages(OperatingPagesTwoLines));
            break;
        case PanelService:
            fillColumns(SGServis, reader_.readPages(ServicePagesTwoLines));
            break;
        case PanelConfig:
            fillColumns(SGKonfigurace, reader_.readPages(ConfigPagesTwoLines));
            break;
        case PanelSums:
            // Sums are read only in ticks whose PC-clock second is a multiple of five: a tick at
            // 10:00:05 reads them, ticks at :06 to :09 leave the grid as it is.
            if (now_().time().second() % 5 == 0) {
                const RemotePanelReader::Sums sums = reader_.readSums();
                SGSumy->clearContents();
                SGSumy->setRowCount(int(sums.names.size()));
                setColumnTexts(SGSumy, 0, sums.names);
                setColumnTexts(SGSumy, 1, sums.values);
            }
            break;
        case PanelSchema: {
            const PanelSchemaValues v = reader_.readSchema(schema_);
            for (int i = 0; i < PanelSchemaConfig::VariableCount; ++i)
                schemaValues[size_t(i)]->setText(v.variables[size_t(i)]);
            for (int i = 0; i < PanelSchemaConfig::SumCount; ++i)
                schemaSums[size_t(i)]->setText(v.sums[size_t(i)]);
            break;
        }
        default:
            break;
        }
        showMessages(reader_.readMessages());
        failed_ = false;
        // The strip takes the window's palette back, removing the red that a failed tick set.
        Panel2->setPalette(palette());
        setLink(Link::Ok);
    } catch (const ElvorError &) {
        // The next tick tries again; a panel never ends on a communication error.
        failed_ = true;
        // A failed tick turns the status strip red and leaves it red until a tick succeeds.
        QPalette p = Panel2->palette();
        p.setColor(QPalette::Window, kRed);
        Panel2->setPalette(p);
        setLink(Link::Failed);
    }
}

// Up and down have nothing to move on the schema page (no grid, no list), so they are hidden
// there. The balance is read on entering its tab only when schedule_ reports it is due at now_.
void TDPanel::pageChanged(int index)
{
    const bool schema = index == PanelSchema;
    BNahoru->setVisible(!schema);
    BDolu->setVisible(!schema);
    if (index == PanelBalance && schedule_.due(now_()))
        reloadBalance();
}

// The data go into a local value first, so balance_, the counter and the schedule change only
// after a read succeeds. After a success the hour page is the one selected.
void TDPanel::reloadBalance()
{
    setLink(Link::Busy);
    try {
        PanelBalanceData b = reader_.readBalance();
        balance_ = std::move(b);
        ++balanceReloads_;
        schedule_.reloaded(now_());
        showBalance();
        LBilanceCas->setText(kUi.text("SBilanceCas").arg(now_().toString(QStringLiteral("d.M.yyyy hh:mm:ss"))));
        BilancePages->setCurrentIndex(BalanceHours);
        setLink(Link::Ok);
    } catch (const ElvorError &e) {
        // Shown once; the tables keep what they showed.
        setLink(Link::Failed);
        // A failed reload is not recorded in schedule_, so the next entry to the tab or F1 tries
        // again.
        prompter().message(Prompter::Icon::Warning, kUi.text("SChybaBilance").arg(e.message()));
    }
}

// page.grid gives one header row followed by data rows: row 0 sets the column count and labels,
// and the table gets size minus one rows (25 rows give 24 table rows).
void TDPanel::showBalance()
{
    for (int p = 0; p < BalancePageCount; ++p) {
        QTableWidget *grid = balanceGrids[size_t(p)];
        const BalancePageData &page = balance_.pages[size_t(p)];
        const QVector<QStringList> rows = page.grid(balance_.names);
        grid->clearContents();
        grid->setColumnCount(int(rows.first().size()));
        grid->setHorizontalHeaderLabels(rows.first());
        grid->setRowCount(int(rows.size() - 1));
        for (int r = 1; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c)
                setCellText(grid, r - 1, c, rows[r].value(c));
            if (r - 1 < page.records().size()) {
                const BalanceRecord &rec = page.records()[r - 1];
                // Column 1's tooltip is the record's raw time as ten decimal digits with leading
                // zeros, e.g. 12345 becomes 0000012345.
                grid->item(r - 1, 1)->setToolTip(QStringLiteral("%1").arg(rec.time, 10, 10, QLatin1Char('0')));
                // On pages that do not show increases, columns from 2 onward get the full value
                // (SumDigits) as tooltip; i + 2 < columnCount keeps a record with more values than
                // columns inside the table.
                if (!page.showsIncreases()) {
                    for (int i = 0; i < rec.values.size() && i + 2 < grid->columnCount(); ++i)
                        grid->item(r - 1, i + 2)->setToolTip(generalNumberText(rec.values[i], SumDigits));
                }
            }
        }
    }
}

// Draws the selected sum of the current balance page from balance_; when the combo is empty (index
// -1) nothing is drawn.
void TDPanel::drawChart()
{
    const int p = qMax(0, BilancePages->currentIndex());
    const int sum = CBHodnotaGrafu->currentIndex();
    if (sum < 0)
        return;
    BilanceGraf->draw(balanceChart(balance_.pages[size_t(p)], balance_.names, sum, true), sum, balancePageTitle(p));
}

// On the chart, up and down step through the sums, clamped to 0..n-1: with 3 sums and index 2,
// down stays at 2. Elsewhere delta moves the vertical scroll bar of the active grid or of the
// diagnostics list.
void TDPanel::scrollActive(int delta)
{
    if (PageControl1->currentIndex() == PanelBalance && chartShown()) {
        const int n = CBHodnotaGrafu->count();
        if (n > 0)
            CBHodnotaGrafu->setCurrentIndex(qBound(0, CBHodnotaGrafu->currentIndex() + delta, n - 1));
        return;
    }
    if (QTableWidget *g = activeGrid())
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->value() + delta);
    else if (PageControl1->currentIndex() == PanelDiagnostics)
        LBDiagnostika->verticalScrollBar()->setValue(LBDiagnostika->verticalScrollBar()->value() + delta);
}

// panelStepPage picks the neighbouring page in the given direction from the current index.
void TDPanel::BLevaClick()
{
    PageControl1->setCurrentIndex(panelStepPage(PageControl1->currentIndex(), -1));
}

void TDPanel::BPravaClick()
{
    PageControl1->setCurrentIndex(panelStepPage(PageControl1->currentIndex(), 1));
}

void TDPanel::BNahoruClick() { scrollActive(-1); }
void TDPanel::BDoluClick() { scrollActive(1); }

// Enter works only on the balance tab and switches between tables and chart.
void TDPanel::BEnterClick()
{
    if (PageControl1->currentIndex() != PanelBalance)
        return;
    if (chartShown()) {
        BilanceStack->setCurrentIndex(0);
        return;
    }
    {
        // The blocker keeps clear() and addItems from emitting currentIndexChanged, which would
        // redraw once per change; the single drawChart below draws the final choice.
        const QSignalBlocker block(CBHodnotaGrafu);
        CBHodnotaGrafu->clear();
        CBHodnotaGrafu->addItems(balance_.names);
        CBHodnotaGrafu->setCurrentIndex(balance_.names.isEmpty() ? -1 : 0);
    }
    BilanceStack->setCurrentIndex(1);
    drawChart();
}

// Esc flips the schema between its two pictures (0 to 1, 1 to 0) and clears messages on the
// diagnostics tab; on other tabs it does nothing.
void TDPanel::BESCClick()
{
    if (PageControl1->currentIndex() == PanelSchema)
        SchemaStack->setCurrentIndex(1 - SchemaStack->currentIndex());
    else if (PageControl1->currentIndex() == PanelDiagnostics)
        BVynulovatClick();
}

// F1 on the balance tab reloads even when the schedule does not call for it.
void TDPanel::BF1Click()
{
    if (PageControl1->currentIndex() == PanelBalance)
        reloadBalance();
    else
        prompter().message(Prompter::Icon::Information, kUi.text("SInfo"));
}

// The password dialog opens window-modal through open() and deletes itself when closed. A wrong
// password closes it and the panel stays, so the logo must be pressed again.
void TDPanel::BLogoClick()
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("PanelHeslo"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(windowTitle());
    auto *edit = new QLineEdit(dialog);
    edit->setObjectName(QStringLiteral("EHeslo"));
    edit->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(kUi.text("SHeslo"), dialog));
    layout->addWidget(edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, edit] {
        // The typed text is compared and dropped; neither it nor the setting is shown or logged.
        const bool ok = panelPasswordMatches(edit->text(), settings_.Panel.Heslo);
        edit->clear();
        if (!ok)
            return;
        unlocked_ = true;
        Timer1->stop();
        // Once unlocked_ is true, reject and closeEvent no longer refuse, and accept() ends the
        // panel.
        accept();
    });
    dialog->open();
}

// The device's messages are cleared first; only on success is the local list emptied. A failure
// leaves the list as it was and shows the red light.
void TDPanel::BVynulovatClick()
{
    try {
        reader_.clearMessages();
        showMessages({});
        setLink(Link::Ok);
    } catch (const ElvorError &) {
        setLink(Link::Failed);
    }
}

} // namespace elvor
