// The table engine on a 1,000,000-row collection table: CSV export, crash-safe appending and
// opening the viewer's model. bench/run-table-bench compares the export with a peer.
#include "BenchMain.h"
#include "archive/SampleTable.h"
#include "archive/TableExport.h"
#include "archive/TableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace elvor;

namespace {

// A cached table with any other row count is rewritten by sampleTable.
constexpr qint64 kRows = 1000000;

// The folder comes from ELVOR_BENCH_DIR, or /tmp/elvor-bench when the variable is unset, and is
// created if missing; the sample, the exports and the append table all go there.
QString benchDir()
{
    const QString dir = qEnvironmentVariable("ELVOR_BENCH_DIR", QStringLiteral("/tmp/elvor-bench"));
    QDir().mkpath(dir);
    return dir;
}

// The shared 1,000,000-row table, made once.
QString sampleTable()
{
    // bench_graph uses the same file name in the same folder, so one generated table serves both
    // executables. A file that fails to open with TableError, or has the wrong count, is
    // rewritten.
    const QString path = benchDir() + QStringLiteral("/sample-1m.dbf");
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

void BM_CsvExport(benchmark::State &state)
{
    const QString path = sampleTable();
    const QString out = benchDir() + QStringLiteral("/sample-1m.csv");
    DbfTable table;
    table.open(path, DbfTable::OpenMode::ReadOnly);
    for (auto _ : state) {
        // The semicolon is passed as the field separator.
        const ExportResult r = exportTableToCsv(table, out, ';');
        benchmark::DoNotOptimize(r.rowsWritten);
    }
    // Rows per second over real time: three exports of 1,000,000 rows in 3 s give 1,000,000
    // rows/s.
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_XlsExport(benchmark::State &state)
{
    const QString path = sampleTable();
    const QString out = benchDir() + QStringLiteral("/sample.xls");
    DbfTable table;
    table.open(path, DbfTable::OpenMode::ReadOnly);
    for (auto _ : state) {
        const ExportResult r = exportTableToXls(table, out);
        benchmark::DoNotOptimize(r.rowsWritten);
    }
}
BENCHMARK(BM_XlsExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Each row posted as the collection posts it: row and end mark, then the header count.
void BM_AppendCrashSafe(benchmark::State &state)
{
    // The row count comes from the benchmark argument, which is 200,000 in the registration below.
    const qint64 rows = state.range(0);
    const QString path = benchDir() + QStringLiteral("/append.dbf");
    QVector<NamedField> labels;
    // The setters below expect field 0 to be the time, fields 1 to 8 the eight values and field 9
    // the text field; labels receives what the call fills in.
    const QVector<FieldDef> fields = collectionTableFields(
        {{QStringLiteral("Qn1"), 1}, {QStringLiteral("T1"), 1}, {QStringLiteral("T2"), 1}, {QStringLiteral("P1"), 1},
         {QStringLiteral("E1"), 1}, {QStringLiteral("V1"), 1}, {QStringLiteral("W"), 1}, {QStringLiteral("dT"), 1},
         {QStringLiteral("Doba"), 10}},
        &labels);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        // Timing is paused while the table is created and opened, so each iteration measures only
        // the appends; create starts every iteration from a new table at the same path.
        state.PauseTiming();
        DbfTable::create(path, fields);
        DbfTable table;
        table.open(path);
        state.ResumeTiming();
        for (qint64 i = 0; i < rows; ++i) {
            table.append();
            table.setDateTime(0, start.addSecs(i));
            for (int k = 1; k <= 8; ++k)
                table.setFloat(k, double(i) * k);
            table.setString(9, QStringLiteral(" 400 dní 12:00:00"));
            // One post per row, as the collection posts, so the crash-safe write cost is paid for
            // every row rather than once per batch.
            table.post();
        }
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendCrashSafe)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Opening the viewer's model and showing its first screen of rows.
void BM_OpenModel(benchmark::State &state)
{
    const QString path = sampleTable();
    for (auto _ : state) {
        // A new model is made in each iteration, so every iteration times a full open.
        TableModel model;
        model.openTable(path);
        // Forty rows across every column stand in for the first screen; DoNotOptimize keeps the
        // reads from being dropped.
        for (int row = 0; row < 40; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column)));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_OpenModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // A console application is enough here because nothing in these benchmarks draws.
    return runBenchmarks<QCoreApplication>(argc, argv);
}
