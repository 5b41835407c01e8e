#pragma once

#include "archive/GraphPlan.h"

#include "archive/ui/PlotLibrary.h"

class QPrinter;

namespace elvor {

// The chart of the table viewer: the lines of a GraphPlan on a date-time (or row-number) axis,
// the value axes as the plan says, and the navigation of the X range. Lines keep every point;
// the plot thins them per pixel column when drawing, so a million rows stay responsive.
class TableChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TableChart(QWidget *parent = nullptr);

    void draw(const GraphPlan &plan, const GraphData &data, const GraphSettings &settings, const QString &title);
    void clearChart();

    // Navigation buttons.
    void goToStart();
    void goToEnd();
    void stepBackward();
    void stepForward();
    void zoomInWidth();
    void zoomOutWidth();
    void restoreWidth();    // the X range the graph was drawn with
    void restoreHeight();   // the value ranges the graph was drawn with

    KeyRange keyRange() const;
    KeyRange leftRange() const;
    KeyRange rightRange() const;
    bool hasTimeAxis() const { return timeAxis_; }
    QString titleText() const;
    // Renders the chart onto a printer whose page is already set up: 10 % margins on each side.
    // False when the printer cannot be painted on.
    bool printTo(QPrinter &printer);

private:
    void setKeyRange(const KeyRange &range);
    void styleAxis(QCPAxis *axis, const GraphPlan::AxisLook &look, bool gridShown);

    QCPTextElement *title_ = nullptr;
    bool timeAxis_ = false;
    double firstKey_ = 0;
    double lastKey_ = 0;
    KeyRange homeKeys_;
    KeyRange homeLeft_;
    KeyRange homeRight_;
};

} // namespace elvor
