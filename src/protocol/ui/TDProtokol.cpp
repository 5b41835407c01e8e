/*
 * Shows one open protocol file in a tabbed window and writes edits straight back into the
 * document's data, saving as it goes. The constructor builds the tabs from the document: a header
 * grid, one grid per visible table of each circuit, the current outputs, the conclusion, the note
 * and one form per circuit. It then calls reload(), which re-reads the document and fills them
 * all. Edits in cells, forms and text grids go into document_.dat, raise the unsaved mark and call
 * save(), which saves and then reloads. filling_ is set while widgets are filled, so the change
 * signals that filling fires write nothing back. openFile keeps the window in theWindow() and
 * closes the previous one; the measurement, sums and print windows are opened from its buttons.
 */
#include "protocol/ui/TDProtokol.h"
#include "protocol/SumsFiles.h"
#include "protocol/ui/TDProtTisk.h"
#include "protocol/ui/TDSumy.h"

#include "base/Errors.h"
#include "base/Folders.h"
#include "base/Locale.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "link/CalibratorLink.h"
#include "protocol/ProtocolDevice.h"
#include "protocol/ProtocolHeader.h"
#include "protocol/ProtocolHistory.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/ProtocolPrint.h"
#include "protocol/ProtocolTexts.h"
#include "protocol/ui/TDProtMer.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Captions and hints for the widgets and messages, under the window name the builder below uses;
// the third column is the text shown.
const TextRegistration kTexts{
    {"DProtokol", "TSHlavicka", "Hlavička"},
    {"DProtokol", "TSVystupy", "Výstupy"},
    {"DProtokol", "TSZaver", "Závěr"},
    {"DProtokol", "TSPoznamka", "Poznamka"},
    {"DProtokol", "TSProtokol", "Protokol %1"},
    {"DProtokol", "Mereni1", "Měření"},
    {"DProtokol", "HMereni1", "Otevřít okno měření a měřit "},
    {"DProtokol", "PrecistData", "Přečíst data"},
    {"DProtokol", "UlozitNactenaData", "Uložit načtená data"},
    {"DProtokol", "UlozitProudoveVystupy", "Uložit proudové výstupy"},
    {"DProtokol", "BSave", "Uložit"},
    {"DProtokol", "Mensum1", "Měření sum"},
    {"DProtokol", "DoSouboru", "Do souboru"},
    {"DProtokol", "BClose", "&Zavřít"},
    {"DProtokol", "CBMAX", "MinMax"},
    {"DProtokol", "CBRound", "Celé teploty"},
    {"DProtokol", "HCBRound", "Zaokrouhlovat vstupni signály Meatestu"},
    {"DProtokol", "BSmazatZmerene", "Smazat %1#"},
    {"DProtokol", "BSmazatIout", "Smazat Iout"},
    {"DProtokol", "NacistZaver", "Načíst závěr..."},
    {"DProtokol", "Smazat1", "Smazat"},
    {"DProtokol", "PNeulozeno", "Neuloženo"},
    {"DProtokol", "OtevritTitul", "Načíst soubor dat protokolu"},
    {"DProtokol", "OtevritFiltr", "Data protokolu (*.dat);;Všechny (*.*)"},
    {"DProtokol", "ZaverTitul", "Načíst soubor závěru"},
    {"DProtokol", "ZaverFiltr", "Text (*.txt);;Všechny (*.*)"},
    {"DProtokol", "SmazatOkruh", "Opravdu chcete smazat všechny naměřené hodnoty %1.okruhu ? "},
    {"DProtokol", "SmazatIout", "Opravdu chcete smazat všechny naměřené hodnoty z proudových výstupů ? "},
    {"DProtokol", "HBod", "Bod"},
    {"DProtokol", "HSignal", "Signál"},
    {"DProtokol", "HZad", "žad"},
    {"DProtokol", "HMer", "měř"},
    {"DProtokol", "HChyba", "chyba [%]"},
    {"DProtokol", "HMin", "min"},
    {"DProtokol", "HMax", "max"},
    {"DProtokol", "Error", "Error"},
    {"DProtokol", "Button1", "Button1"},
    {"DProtokol", "Button1Titul", "Uložit tabulku p1_1"},
    {"DProtokol", "Button1Filtr", "Data (*.csv);;Všechny (*.*)"},
    {"DProtokol", "Az", " až "},
    {"DProtokol", "I420", "4÷20 mA"},
    {"DProtokol", "I020", "0÷20 mA"},
    {"DProtokol", "LDatumPrijeti", "Datum přijetí:"},
    {"DProtokol", "LDatumMereni", "Datum měření:"},
    {"DProtokol", "LDatumVystaveni", "Datum vystavení:"},
    {"DProtokol", "LKalibrace", "Číslo Kalibrace"},
    {"DProtokol", "LOvereni", "Číslo Potvrz. ověř."},
    {"DProtokol", "LProtokol", "Číslo protokolu"},
    {"DProtokol", "LPPS", "Číslo PPS"},
    {"DProtokol", "LZakaznik", "Zákazník:"},
    {"DProtokol", "HZakaznik", "Řádky adresy se oddělují znakem \\"},
    {"DProtokol", "LEtalon", "Etalon %1:"},
    {"DProtokol", "HEtalon", "Etalon je řádek tabulky, buňky se oddělují znakem &, např. \"elalon A & EM1234 &   12/2012\""},
    {"DProtokol", "LUmisteni", "Umístění:"},
    {"DProtokol", "LTeplota", "Teplota při měření:"},
    {"DProtokol", "LVlhkost", "Vlhkost při měření:"},
    {"DProtokol", "LUredniZnacka", "Uřední značka:"},
    {"DProtokol", "LMetrolog", "Metrolog : "},
    {"DProtokol", "LPoznamka", "Poznamka : "},
    {"DProtokol", "CBNasledneMID", "Následné pro MID"},
    {"DProtokol", "HCBNasledneMID", "Následné ověření - původně MID"},
};

// Creates the named widgets and looks up the texts registered above under the same window name.
const WindowBuilder kUi(QStringLiteral("DProtokol"));

// Data roles on measured cells: the key under which the value is written into the data, and its
// circuit.
constexpr int KeyRole = Qt::UserRole;
constexpr int CircuitRole = Qt::UserRole + 1;   // 1..4; 0 for the current outputs

// The single open protocol window. QPointer becomes null once that window is deleted, so a closed
// window is never handed out.
QPointer<TDProtokol> &theWindow()
{
    static QPointer<TDProtokol> w;
    return w;
}

// Measured cells take only what a number is written with.
class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the line editor the base delegate creates gets the validator; any other editor is
    // returned as it is.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // The pattern filters characters only and does not check the form: an empty text or "1-2"
        // passes, and the conversion is left to the code that stores the value.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.eE\\-]*")), edit));
        return w;
    }
};

// A read-only cell for captions and computed values; clearing the editable flag keeps it out of
// the edit path.
QTableWidgetItem *fixed(const QString &text, bool bold = false)
{
    auto *i = new QTableWidgetItem(text);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (bold) {
        QFont f = i->font();
        f.setBold(true);
        i->setFont(f);
    }
    return i;
}

// An editable cell for a measured value, which measuredEdited later recognises by its key. It is
// red only when the check was judged and the value lies outside, so unjudged values stay black.
QTableWidgetItem *measuredItem(const QString &text, const QString &key, int circuit, const CheckResult &check)
{
    auto *i = new QTableWidgetItem(text);
    i->setData(KeyRole, key);
    i->setData(CircuitRole, circuit);
    i->setBackground(QColor(255, 255, 225));
    i->setForeground(check.judged && check.outside ? QColor(Qt::red) : QColor(Qt::black));
    return i;
}

// Absent values show as an empty cell rather than as a number.
QString num(double v, int precision, int digits)
{
    return isAbsent(v) ? QString() : fixedText(v, precision, digits);
}

} // namespace

TDProtokol::TDProtokol(ProtocolDocument document, Settings &settings, DeviceCommands &commands, QWidget *parent)
    : QWidget(parent), document_(std::move(document)), settings_(settings), commands_(commands)
{
    // The window is a top-level window that deletes itself on close, which is what lets
    // theWindow() become null.
    kUi.nameWindow(this, "TDProtokol");
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a primary screen, a 1920x1080 area is assumed so the saved placement can still be
    // clamped.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const ProtocolPlacement p = clampProtocolPlacement(
        {settings_.MPol.PTop, settings_.MPol.PLeft, settings_.MPol.PHeight, settings_.MPol.PWidth}, screen.width(), screen.height());
    setGeometry(p.left, p.top, p.width, p.height);
    // build() must come first: reload() fills widgets that build() creates and finds by object
    // name.
    build();
    reload();
}

TDProtokol::~TDProtokol()
{
    // The measurement window has no parent, so Qt does not delete it along with this one. If it
    // already deleted itself on close, the QPointer is null and nothing is deleted twice.
    if (measurement_)
        delete measurement_.data();
}

TDProtokol *TDProtokol::current()
{
    return theWindow().data();
}

TDProtokol *TDProtokol::openFromMenu(Settings &settings, DeviceCommands &commands, QWidget *parent)
{
    // An empty path means the user cancelled the dialog, and no window is opened.
    const QString folder = DocumentsFolder();
    const QString path = prompter().openFileName(kUi.text("OtevritTitul"), folder, kUi.text("OtevritFiltr"));
    if (path.isEmpty())
        return nullptr;
    return openFile(path, settings, commands, parent);
}

TDProtokol *TDProtokol::openFile(const QString &path, Settings &settings, DeviceCommands &commands, QWidget *parent)
{
    ProtocolDocument doc;
    // A file that fails to open is reported and leaves any window already open untouched.
    try {
        doc = ProtocolDocument::open(path);
    } catch (const ElvorError &e) {
        showError(e);
        return nullptr;
    }
    // Closing the previous window lets its closeEvent save pending edits before it is replaced.
    if (theWindow())
        theWindow()->close();
    auto *w = new TDProtokol(std::move(doc), settings, commands, parent);
    theWindow() = w;
    // The document's notices are shown before the window appears, one message box each.
    w->showNotices();
    w->show();
    return w;
}

void TDProtokol::showNotices()
{
    for (const ProtocolDocument::Notice &n : document_.notices)
        prompter().message(n.warning ? Prompter::Icon::Warning : Prompter::Icon::Information, n.text);
}

// MinMax shows lower and upper limits around the measured value; Normal shows the set value and
// the error.
CheckMode TDProtokol::mode() const
{
    return minMax_->isChecked() ? CheckMode::MinMax : CheckMode::Normal;
}

void TDProtokol::build()
{
    // The header tab is always first, at index 0.
    tabs_ = kUi.named<QTabWidget>("PC", this);
    header_ = kUi.named<QTableWidget>("SGHlavicka", 0, HeaderGrid::Columns, this);
    tabs_->addTab(header_, kUi.text("TSHlavicka"));
    tabs_->widget(0)->setObjectName(QStringLiteral("SGHlavicka"));

    // One grid per visible table of each circuit. Its circuit, table family and number are stored
    // as properties, so fillTables can ask the document for the same table again after every
    // reload.
    for (int n = 1; n <= document_.circuitCount(); ++n) {
        for (const TableId &id : document_.visible(n)) {
            auto *grid = new QTableWidget(this);
            grid->setObjectName(QStringLiteral("SG") + tableObjectName(id, n));
            grid->setItemDelegate(new NumberDelegate(grid));
            grid->setProperty("circuit", n);
            grid->setProperty("family", int(id.family));
            grid->setProperty("number", id.number);
            connect(grid, &QTableWidget::itemChanged, this, &TDProtokol::measuredEdited);
            connect(grid, &QTableWidget::itemClicked, this, &TDProtokol::measuredClicked);
            grids_ << grid;
            const int at = tabs_->addTab(grid, tableCaption(id, n));
            tabs_->widget(at)->setProperty("tab", tableObjectName(id, n));
        }
    }
    // Three columns per output: set value or min, measured value, and error or max.
    outputs_ = kUi.named<QTableWidget>("SGIout", 0, 3 * OutputCount, this);
    outputs_->setItemDelegate(new NumberDelegate(outputs_));
    connect(outputs_, &QTableWidget::itemChanged, this, &TDProtokol::measuredEdited);
    tabs_->addTab(outputs_, kUi.text("TSVystupy"));

    auto *zaverTab = new QWidget(this);
    zaverTab->setObjectName(QStringLiteral("TSZaver"));
    conclusion_ = kUi.named<QTableWidget>("SGZaver", 0, 1, zaverTab);
    conclusion_->horizontalHeader()->setStretchLastSection(true);
    auto *load = kUi.named<QPushButton>("NacistZaver", zaverTab);
    auto *clear = kUi.named<QPushButton>("Smazat1", zaverTab);
    auto *zl = new QVBoxLayout(zaverTab);
    auto *zb = new QHBoxLayout;
    zb->addWidget(load);
    zb->addWidget(clear);
    zb->addStretch();
    zl->addLayout(zb);
    zl->addWidget(conclusion_);
    tabs_->addTab(zaverTab, kUi.text("TSZaver"));
    connect(load, &QPushButton::clicked, this, &TDProtokol::loadConclusion);
    connect(clear, &QPushButton::clicked, this, &TDProtokol::clearConclusion);

    note_ = kUi.named<QTableWidget>("SGPoznamka", 0, 1, this);
    note_->horizontalHeader()->setStretchLastSection(true);
    tabs_->addTab(note_, kUi.text("TSPoznamka"));
    // The conclusion and note grids hold one line per row. Any change writes all rows back, so an
    // empty row is stored as an empty line.
    for (QTableWidget *g : {conclusion_, note_}) {
        connect(g, &QTableWidget::itemChanged, this, [this, g](QTableWidgetItem *) {
            if (filling_)
                return;
            QStringList lines;
            for (int r = 0; r < g->rowCount(); ++r)
                lines << (g->item(r, 0) ? g->item(r, 0)->text() : QString());
            if (g == conclusion_)
                writeConclusion(document_.dat, lines);
            else
                writeNote(document_.dat, lines);
            markUnsaved();
            save();
        });
    }
    for (int n = 1; n <= document_.circuitCount(); ++n)
        tabs_->addTab(circuitHeaderTab(n), kUi.text("TSProtokol").arg(n));
    // Another window (the sums measurement) may have changed the conclusion meanwhile.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (filling_ || unsaved_)
            return;
        try {
            document_.reload();
        } catch (const ElvorError &) {
            return;
        }
        filling_ = true;
        fillTextGrid(conclusion_, readConclusion(document_.dat));
        filling_ = false;
    });

    auto *measure = kUi.named<QPushButton>("Mereni1", this);
    auto *read = kUi.named<QPushButton>("PrecistData", this);
    auto *insert = kUi.named<QPushButton>("UlozitNactenaData", this);
    auto *outputsSave = kUi.named<QPushButton>("UlozitProudoveVystupy", this);
    auto *saveButton = kUi.named<QPushButton>("BSave", this);
    auto *close = kUi.named<QPushButton>("BClose", this);
    minMax_ = kUi.named<QCheckBox>("CBMAX", this);
    minMax_->setChecked(settings_.MPol.MinMaxDef);
    round_ = kUi.named<QCheckBox>("CBRound", this);
    round_->setChecked(settings_.MPol.CeleTeploty);
    unsavedPanel_ = kUi.named<QLabel>("PNeulozeno", this);
    unsavedPanel_->setVisible(false);
    // These three act through the measurement window and stay disabled until openMeasurement has
    // one.
    for (QPushButton *b : {read, insert, outputsSave})
        b->setEnabled(false);
    connect(measure, &QPushButton::clicked, this, &TDProtokol::openMeasurement);
    connect(read, &QPushButton::clicked, this, [this] {
        if (measurement_)
            measurement_->readPoint();
    });
    connect(insert, &QPushButton::clicked, this, [this] {
        if (measurement_)
            measurement_->insertIntoProtocol();
    });
    connect(outputsSave, &QPushButton::clicked, this, [this] {
        if (measurement_)
            measurement_->saveOutputs();
    });
    connect(saveButton, &QPushButton::clicked, this, &TDProtokol::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The check mode changes which columns the tables show, so the tables are rebuilt.
    connect(minMax_, &QCheckBox::toggled, this, [this] { reload(); });
    // The rounding choice goes into the settings at once and needs no refill.
    connect(round_, &QCheckBox::toggled, this, [this](bool on) { settings_.MPol.CeleTeploty = on; });

    auto *top = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{measure, read, insert, outputsSave, saveButton, minMax_, round_})
        top->addWidget(w);
    // Four delete buttons always exist. Those past the document's circuit count are disabled, so
    // only existing circuits can be cleared.
    for (int n = 1; n <= 4; ++n) {
        auto *del = new QPushButton(kUi.text("BSmazatZmerene").arg(n), this);
        del->setObjectName(QStringLiteral("BSmazatZmerene%1").arg(n));
        del->setEnabled(n <= document_.circuitCount());
        connect(del, &QPushButton::clicked, this, [this, n] { deleteCircuitResults(n); });
        top->addWidget(del);
    }
    auto *delIout = kUi.named<QPushButton>("BSmazatIout", this);
    connect(delIout, &QPushButton::clicked, this, &TDProtokol::deleteOutputResults);
    top->addWidget(delIout);
    // The sums window and the print window of this protocol.
    auto *sums = kUi.named<QPushButton>("Mensum1", this);
    connect(sums, &QPushButton::clicked, this, [this] { TDSumy::open(commands_, settings_, this); });
    top->addWidget(sums);
    auto *print = kUi.named<QPushButton>("DoSouboru", this);
    // The print dialog gets the path of the sums file (.mit) built from the sums folder and the
    // device's VC text, and runs modally on a copy-free reference to the document.
    connect(print, &QPushButton::clicked, this, [this] {
        const QString mit = sumsFileBase(sumsFolder(settings_.VypSumy.PathSum), document_.pat.device.text(QStringLiteral("VC")))
                            + QStringLiteral(".mit");
        TDProtTisk dialog(document_, settings_, mit, this);
        dialog.exec();
    });
    top->addWidget(print);
    auto *csv = kUi.named<QPushButton>("Button1", this);
    connect(csv, &QPushButton::clicked, this, &TDProtokol::exportFirstTable);
    top->addWidget(csv);
    top->addWidget(unsavedPanel_);
    top->addStretch();
    top->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_);
    kUi.applyTexts(this);
    setWindowTitle(protocolCaption(document_.pat));
}

// Every widget's object name ends in the circuit number, for example DatumMereni2, so saveHeader
// and reload can find the fields of circuit n by name.
QWidget *TDProtokol::circuitHeaderTab(int n)
{
    auto *tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("TSProtokol%1").arg(n));
    auto *form = new QFormLayout(tab);
    auto line = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(tab);
        e->setObjectName(QLatin1String(name) + QString::number(n));
        form->addRow(kUi.text(label), e);
        // Typing marks the window unsaved. Leaving the field writes the header, which saveHeader
        // skips when nothing was typed.
        connect(e, &QLineEdit::textEdited, this, &TDProtokol::markUnsaved);
        connect(e, &QLineEdit::editingFinished, this, [this, n] { saveHeader(n); });
        return e;
    };
    // Editable combos offer earlier entries from a history file per kind. NoInsert keeps Qt from
    // adding typed text itself, so the history file decides what gets listed.
    auto combo = [&](const QString &name, const QString &label, const QString &hint, HistoryKind kind) {
        auto *c = new QComboBox(tab);
        c->setEditable(true);
        c->setObjectName(name);
        c->setToolTip(hint);
        c->setInsertPolicy(QComboBox::NoInsert);
        form->addRow(label, c);
        // The list of earlier entries, from its file.
        const QString text = c->currentText();
        c->addItems(readHistory(historyPath(kind)));
        c->setEditText(text);
        // Programmatic changes during filling fire editTextChanged too, and must not mark the
        // window unsaved.
        connect(c, &QComboBox::editTextChanged, this, [this] {
            if (!filling_)
                markUnsaved();
        });
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, n, c, kind] {
            if (filling_)
                return;
            try {
                const QString typed = c->currentText();
                const QStringList list = addToHistory(historyPath(kind), typed);
                // The typed text enters the list only when the history now holds it and the combo
                // does not yet have it. Signals are blocked so adding the item does not mark the
                // window unsaved again.
                if (c->findText(typed.trimmed()) < 0 && list.contains(typed.trimmed())) {
                    c->blockSignals(true);
                    c->addItem(typed.trimmed());
                    c->setEditText(typed);
                    c->blockSignals(false);
                }
            } catch (const ElvorError &e) {
                showError(e);
            }
            // The header is written even when the history update failed.
            saveHeader(n);
        });
        return c;
    };
    line("DatumPrijeti", "LDatumPrijeti");
    line("DatumMereni", "LDatumMereni");
    line("DatumVystaveni", "LDatumVystaveni");
    line("EKalibrace", "LKalibrace");
    line("EOvereni", "LOvereni");
    line("EProtokol", "LProtokol");
    line("EPPS", "LPPS");
    combo(QStringLiteral("CBZakaznik%1").arg(n), kUi.text("LZakaznik"), kUi.text("HZakaznik"), HistoryKind::Customers);
    // Eight etalon combos, named by circuit then etalon number, so circuit 2, etalon 3 gives
    // CBEtalon23.
    for (int e = 1; e <= 8; ++e)
        combo(QStringLiteral("CBEtalon%1%2").arg(n).arg(e), kUi.text("LEtalon").arg(e), kUi.text("HEtalon"), HistoryKind::Etalons);
    combo(QStringLiteral("CBUmisteni%1").arg(n), kUi.text("LUmisteni"), QString(), HistoryKind::Locations);
    line("ETeplota", "LTeplota");
    line("EVlhkost", "LVlhkost");
    line("EUredniZnacka", "LUredniZnacka");
    // Not editable: its index (0 for CZ, 1 for SK) is what saveHeader stores.
    auto *country = new QComboBox(tab);
    country->setObjectName(QStringLiteral("CBOverZeme%1").arg(n));
    country->addItems({QStringLiteral("CZ"), QStringLiteral("SK")});
    form->addRow(QString(), country);
    // Both the country and the MID choice mark the window unsaved before writing, because
    // saveHeader writes nothing otherwise.
    connect(country, &QComboBox::activated, this, [this, n] {
        markUnsaved();
        saveHeader(n);
    });
    combo(QStringLiteral("CBMetrolog%1").arg(n), kUi.text("LMetrolog"), QString(), HistoryKind::Metrologists);
    line("EPoznamka", "LPoznamka");
    auto *mid = new QCheckBox(kUi.text("CBNasledneMID"), tab);
    mid->setObjectName(QStringLiteral("CBNasledneMID%1").arg(n));
    mid->setToolTip(kUi.text("HCBNasledneMID"));
    form->addRow(QString(), mid);
    connect(mid, &QCheckBox::clicked, this, [this, n] {
        markUnsaved();
        saveHeader(n);
    });
    return tab;
}

// Collects every field of circuit n into a CircuitHeader, writes it into the data and saves.
void TDProtokol::saveHeader(int n)
{
    // Nothing is written while filling, or when no edit raised the unsaved mark, so merely leaving
    // a field does not save.
    if (filling_ || !unsaved_)
        return;
    // A name is looked up as a line edit first, then as a combo; an unknown name gives an empty
    // text.
    auto text = [&](const QString &name) {
        if (auto *e = findChild<QLineEdit *>(name))
            return e->text();
        if (auto *c = findChild<QComboBox *>(name))
            return c->currentText();
        return QString();
    };
    CircuitHeader h;
    const QString s = QString::number(n);
    h.datumPrijeti = text(QStringLiteral("DatumPrijeti") + s);
    h.datumMereni = text(QStringLiteral("DatumMereni") + s);
    h.datumVystaveni = text(QStringLiteral("DatumVystaveni") + s);
    h.cisloKalibrace = text(QStringLiteral("EKalibrace") + s);
    h.cisloOvereni = text(QStringLiteral("EOvereni") + s);
    h.protokol = text(QStringLiteral("EProtokol") + s);
    h.pps = text(QStringLiteral("EPPS") + s);
    h.zakaznik = text(QStringLiteral("CBZakaznik") + s);
    for (int e = 1; e <= 8; ++e)
        h.etalony << text(QStringLiteral("CBEtalon%1%2").arg(n).arg(e));
    h.umisteni = text(QStringLiteral("CBUmisteni") + s);
    h.teplota = text(QStringLiteral("ETeplota") + s);
    h.vlhkost = text(QStringLiteral("EVlhkost") + s);
    h.uredniZnacka = text(QStringLiteral("EUredniZnacka") + s);
    h.overeniZeme = findChild<QComboBox *>(QStringLiteral("CBOverZeme") + s)->currentIndex();
    h.metrolog = text(QStringLiteral("CBMetrolog") + s);
    h.poznamka = text(QStringLiteral("EPoznamka") + s);
    h.midNasledne = findChild<QCheckBox *>(QStringLiteral("CBNasledneMID") + s)->isChecked();
    h.write(document_.dat, n);
    save();
}

void TDProtokol::markUnsaved()
{
    // Changes made while filling are not user edits and leave the mark off.
    if (filling_)
        return;
    unsaved_ = true;
    unsavedPanel_->setVisible(true);
}

// On failure the error is shown, the unsaved mark stays and the widgets are not refilled, so the
// edits remain visible.
void TDProtokol::save()
{
    try {
        document_.save();
        unsaved_ = false;
        unsavedPanel_->setVisible(false);
    } catch (const ElvorError &e) {
        showError(e);
        return;
    }
    // Refills every widget from the saved document, which also applies computed checks to the new
    // values.
    reload();
}

void TDProtokol::reload()
{
    // If re-reading fails, the widgets keep their current content.
    try {
        document_.reload();
    } catch (const ElvorError &e) {
        showError(e);
        return;
    }
    // filling_ stays set until every tab is filled, so the itemChanged, editTextChanged and
    // editingFinished handlers ignore the filling.
    filling_ = true;
    fillHeader();
    fillTables();
    fillOutputs();
    fillTextGrid(conclusion_, readConclusion(document_.dat));
    fillTextGrid(note_, readNote(document_.dat));
    for (int n = 1; n <= document_.circuitCount(); ++n) {
        // Each circuit form is read from the data, with today's date passed to the reader.
        const CircuitHeader h = CircuitHeader::read(document_.dat, n, QDate::currentDate());
        const QString s = QString::number(n);
        auto set = [&](const QString &name, const QString &v) {
            if (auto *e = findChild<QLineEdit *>(name))
                e->setText(v);
            else if (auto *c = findChild<QComboBox *>(name))
                c->setEditText(v);
        };
        set(QStringLiteral("DatumPrijeti") + s, h.datumPrijeti);
        set(QStringLiteral("DatumMereni") + s, h.datumMereni);
        set(QStringLiteral("DatumVystaveni") + s, h.datumVystaveni);
        set(QStringLiteral("EKalibrace") + s, h.cisloKalibrace);
        set(QStringLiteral("EOvereni") + s, h.cisloOvereni);
        set(QStringLiteral("EProtokol") + s, h.protokol);
        set(QStringLiteral("EPPS") + s, h.pps);
        set(QStringLiteral("CBZakaznik") + s, h.zakaznik);
        // Etalons missing from the list come out empty through value(), so all eight fields are
        // always set.
        for (int e = 1; e <= 8; ++e)
            set(QStringLiteral("CBEtalon%1%2").arg(n).arg(e), h.etalony.value(e - 1));
        set(QStringLiteral("CBUmisteni") + s, h.umisteni);
        set(QStringLiteral("ETeplota") + s, h.teplota);
        set(QStringLiteral("EVlhkost") + s, h.vlhkost);
        set(QStringLiteral("EUredniZnacka") + s, h.uredniZnacka);
        set(QStringLiteral("CBMetrolog") + s, h.metrolog);
        set(QStringLiteral("EPoznamka") + s, h.poznamka);
        // The country and MID widgets are set directly, since the set lambda only handles line
        // edits and combos.
        findChild<QComboBox *>(QStringLiteral("CBOverZeme") + s)->setCurrentIndex(h.overeniZeme);
        findChild<QCheckBox *>(QStringLiteral("CBNasledneMID") + s)->setChecked(h.midNasledne);
    }
    filling_ = false;
}

void TDProtokol::fillHeader()
{
    // Only non-empty header cells get an item; the others stay empty.
    const HeaderGrid g = document_.header();
    header_->clear();
    header_->setRowCount(g.rowCount());
    for (int c = 0; c < HeaderGrid::Columns; ++c)
        header_->setColumnWidth(c, HeaderGrid::ColumnWidths[c]);
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < HeaderGrid::Columns; ++c)
            if (!g.text(r, c).isEmpty())
                header_->setItem(r, c, fixed(g.text(r, c), g.bold(r, c)));
}

// Each grid is rebuilt from its stored circuit and table id in the current check mode.
void TDProtokol::fillTables()
{
    for (QTableWidget *grid : grids_) {
        const int n = grid->property("circuit").toInt();
        const TableId id{TableFamily(grid->property("family").toInt()), grid->property("number").toInt()};
        fillTable(grid, document_.table(n, id, mode()));
    }
}

void TDProtokol::fillTable(QTableWidget *grid, const ProtocolTable &t)
{
    // Extra decimal places from the settings widen computed values only. For example, 2 decimals
    // plus 1 shows 3 places.
    const int plus = settings_.MPol.PlusDesetineMistaNaProtokol;
    const int precision = computedPrecision(plus);
    const bool sums = t.family == TableFamily::Sums;
    // Sums tables use the locale's float format. Direct quantities use their own decimals; the
    // others use the computed precision with the extra places.
    auto valueText = [&](const ProtocolValue &v, double x) {
        if (isAbsent(x))
            return QString();
        if (sums)
            return Locale::current().formatFloat(x);
        return v.desc.kind == QuantityKind::Direct ? fixedText(x, 15, v.desc.decimals) : fixedText(x, precision, v.desc.decimals + plus);
    };
    // The row input columns follow the inputs of the first row; an empty table has none.
    QList<ProtocolInput> rowInputs = t.rows.isEmpty() ? QList<ProtocolInput>{} : t.rows.first().inputs;
    // One point column, two per row input, two per direct quantity and three per other shown
    // quantity. For example, one input, one direct and one computed quantity gives 1+2+2+3 = 8.
    int columns = 1 + 2 * int(rowInputs.size());
    for (const QuantitySpec &q : t.quantities)
        if (!q.headOnly)
            columns += q.kind == QuantityKind::Direct ? 2 : 3;
    // At least five columns, because the head rows below always use columns 0 to 4.
    columns = std::max(columns, 5);
    grid->clear();
    grid->setColumnCount(columns);
    // Head inputs and head values come first, then two heading rows, then one row per point.
    const int headRows = int(t.headInputs.size() + t.head.size());
    grid->setRowCount(headRows + 2 + int(t.rows.size()));
    int r = 0;
    for (const ProtocolInput &in : t.headInputs) {
        grid->setItem(r, 0, fixed(in.desc.caption));
        grid->setItem(r, 1, fixed(kUi.text("HSignal")));
        grid->setItem(r, 2, fixed(num(in.signal, 15, 3) + QLatin1Char(' ') + in.desc.unit));
        grid->setItem(r, 3, fixed(kUi.text("HZad")));
        grid->setItem(r, 4, fixed(isAbsent(in.set) ? QString() : Locale::current().formatFloat(in.set)));
        ++r;
    }
    // Head values show the set value in column 2 and the editable measured value in column 4.
    for (const ProtocolValue &v : t.head) {
        grid->setItem(r, 0, fixed(v.desc.heading));
        grid->setItem(r, 1, fixed(kUi.text("HZad")));
        grid->setItem(r, 2, fixed(valueText(v, v.reference)));
        grid->setItem(r, 3, fixed(kUi.text("HMer")));
        grid->setItem(r, 4, measuredItem(v.measuredText, v.key, t.circuit, v.check));
        ++r;
    }
    // Headings.
    const int h1 = r, h2 = r + 1;
    int c = 0;
    grid->setItem(h1, c, fixed(kUi.text("HBod")));
    ++c;
    for (const ProtocolInput &in : rowInputs) {
        grid->setItem(h1, c, fixed(in.desc.caption));
        grid->setItem(h2, c++, fixed(kUi.text("HSignal")));
        grid->setItem(h2, c++, fixed(kUi.text("HZad")));
    }
    for (const QuantitySpec &q : t.quantities) {
        if (q.headOnly)
            continue;
        grid->setItem(h1, c, fixed(q.heading, true));
        if (q.kind == QuantityKind::Direct) {
            grid->setItem(h2, c++, fixed(kUi.text("HZad")));
            grid->setItem(h2, c++, fixed(kUi.text("HMer")));
        } else if (t.mode == CheckMode::MinMax) {
            grid->setItem(h2, c++, fixed(kUi.text("HMin")));
            grid->setItem(h2, c++, fixed(kUi.text("HMer")));
            grid->setItem(h2, c++, fixed(kUi.text("HMax")));
        } else {
            grid->setItem(h2, c++, fixed(kUi.text("HZad")));
            grid->setItem(h2, c++, fixed(kUi.text("HMer")));
            grid->setItem(h2, c++, fixed(kUi.text("HChyba")));
        }
    }
    r += 2;
    for (const ProtocolRow &row : t.rows) {
        c = 0;
        grid->setItem(r, c++, fixed(QString::number(row.point)));
        // Each row's inputs are matched to the column's input by signal prefix. An input the row
        // lacks stays a default ProtocolInput.
        for (const ProtocolInput &proto : rowInputs) {
            ProtocolInput in;
            for (const ProtocolInput &x : row.inputs)
                if (x.desc.signalPrefix == proto.desc.signalPrefix)
                    in = x;
            grid->setItem(r, c++, fixed(num(in.signal, 15, 3)));
            grid->setItem(r, c++, fixed(isAbsent(in.set) ? QString() : Locale::current().formatFloat(in.set)));
        }
        // The row's values are laid out in the order of row.values, each taking the same number of
        // cells as its heading above.
        for (const ProtocolValue &v : row.values) {
            if (v.desc.kind == QuantityKind::Direct) {
                grid->setItem(r, c++, fixed(valueText(v, v.reference)));
                grid->setItem(r, c++, measuredItem(v.measuredText, v.key, t.circuit, v.check));
            } else if (t.mode == CheckMode::MinMax) {
                // In MinMax mode the limits are shown only when known; otherwise their cells stay
                // empty.
                grid->setItem(r, c++, fixed(v.check.limitsKnown ? valueText(v, v.check.lower) : QString()));
                grid->setItem(r, c++, measuredItem(v.measuredText, v.key, t.circuit, v.check));
                grid->setItem(r, c++, fixed(v.check.limitsKnown ? valueText(v, v.check.upper) : QString()));
            } else {
                grid->setItem(r, c++, fixed(valueText(v, v.reference)));
                grid->setItem(r, c++, measuredItem(v.measuredText, v.key, t.circuit, v.check));
                // The third cell shows Error when the check failed, the deviation when judged, and
                // nothing otherwise. Sums deviations use plain number text.
                grid->setItem(r, c++, fixed(v.check.error ? kUi.text("Error") : v.check.judged ? (sums ? QString::number(v.check.deviation) : fixedText(v.check.deviation, 8, 3)) : QString()));
            }
        }
        ++r;
    }
}

void TDProtokol::fillOutputs()
{
    // Rows 0 to 2 hold each output's name, range, unit, current range and headings. Point p goes
    // to row 3+p, so 4+rows rows hold points up to o.rows.
    const OutputsTable o = document_.outputs(mode());
    outputs_->clear();
    outputs_->setRowCount(4 + o.rows);
    for (const OutputColumn &col : o.outputs) {
        // Output 1 starts at column 0, output 2 at column 3.
        const int c0 = 3 * col.output - 3;
        outputs_->setItem(0, c0, fixed(col.name, true));
        outputs_->setItem(0, c0 + 1, fixed(col.rangeKnown ? Locale::current().formatFloat(col.low) + kUi.text("Az") +
                                                                Locale::current().formatFloat(col.high)
                                                          : QString()));
        outputs_->setItem(0, c0 + 2, fixed(col.unit));
        outputs_->setItem(1, c0, fixed(kUi.text(o.fourTo20 ? "I420" : "I020")));
        const bool minmax = o.mode == CheckMode::MinMax;
        outputs_->setItem(2, c0, fixed(kUi.text(minmax ? "HMin" : "HZad")));
        outputs_->setItem(2, c0 + 1, fixed(kUi.text("HMer")));
        outputs_->setItem(2, c0 + 2, fixed(kUi.text(minmax ? "HMax" : "HChyba")));
        for (const OutputPoint &p : col.points) {
            const int r = 3 + p.point;
            // Points without a set value are left empty.
            if (isAbsent(p.set))
                continue;
            outputs_->setItem(r, c0, fixed(minmax ? (p.check.limitsKnown ? fixedText(p.check.lower, 12, 4) : QString()) : p.setText));
            // The key Mer<output>_<point> with circuit 0 is what measuredEdited parses to write an
            // output value.
            outputs_->setItem(r, c0 + 1, measuredItem(p.measuredText, QStringLiteral("Mer%1_%2").arg(col.output).arg(p.point), 0, p.check));
            outputs_->setItem(r, c0 + 2, fixed(minmax ? (p.check.limitsKnown ? fixedText(p.check.upper, 12, 4) : QString())
                                                      : p.check.error ? kUi.text("Error")
                                                      : p.check.judged ? fixedText(p.check.deviation, 8, 3) : QString()));
        }
    }
}

// The grid keeps a single column. Setting the row count drops rows past the end, and each
// remaining row gets a fresh item.
void TDProtokol::fillTextGrid(QTableWidget *grid, const QStringList &lines)
{
    grid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r)
        grid->setItem(r, 0, new QTableWidgetItem(lines.at(r)));
}

void TDProtokol::measuredEdited(QTableWidgetItem *item)
{
    // Only cells with a key are measured values; captions and computed cells carry none.
    if (filling_ || !item || item->data(KeyRole).toString().isEmpty())
        return;
    const QString key = item->data(KeyRole).toString();
    const int n = item->data(CircuitRole).toInt();
    const QString text = item->text();
    markUnsaved();
    if (n == 0) {
        // For an output key such as Mer2_5, the text between index 3 and the underscore gives
        // output 2, and the text after it gives point 5.
        const int output = key.mid(3, key.indexOf(QLatin1Char('_')) - 3).toInt();
        const int point = key.mid(key.indexOf(QLatin1Char('_')) + 1).toInt();
        setOutputMeasured(document_.dat, output, point, text);
    } else {
        setMeasured(document_.dat, n, key, text);
    }
    // The grid is rebuilt after the signal has returned: the edited item must outlive it.
    QMetaObject::invokeMethod(this, &TDProtokol::save, Qt::QueuedConnection);
}

// A click either sends a sums point to the sums window or prepares an ordinary point in the
// measurement window. Any other click does nothing.
void TDProtokol::measuredClicked(QTableWidgetItem *item)
{
    // A sums point goes to the sums window, which takes its period and expected increments from
    // here and writes its results back into the file; the protocol then reloads them.
    TDSumy *sums = TDSumy::instance();
    if (item && sums && sums->isVisible() && pointOfKey(item->data(KeyRole).toString()) > SumsBase) {
        // UniqueConnection keeps repeated clicks from connecting reload more than once.
        connect(sums, &TDSumy::protocolWritten, this, &TDProtokol::reload, Qt::UniqueConnection);
        const int circuit = item->data(CircuitRole).toInt();
        const int point = pointOfKey(item->data(KeyRole).toString());
        sums->setProtocolPoint(document_.datPath(), circuit, point);
        // The calibrators produce the temperatures of the series, as for a measured point.
        CalibratorLink *first = settings_.Meatest1.Enabled ? &CalibratorLink::instance(1) : nullptr;
        CalibratorLink *second = settings_.Meatest2.Enabled ? &CalibratorLink::instance(2) : nullptr;
        LinkCalibratorSink sink(first, second);
        try {
            applySumsCalibrators(document_.dat, circuit, point, settings_.MPol.CeleTeploty, sink);
        } catch (const ElvorError &e) {
            showError(e);
        }
        return;
    }
    // Ordinary points need an open, visible measurement window.
    if (!item || item->data(KeyRole).toString().isEmpty() || !measurement_ || !measurement_->isVisible())
        return;
    const int point = pointOfKey(item->data(KeyRole).toString());
    // Points up to SumsBase are ordinary points; larger ones belong to the sums window.
    if (point > 0 && point <= SumsBase)
        measurement_->preparePoint(item->data(CircuitRole).toInt(), point);
}

bool TDProtokol::openMeasurement()
{
    // An existing measurement window is shown again instead of creating a second one.
    if (measurement_) {
        measurement_->show();
        return true;
    }
    auto *m = new TDProtMer(document_, settings_, commands_, nullptr);
    // If the measurement window cannot load, it is deleted at once and the buttons stay disabled.
    if (!m->load()) {
        delete m;
        return false;
    }
    measurement_ = m;
    // Changes the measurement window makes to the protocol are saved here and reload the tables.
    connect(m, &TDProtMer::protocolChanged, this, &TDProtokol::save);
    for (const char *name : {"PrecistData", "UlozitNactenaData", "UlozitProudoveVystupy"})
        findChild<QPushButton *>(QLatin1String(name))->setEnabled(true);
    // When the measurement window is deleted, the three buttons that act through it are disabled
    // again. The lookup is checked because this window may already be in teardown.
    connect(m, &QObject::destroyed, this, [this] {
        for (const char *name : {"PrecistData", "UlozitNactenaData", "UlozitProudoveVystupy"})
            if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
                b->setEnabled(false);
    });
    // Closing the measurement window deletes it, which sets measurement_ back to null.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->show();
    return true;
}

void TDProtokol::deleteCircuitResults(int n)
{
    // Only an explicit Yes clears the circuit's measured values.
    if (prompter().ask(Prompter::Icon::Question, kUi.text("SmazatOkruh").arg(n), Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return;
    clearCircuitResults(document_.dat, n);
    save();
}

void TDProtokol::deleteOutputResults()
{
    if (prompter().ask(Prompter::Icon::Question, kUi.text("SmazatIout"), Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return;
    clearOutputResults(document_.dat);
    save();
}

// The lines are built before the file dialog is shown. Cancelling writes nothing, and errors from
// building or writing are shown the same way.
void TDProtokol::exportFirstTable()
{
    try {
        const QStringList lines = firstTableCsv(document_, mode(), settings_.MPol.PlusDesetineMistaNaProtokol);
        const QString path = prompter().saveFileName(kUi.text("Button1Titul"), firstTableCsvName(), kUi.text("Button1Filtr"));
        if (path.isEmpty())
            return;
        savePrintFile(path, lines);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

// Replaces the conclusion with the lines of a text file. The folder of the last file loaded is
// offered again.
void TDProtokol::loadConclusion()
{
    const QString path = prompter().openFileName(kUi.text("ZaverTitul"), settings_.ProtCSV.ZaverText, kUi.text("ZaverFiltr"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showError(InputError(f.errorString() + QStringLiteral(": ") + path));
        return;
    }
    // The path is remembered only after the file opened.
    settings_.ProtCSV.ZaverText = path;
    // Splitting on newline leaves an empty last item after a final newline, and a carriage return
    // on CRLF lines; both are removed. For example, "a\r\nb\r\n" becomes "a" and "b".
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    writeConclusion(document_.dat, lines);
    save();
}

void TDProtokol::clearConclusion()
{
    // An empty list removes every conclusion line.
    writeConclusion(document_.dat, {});
    save();
}

QTableWidget *TDProtokol::tableGrid(const QString &tabObjectName) const
{
    // Grids are named SG plus the tab's table name, as build() sets them.
    return findChild<QTableWidget *>(QStringLiteral("SG") + tabObjectName);
}

void TDProtokol::closeEvent(QCloseEvent *event)
{
    // Pending edits are saved before the window goes away.
    if (unsaved_)
        save();
    // The placement is stored for the next window, where the constructor clamps it to the screen.
    settings_.MPol.PTop = y();
    settings_.MPol.PLeft = x();
    settings_.MPol.PHeight = height();
    settings_.MPol.PWidth = width();
    // The measurement window has no parent, so it is closed here explicitly.
    if (measurement_)
        measurement_->close();
    QWidget::closeEvent(event);
}

} // namespace elvor
