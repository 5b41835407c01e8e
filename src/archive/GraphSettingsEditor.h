#pragma once

#include "archive/GraphSettings.h"
#include "archive/PeriodSelection.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace elvor {

class DbfTable;
class LabelFile;

// A float field of the table that the graph can draw: one row of the series grid.
struct GraphFieldRow {
    QString fieldName;
    QString displayName;   // the field's label (its name when the label file has none)
    bool operator==(const GraphFieldRow &) const = default;
};

// What the graph settings dialog does with the settings beyond copying fields: the series grid
// (row r takes series entry r), its toggles, the two axis lists and their owners, the ranges and
// the time window.
class GraphSettingsEditor {
public:
    enum Column { ValueColumn = 0, ShownColumn = 1, AxisColumn = 2, ColorColumn = 3, MarksColumn = 4 };

    // The float fields among the table's first 48 fields, in field order.
    static QVector<GraphFieldRow> seriesRows(const DbfTable &table, const LabelFile &labels);

    // A table without a time field gets the choice "vše" and no time-window controls.
    GraphSettingsEditor(const GraphSettings &settings, const QVector<GraphFieldRow> &rows, bool hasTimeField = true);

    int rowCount() const { return int(rows_.size()); }
    const GraphFieldRow &row(int r) const { return rows_.at(r); }
    const GraphSettings::Series &entry(int r) const { return settings_.series.at(size_t(r)); }
    bool hasTimeField() const { return hasTimeField_; }

    // A click in a data row: "Zobrazit" and "Popis" switch between yes and no, "Osa" between
    // left and right; then every row is copied back into its series entry (field name, label,
    // shown, left, colour, marks). The colour column changes through setColor.
    void toggle(int row, Column column);
    void setColor(int row, quint32 color);

    // The Czech default of the first item of each axis list, the language key NastGraf/nepouzito
    // (registered with the settings dialog).
    static constexpr const char *UnusedAxis = "nepoužito";

    // "nepoužito" followed by the labels of the shown series of that side.
    QStringList axisList(bool left) const;
    // The series entry behind an item of the axis list; -1 for "nepoužito" or a bad index.
    int axisListEntry(bool left, int listIndex) const;
    // The stored list index, or 0 when the list has no such item any more.
    int axisListIndex(bool left) const;

    // Ranges within -1e8 .. 1e8, three decimals.
    void setAxisRange(bool left, bool autoRange, double min, double max);
    static double clampRange(double value);
    void setShowLegend(bool shown) { settings_.showLegend = shown; }

    // The time window as a period; and back.
    PeriodSelection period() const;
    void setPeriod(const PeriodSelection &period);

    // Confirming: every series loses its axis; the series chosen in each list (when one is)
    // becomes the owner of that axis, and the list indexes are kept.
    void confirm(int leftListIndex, int rightListIndex);

    const GraphSettings &settings() const { return settings_; }

private:
    void copyRowsBack();

    GraphSettings settings_;
    QVector<GraphFieldRow> rows_;
    bool hasTimeField_ = true;
};

} // namespace elvor
