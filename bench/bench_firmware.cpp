// Firmware upload against the in-process virtual device with the wire time at 115200 Bd and a
// device that answers every request 20 ms late.
//
// BM_Upload256k: a 256 kB image in 3840-byte blocks; the counter ratio = elapsed time /
//   (wire time of every byte that crossed the line + 20 ms per reply). 1 means the program adds
//   nothing to what the line and the device take.
#include "BenchMain.h"
#include "firmware/FirmwareUpload.h"
#include "link/DeviceCommands.h"
#include "sim/FaultPlan.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"
#include "sim/VirtualDevice.h"

#include "CountingTransport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

using namespace elvor;

namespace {

constexpr int kLatencyMs = 20;
constexpr quint32 kBaud = 115200;

QByteArray image256k()
{
    QByteArray b(256 * 1024, '\0');
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char(i * 13);
    b[188] = '9';
    b[189] = ' ';
    return b;
}

void BM_Upload256k(benchmark::State &state)
{
    auto bus = sim::SimBus::withDevice(0, sim::Profile::Elvor29, sim::AnySpeed);
    sim::SimPortOptions options;
    options.wireTime = true;
    registerTransport(QStringLiteral("BENCHFW"), [bus, options] {
        return std::make_unique<CountingTransport>(std::make_unique<sim::SimTransport>(bus, options));
    });
    DeviceLink link;
    DeviceCommands commands(link);
    link.portSettings().name = QStringLiteral("BENCHFW");
    link.portSettings().baudRate = kBaud;
    link.openPort();
    const FirmwareImage image = FirmwareImage::fromBytes(image256k());
    double ratio = 0;
    for (auto _ : state) {
        bus->setFaults(sim::FaultPlan::parse(QStringLiteral("slow:%1").arg(kLatencyMs)));
        CountingTransport::bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        FirmwareUpload(commands).upload(image, 0);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (bus->device(0)->firmware().image() != image.bytes())
            state.SkipWithError("image not loaded");
        const double wire = std::chrono::duration<double>(
                                sim::SimTransport::wireTime(CountingTransport::bytes, kBaud, Parity::None)).count();
        const double replies = double(bus->requestCount());
        const double expected = wire + replies * kLatencyMs / 1000.0;
        ratio = std::chrono::duration<double>(elapsed).count() / expected;
        state.counters["wire_s"] = wire;
        state.counters["latency_s"] = replies * kLatencyMs / 1000.0;
        state.counters["requests"] = replies;
    }
    state.counters["ratio"] = ratio;
    unregisterTransport(QStringLiteral("BENCHFW"));
}
BENCHMARK(BM_Upload256k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
