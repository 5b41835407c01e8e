/*
 * Builds a window that reads, zeroes and saves a device's quarter-hour maxima, minute peaks and
 * second peaks, each shown in its own grid with columns for name, value read, expected value and
 * error. The window owns a MaximaMeasurement, and each grid shows one of its row lists. Each
 * button handler follows the same order: takeExpected copies the expected values the user typed
 * back into those lists, the operation runs inside runReported, and showRows (except after save)
 * refills the labels and grids from the measurement. load must be called once after construction,
 * as open does through openLoadedView, to show the device identity and a first reading.
 */
#include "protocol/ui/TDMaxima.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "link/LinkError.h"
#include "protocol/SumsFiles.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"TDMaxima", "Caption", "Měření Čtvrthodinových maxima, minutových a sekundových špiček"},
    {"TDMaxima", "HLTyp", "Typ"},
    {"TDMaxima", "HLVC", "Výrobní číslo"},
    {"TDMaxima", "LPocetT", "Počet :"},
    {"TDMaxima", "LNulovano", "Nulováno:"},
    {"TDMaxima", "HLCasNul", "Čas a datum nulování maxim"},
    {"TDMaxima", "HLDatCas", "Čas čtení z ELVORu"},
    {"TDMaxima", "BPrecist", "Přečíst"},
    {"TDMaxima", "HBPrecist", "Přečíst a vypočítat chyby"},
    {"TDMaxima", "BNulovat", "Nulovat"},
    {"TDMaxima", "HBNulovat", "Vynulování maxim"},
    {"TDMaxima", "BUlozit", "Uložit"},
    {"TDMaxima", "HBUlozit", "Uložení do souboru (*.mit)"},
    {"TDMaxima", "BZavrit", "Zavřít"},
    {"TDMaxima", "Hodnota", "Hodnota"},
    {"TDMaxima", "Maximum", "H/4 maximum"},
    {"TDMaxima", "MinSpicka", "Maximální minutová špička"},
    {"TDMaxima", "SecSpicka", "Maximální sekundová špička"},
    {"TDMaxima", "Zadana", "Žádaná"},
    {"TDMaxima", "Chyba", "Chyba %"},
    {"TDMaxima", "Ulozeno", "Výsledky Maxim uloženy do souboru "},
};

// Shared by every window of this type. It supplies the named widgets, the labels and the texts
// registered under "TDMaxima" in kTexts.
const WindowBuilder kUi(QStringLiteral("TDMaxima"));

QString text(const char *key)
{
    // Looks the key up in this window's text set, so callers pass the short keys from kTexts, for
    // example "Zadana".
    return kUi.text(QLatin1String(key));
}

// The expected-value cells take digits, separators, sign and exponent only.
class ExpectedDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the character set is checked, not the order, so text such as "1,5E-3" passes while a
    // letter other than E or e is refused. An empty cell is also accepted.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        static const QRegularExpression allowed(QStringLiteral("[0-9,.Ee-]*"));
        // The validator is parented to the editor, so it is destroyed together with that editor.
        edit->setValidator(new QRegularExpressionValidator(allowed, edit));
        return edit;
    }
};

QTableWidget *makeGrid(QWidget *parent, const QString &name, const QString &valueTitle)
{
    // The four widths, 120, 150, 150 and 90, belong to the columns name, value read, expected and
    // error. Only the value column's heading differs from grid to grid.
    QTableWidget *g = makeViewGrid(parent, name, {120, 150, 150, 90},
                                   {text("Hodnota"), valueTitle, text("Zadana"), text("Chyba")});
    // Column 2 holds the expected value, which is the only column given the restricted editor. The
    // delegate is parented to the grid.
    g->setItemDelegateForColumn(2, new ExpectedDelegate(g));
    return g;
}

void fill(QTableWidget *g, const QList<MaximumRow> &rows)
{
    // The grid is resized to the list, so rows left over from a longer earlier list are removed.
    g->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        setCellText(g, i, 0, rows[i].name);
        setCellText(g, i, 1, rows[i].value);
        // Every fill replaces the expected cell with the value stored in the row. Text typed into
        // the grid survives only if take has copied it into rows first.
        auto *expected = new QTableWidgetItem(rows[i].expected);
        g->setItem(i, 2, expected);
        setCellText(g, i, 3, rows[i].error);
    }
}

void take(const QTableWidget *g, QList<MaximumRow> &rows)
{
    // The loop stops at the shorter of the row list and the grid. A row with no item in column 2
    // gets an empty expected value.
    for (int i = 0; i < rows.size() && i < g->rowCount(); ++i)
        rows[i].expected = g->item(i, 2) ? g->item(i, 2)->text() : QString();
}

} // namespace

TDMaxima::TDMaxima(DeviceCommands &commands, Settings &settings, QWidget *parent)
    : QWidget(parent),
      LTyp(kUi.label("LTyp", this)),
      LVC(kUi.label("LVC", this)),
      LPocet(kUi.label("LPocet", this)),
      LCasNul(kUi.label("LCasNul", this)),
      LDatCas(kUi.label("LDatCas", this)),
      SGMaxima(makeGrid(this, QStringLiteral("SGMaxima"), text("Maximum"))),
      SGMinSpicky(makeGrid(this, QStringLiteral("SGMinSpicky"), text("MinSpicka"))),
      SGSecSpicky(makeGrid(this, QStringLiteral("SGSecSpicky"), text("SecSpicka"))),
      BPrecist(kUi.named<QPushButton>("BPrecist", this)),
      BNulovat(kUi.named<QPushButton>("BNulovat", this)),
      BUlozit(kUi.named<QPushButton>("BUlozit", this)),
      BZavrit(kUi.named<QPushButton>("BZavrit", this)),
      settings_(settings),
      measurement_(commands),
      commands_(commands)
{
    // Only the LPocetT and LNulovano captions are created here without being kept as members,
    // because their text never changes.
    kUi.nameWindow(this, "TDMaxima");
    auto *top = new QHBoxLayout;
    top->addWidget(LTyp);
    top->addWidget(LVC);
    top->addWidget(kUi.label("LPocetT", this));
    top->addWidget(LPocet);
    top->addWidget(kUi.label("LNulovano", this));
    top->addWidget(LCasNul);
    top->addWidget(LDatCas);
    top->addStretch();
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(SGMaxima);
    splitter->addWidget(SGMinSpicky);
    splitter->addWidget(SGSecSpicky);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BPrecist, BNulovat, BUlozit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BZavrit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(652, 504);
    for (QTableWidget *g : {SGMaxima, SGMinSpicky, SGSecSpicky})
        g->setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(BPrecist, &QPushButton::clicked, this, &TDMaxima::read);
    connect(BNulovat, &QPushButton::clicked, this, &TDMaxima::zero);
    connect(BUlozit, &QPushButton::clicked, this, &TDMaxima::save);
    // Close only hides or closes the widget. Typed expected values are not saved by it.
    connect(BZavrit, &QPushButton::clicked, this, &QWidget::close);
    // Applied last, after every named widget exists, so that each one receives its registered
    // text.
    kUi.applyTexts(this);
}

void TDMaxima::load()
{
    // The type and serial labels below are set from measurement_ after this call.
    readMeasuredDevice(commands_, measurement_.serial, measurement_.type);
    LTyp->setText(measurement_.type);
    LVC->setText(measurement_.serial);
    try {
        // Any exception from prepare other than InputError leaves load before showRows.
        measurement_.prepare();
    } catch (const InputError &) {
        // A typed value cannot be wrong yet; the reading itself is shown.
    }
    // Runs even when prepare threw InputError, so the grids always show what the measurement
    // holds.
    showRows();
}

TDMaxima *TDMaxima::open(DeviceCommands &commands, Settings &settings, QWidget *parent)
{
    return openLoadedView<TDMaxima>(commands, settings, parent);
}

void TDMaxima::takeExpected()
{
    // Each grid is paired with the measurement list it was filled from. The row indexes therefore
    // match, as long as no fill has happened since.
    take(SGMaxima, measurement_.maxima());
    take(SGMinSpicky, measurement_.minutePeaks());
    take(SGSecSpicky, measurement_.secondPeaks());
}

void TDMaxima::showRows()
{
    LPocet->setText(measurement_.countText());
    // Both timestamps come from the measurement, so they change only after a read or a zero.
    LCasNul->setText(PkTimeToText(measurement_.zeroedAt()));
    LDatCas->setText(PkTimeToText(measurement_.readAt()));
    fill(SGMaxima, measurement_.maxima());
    fill(SGMinSpicky, measurement_.minutePeaks());
    fill(SGSecSpicky, measurement_.secondPeaks());
}

void TDMaxima::read()
{
    // This must come before showRows. Otherwise fill would overwrite the typed expected values
    // with the stored ones, and the read, which also works out the errors, would not see them.
    takeExpected();
    runReported([this] { measurement_.read(); });
    showRows();
}

void TDMaxima::zero()
{
    takeExpected();
    // The expected values are taken here as well, so that the refill after zeroing keeps what the
    // user typed.
    runReported([this] { measurement_.zero(); });
    showRows();
}

void TDMaxima::save()
{
    // The typed expected values are copied first, so that the saved file contains them. The grids
    // are not refilled afterwards.
    takeExpected();
    runReported([this] {
        // The target folder is derived from the sums path in the settings. The message shows the
        // path that save returns.
        const QString path = measurement_.save(sumsFolder(settings_.VypSumy.PathSum));
        prompter().message(Prompter::Icon::Information, text("Ulozeno") + path);
    });
}

} // namespace elvor
