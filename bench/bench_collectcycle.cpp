// One data collection cycle of 50 catalogue items against the in-process virtual device, no wire
// time: CPU time per cycle (`cpu_us_per_cycle`; aim below 1000) — the reads of the distinct
// device objects through the link and the device's side, decoding, and appending the row —, the
// requests one cycle sends (`requests_per_cycle`) and the table's growth per row
// (`bytes_per_row`, measured on the file).
#include "base/Folders.h"
#include "collect/CollectionConfig.h"
#include "collect/DataCollection.h"
#include "device/ItemCatalogue.h"
#include "link/DeviceCommands.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>

using namespace elvor;

namespace {

constexpr int kItems = 50;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Bench {
    std::shared_ptr<sim::SimBus> bus = sim::SimBus::withDevice(0, sim::Profile::Elvor29, sim::AnySpeed);
    DeviceLink link;
    DeviceCommands commands{link};
    QTemporaryDir dir;
    QDateTime now{QDate(2026, 1, 1), QTime(0, 0)};
    DataCollection collection{commands, [this] { return now; }};

    Bench()
    {
        setFolderRoots(dir.path(), dir.path());
        registerTransport(QStringLiteral("BENCH"), [b = bus] { return std::make_unique<sim::SimTransport>(b, sim::SimPortOptions{}); });
        link.portSettings().name = QStringLiteral("BENCH");
        link.portSettings().baudRate = 115200;
        link.openPort();
        ItemCatalogue cat;
        cat.fill(commands, CatalogueMode::Plain);
        CollectionConfig c;
        c.dbfFile = dir.filePath(QStringLiteral("bench.dbf"));
        c.unit = int(PeriodUnit::Off);
        c.period = 0;
        // Items of every kind the device lists, round-robin over its groups.
        for (int i = 0; c.items.size() < kItems && i < cat.total(); ++i)
            c.items << cat.entries().at((i * 7) % cat.total()).name;
        c.items.removeDuplicates();
        for (int i = 0; c.items.size() < kItems && i < cat.total(); ++i)
            if (!c.items.contains(cat.entries().at(i).name))
                c.items << cat.entries().at(i).name;
        c.write(dir.filePath(QStringLiteral("bench.iNet")));
        collection.start(dir.filePath(QStringLiteral("bench.iNet")));
    }
    ~Bench()
    {
        collection.stop();
        unregisterTransport(QStringLiteral("BENCH"));
    }
};

void BM_CollectionCycle50(benchmark::State &state)
{
    Bench b;
    if (b.collection.items().size() != kItems)
        state.SkipWithError("not enough catalogue items");
    double cpu = 0;
    qint64 cycles = 0;
    const quint64 requestsBefore = b.bus->requestCount();
    const qint64 sizeBefore = QFileInfo(b.collection.tablePath()).size();
    for (auto _ : state) {
        b.now = b.now.addSecs(1);
        const double before = cpuSeconds();
        const CycleOutcome o = b.collection.runCycle();
        cpu += cpuSeconds() - before;
        ++cycles;
        if (!o.complete())
            state.SkipWithError("a read failed");
    }
    const qint64 sizeAfter = QFileInfo(b.collection.tablePath()).size();
    state.counters["cpu_us_per_cycle"] = cpu / double(cycles) * 1e6;
    state.counters["requests_per_cycle"] = double(b.bus->requestCount() - requestsBefore) / double(cycles);
    state.counters["bytes_per_row"] = double(sizeAfter - sizeBefore) / double(cycles);
}
BENCHMARK(BM_CollectionCycle50)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
