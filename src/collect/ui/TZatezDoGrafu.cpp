/*
 * Shows the device's processor load as a chart of five series and an idle gauge, refreshed once a
 * second from the workload record. At most one window exists: open reuses it through a guarded
 * pointer. Closing stops the timer, stores the position and the stay-on-top choice in the
 * settings, and drops the pointer, so the next opening begins from an empty history. Each tick
 * reads the record, feeds LoadHistory and redraws. A failed read stops the timer for the rest of
 * the window's life.
 */
#include "collect/ui/TZatezDoGrafu.h"

#include "archive/ui/PlotLibrary.h"
#include "base/Errors.h"
#include "base/Settings.h"
#include "link/DeviceCommands.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"ZatezGraf", "Caption", "Zátěž ELVORu"},
    {"ZatezGraf", "VzdyNahore", "Vždy nahoře"},
    {"ZatezGraf", "HGaugeIdle", "Idle"},
    {"ZatezGraf", "ErrorLinky", "Error linky"},
};

const WindowBuilder kUi(QStringLiteral("ZatezGraf"), {{QStringLiteral("CBTop"), QStringLiteral("VzdyNahore")}});

struct SeriesStyle {
    const char *title;
    QColor colour;
};
// In the order of LoadHistory::Series.
const SeriesStyle kSeries[] = {
    {"Applic", QColor(0xFF, 0x00, 0x00)}, {"USART", QColor(0x00, 0x80, 0x00)}, {"AD", QColor(0xFF, 0xFF, 0x00)},
    {"i2c", QColor(0x00, 0x00, 0xFF)},    {"User", QColor(0xFF, 0x80, 0x00)},
};

// QPointer becomes null by itself once the window is deleted, and closeEvent clears it even
// earlier.
QPointer<TZatezDoGrafu> openWindow;

} // namespace

TZatezDoGrafu::TZatezDoGrafu(Settings &settings, DeviceCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window), settings_(settings), commands_(commands)
{
    kUi.nameWindow(this, "TZatezDoGrafu");
    chart_ = kUi.named<QCustomPlot>("Chart1", this);
    chart_->setBackground(Qt::black);
    chart_->axisRect()->setBackground(Qt::black);
    for (QCPAxis *axis : {chart_->xAxis, chart_->yAxis}) {
        axis->setBasePen(QPen(Qt::white));
        axis->setTickPen(QPen(Qt::white));
        axis->setSubTickPen(QPen(Qt::white));
        axis->setTickLabelColor(Qt::white);
        axis->setLabelColor(Qt::white);
    }
    chart_->yAxis->setLabel(QStringLiteral("%"));
    // The x axis spans the sample indexes 0 to 30, with the newest at 0 as draw lays them out.
    chart_->xAxis->setRange(0, LoadHistory::Samples - 1);
    chart_->legend->setVisible(true);
    chart_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignLeft | Qt::AlignTop);
    // Graphs are added in kSeries order, so graph(s) in draw shows series s of LoadHistory.
    for (const SeriesStyle &s : kSeries) {
        QCPGraph *g = chart_->addGraph();
        g->setName(QString::fromLatin1(s.title));
        g->setPen(QPen(s.colour));
    }
    time_ = kUi.named<QLabel>("LCas", this);
    idle_ = kUi.named<QProgressBar>("GaugeIdle", this);
    idle_->setRange(0, 100);
    idle_->setOrientation(Qt::Vertical);
    idle_->setToolTip(kUi.text("HGaugeIdle"));
    top_ = kUi.named<QCheckBox>("CBTop", this);

    auto *side = new QVBoxLayout;
    side->addWidget(idle_, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(chart_, 1);
    row->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(time_);
    bottom->addStretch();
    bottom->addWidget(top_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(bottom);
    kUi.applyTexts(this);
    resize(520, 320);

    // The position comes from the values that closeEvent stored.
    move(settings_.ZatezProc.Left, settings_.ZatezProc.Top);
    top_->setChecked(settings_.ZatezProc.TopWindows);
    // Applied before the first show, so setStayOnTop needs no re-show here.
    setStayOnTop(settings_.ZatezProc.TopWindows);
    connect(top_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.ZatezProc.TopWindows = on;
        setStayOnTop(on);
    });

    // Draws the all-zero history once, so the chart has data before the first tick.
    draw();
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // One tick per second, matching the device-time seconds shown in the label.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TZatezDoGrafu::sample);
    timer_->start();
}

TZatezDoGrafu::~TZatezDoGrafu() = default;

TZatezDoGrafu *TZatezDoGrafu::open(Settings &settings, DeviceCommands &commands, QWidget *parent)
{
    if (!openWindow) {
        openWindow = new TZatezDoGrafu(settings, commands, parent);
        // With WA_DeleteOnClose, a closed window is deleted; an open one is only shown and raised
        // again, keeping its history.
        openWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    openWindow->show();
    openWindow->raise();
    return openWindow;
}

void TZatezDoGrafu::closeOpen()
{
    // Does nothing when no window is open.
    if (openWindow)
        openWindow->close();
}

TZatezDoGrafu *TZatezDoGrafu::current() { return openWindow; }

// False once a read failure or closing has stopped the timer.
bool TZatezDoGrafu::sampling() const { return timer_->isActive(); }

void TZatezDoGrafu::sample()
{
    try {
        const QByteArray record = commands_.readBlock(XWorkload, 0);
        // A record of the wrong length keeps the timer running and the chart unchanged; only the
        // time label shows the link error until a good record overwrites it.
        if (history_.add(record) == LoadHistory::Result::WrongLength) {
            time_->setText(kUi.text("ErrorLinky"));
            return;
        }
    } catch (const std::exception &) {
        // A silent or refusing device (or a link busy with another transfer) freezes the
        // picture; opening the window again starts anew.
        timer_->stop();
        return;
    }
    // The gauge accepts only 0 to 100, so an idle value above 100 shows as full.
    idle_->setValue(std::clamp(history_.idle(), 0, 100));
    time_->setText(PkTimeToText(history_.deviceTime()));
    draw();
}

void TZatezDoGrafu::draw()
{
    QVector<double> x(LoadHistory::Samples);
    for (int i = 0; i < LoadHistory::Samples; ++i)
        x[i] = i;
    double top = 0;
    for (int s = 0; s < LoadHistory::SeriesCount; ++s) {
        const LoadHistory::Line line = history_.newestFirst(s);
        chart_->graph(s)->setData(x, QVector<double>(line.begin(), line.end()), true);
        // Tracks the largest sample over all series to scale the y axis.
        top = std::max(top, *std::max_element(line.begin(), line.end()));
    }
    // Starts just below 0 so zero lines stay visible, and reaches 5% above the peak but at least
    // 1: a peak of 40 gives a top of 42, and an all-zero history still gets the range up to 1.
    chart_->yAxis->setRange(-0.02, std::max(1.0, top * 1.05));
    chart_->replot();
}

void TZatezDoGrafu::setStayOnTop(bool on)
{
    const bool shown = isVisible();
    // Changing a window flag hides a visible widget, so a window that was shown is shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown)
        show();
}

void TZatezDoGrafu::closeEvent(QCloseEvent *event)
{
    // Stopped first so no sample runs while the window closes.
    timer_->stop();
    settings_.ZatezProc.Top = y();
    settings_.ZatezProc.Left = x();
    settings_.ZatezProc.TopWindows = top_->isChecked();
    // Closed is gone: the next opening starts a new window from an empty history.
    if (openWindow == this)
        openWindow = nullptr;
    // The base class accepts the close, and WA_DeleteOnClose then deletes the window.
    QWidget::closeEvent(event);
}

} // namespace elvor
