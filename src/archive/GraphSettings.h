#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVector>

#include <array>

namespace elvor {

// The graph of a table: which fields are drawn and how, the two value axes and the time
// window. Kept per table in the graph settings file (".dbg" beside the table).
class GraphSettings {
public:
    static constexpr int kMaxSeries = 48;

    struct Series {
        QString fieldName;
        QString label;
        bool shown = false;
        bool left = true;
        quint32 color = 0;   // 0x00BBGGRR
        int axis = 0;        // 0 none, 1 owns the left axis, 2 owns the right axis
        bool marks = false;
        bool operator==(const Series &) const = default;
    };
    struct Axis {
        int listIndex = 0;
        bool autoRange = true;
        double min = 0;
        double max = 100;
        bool operator==(const Axis &) const = default;
    };
    enum TimeChoice { Day = 0, Week = 1, Month = 2, Year = 3, Custom = 4, Last = 5, All = 6 };

    GraphSettings();   // the defaults of a table without a settings file

    static quint32 defaultColor(int index);

    // Reads a ".dbg" file; keys that are missing keep their defaults, values out of range are
    // brought into it. A missing file gives the defaults and fileExisted() false.
    static GraphSettings load(const QString &dbgPath);
    // Writes the whole file (all 48 entries), through a temporary file.
    void save(const QString &dbgPath) const;
    bool fileExisted() const { return fileExisted_; }

    // Choice 6 ("vše"), today's date and today's 00:00 .. 23:59:59.999.
    void resetTimeWindow(const QDateTime &now);

    // The X range for a table whose first and last rows carry these date-times, widened by
    // 1/33 of its width on each side.
    std::pair<QDateTime, QDateTime> timeWindow(const QDateTime &firstRow, const QDateTime &lastRow) const;

    std::array<Series, kMaxSeries> series;
    Axis leftAxis;
    Axis rightAxis;
    int timeChoice = All;
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;
    int week = 1;
    bool showLegend = false;
    QDateTime start;
    QDateTime end;
    QTime lastSpan = QTime(0, 10, 0);

private:
    bool fileExisted_ = false;
};

} // namespace elvor
