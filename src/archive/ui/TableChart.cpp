/*
 * Draws the lines of a GraphPlan with QCustomPlot and moves its X range for the navigation
 * buttons. draw() sets the ticker and adds one graph per plan line on the left or right value
 * axis. It then works out both value ranges and the initial key range and stores them as the home
 * ranges that restoreWidth() and restoreHeight() return to. The navigation methods take the
 * current X range and pass it to moveToStart, moveToEnd, scroll, zoomIn or zoomOut, with the
 * stored first and last keys as limits, then replot. printTo() renders the same plot onto a
 * printer page.
 */
#include "archive/ui/TableChart.h"

#include "base/Locale.h"

#include <QPrinter>

namespace elvor {

namespace {

// Colors are stored as 0x00BBGGRR: the low byte is red, the next green, the third blue, so
// 0x0000FF gives (255, 0, 0). Bits above the third byte are ignored.
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QCPRange toRange(const KeyRange &r)
{
    return QCPRange(r.lower, r.upper);
}

// A fixed range that has no width cannot be shown: it gets one unit either side.
KeyRange usable(KeyRange r)
{
    // Reversed bounds are swapped first, so {5, 2} becomes {2, 5}.
    if (r.lower > r.upper)
        std::swap(r.lower, r.upper);
    // A zero-width {3, 3} becomes {2, 4}.
    if (!(r.upper > r.lower))
        r = {r.lower - 1, r.upper + 1};
    return r;
}

} // namespace

TableChart::TableChart(QWidget *parent) : QCustomPlot(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    // A new row 0 is inserted above the axis rect, so the title element sits over the plot.
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), QFont(font().family(), font().pointSize() + 2, QFont::Bold));
    plotLayout()->addElement(0, 0, title_);
    yAxis2->setVisible(true);
    yAxis2->setTickLabels(true);
    // Drag and wheel zoom act on the X axis only; the value axes keep the ranges draw() gave them.
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    setNoAntialiasingOnDrag(true);
}

void TableChart::clearChart()
{
    // Only the graphs and the title are removed; tickers, axis ranges and the stored home ranges
    // stay as the last draw() left them.
    clearGraphs();
    title_->setText(QString());
    replot();
}

void TableChart::styleAxis(QCPAxis *axis, const GraphPlan::AxisLook &look, bool gridShown)
{
    const QColor c = fromBgr(look.color);
    axis->setLabel(look.title);
    axis->setBasePen(QPen(c));
    axis->setTickPen(QPen(c));
    axis->setSubTickPen(QPen(c));
    axis->setTickLabelColor(c);
    axis->setLabelColor(c);
    // The grid is dotted, in a tint of the axis color that lighter(170) makes 70 % brighter.
    axis->grid()->setPen(QPen(c.isValid() ? c.lighter(170) : QColor(Qt::lightGray), 0, Qt::DotLine));
    axis->grid()->setVisible(gridShown);
}

void TableChart::draw(const GraphPlan &plan, const GraphData &data, const GraphSettings &settings, const QString &title)
{
    clearGraphs();
    title_->setText(title);
    // The first and last keys are kept as the limits for goToStart, goToEnd and scrolling.
    timeAxis_ = data.timeAxis;
    firstKey_ = data.firstKey;
    lastKey_ = data.lastKey;

    if (timeAxis_) {
        auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
        // Keys are wall-clock times counted as UTC: shown as stored, without a zone shift.
        ticker->setDateTimeSpec(Qt::UTC);
        // The date and time forms of the table grid and the files, on two lines.
        const Locale &locale = Locale::current();
        ticker->setDateTimeFormat(locale.shortDateFormat() + QLatin1Char('\n') + locale.timeFormat());
        xAxis->setTicker(ticker);
    } else {
        xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }

    QVector<int> leftColumns;
    QVector<int> rightColumns;
    for (int i = 0; i < plan.lines.size(); ++i) {
        const GraphPlan::Line &line = plan.lines[i];
        // The index i of a plan line is also its column in data.values, and the range lambda below
        // relies on that; a line with no values at its index is added empty.
        QCPGraph *g = addGraph(xAxis, line.left ? yAxis : yAxis2);
        g->setName(line.title);
        g->setPen(QPen(fromBgr(line.color)));
        g->setAdaptiveSampling(true);
        if (line.marks)
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
        // data.sorted tells setData that the keys are already ascending, so it can skip sorting
        // them.
        if (i < data.values.size())
            g->setData(data.keys, data.values[i], data.sorted);
        (line.left ? leftColumns : rightColumns).append(i);
    }

    // Value ranges: an owner's fixed range, else the data of that side (of all lines when the
    // side has none); an axis without an owner copies the other one's final range.
    QVector<int> all = leftColumns + rightColumns;
    const auto autoRange = [&](const QVector<int> &columns) {
        return valueRange(data, columns.isEmpty() ? all : columns);
    };
    // A fixed range passes through usable(), so a fixed 0..0 is shown as -1..1.
    KeyRange left = plan.left.fixedRange ? usable({plan.left.min, plan.left.max}) : autoRange(leftColumns);
    KeyRange right = plan.right.fixedRange ? usable({plan.right.min, plan.right.max}) : autoRange(rightColumns);
    // When both flags are set, only the left side mirrors; the right keeps its own range.
    if (plan.left.mirrorsOther)
        left = right;
    else if (plan.right.mirrorsOther)
        right = left;
    styleAxis(yAxis, plan.left, true);
    // The right grid is drawn only when plan.right.owned is set, while the left and X grids are
    // always drawn.
    styleAxis(yAxis2, plan.right, plan.right.owned);
    styleAxis(xAxis, GraphPlan::AxisLook{}, true);
    yAxis->setRange(toRange(left));
    yAxis2->setRange(toRange(right));
    // These are stored after mirroring, so restoreHeight() returns to exactly what was drawn.
    homeLeft_ = left;
    homeRight_ = right;

    // initialKeyRange() chooses the starting X window from the settings and the data; it also
    // becomes the range that restoreWidth() restores.
    homeKeys_ = initialKeyRange(settings, data);
    setKeyRange(homeKeys_);
    legend->setVisible(plan.legend);
    replot();
}

void TableChart::setKeyRange(const KeyRange &range)
{
    xAxis->setRange(toRange(range));
}

KeyRange TableChart::keyRange() const
{
    return {xAxis->range().lower, xAxis->range().upper};
}

KeyRange TableChart::leftRange() const
{
    return {yAxis->range().lower, yAxis->range().upper};
}

KeyRange TableChart::rightRange() const
{
    return {yAxis2->range().lower, yAxis2->range().upper};
}

QString TableChart::titleText() const
{
    return title_->text();
}

void TableChart::goToStart()
{
    setKeyRange(moveToStart(keyRange(), firstKey_));
    replot();
}

void TableChart::goToEnd()
{
    setKeyRange(moveToEnd(keyRange(), lastKey_));
    replot();
}

void TableChart::stepBackward()
{
    // Direction -1 moves the window toward firstKey_; scroll() receives both ends of the data as
    // limits.
    setKeyRange(elvor::scroll(keyRange(), -1, firstKey_, lastKey_));
    replot();
}

void TableChart::stepForward()
{
    setKeyRange(elvor::scroll(keyRange(), +1, firstKey_, lastKey_));
    replot();
}

void TableChart::zoomInWidth()
{
    setKeyRange(elvor::zoomIn(keyRange()));
    replot();
}

void TableChart::zoomOutWidth()
{
    setKeyRange(elvor::zoomOut(keyRange()));
    replot();
}

void TableChart::restoreWidth()
{
    setKeyRange(homeKeys_);
    replot();
}

void TableChart::restoreHeight()
{
    yAxis->setRange(toRange(homeLeft_));
    yAxis2->setRange(toRange(homeRight_));
    replot();
}

bool TableChart::printTo(QPrinter &printer)
{
    QCPPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The target is the middle 80 % of the printable area: a 4800×6800 pixel page gives a
    // 3840×5440 target at offset (480, 680).
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF target(page.width() * 0.1, page.height() * 0.1, page.width() * 0.8, page.height() * 0.8);
    // Drawn at a screen-like size and scaled to the page, so fonts and pens keep their
    // proportions on a printer of any resolution.
    const int width = 1000;
    // The height keeps the target's aspect ratio. With the 3840×5440 target it is int(1000 × 5440
    // / 3840) = 1416, and max(1, …) keeps it positive.
    const int height = std::max(1, int(width * target.height() / target.width()));
    // Vectorized mode without caching sends the plot to the printer as vector drawing rather than
    // as cached pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.translate(target.topLeft());
    // One factor for both directions (target width / 1000) keeps the plot undistorted; with the
    // height chosen above, it fills the target.
    painter.scale(target.width() / width, target.width() / width);
    toPainter(&painter, width, height);
    painter.end();
    return true;
}

} // namespace elvor
