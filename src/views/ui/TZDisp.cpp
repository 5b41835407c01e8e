/*
 * Display view: DisplayReader reader_ reads the device's operating and service pages and its
 * self-diagnostic messages, and showReading spreads them over three grids. The one-second Timer1
 * drives ReadingCountdown countdown_. Whenever the countdown elapses while CBPerCist is checked, a
 * quick reading runs, and the PCteni panel turns lime, then olive, or red on failure. Settings
 * arrive through the constructor and leave through settingsToSave when the window closes. The
 * constructor reads nothing: load does the first full reading and only then turns the periodic
 * reading on.
 */
#include "views/ui/TZDisp.h"

#include "ui/OpenView.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "base/Errors.h"
#include "views/ui/TZKonfig.h"
#include "views/ui/ViewGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace elvor {

// Panel colours for the reading states, and the two text colours that toggleCellMark switches
// between.
const QColor TZDisp::ReadingColor(0, 255, 0);
const QColor TZDisp::WaitingColor(128, 128, 0);
const QColor TZDisp::FailedColor(255, 0, 0);
const QColor TZDisp::MarkColor(255, 0, 0);
const QColor TZDisp::UnmarkColor(0, 0, 128);

namespace {

const TextRegistration kTexts{
    {"ZDisp", "Caption", "Zobrazení displejů"},
    {"ZDisp", "GBProvoz", " Displeje PROVOZ"},
    {"ZDisp", "GBServis", " Displeje SERVIS"},
    {"ZDisp", "GBAutoDiag", " AUTODIAGNOSTIKA"},
    {"ZDisp", "LHPH", "Počet hlášení :"},
    {"ZDisp", "CBPerCist", "Periodické čtení"},
    {"ZDisp", "CBZobrOba", "Oba řádky"},
    {"ZDisp", "BPrecist", "&Přečíst"},
    {"ZDisp", "BVynulovat", "Vynulovat"},
    {"ZDisp", "HBVynulovat", "Vynulování hlášení autodiagnostiky"},
    {"ZDisp", "BConfig", "Konfigurace"},
};

// The countdown panel shows a number, not a text of the language file.
const WindowBuilder kUi(QStringLiteral("ZDisp"), {{QStringLiteral("PCteni"), QString()}});

// The count label: its language text followed by the number of messages.
QString messageCountText(qsizetype count)
{
    // For example, with 3 messages this is the LHPH text, a space, then "3".
    return kUi.text("LHPH") + QLatin1Char(' ') + QString::number(count);
}

// A named group box with a vertical layout: the optional extra widget above the content.
QGroupBox *groupWith(QWidget *parent, const char *name, QWidget *content,
                     QWidget *extra = nullptr)
{
    auto *box = kUi.named<QGroupBox>(name, parent);
    auto *l = new QVBoxLayout(box);
    if (extra)
        l->addWidget(extra);
    l->addWidget(content);
    return box;
}

} // namespace

// An empty pcClock falls back to the current local time. The countdown, both-lines flag and
// periodic choice come from settings, but the widgets only reflect them further down.
TZDisp::TZDisp(DeviceCommands &commands, const DisplayViewSettings &settings, PcClock pcClock, QWidget *parent)
    : QWidget(parent),
      LDatCas(kUi.label("LDatCas", this)),
      SGProvoz(makeViewGrid(this, QStringLiteral("SGProvoz"), {150, 150})),
      SGServis(makeViewGrid(this, QStringLiteral("SGServis"), {150, 150})),
      SGAutoDiag(makeViewGrid(this, QStringLiteral("SGAutoDiag"), {300})),
      LHPH(kUi.named<QLabel>("LHPH", this)),
      CBPerCist(kUi.named<QCheckBox>("CBPerCist", this)),
      SEPerCteni(kUi.named<QSpinBox>("SEPerCteni", this)),
      PCteni(kUi.label("PCteni", this)),
      CBZobrOba(kUi.named<QCheckBox>("CBZobrOba", this)),
      BPrecist(kUi.named<QPushButton>("BPrecist", this)),
      BVynulovat(kUi.named<QPushButton>("BVynulovat", this)),
      BConfig(kUi.named<QPushButton>("BConfig", this)),
      Timer1(kUi.named<QTimer>("Timer1", this)),
      commands_(commands),
      pcClock_(pcClock ? std::move(pcClock) : PcClock([] { return QDateTime::currentDateTime(); })),
      reader_(commands),
      countdown_(settings.period),
      bothLines_(settings.bothLines),
      periodicAtStart_(settings.periodicReading)
{
    kUi.nameWindow(this, "TZDisp");
    GBProvoz = groupWith(this, "GBProvoz", SGProvoz);
    GBServis = groupWith(this, "GBServis", SGServis);
    GBAutoDiag = groupWith(this, "GBAutoDiag", SGAutoDiag, LHPH);
    // The range limits the spin box to 1 to 60. The 2 is replaced at the end of the constructor by
    // the stored period.
    SEPerCteni->setRange(1, 60);
    SEPerCteni->setValue(2);
    PCteni->setAutoFillBackground(true);
    PCteni->setAlignment(Qt::AlignCenter);
    PCteni->setMinimumWidth(30);
    // A one-second tick; it starts only when CBPerCist is checked.
    Timer1->setInterval(1000);
    // Last-section stretch is off because layoutPageColumns sets both column widths itself.
    SGProvoz->horizontalHeader()->setStretchLastSection(false);
    SGServis->horizontalHeader()->setStretchLastSection(false);

    auto *pages = new QHBoxLayout;
    pages->addWidget(GBProvoz, 1);
    pages->addWidget(GBServis, 1);
    auto *controls = new QHBoxLayout;
    controls->addWidget(CBPerCist);
    controls->addWidget(SEPerCteni);
    controls->addWidget(PCteni);
    controls->addWidget(CBZobrOba);
    controls->addStretch();
    controls->addWidget(BPrecist);
    controls->addWidget(BVynulovat);
    controls->addWidget(BConfig);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LDatCas);
    layout->addLayout(pages, 2);
    layout->addWidget(GBAutoDiag, 1);
    layout->addLayout(controls);
    resize(700, 480);

    {
        // Shows the stored choice without emitting toggled; layoutPageColumns right after applies
        // it.
        const QSignalBlocker block(CBZobrOba);
        CBZobrOba->setChecked(bothLines_);
    }
    layoutPageColumns();
    // Until the first tick the panel is olive and shows the full countdown.
    setPanel(WaitingColor);
    PCteni->setText(QString::number(countdown_.remaining()));

    connect(BPrecist, &QPushButton::clicked, this, &TZDisp::readClick);
    connect(BVynulovat, &QPushButton::clicked, this, &TZDisp::clearMessages);
    connect(BConfig, &QPushButton::clicked, this, &TZDisp::openConfiguration);
    connect(Timer1, &QTimer::timeout, this, &TZDisp::timerTick);
    connect(CBZobrOba, &QCheckBox::toggled, this, [this](bool on) {
        bothLines_ = on;
        layoutPageColumns();
    });
    connect(SEPerCteni, &QSpinBox::valueChanged, this, [this](int seconds) {
        // A new period is shown at once through remaining(), even while the timer is stopped.
        countdown_.setPeriod(seconds);
        PCteni->setText(QString::number(countdown_.remaining()));
    });
    connect(CBPerCist, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            // Ticking the box restarts the countdown from the current period.
            countdown_.restart();
            PCteni->setText(QString::number(countdown_.remaining()));
            setPanel(WaitingColor);
            Timer1->start();
        } else {
            // Only the timer stops; the countdown keeps its state until the box is ticked again.
            Timer1->stop();
        }
    });
    // The filter gets the page grids' Resize events for layoutPageColumns.
    for (QTableWidget *g : {SGProvoz, SGServis})
        g->installEventFilter(this);
    for (QTableWidget *g : {SGProvoz, SGServis})
        connect(g, &QTableWidget::cellClicked, this, [this, g](int row, int column) { toggleCellMark(g, row, column); });
    kUi.applyTexts(this);

    // The settings: the period first, so that ticking the box starts the countdown from it.
    {
        const QSignalBlocker block(SEPerCteni);
        // Blocked so the valueChanged handler does not run; countdown_ already holds this period
        // from the settings.
        SEPerCteni->setValue(countdown_.period());
    }
}

void TZDisp::load()
{
    // A full opening reading at the PC's time. If it throws, the next line is skipped and periodic
    // reading stays off.
    showReading(reader_.open(pcClock_()));
    // Checking the box emits toggled, and that handler starts Timer1.
    CBPerCist->setChecked(periodicAtStart_);
}

TZDisp *TZDisp::open(DeviceCommands &commands, const DisplayViewSettings &settings, QWidget *parent)
{
    return openLoadedView<TZDisp>(commands, settings, PcClock{}, parent);
}

DisplayViewSettings TZDisp::settings() const
{
    // Field order: periodic reading, period, both lines.
    return {CBPerCist->isChecked(), SEPerCteni->value(), bothLines_};
}

QColor TZDisp::panelColor() const
{
    // Reads back the colour that setPanel put into the palette's Window role.
    return PCteni->palette().color(QPalette::Window);
}

void TZDisp::setPanel(const QColor &c)
{
    // The label paints this Window colour because autoFillBackground was set on it in the
    // constructor.
    QPalette p = PCteni->palette();
    p.setColor(QPalette::Window, c);
    PCteni->setPalette(p);
}

void TZDisp::showReading(const DisplayReader::Reading &r)
{
    LDatCas->setText(r.pages.clock);
    const std::pair<QTableWidget *, const PageColumns *> grids[] = {{SGProvoz, &r.pages.operating},
                                                                    {SGServis, &r.pages.service}};
    for (const auto &[grid, pages] : grids) {
        // A full reading resizes the grid to the page's rows and fills both columns.
        if (r.pages.full) {
            grid->setRowCount(int(pages->rows()));
            setColumnTexts(grid, 0, pages->first);
            setColumnTexts(grid, 1, pages->second);
        } else {
            // A quick reading renews the one-line texts of column 0 only.
            setColumnTexts(grid, 0, pages->first);
        }
    }
    // A reading without messages leaves the message grid and count as they were.
    if (r.messages)
        showMessages(*r.messages);
}

void TZDisp::showMessages(const QStringList &messages)
{
    SGAutoDiag->setRowCount(int(messages.size()));
    setColumnTexts(SGAutoDiag, 0, messages);
    LHPH->setText(messageCountText(messages.size()));
}

void TZDisp::readClick()
{
    // true asks for a full reading, unlike the quick one in timerTick.
    runReported([this] { showReading(reader_.read(true, pcClock_())); });
}

void TZDisp::timerTick()
{
    // A transfer of another window is running (its progress window lets the timers through):
    // this second does not count.
    if (commands_.link().busy())
        return;
    // Seconds are counted only when the link is not busy; tick() being true means the countdown
    // has run out.
    if (countdown_.tick()) {
        setPanel(ReadingColor);
        try {
            // The panel turns lime and back even when the box is off; the quick reading runs only
            // while it is checked.
            if (CBPerCist->isChecked())
                showReading(reader_.read(false, pcClock_()));
            // Reached only when no ElvorError was thrown, so olive means the last reading worked.
            setPanel(WaitingColor);
        } catch (const ElvorError &) {
            // A periodic reading that fails is only shown red and tried again a second later:
            // a message box every few seconds would bury the window.
            countdown_.readingFailed();
            setPanel(FailedColor);
        }
    }
    // Runs on every tick that is not skipped as busy, including after a failure.
    PCteni->setText(QString::number(countdown_.remaining()));
}

void TZDisp::clearMessages()
{
    runReported([this] {
        // The grid is cleared only after the device has cleared its messages; if that throws, the
        // grid keeps them.
        reader_.clearMessages();
        showMessages({});
    });
}

void TZDisp::openConfiguration()
{
    // Parented to this view and deleted on close once shown. If its load fails, it has never been
    // shown and is deleted here.
    auto *k = new TZKonfig(commands_, this);
    k->setAttribute(Qt::WA_DeleteOnClose);
    if (!loadReported(*k)) {
        delete k;
        return;
    }
    // QDialog::open shows it window-modal and returns without waiting.
    k->open();
}

void TZDisp::closeEvent(QCloseEvent *event)
{
    // The timer stops before the settings leave, so no reading runs while the window closes.
    Timer1->stop();
    Q_EMIT settingsToSave(settings());
    QWidget::closeEvent(event);
}

bool TZDisp::eventFilter(QObject *watched, QEvent *event)
{
    // The page grids follow their own size, which the layout sets after the window's.
    if (event->type() == QEvent::Resize && (watched == SGProvoz || watched == SGServis))
        layoutPageColumns();
    return QWidget::eventFilter(watched, event);
}

void TZDisp::layoutPageColumns()
{
    // Both lines: two columns sharing the grid; one line: a single column as wide as the grid
    // less room for the scroll bar. The second lines stay in the hidden column.
    for (QTableWidget *grid : {SGProvoz, SGServis}) {
        // For example, a 301-pixel grid gives 281, split as 140 and 141. Grids narrower than 60
        // pixels still get 40.
        const int width = std::max(40, grid->width() - 20);
        grid->setColumnHidden(1, !bothLines_);
        if (bothLines_) {
            grid->setColumnWidth(0, width / 2);
            grid->setColumnWidth(1, width - width / 2);
        } else {
            grid->setColumnWidth(0, width);
        }
    }
}

void TZDisp::toggleCellMark(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item)
        return;
    // Any colour other than MarkColor, the default included, becomes MarkColor; MarkColor becomes
    // UnmarkColor.
    item->setForeground(item->foreground().color() == MarkColor ? UnmarkColor : MarkColor);
}

} // namespace elvor
