/*
 * Turns graph settings and a dBASE table into what a chart needs. planGraph picks the drawable
 * series and decides each value axis's title, colour and range from the first series entry
 * assigned to that axis. loadGraphData reads the keys and the values of the chosen fields in one
 * block-wise pass. The remaining functions derive the X range from the loaded keys and move it.
 * Times are held as seconds since 1970 of the wall-clock date and time, read as UTC, so
 * wallClockKey, loadGraphData and wallClockDateTime all share one scale.
 */
#include "archive/GraphPlan.h"

#include "archive/dbf/DbfTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace elvor {

namespace {

// Julian day number of 1970-01-01; subtracting it turns a Julian day into days since 1970.
constexpr qint64 kJulianDayOf1970 = 2440588;
// Number of rows fetched per readRecords call; it bounds the buffer to this many records.
constexpr int kRowsPerRead = 4096;

GraphPlan::AxisLook ownerLook(const GraphSettings::Series &owner, const GraphSettings::Axis &axis)
{
    GraphPlan::AxisLook look;
    look.owned = true;
    look.title = owner.label;
    look.color = owner.color;
    // The range is fixed only when automatic range is off, but min and max are copied either way.
    look.fixedRange = !axis.autoRange;
    look.min = axis.min;
    look.max = axis.max;
    return look;
}

bool isNumberField(FieldType type)
{
    switch (type) {
    case FieldType::Float: case FieldType::Integer: case FieldType::Numeric: case FieldType::Currency: return true;
    default: return false;
    }
}

} // namespace

GraphPlan planGraph(const GraphSettings &settings, const DbfTable &table)
{
    GraphPlan plan;
    plan.legend = settings.showLegend;
    const GraphSettings::Series *leftOwner = nullptr;
    const GraphSettings::Series *rightOwner = nullptr;
    // Axis owners are taken from every entry, whether shown or not. Only the first entry naming
    // axis 1 or 2 wins.
    for (int i = 0; i < GraphSettings::kMaxSeries; ++i) {
        const GraphSettings::Series &s = settings.series[size_t(i)];
        if (s.axis == 1 && !leftOwner)
            leftOwner = &s;
        else if (s.axis == 2 && !rightOwner)
            rightOwner = &s;
        if (!s.shown || s.fieldName.isEmpty())
            continue;
        const int field = table.fieldIndex(s.fieldName);
        // A settings file of another table may name a text or time field: only numbers draw.
        if (field < 0 || !isNumberField(table.field(field).type))
            continue;
        // The colour keeps only its low 24 bits; any high byte of the stored value is dropped.
        plan.lines.append({i, field, s.label, s.color & 0x00FFFFFF, s.left, s.marks});
    }
    if (leftOwner)
        plan.left = ownerLook(*leftOwner, settings.leftAxis);
    if (rightOwner)
        plan.right = ownerLook(*rightOwner, settings.rightAxis);
    // With a single owner, the other axis copies its look but is marked as mirroring rather than
    // owned. With no owner, both axes keep the default look.
    if (leftOwner && !rightOwner) {
        plan.right = plan.left;
        plan.right.owned = false;
        plan.right.mirrorsOther = true;
    } else if (rightOwner && !leftOwner) {
        plan.left = plan.right;
        plan.left.owned = false;
        plan.left.mirrorsOther = true;
    }
    return plan;
}

double wallClockKey(const QDateTime &value)
{
    // Only the date and time fields are used, so the zone or offset of value never shifts the key.
    // For example, 2 January 1970 01:00 in any zone gives 86400 + 3600 = 90000.
    return double(value.date().toJulianDay() - kJulianDayOf1970) * 86400.0 + value.time().msecsSinceStartOfDay() / 1000.0;
}

QDateTime wallClockDateTime(double key)
{
    // Rounds to whole milliseconds and builds a UTC date-time, the inverse of wallClockKey.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(key * 1000.0)), Qt::UTC);
}

GraphData loadGraphData(const DbfTable &table, int timeField, const QVector<int> &fields,
                        const std::function<void(qint64, qint64)> &progress)
{
    GraphData data;
    data.timeAxis = timeField >= 0 && timeField < table.fieldCount();
    const qint64 total = table.rowCount();
    // One pass over the rows fills every series: reading the table once per series would
    // multiply the disk reads of a large table by the number of lines.
    const qint64 capacity = std::min<qint64>(total, std::numeric_limits<int>::max() / 2);
    data.keys.reserve(capacity);
    data.values.resize(fields.size());
    for (auto &v : data.values)
        v.reserve(capacity);
    QVector<const DbfField *> columns;
    for (int f : fields)
        columns.append(f >= 0 && f < table.fieldCount() ? &table.field(f) : nullptr);
    const DbfField *timeColumn = data.timeAxis ? &table.field(timeField) : nullptr;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    QByteArray buffer;
    const int length = table.recordLength();
    double previous = -std::numeric_limits<double>::infinity();
    for (qint64 first = 0; first < total && data.keys.size() < capacity; first += kRowsPerRead) {
        // The last block asks only for the rows left. A short or failed read ends loading.
        const int n = table.readRecords(first, int(std::min<qint64>(kRowsPerRead, total - first)), buffer);
        if (n <= 0)
            break;
        for (int r = 0; r < n; ++r) {
            const char *rec = buffer.constData() + qint64(r) * length;
            double key = 0;
            if (timeColumn) {
                qint64 day = 0;
                int ms = 0;
                // A row whose time cannot be read is skipped entirely, so keys and every values
                // vector keep the same length.
                if (!DbfTable::fieldDateTime(*timeColumn, rec, &day, &ms))
                    continue;
                key = double(day - kJulianDayOf1970) * 86400.0 + ms / 1000.0;
            } else {
                // Without a time field the key is the 1-based row number in the table. For
                // example, the third row of the second block is 4096 + 2 + 1 = 4099.
                key = double(first + r + 1);
            }
            // A single decrease anywhere clears sorted for good.
            if (key < previous)
                data.sorted = false;
            previous = key;
            if (data.keys.isEmpty()) {
                data.firstKey = data.lastKey = key;
            } else {
                data.firstKey = std::min(data.firstKey, key);
                data.lastKey = std::max(data.lastKey, key);
            }
            data.keys.append(key);
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const DbfField *f = columns[c];
                // A missing column or an empty field gives NaN, so every vector keeps one value
                // per key.
                data.values[c].append(!f || DbfTable::fieldIsNull(*f, rec) ? nan : DbfTable::fieldFloat(*f, rec));
            }
        }
        if (progress)
            progress(first + n, total);
    }
    return data;
}

KeyRange initialKeyRange(const GraphSettings &settings, const GraphData &data)
{
    KeyRange r{data.firstKey, data.lastKey};
    if (data.timeAxis) {
        if (settings.timeChoice == GraphSettings::Last) {
            // Last keeps the upper end at the last key and moves the lower end back by the span.
            // For example, a 0:10:00 span gives lastKey - 600.
            r.lower = data.lastKey - settings.lastSpan.msecsSinceStartOfDay() / 1000.0;
        } else if (settings.timeChoice != GraphSettings::All) {
            r = {wallClockKey(settings.start), wallClockKey(settings.end)};
        }
    }
    // Widens by 1/33 of the width on each side: 0 .. 3300 becomes -100 .. 3400.
    const double widen = r.width() / 33.0;
    r = {r.lower - widen, r.upper + widen};
    // Catches both zero width and NaN. A time axis then spans 60 seconds either side and a row
    // axis one row, centred on 0 when the lower end is not finite.
    if (!(r.width() > 0)) {
        const double half = data.timeAxis ? 60.0 : 1.0;
        const double middle = std::isfinite(r.lower) ? r.lower : 0;
        r = {middle - half, middle + half};
    }
    return r;
}

KeyRange valueRange(const GraphData &data, const QVector<int> &columns)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (int c : columns) {
        if (c < 0 || c >= data.values.size())
            continue;
        for (double v : data.values[c]) {
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    // lo > hi holds only when no finite value was found.
    if (lo > hi)
        return {0, 1};
    if (lo == hi)
        return {lo - 1, hi + 1};
    return {lo, hi};
}

KeyRange zoomIn(const KeyRange &range)
{
    const double step = range.width() / 10.0;
    return {range.lower + step, range.upper - step};
}

KeyRange zoomOut(const KeyRange &range)
{
    const double step = range.width() / 10.0;
    return {range.lower - step, range.upper + step};
}

KeyRange moveToStart(const KeyRange &range, double firstKey)
{
    return {firstKey, firstKey + range.width()};
}

KeyRange moveToEnd(const KeyRange &range, double lastKey)
{
    return {lastKey - range.width(), lastKey};
}

KeyRange scroll(const KeyRange &range, int direction, double firstKey, double lastKey)
{
    const double step = range.width() / 25.0;
    if (direction < 0) {
        // A window already at or before the first key stays put. Otherwise it shifts back by 1/25
        // of its width, stopping at firstKey and keeping its width: 100 .. 350 with firstKey 95
        // moves to 95 .. 345.
        if (range.lower <= firstKey)
            return range;
        const double lower = std::max(range.lower - step, firstKey);
        return {lower, lower + range.width()};
    }
    if (direction > 0) {
        if (range.upper >= lastKey)
            return range;
        // Forward scrolling mirrors this: 100 .. 350 with lastKey 400 moves to 110 .. 360.
        const double upper = std::min(range.upper + step, lastKey);
        return {upper - range.width(), upper};
    }
    return range;
}

} // namespace elvor
