/*
 * Draws a balance chart as one QCustomPlot bar series. The constructor builds, once, a date-time x
 * axis read as UTC, the bar series and a title row. Each draw call replaces the data, colour, bar
 * width, title and axis ranges. The three accessors read back what the last draw set.
 */
#include "archive/ui/BalanceBarChart.h"

#include <QSharedPointer>

namespace elvor {

QColor windowsColour(quint32 bgr)
{
    // The low byte is red, the next byte green and the third blue; for example 0x00FF8000 gives
    // red 0, green 128 and blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

BalanceBarChart::BalanceBarChart(QWidget *parent) : QCustomPlot(parent)
{
    legend->setVisible(false);
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeFormat(QStringLiteral("d.M.yyyy hh:mm:ss"));
    ticker->setDateTimeSpec(Qt::UTC);
    xAxis->setTicker(ticker);
    bars_ = new QCPBars(xAxis, yAxis);
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString());
    plotLayout()->addElement(0, 0, title_);
}

void BalanceBarChart::draw(const BalanceChart &chart, int sum, const QString &title)
{
    QVector<double> keys, values;
    for (const BalanceBar &b : chart.bars) {
        // The device's wall-clock fields, shown as they are (no zone rule of the PC).
        keys.append(double(QDateTime(b.time.date(), b.time.time(), Qt::UTC).toMSecsSinceEpoch()) / 1000.0);
        values.append(b.value);
    }
    bars_->setData(keys, values);
    const QColor colour = windowsColour(balanceChartColour(sum));
    bars_->setBrush(colour);
    bars_->setPen(QPen(colour.darker(130)));
    double width = 3600;
    if (keys.size() >= 2)
        width = 0.8 * (keys.constLast() - keys.constFirst()) / double(keys.size() - 1);
    bars_->setWidth(width);
    title_->setText(title);
    rescaleAxes();
    if (!keys.isEmpty())
        xAxis->setRange(keys.constFirst() - width, keys.constLast() + width);
    yAxis->scaleRange(1.1);
    replot();
}

int BalanceBarChart::barCount() const
{
    return bars_->data()->size();
}

QColor BalanceBarChart::barColour() const
{
    return bars_->brush().color();
}

QString BalanceBarChart::titleText() const
{
    return title_->text();
}

} // namespace elvor
