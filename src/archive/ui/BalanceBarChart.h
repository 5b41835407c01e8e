#pragma once

#include "archive/Balance.h"

#include "archive/ui/PlotLibrary.h"

namespace elvor {

// The bar chart of the balance: one bar series on a date-time axis ("d.M.yyyy hh:mm:ss"), no
// legend. Used by the balance window's chart and by the remote panel.
class BalanceBarChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit BalanceBarChart(QWidget *parent = nullptr);

    // Replaces the bars with those of `chart` in the colour of sum `sum` (0x00BBGGRR table).
    void draw(const BalanceChart &chart, int sum, const QString &title = QString());
    int barCount() const;
    QColor barColour() const;
    QString titleText() const;

private:
    QCPBars *bars_ = nullptr;
    QCPTextElement *title_ = nullptr;
};

// A Windows colour value 0x00BBGGRR as a colour.
QColor windowsColour(quint32 bgr);

} // namespace elvor
