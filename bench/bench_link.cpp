// Cost of the device link against the in-process virtual device.
//
// BM_ReadBlock255: CPU time of one ReadBlock request/reply of 255 bytes, no wire time.
// BM_ReadRequest200k_WireTime: a 200 kB ReadRequest with wire-time emulation at 115200 Bd;
//   the counter wire_ratio = elapsed time / the wire time of every byte that crossed the line.
#include "BenchMain.h"
#include "link/DeviceCommands.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"
#include "sim/VirtualDevice.h"

#include "CountingTransport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

using namespace elvor;

namespace {

// The object the virtual device stores and both benchmarks read back.
constexpr quint8 kCode = XConst;
constexpr quint32 kSubcode = 0x7E000000;

struct Bench {
    std::shared_ptr<sim::SimBus> bus = sim::SimBus::withDevice(0, sim::Profile::Elvor29, sim::AnySpeed);
    DeviceLink link;
    DeviceCommands commands{link};

    Bench(qsizetype objectSize, bool wireTime, quint32 baud)
    {
        // Byte i holds i × 31, so the content varies along the object; the object's size is the
        // length each read must return.
        QByteArray object(objectSize, '\0');
        for (qsizetype i = 0; i < objectSize; ++i)
            object[i] = static_cast<char>(i * 31);
        // The object is stored in device 0 before the port opens, so the first request already
        // finds it.
        bus->device(0)->store().setBytes(kCode, kSubcode, object);
        sim::SimPortOptions options;
        options.wireTime = wireTime;
        // Each transport the factory makes counts bytes through the static CountingTransport
        // counter.
        registerTransport(QStringLiteral("BENCH"), [b = bus, options] {
            return std::make_unique<CountingTransport>(std::make_unique<sim::SimTransport>(b, options));
        });
        link.portSettings().name = QStringLiteral("BENCH");
        link.portSettings().baudRate = baud;
        link.openPort();
    }
};

void BM_ReadBlock255(benchmark::State &state)
{
    Bench b(255, false, 115200);
    for (auto _ : state) {
        // Each iteration is one whole request/reply of 255 bytes; a shorter result marks the run
        // as failed.
        QByteArray r = b.commands.readBlock(kCode, kSubcode);
        benchmark::DoNotOptimize(r);
        if (r.size() != 255)
            state.SkipWithError("short read");
    }
}
BENCHMARK(BM_ReadBlock255)->Unit(benchmark::kMicrosecond);

void BM_ReadRequest200k_WireTime(benchmark::State &state)
{
    Bench b(200 * 1000, true, 115200);
    double ratio = 0;
    for (auto _ : state) {
        // The counter is static and cumulative, so it is reset before the timed read.
        CountingTransport::bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        QByteArray r = b.commands.readRequest(kCode, kSubcode, 0, -1, 0);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (r.size() != 200 * 1000)
            state.SkipWithError("short read");
        const auto wire = sim::SimTransport::wireTime(CountingTransport::bytes, 115200, Parity::None);
        // For example, 20.0 s elapsed against 19.0 s of wire time gives 1.05; 1 means only the
        // line costs time.
        ratio = std::chrono::duration<double>(elapsed).count() / std::chrono::duration<double>(wire).count();
        state.counters["wire_s"] = std::chrono::duration<double>(wire).count();
        state.counters["bytes"] = double(CountingTransport::bytes);
    }
    // The value from the last iteration, which is the only one since Iterations(1) is set.
    state.counters["wire_ratio"] = ratio;
}
BENCHMARK(BM_ReadRequest200k_WireTime)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
