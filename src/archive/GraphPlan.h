#pragma once

#include "archive/GraphSettings.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

namespace elvor {

class DbfTable;

// What the graph of a table draws, decided from its graph settings: the lines (at most 48) and
// the look of the two value axes.
struct GraphPlan {
    struct Line {
        int entry = 0;        // series entry of the settings
        int field = 0;        // table field
        QString title;
        quint32 color = 0;    // 0x00BBGGRR
        bool left = true;
        bool marks = false;
        bool operator==(const Line &) const = default;
    };
    struct AxisLook {
        QString title;        // empty: no title
        quint32 color = 0;    // line, labels, ticks and grid; black without an owner
        bool owned = false;   // a series owns this axis
        bool fixedRange = false;
        double min = 0;
        double max = 0;
        // The axis has no owner but the other one has: it shows the other axis's title, colour
        // and final range (also when that range is computed from the data).
        bool mirrorsOther = false;
        bool operator==(const AxisLook &) const = default;
    };
    QVector<Line> lines;
    AxisLook left;
    AxisLook right;
    bool legend = false;
};

// Shown series whose field the table has become lines. The owner of an axis (axis 1 left,
// 2 right) gives it its label as the title, its colour and, with automatic range off, the fixed
// range min .. max. With one owner the other axis copies it; with none both axes are black,
// without titles, and scale to the data.
GraphPlan planGraph(const GraphSettings &settings, const DbfTable &table);

// The values the graph draws, read in one pass over the table.
struct GraphData {
    bool timeAxis = false;          // keys are times; otherwise row numbers 1, 2, …
    QVector<double> keys;           // seconds since 1970-01-01 of the wall-clock time, as UTC
    QVector<QVector<double>> values;   // one vector per requested field; NaN where empty
    bool sorted = true;             // keys never decrease
    double firstKey = 0;            // smallest and largest key (0 when empty)
    double lastKey = 0;
    bool isEmpty() const { return keys.isEmpty(); }
};

// Reads the time field (or the row number when timeField is -1) and the given fields of every
// row, a block of records at a time. Rows whose time is empty are left out.
GraphData loadGraphData(const DbfTable &table, int timeField, const QVector<int> &fields,
                        const std::function<void(qint64 done, qint64 total)> &progress = {});

// Seconds since 1970 of a wall-clock date-time (its date and time, whatever its zone).
double wallClockKey(const QDateTime &value);
QDateTime wallClockDateTime(double key);   // in Qt::UTC

// A range of the X or Y axis.
struct KeyRange {
    double lower = 0;
    double upper = 0;
    double width() const { return upper - lower; }
    bool operator==(const KeyRange &) const = default;
};

// The X range the graph opens with: "vše" the first to the last key, "posledních" the span
// before the last key, the other choices the settings' start .. end; then widened by 1/33 of
// its width on each side. A range of no width becomes one minute (or one row) either side.
KeyRange initialKeyRange(const GraphSettings &settings, const GraphData &data);

// The automatic value range of the lines on one side (NaN and infinities ignored): the smallest
// and largest value; no value gives 0 .. 1, a single value v gives v - 1 .. v + 1.
KeyRange valueRange(const GraphData &data, const QVector<int> &columns);

// Navigation of the X range.
KeyRange zoomIn(const KeyRange &range);    // 1/10 of the width off each side
KeyRange zoomOut(const KeyRange &range);   // 1/10 of the width added on each side
KeyRange moveToStart(const KeyRange &range, double firstKey);   // same width, starts at the first key
KeyRange moveToEnd(const KeyRange &range, double lastKey);      // same width, ends at the last key
// 1/25 of the width backwards (direction < 0) or forwards, never beyond the first or last
// key: a window that already reaches past that key stays where it is.
KeyRange scroll(const KeyRange &range, int direction, double firstKey, double lastKey);

} // namespace elvor
