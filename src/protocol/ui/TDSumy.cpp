/*
 * Runs the sums (integration) measurement window. It builds the grid and the controls, reads the
 * device through SumsMeasurement, and drives that measurement with a single-shot timer whose next
 * delay comes from each tick. Data moves both ways through two helpers: takeGrid copies the
 * editable Expected and Item cells into the measurement's rows, and showRows rebuilds the grid
 * from those rows, with filling_ keeping the two apart. Before a start, takeOptions copies the
 * controls into the measurement's options and storeOptions copies them into the settings. One
 * window is kept in a guarded pointer; closing it saves the measurement state to the sums folder
 * and deletes it, so the next open builds a fresh window that loads that state again.
 */
#include "protocol/ui/TDSumy.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "link/LinkError.h"
#include "protocol/SumsFiles.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Default texts for the keys under "TDSumy"; the %1 and %2 markers are filled through arg() where
// the texts are used.
const TextRegistration kTexts{
    {"TDSumy", "Caption", "Měření integrace"},
    {"TDSumy", "BPrecist", "Přečíst"},
    {"TDSumy", "BStart", "Start"},
    {"TDSumy", "BStop", "Stop"},
    {"TDSumy", "BVypocet", "Výpočet"},
    {"TDSumy", "BSave", "Uložit měření"},
    {"TDSumy", "BSmazatPosledni", "Smazat poslední"},
    {"TDSumy", "CBAutomat", "Automaticky Stop"},
    {"TDSumy", "CBProCas", "Provozní čas"},
    {"TDSumy", "CBUkladatAll", "Ukládat všechny sumy"},
    {"TDSumy", "CBPrirAbs", "Abs. přírůstek"},
    {"TDSumy", "LPerioda", "Délka periody "},
    {"TDSumy", "LPeriodaMP", "Oček. přírůstek MP "},
    {"TDSumy", "LNeulozeno", "!! Neuloženo !!"},
    {"TDSumy", "Nazev", "Název"},
    {"TDSumy", "Hodnota", "Hodnota"},
    {"TDSumy", "Hranice", "Hranice"},
    {"TDSumy", "Start", "Start"},
    {"TDSumy", "Stop", "Stop"},
    {"TDSumy", "Prirustek", "Přírůstek"},
    {"TDSumy", "PrirustekAbs", "Přírůstek abs."},
    {"TDSumy", "Zmereny", "Změřený"},
    {"TDSumy", "Ocekavany", "Očekávaný"},
    {"TDSumy", "Chyba", "Chyba %"},
    {"TDSumy", "Polozka", "Položka"},
    {"TDSumy", "Interval", "Interval : %1 sec"},
    {"TDSumy", "CekamNaStart", "čekam na start"},
    {"TDSumy", "Cil", "Očekávaný čas cíle %1"},
    {"TDSumy", "Pocet", "Uložených měření: %1"},
    {"TDSumy", "CasMereni", "Čas měření: %1"},
    {"TDSumy", "Serie", "Série %1"},
    {"TDSumy", "Ulozeno", "Soubor byl uložen \r\n%1\r\n%2"},
    {"TDSumy", "SmazatPosledni", "Smazat poslední uložené měření integrace ze souboru ? (měření č: %1)\n(%2)"},
    {"TDSumy", "NeulozenoZavrit", "Pozor, ještě nebyly uloženy výsledky posledního měření\n Opravdu chcete ukončit okno ?"},
    {"TDSumy", "MereniZavrit", "Pozor ukončením tohoto okna ukončíte měření sumy.\n Opravdu chcete ukončit okno ?"},
};

const WindowBuilder kUi(QStringLiteral("TDSumy"));

// Shorthand for a text of this window by key, used for grid headers, labels and questions.
QString text(const char *key)
{
    return kUi.text(QLatin1String(key));
}

// Column order of SG; it must match the order of the widths and headers given in the constructor.
// CCounted has no header and shows "X" for a counted row.
enum Column { CName, CValue, CBound, CStart, CStop, CIncrement, CCounted, CMeasured, CExpected, CError, CItem, ColumnCount };

// The one window. The guarded pointer becomes null once the window is deleted (on close or after a
// failed first load), which is how open() knows to create a new one.
QPointer<TDSumy> theWindow;

} // namespace

TDSumy::TDSumy(DeviceCommands &commands, Settings &settings, QWidget *parent)
    : QWidget(parent),
      LVC(kUi.label("LVC", this)),
      LTyp(kUi.label("LTyp", this)),
      LInterval(kUi.label("LInterval", this)),
      LCil(kUi.label("LCil", this)),
      LNeulozeno(kUi.label("LNeulozeno", this)),
      LPocetMereni(kUi.label("LPocetMereni", this)),
      LCasMereni(kUi.label("LCasMereni", this)),
      SG(makeViewGrid(this, QStringLiteral("SG"), {80, 116, 0, 116, 116, 116, 20, 116, 116, 60, 60},
                      {text("Nazev"), text("Hodnota"), text("Hranice"), text("Start"), text("Stop"), text("Prirustek"),
                       QString(), text("Zmereny"), text("Ocekavany"), text("Chyba"), text("Polozka")})),
      BPrecist(kUi.named<QPushButton>("BPrecist", this)),
      BStart(kUi.named<QPushButton>("BStart", this)),
      BStop(kUi.named<QPushButton>("BStop", this)),
      BVypocet(kUi.named<QPushButton>("BVypocet", this)),
      BSave(kUi.named<QPushButton>("BSave", this)),
      BSmazatPosledni(kUi.named<QPushButton>("BSmazatPosledni", this)),
      CBAutomat(kUi.named<QCheckBox>("CBAutomat", this)),
      CBProCas(kUi.named<QCheckBox>("CBProCas", this)),
      CBUkladatAll(kUi.named<QCheckBox>("CBUkladatAll", this)),
      CBPrirAbs(kUi.named<QCheckBox>("CBPrirAbs", this)),
      DateTimePicker1(kUi.named<QTimeEdit>("DateTimePicker1", this)),
      DateTimePicker2(kUi.named<QTimeEdit>("DateTimePicker2", this)),
      EPopis(kUi.named<QLineEdit>("EPopis", this)),
      CESec(kUi.named<QSpinBox>("CESec", this)),
      Timer1(new QTimer(this)),
      commands_(commands),
      settings_(settings),
      measurement_(commands)
{
    kUi.nameWindow(this, "TDSumy");
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Single shot: each tick restarts the timer with the delay that the measurement returns, so
    // the interval can change from tick to tick.
    Timer1->setSingleShot(true);
    // The boundary column has width 0 and is also hidden; showRows still fills it.
    SG->setColumnHidden(CBound, true);
    // Every edit trigger is on, but only the Expected and Item cells are read back (in takeGrid);
    // the other cells are rewritten on the next showRows.
    SG->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (QTimeEdit *t : {DateTimePicker1, DateTimePicker2})
        t->setDisplayFormat(QStringLiteral("H:mm:ss"));
    CESec->setRange(0, 61);
    CESec->setSuffix(QStringLiteral(" Sec"));
    LNeulozeno->setStyleSheet(QStringLiteral("color: red"));

    auto *top = new QHBoxLayout;
    top->addWidget(LTyp);
    top->addWidget(LVC);
    top->addWidget(LPocetMereni);
    top->addStretch();
    top->addWidget(LNeulozeno);
    auto *options = new QGridLayout;
    options->addWidget(kUi.label("LPerioda", this), 0, 0);
    options->addWidget(DateTimePicker1, 0, 1);
    options->addWidget(CBAutomat, 0, 2);
    options->addWidget(CESec, 0, 3);
    options->addWidget(LInterval, 0, 4);
    options->addWidget(LCil, 0, 5);
    options->addWidget(kUi.label("LPeriodaMP", this), 1, 0);
    options->addWidget(DateTimePicker2, 1, 1);
    options->addWidget(CBProCas, 1, 2);
    options->addWidget(CBUkladatAll, 1, 3);
    options->addWidget(CBPrirAbs, 1, 4);
    options->addWidget(LCasMereni, 1, 5);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BPrecist, BStart, BStop, BVypocet, BSave, BSmazatPosledni})
        buttons->addWidget(b);
    buttons->addWidget(EPopis, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addWidget(SG, 1);
    layout->addLayout(buttons);
    resize(1100, 560);

    connect(BPrecist, &QPushButton::clicked, this, &TDSumy::readNow);
    connect(BStart, &QPushButton::clicked, this, &TDSumy::startMeasurement);
    connect(BStop, &QPushButton::clicked, this, &TDSumy::stopMeasurement);
    connect(BVypocet, &QPushButton::clicked, this, &TDSumy::compute);
    connect(BSave, &QPushButton::clicked, this, &TDSumy::saveMeasurement);
    connect(BSmazatPosledni, &QPushButton::clicked, this, &TDSumy::deleteLast);
    connect(Timer1, &QTimer::timeout, this, &TDSumy::timerTick);
    // Clicking the counted column toggles that row's counted flag. Pending edits are taken from
    // the grid first, because showRows recreates the Expected and Item cells and would drop them.
    connect(SG, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != CCounted || row >= measurement_.rows().size())
            return;
        takeGrid();
        measurement_.rows()[row].counted = !measurement_.rows()[row].counted;
        showRows();
    });
    // Switching between plain and absolute increment changes both the column header and the values
    // shown, so the rows are redrawn.
    connect(CBPrirAbs, &QCheckBox::toggled, this, [this] { showRows(); });
    // Applied last, once every child widget has been created and named.
    kUi.applyTexts(this);
}

TDSumy::~TDSumy() = default;

TDSumy *TDSumy::instance()
{
    return theWindow.data();
}

// Errors from load() other than the InputError it handles itself reach the catch below.
TDSumy *TDSumy::open(DeviceCommands &commands, Settings &settings, QWidget *parent)
{
    const bool created = theWindow.isNull();
    if (created) {
        theWindow = new TDSumy(commands, settings, parent);
        theWindow->setWindowFlag(Qt::Window);
        theWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A measurement in progress keeps running; only an idle window is prepared again.
    const auto state = theWindow->measurement().state();
    if (state != SumsMeasurement::State::Measuring && state != SumsMeasurement::State::WaitingForStart) {
        try {
            theWindow->load();
        } catch (const ElvorError &e) {
            showError(e);
            // Only a window created by this call is deleted; an existing window whose reload
            // failed stays as it is, but the caller still gets null.
            if (created)
                delete theWindow.data();
            return nullptr;
        }
    }
    theWindow->show();
    theWindow->raise();
    theWindow->activateWindow();
    return theWindow.data();
}

void TDSumy::load()
{
    // Fills serial and type from the device; a link or device error leaves load() here, before any
    // control is set.
    readMeasuredDevice(commands_, measurement_.serial, measurement_.type);
    LVC->setText(measurement_.serial);
    LTyp->setText(measurement_.type);
    const auto &vs = settings_.VypSumy;
    CBAutomat->setChecked(vs.AutoStop);
    CBProCas->setChecked(vs.ProvCas);
    CBPrirAbs->setChecked(vs.PrirAbs);
    CBUkladatAll->setChecked(vs.TiskAll);
    const int period = periodSeconds(vs.Perioda), periodMp = periodSeconds(vs.PeriodaMP);
    // A negative result from periodSeconds falls back to 3600 seconds, shown as 1:00:00 in the
    // picker.
    DateTimePicker1->setTime(QTime(0, 0).addSecs(period < 0 ? 3600 : period));
    DateTimePicker2->setTime(QTime(0, 0).addSecs(periodMp < 0 ? 3600 : periodMp));
    // Order: the rows are prepared and the counters read before the saved state is loaded over
    // them. A damaged state file (InputError) is only shown, and the window still opens with fresh
    // rows.
    measurement_.prepare();
    measurement_.readCounters();
    try {
        measurement_.loadState(folder());
    } catch (const InputError &e) {
        showError(e);
    }
    showRows();
    showState();
}

void TDSumy::setProtocolPoint(const QString &datFile, int circuit, int point)
{
    takeGrid();
    // The protocol point sets the period, which is then shown in the picker; the title shows the
    // series as point minus 300, so point 302 gives "Série 2".
    runReported([&] { measurement_.setProtocolPoint(datFile, circuit, point); });
    DateTimePicker1->setTime(QTime(0, 0).addSecs(measurement_.options.periodSeconds));
    setWindowTitle(kUi.text(QStringLiteral("Caption")) + QStringLiteral(" - ") + text("Serie").arg(point - 300));
    showRows();
}

QString TDSumy::folder() const
{
    return sumsFolder(settings_.VypSumy.PathSum);
}

void TDSumy::takeOptions()
{
    auto &o = measurement_.options;
    o.autoStop = CBAutomat->isChecked();
    o.operatingTime = CBProCas->isChecked();
    o.absoluteIncrement = CBPrirAbs->isChecked();
    o.saveAll = CBUkladatAll->isChecked();
    o.startOnSecond = settings_.VypSumy.StartSec;
    // The picker's seconds are ignored: the period is whole minutes.
    o.periodSeconds = QTime(0, 0).secsTo(DateTimePicker1->time()) / 60 * 60;
    o.expectedOutOfParameterSeconds = QTime(0, 0).secsTo(DateTimePicker2->time()) / 60 * 60;
    measurement_.description = EPopis->text();
}

void TDSumy::storeOptions()
{
    auto &vs = settings_.VypSumy;
    vs.AutoStop = CBAutomat->isChecked();
    vs.ProvCas = CBProCas->isChecked();
    vs.PrirAbs = CBPrirAbs->isChecked();
    vs.TiskAll = CBUkladatAll->isChecked();
    vs.Perioda = periodText(QTime(0, 0).secsTo(DateTimePicker1->time()) / 60 * 60);
    // Stored with the same whole-minute rounding as takeOptions, so settings and options agree.
    vs.PeriodaMP = periodText(QTime(0, 0).secsTo(DateTimePicker2->time()) / 60 * 60);
}

void TDSumy::takeGrid()
{
    // A call made while showRows is filling the grid does nothing, so half-built cells are never
    // read back into the rows.
    if (filling_)
        return;
    QList<SumRowState> &rows = measurement_.rows();
    // Only rows present both in the measurement and in the grid are read.
    for (int i = 0; i < rows.size() && i < SG->rowCount(); ++i) {
        if (const QTableWidgetItem *e = SG->item(i, CExpected)) {
            bool ok = false;
            // A decimal comma is accepted ("1,5" becomes 1.5). Text that does not parse leaves the
            // row's previous expected value unchanged.
            const double v = QString(e->text()).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
            if (ok)
                rows[i].expected = v;
        }
        if (const QTableWidgetItem *k = SG->item(i, CItem)) {
            const QString key = k->text().trimmed();
            // Only a key listed in sumItemKeys() is kept; any other text, including a typo, clears
            // the row's item.
            rows[i].item = sumItemKeys().contains(key) ? key : QString();
        }
    }
}

void TDSumy::showRows()
{
    filling_ = true;
    const QList<SumRowState> &rows = measurement_.rows();
    SG->setRowCount(int(rows.size()));
    // The header item is replaced on every redraw, so its text always follows the checkbox.
    SG->setHorizontalHeaderItem(CIncrement, new QTableWidgetItem(CBPrirAbs->isChecked() ? text("PrirustekAbs") : text("Prirustek")));
    for (int i = 0; i < rows.size(); ++i) {
        const SumRowState &r = rows[i];
        setCellText(SG, i, CName, r.name);
        setCellText(SG, i, CValue, r.valueText(r.value));
        setCellText(SG, i, CBound, QStringLiteral("1E+0%1").arg(r.boundaryExponent));
        setCellText(SG, i, CStart, r.valueText(r.start));
        setCellText(SG, i, CStop, r.valueText(r.stop));
        // With absolute increment checked and a start value present, the column shows start plus
        // the expected value (start 1000 and expected 25 show 1025); otherwise it shows the row's
        // own increment.
        const std::optional<double> increment =
            CBPrirAbs->isChecked() && r.start ? std::optional<double>(*r.start + r.expected) : r.increment();
        setCellText(SG, i, CIncrement, r.valueText(increment));
        setCellText(SG, i, CCounted, r.counted ? QStringLiteral("X") : QString());
        setCellText(SG, i, CMeasured, r.valueText(r.measured));
        // Expected and Item get fresh items without setCellText, because they are the cells that
        // takeGrid reads back.
        SG->setItem(i, CExpected, new QTableWidgetItem(r.valueText(r.expected).trimmed()));
        // Width 9 with 5 decimals: an error of 0.25 is shown as "  0.25000"; no error leaves the
        // cell empty.
        setCellText(SG, i, CError, r.error ? QString::asprintf("%9.*f", 5, *r.error) : QString());
        SG->setItem(i, CItem, new QTableWidgetItem(r.item));
    }
    filling_ = false;
}

void TDSumy::showState()
{
    using S = SumsMeasurement::State;
    const S s = measurement_.state();
    // While measuring or waiting for the start, the controls that shape a run are locked, and only
    // Stop is enabled.
    const bool running = s == S::Measuring || s == S::WaitingForStart;
    for (QWidget *w : std::initializer_list<QWidget *>{BStart, BVypocet, CBAutomat, DateTimePicker1, CBProCas})
        w->setEnabled(!running);
    BStop->setEnabled(running);
    // The red "unsaved" mark shows for Stopped and Incomplete runs.
    LNeulozeno->setVisible(s == S::Stopped || s == S::Incomplete);
    // The saved count is read from the .mit file on every call, so it follows saves and deletions.
    LPocetMereni->setText(text("Pocet").arg(SumsMeasurement::savedCount(
        sumsFileBase(folder(), measurement_.serial) + QStringLiteral(".mit"))));
    if (s == S::WaitingForStart)
        LInterval->setText(text("CekamNaStart"));
    // LInterval, LCil and LCasMereni change only when there is something to show; otherwise they
    // keep their last text.
    if (measurement_.targetTime())
        LCil->setText(text("Cil").arg(PkTimeToText(measurement_.targetTime())));
    if (measurement_.measuredSeconds() >= 0)
        LCasMereni->setText(text("CasMereni").arg(periodText(int(measurement_.measuredSeconds()))));
}

void TDSumy::readNow()
{
    runReported([this] {
        measurement_.readSums();
        measurement_.readCounters();
    });
    showRows();
}

void TDSumy::startMeasurement()
{
    // Order matters: grid edits and options must reach the measurement before start(), and the
    // options are stored in the settings even if the start fails.
    takeGrid();
    takeOptions();
    storeOptions();
    const bool ok = runReported([this] { measurement_.start(); });
    showRows();
    showState();
    if (!ok)
        return;
    // While waiting for the start second the timer polls every 100 ms; once measuring it begins at
    // one second and then follows the delays from tick().
    if (measurement_.state() == SumsMeasurement::State::WaitingForStart) {
        CESec->setValue(measurement_.startSecond());
        Timer1->start(100);
    } else {
        Timer1->start(1000);
    }
}

void TDSumy::timerTick()
{
    using S = SumsMeasurement::State;
    const bool wasWaiting = measurement_.state() == S::WaitingForStart;
    int next = 0;
    // next is the delay in milliseconds to the following tick; 0 or less asks for no further tick.
    runReported([&] { next = measurement_.tick(); });
    if (wasWaiting && measurement_.state() == S::Measuring)
        endSound();
    if (measurement_.state() == S::Measuring && next <= 0)
        next = 1000;   // a device error during a tick does not end the run
    if (next > 0) {
        // The delay is shown in seconds with milliseconds: next = 2500 gives "Interval : 2.500
        // sec".
        LInterval->setText(text("Interval").arg(QString::asprintf("%d.%03d", next / 1000, next % 1000)));
        Timer1->start(next);
    } else {
        Timer1->stop();
        if (measurement_.state() == S::Stopped)
            endSound();
    }
    showRows();
    showState();
}

void TDSumy::stopMeasurement()
{
    // The timer is stopped first, so no tick runs against a stopped measurement.
    Timer1->stop();
    runReported([this] { measurement_.stop(); });
    showRows();
    showState();
}

void TDSumy::compute()
{
    takeGrid();
    int written = 0;
    runReported([&] {
        measurement_.compute();
        // writeToProtocol returns how many values went into the protocol file; the signal is
        // emitted only when at least one did.
        written = measurement_.writeToProtocol();
    });
    showRows();
    if (written > 0)
        Q_EMIT protocolWritten();
}

void TDSumy::saveMeasurement()
{
    takeGrid();
    takeOptions();
    runReported([this] {
        const QString base = sumsFileBase(folder(), measurement_.serial);
        // The files are written only when there is something unsaved, but the message with both
        // file names is shown in either case.
        if (measurement_.unsaved())
            measurement_.save(folder());
        prompter().message(Prompter::Icon::Information,
                           text("Ulozeno").arg(base + QStringLiteral(".txt"), base + QStringLiteral(".mit")));
    });
    showState();
}

void TDSumy::deleteLast()
{
    const QString mit = sumsFileBase(folder(), measurement_.serial) + QStringLiteral(".mit");
    // With no saved measurement there is nothing to delete, and no question is asked.
    const int n = SumsMeasurement::savedCount(mit);
    if (n <= 0)
        return;
    // The question shows the number of the last measurement and the .mit path; only Yes deletes
    // it.
    if (prompter().ask(Prompter::Icon::Question, text("SmazatPosledni").arg(n).arg(mit), Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    runReported([&] { SumsMeasurement::deleteLast(mit); });
    showState();
}

void TDSumy::endSound()
{
    // The program has no sound output of its own; the system's bell marks the moment.
    QApplication::beep();
}

void TDSumy::closeEvent(QCloseEvent *event)
{
    using S = SumsMeasurement::State;
    const S s = measurement_.state();
    QString question;
    // A running measurement, or a stopped one not yet saved, needs a Yes to close; any other state
    // closes without asking.
    if (s == S::Measuring || s == S::WaitingForStart)
        question = text("MereniZavrit");
    else if (s == S::Stopped)
        question = text("NeulozenoZavrit");
    if (!question.isEmpty()
        && prompter().ask(Prompter::Icon::Warning, question, Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
        event->ignore();
        return;
    }
    // Before closing, the timer stops and the options and grid edits are taken, so the saved state
    // holds what was on screen. A failed save is shown, but the window still closes.
    Timer1->stop();
    storeOptions();
    takeGrid();
    try {
        measurement_.saveState(folder());
    } catch (const ElvorError &e) {
        showError(e);
    }
    event->accept();
}

} // namespace elvor
