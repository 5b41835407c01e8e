// One data collection cycle of 50 items (every catalogue item in turn) against the in-process
// virtual device, no wire time: CPU time per cycle (`cpu_us_per_cycle`), the requests one cycle
// sends (`requests_per_cycle`) and the table's growth per row (`bytes_per_row`, measured on the
// file).
//
// BM_CollectionCycle50: the device computes its answers as it does for every client (its
//   maxima and peaks integrate its signal model, which costs more than the whole program side).
// BM_CollectionCycle50_Replayed: the device's answers of a first cycle are replayed byte for byte
//   from memory, so the time is the program's own: frames, link checks, decoding, the value
//   cache and appending the row (aim: below 1000 us).
#include "BenchMain.h"
#include "base/Folders.h"
#include "collect/CollectionConfig.h"
#include "collect/DataCollection.h"
#include "device/ItemCatalogue.h"
#include "link/DeviceCommands.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <benchmark/benchmark.h>

#include <QHash>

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

// Answers a request it has seen before with the bytes the device sent then; forwards the others
// and records their answers.
class ReplayTransport final : public Transport {
public:
    explicit ReplayTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    static inline bool replay = false;
    static inline qint64 forwarded = 0;
    void open(const PortSettings &s) override { inner_->open(s); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    void purge() override
    {
        pending_.clear();
        inner_->purge();
    }
    void write(const QByteArray &b) override
    {
        request_ = b;
        pending_.clear();
        const auto it = answers_.constFind(b);
        replaying_ = replay && it != answers_.constEnd();
        if (replaying_) {
            pending_ = *it;
            return;
        }
        ++forwarded;
        answers_[b].clear();
        inner_->write(b);
    }
    QByteArray read(qsizetype n, int t) override
    {
        if (replaying_) {
            const QByteArray out = pending_.left(n);
            pending_.remove(0, out.size());
            return out;
        }
        const QByteArray r = inner_->read(n, t);
        answers_[request_].append(r);
        return r;
    }
    void setRts(bool on) override { inner_->setRts(on); }
    void setDtr(bool on) override { inner_->setDtr(on); }
    void idle(int ms) override { inner_->idle(ms); }

private:
    std::unique_ptr<Transport> inner_;
    static inline QHash<QByteArray, QByteArray> answers_;
    QByteArray request_, pending_;
    bool replaying_ = false;
};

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
        registerTransport(QStringLiteral("BENCH"), [b = bus] {
            return std::make_unique<ReplayTransport>(std::make_unique<sim::SimTransport>(b, sim::SimPortOptions{}));
        });
        link.portSettings().name = QStringLiteral("BENCH");
        link.portSettings().baudRate = 115200;
        link.openPort();
        ItemCatalogue cat;
        cat.fill(commands, CatalogueMode::Plain);
        CollectionConfig c;
        c.dbfFile = dir.filePath(QStringLiteral("bench.dbf"));
        c.unit = int(PeriodUnit::Off);
        c.period = 0;
        // Every item the device lists, in turn, until there are 50 (the virtual device lists
        // fewer, so some come twice: their fields get their own names, the reads stay one per
        // device object).
        for (int i = 0; c.items.size() < kItems && cat.total() > 0; ++i)
            c.items << cat.entries().at(i % cat.total()).name;
        c.write(dir.filePath(QStringLiteral("bench.iNet")));
        collection.start(dir.filePath(QStringLiteral("bench.iNet")));
    }
    ~Bench()
    {
        collection.stop();
        unregisterTransport(QStringLiteral("BENCH"));
    }
};

void run(benchmark::State &state, bool replayed)
{
    Bench b;
    if (b.collection.items().size() != kItems)
        state.SkipWithError("not enough catalogue items");
    // A first cycle: every object once through the device (and recorded).
    ReplayTransport::replay = false;
    b.now = b.now.addSecs(1);
    b.collection.runCycle();
    ReplayTransport::replay = replayed;
    ReplayTransport::forwarded = 0;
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
    state.counters["requests_per_cycle"] = replayed ? 0.0 : double(b.bus->requestCount() - requestsBefore) / double(cycles);
    state.counters["bytes_per_row"] = double(sizeAfter - sizeBefore) / double(cycles);
    if (replayed && ReplayTransport::forwarded != 0)
        state.SkipWithError("a request was not replayed");
}

void BM_CollectionCycle50(benchmark::State &state) { run(state, false); }
BENCHMARK(BM_CollectionCycle50)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_CollectionCycle50_Replayed(benchmark::State &state) { run(state, true); }
BENCHMARK(BM_CollectionCycle50_Replayed)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
