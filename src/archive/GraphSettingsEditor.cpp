/*
 * Holds a working copy of the graph settings and the list of grid rows, and edits that copy for
 * the settings dialog. Grid row r maps to series entry r, and each grid edit ends in copyRowsBack,
 * so those entries carry the row's field name and label. The axis lists are rebuilt from the shown
 * series on every call, and confirm turns the chosen list positions into axis owners. The time
 * window goes through PeriodSelection, which normalises year, month, day and week, and the caller
 * reads the result back with settings().
 */
#include "archive/GraphSettingsEditor.h"

#include "base/TextRegistry.h"

#include "base/Texts.h"
#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"

#include <algorithm>
#include <cmath>

namespace elvor {

namespace {

// Gives the key NastGraf/nepouzito its Czech default, which axisList asks for as the first item of
// each axis list.
const TextRegistration kMessageTexts{
    {"NastGraf", "nepouzito", GraphSettingsEditor::UnusedAxis},
};

} // namespace

QVector<GraphFieldRow> GraphSettingsEditor::seriesRows(const DbfTable &table, const LabelFile &labels)
{
    QVector<GraphFieldRow> rows;
    // Only the first kMaxSeries fields are offered, since only that many series entries exist.
    // Non-float fields are skipped, so a grid row's index can differ from its field's index.
    const int n = std::min(table.fieldCount(), GraphSettings::kMaxSeries);
    for (int i = 0; i < n; ++i) {
        const DbfField &f = table.field(i);
        if (f.type == FieldType::Float)
            rows.append({f.name, labels.labelFor(f.name)});
    }
    return rows;
}

GraphSettingsEditor::GraphSettingsEditor(const GraphSettings &settings, const QVector<GraphFieldRow> &rows, bool hasTimeField)
    : settings_(settings), rows_(rows.mid(0, GraphSettings::kMaxSeries)), hasTimeField_(hasTimeField)
{
    // The stored choice is overridden even when the file holds another one, and setPeriod keeps it
    // at All afterwards.
    if (!hasTimeField_)
        settings_.timeChoice = GraphSettings::All;
}

void GraphSettingsEditor::toggle(int row, Column column)
{
    // Out-of-range rows are ignored. rowCount is at most kMaxSeries, so the series index stays in
    // bounds.
    if (row < 0 || row >= rowCount())
        return;
    GraphSettings::Series &s = settings_.series[size_t(row)];
    switch (column) {
    case ShownColumn: s.shown = !s.shown; break;
    case AxisColumn: s.left = !s.left; break;
    case MarksColumn: s.marks = !s.marks; break;
    // These columns ignore clicks, but the rows are still copied back below.
    case ValueColumn: case ColorColumn: break;
    }
    copyRowsBack();
}

void GraphSettingsEditor::setColor(int row, quint32 color)
{
    if (row < 0 || row >= rowCount())
        return;
    // Only the low 24 bits (BB GG RR) are kept, so 0xFF123456 is stored as 0x00123456.
    settings_.series[size_t(row)].color = color & 0x00FFFFFF;
    copyRowsBack();
}

void GraphSettingsEditor::copyRowsBack()
{
    // Only the first rowCount entries are written, and the entries past the last row keep whatever
    // the file gave them.
    for (int r = 0; r < rowCount(); ++r) {
        GraphSettings::Series &s = settings_.series[size_t(r)];
        s.fieldName = rows_[r].fieldName;
        s.label = rows_[r].displayName;
    }
}

QStringList GraphSettingsEditor::axisList(bool left) const
{
    QStringList list{
        registeredText(QStringLiteral("NastGraf"), QStringLiteral("nepouzito"))};
    // Item 0 is "none", so item k > 0 is the k-th shown series of that side in entry order.
    // axisListEntry counts with the same filter, and the two must stay in step.
    for (const GraphSettings::Series &s : settings_.series)
        if (s.shown && s.left == left)
            list.append(s.label);
    return list;
}

int GraphSettingsEditor::axisListEntry(bool left, int listIndex) const
{
    if (listIndex <= 0)
        return -1;
    int item = 0;
    for (int i = 0; i < GraphSettings::kMaxSeries; ++i) {
        const GraphSettings::Series &s = settings_.series[size_t(i)];
        // item counts only the matching entries. If entries 0 and 3 are the shown left series,
        // listIndex 2 gives entry 3.
        if (s.shown && s.left == left && ++item == listIndex)
            return i;
    }
    return -1;
}

int GraphSettingsEditor::axisListIndex(bool left) const
{
    const int ix = (left ? settings_.leftAxis : settings_.rightAxis).listIndex;
    // The list is rebuilt to check that the index still names an item. If series were hidden
    // meanwhile, index 3 with only two shown left series (list size 3) gives 0.
    return ix > 0 && ix < axisList(left).size() ? ix : 0;
}

double GraphSettingsEditor::clampRange(double value)
{
    // NaN and the infinities become 0 instead of a bound.
    if (!std::isfinite(value))
        return 0;
    // Example: 1.23456 becomes 1234.56, rounds to 1235 and gives 1.235, while 2e9 is clamped to
    // 1e8.
    return std::round(std::clamp(value, -1e8, 1e8) * 1000.0) / 1000.0;
}

void GraphSettingsEditor::setAxisRange(bool left, bool autoRange, double min, double max)
{
    GraphSettings::Axis &axis = left ? settings_.leftAxis : settings_.rightAxis;
    axis.autoRange = autoRange;
    axis.min = clampRange(min);
    axis.max = clampRange(max);
}

PeriodSelection GraphSettingsEditor::period() const
{
    PeriodSelection p;
    p.setLastSpan(settings_.lastSpan);
    // A value outside 0..6 from the file is clamped before the cast, because both enums use the
    // same numbers.
    const auto kind = PeriodSelection::Kind(std::clamp(settings_.timeChoice, 0, 6));
    p.restore(kind, settings_.year, settings_.month, settings_.day, settings_.week, settings_.start, settings_.end);
    return p;
}

void GraphSettingsEditor::setPeriod(const PeriodSelection &period)
{
    // Only the choice is forced; the date fields, start, end and span are still copied.
    settings_.timeChoice = hasTimeField_ ? int(period.kind()) : int(GraphSettings::All);
    settings_.year = period.year();
    settings_.month = period.month();
    settings_.day = period.day();
    settings_.week = period.week();
    settings_.start = period.start();
    settings_.end = period.end();
    settings_.lastSpan = period.lastSpan();
}

void GraphSettingsEditor::confirm(int leftListIndex, int rightListIndex)
{
    // Owners are found by their place in the list, not by their label: two series may carry
    // the same label, and a series may be labelled like the "none" item.
    const int leftOwner = axisListEntry(true, leftListIndex);
    const int rightOwner = axisListEntry(false, rightListIndex);
    for (GraphSettings::Series &s : settings_.series)
        s.axis = 0;
    if (leftOwner >= 0)
        settings_.series[size_t(leftOwner)].axis = 1;
    if (rightOwner >= 0)
        settings_.series[size_t(rightOwner)].axis = 2;
    // An index that names no series (0, or past the list) is stored as 0, so axisListIndex later
    // selects "none".
    settings_.leftAxis.listIndex = leftOwner >= 0 ? leftListIndex : 0;
    settings_.rightAxis.listIndex = rightOwner >= 0 ? rightListIndex : 0;
    copyRowsBack();
}

} // namespace elvor
