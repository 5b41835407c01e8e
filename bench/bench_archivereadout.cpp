// The archive readout of a block of 10,000 records of 10 columns (time, counter, 8 values)
// against the in-process virtual device.
//
// BM_Readout10k_Wire: at 115200 Bd with the wire time emulated and a 20 ms latency before each
//   reply; `ratio` = elapsed / (wire time of every byte that crossed the line + 20 ms × replies).
// BM_Readout10k_Cpu: no wire time, no latency: CPU time per record (`cpu_us_per_record`) of the
//   whole read — the frames, the device's side, decoding into the temporary table, ordering by
//   KEY and appending to the block table — so an upper bound of decoding and storing.
#include "BenchMain.h"
#include "archive/ArchiveReadout.h"
#include "base/Prompter.h"
#include "link/DeviceCommands.h"
#include "sim/FaultPlan.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"
#include "sim/VirtualDevice.h"
#include "sim/content/ArchiveRecords.h"

#include "CountingTransport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>

using namespace elvor;

namespace {

// The number of records the scripted archive holds and the count handed to readBlock; both
// benchmarks check rowsAdded against it, and the CPU benchmark divides by it to get a per-record
// figure.
constexpr int kRecords = 10000;
// The delay the fault plan puts before each reply; the ideal time adds kLatencyMs / 1000 seconds
// per reply, so 500 replies add 10 s.
constexpr int kLatencyMs = 20;

// A Prompter that shows nothing, answers No to every question and returns empty file names, so
// readBlock never waits for a person.
class Silent final : public Prompter {
public:
    void message(Icon, const QString &, const QString &) override {}
    Answer ask(Icon, const QString &, Buttons, const QString &) override { return Answer::No; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
};

// Members are built in declaration order, so the bus and the link exist before commands takes the
// link by reference.
struct Bench {
    std::shared_ptr<sim::SimBus> bus = sim::SimBus::withDevice(0, sim::Profile::Elvor29, sim::AnySpeed);
    DeviceLink link;
    DeviceCommands commands{link};
    QTemporaryDir dir;
    Silent prompter;

    explicit Bench(bool wire)
    {
        // Eight value columns, V1 to V8, handed to install with archive number 1; with the time
        // and counter this gives the ten columns the read decodes.
        QList<sim::ScriptedArchive::Column> more;
        for (int i = 0; i < 8; ++i)
            more.append({0, QStringLiteral("V%1 [-]").arg(i + 1), QStringLiteral("Okamžité proměnné")});
        auto archive = sim::ScriptedArchive::install(bus->device(0)->store(), 1, more);
        // The series starts in 2026, inside the 2000–2063 window that read() asks for, so every
        // one of the kRecords records falls in the range.
        archive->appendSeries({QDateTime(QDate(2026, 1, 1), QTime(0, 0)), kRecords, 60});
        // Holding the shared pointer keeps a reference to the installed archive for as long as the
        // Bench lives.
        archives.push_back(archive);
        sim::SimPortOptions options;
        options.wireTime = wire;
        // Only the wire benchmark gets the latency fault; the CPU benchmark runs with neither
        // delays nor wire time.
        if (wire)
            bus->setFaults(sim::FaultPlan::parse(QStringLiteral("slow:%1").arg(kLatencyMs)));
        // The factory copies the bus pointer and wraps every SimTransport it makes in a
        // CountingTransport, so each byte the link sends or receives reaches the static counter.
        registerTransport(QStringLiteral("BENCH"), [b = bus, options] {
            return std::make_unique<CountingTransport>(std::make_unique<sim::SimTransport>(b, options));
        });
        link.portSettings().name = QStringLiteral("BENCH");
        link.portSettings().baudRate = 115200;
        // The port is opened only after the name is registered and the settings are set, because
        // the name selects the factory above.
        link.openPort();
    }
    // Each benchmark builds its own Bench under the same name, so the name is removed when this
    // one goes.
    ~Bench() { unregisterTransport(QStringLiteral("BENCH")); }

    ArchiveReadout::BlockResult read()
    {
        // Deleting last run's file means each read starts without the rows an earlier iteration
        // appended.
        QFile::remove(dir.filePath(QStringLiteral("b.dbf")));
        ArchiveReadout::BlockOptions o;
        o.directory = dir.path();
        o.fileName = QStringLiteral("b.dbf");
        o.start = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        o.end = QDateTime(QDate(2063, 12, 31), QTime(23, 59, 59));
        o.temporaryFolder = dir.path();
        // Archive 1 is the one installed in the constructor, and kRecords is the number of records
        // asked for.
        return ArchiveReadout::readBlock(commands, prompter, 1, kRecords, o);
    }
    std::vector<std::shared_ptr<sim::ScriptedArchive>> archives;
};

// Process CPU time covers every thread of the process, including the in-process virtual device's
// work.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void BM_Readout10k_Wire(benchmark::State &state)
{
    Bench b(true);
    for (auto _ : state) {
        // The byte counter is static and cumulative, so it is reset before each read; the request
        // count is cumulative too, so only its difference is used.
        CountingTransport::bytes = 0;
        const quint64 requestsBefore = b.bus->requestCount();
        const auto start = std::chrono::steady_clock::now();
        const auto r = b.read();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (r.rowsAdded != kRecords)
            state.SkipWithError("records missing");
        const double replies = double(b.bus->requestCount() - requestsBefore);
        const double wire = std::chrono::duration<double>(
                                sim::SimTransport::wireTime(CountingTransport::bytes, 115200, Parity::None))
                                .count();
        // For example, 5 s of wire time and 500 replies give 5 + 500 × 0.02 = 15 s; a ratio of 1
        // means the program adds nothing to the line and the device.
        const double ideal = wire + replies * kLatencyMs / 1000.0;
        state.counters["wire_s"] = wire;
        state.counters["replies"] = replies;
        state.counters["ideal_s"] = ideal;
        state.counters["ratio"] = std::chrono::duration<double>(elapsed).count() / ideal;
    }
}
// One real-time iteration, because most of the elapsed time is spent waiting on emulated wire time
// and latency.
BENCHMARK(BM_Readout10k_Wire)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Readout10k_Cpu(benchmark::State &state)
{
    Bench b(false);
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        const double before = cpuSeconds();
        const auto r = b.read();
        cpu += cpuSeconds() - before;
        ++runs;
        if (r.rowsAdded != kRecords)
            state.SkipWithError("records missing");
    }
    // For example, three runs that use 1.5 s of CPU in all give 1.5 / 3 / 10000 × 1e6 = 50 µs per
    // record.
    state.counters["cpu_us_per_record"] = cpu / runs / kRecords * 1e6;
}
BENCHMARK(BM_Readout10k_Cpu)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
