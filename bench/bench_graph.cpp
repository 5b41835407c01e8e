// The viewer's graph on a 1,000,000-row collection table: reading eight series in one pass,
// drawing them, and redrawing after the navigation buttons. Runs on the offscreen platform.
#include "BenchMain.h"
#include "archive/GraphPlan.h"
#include "archive/SampleTable.h"
#include "archive/TableMaintenance.h"
#include "archive/ui/TableChart.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace elvor;

namespace {

// The row count a cached sample table must have; a file with any other count is written again.
constexpr qint64 kRows = 1000000;

// The table is reused only if it opens read-only with exactly kRows rows. A file that raises
// TableError counts as not ready and is rewritten, so a broken leftover never stops the benchmark.
QString sampleTable()
{
    const QString dir = qEnvironmentVariable("ELVOR_BENCH_DIR", QStringLiteral("/tmp/elvor-bench"));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/sample-1m.dbf");
    bool ready = false;
    if (QFile::exists(path)) {
        try {
            DbfTable t;
            t.open(path, DbfTable::OpenMode::ReadOnly);
            ready = t.rowCount() == kRows;
        } catch (const TableError &) {
        }
    }
    if (!ready)
        writeSampleCollectionTable(path, kRows);
    return path;
}

// Every float field of the sample shown, half of them on the right axis.
GraphSettings allSeries(const DbfTable &table)
{
    // Each Float field takes the next series slot, in field order.
    GraphSettings s;
    int entry = 0;
    for (int i = 0; i < table.fieldCount(); ++i) {
        if (table.field(i).type != FieldType::Float)
            continue;
        GraphSettings::Series &e = s.series[size_t(entry)];
        e.fieldName = table.field(i).name;
        e.label = e.fieldName;
        e.shown = true;
        // Even entries go on the left and odd ones on the right; the first two series get axis
        // values 1 and 2, and the rest get 0.
        e.left = entry % 2 == 0;
        e.axis = entry == 0 ? 1 : entry == 1 ? 2 : 0;
        ++entry;
    }
    return s;
}

// The table's field indexes of the plan's lines, in plan order, which is the list loadGraphData
// reads in one pass.
QVector<int> fieldsOf(const GraphPlan &plan)
{
    QVector<int> fields;
    for (const GraphPlan::Line &line : plan.lines)
        fields.append(line.field);
    return fields;
}

void BM_LoadGraphData(benchmark::State &state)
{
    DbfTable table;
    table.open(sampleTable(), DbfTable::OpenMode::ReadOnly);
    // The plan is built once before the loop, so only the read is timed.
    const GraphPlan plan = planGraph(allSeries(table), table);
    for (auto _ : state) {
        const GraphData data = loadGraphData(table, timeFieldOf(table), fieldsOf(plan));
        benchmark::DoNotOptimize(data.keys.size());
    }
    state.counters["series"] = double(plan.lines.size());
    // kIsRate divides by elapsed time: 3 iterations of 1,000,000 rows in 6 s give 500,000 rows/s.
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadGraphData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading, handing the points to the chart and the first full redraw.
void BM_DrawChart(benchmark::State &state)
{
    DbfTable table;
    table.open(sampleTable(), DbfTable::OpenMode::ReadOnly);
    const GraphSettings settings = allSeries(table);
    const GraphPlan plan = planGraph(settings, table);
    TableChart chart;
    // A fixed size keeps the drawing cost comparable between runs.
    chart.resize(1400, 800);
    for (auto _ : state) {
        const GraphData data = loadGraphData(table, timeFieldOf(table), fieldsOf(plan));
        chart.draw(plan, data, settings, QStringLiteral("sample-1m.dbf"));
        // rpImmediateRefresh repaints at once instead of queueing the repaint, so the loop times
        // the painting itself.
        chart.replot(QCustomPlot::rpImmediateRefresh);
    }
}
BENCHMARK(BM_DrawChart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the user waits for after a navigation button: one redraw of the whole or a zoomed range.
void BM_Redraw(benchmark::State &state)
{
    DbfTable table;
    table.open(sampleTable(), DbfTable::OpenMode::ReadOnly);
    const GraphSettings settings = allSeries(table);
    const GraphPlan plan = planGraph(settings, table);
    TableChart chart;
    chart.resize(1400, 800);
    // The data is loaded and drawn once outside the loop, so each iteration times only one step
    // and one redraw.
    chart.draw(plan, loadGraphData(table, timeFieldOf(table), fieldsOf(plan)), settings, QString());
    // Arg 0 redraws the whole range; Arg 20 first zooms in twenty times.
    for (int i = 0; i < state.range(0); ++i)
        chart.zoomInWidth();
    for (auto _ : state) {
        chart.stepForward();
        chart.replot(QCustomPlot::rpImmediateRefresh);
    }
    // The iterations counted as a rate over real time: 20 redraws in 2 s give 10 fps.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Redraw)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // A platform the caller sets is kept; otherwise offscreen is used so the chart runs without a
    // display, and it must be set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv);
}
