/*
 * Simulates a device's analog inputs for the test bench. Each input has a source value in ohm or
 * mA, a gain error and a zero offset, and may be wired to a virtual calibrator whose resistance
 * then replaces the source. install() hooks the object store: writes to the configuration record
 * run the converter commands encoded in it, and reads of the values object return the inputs'
 * measured values ahead of the system values. Writes to the values object set simulated values
 * that overwrite those readings, and thermometer temperatures among the instantaneous values
 * follow the calibrators. mutex_ guards the state shared by these handlers and the accessors, and
 * attachVirtualCalibrators at the end wires two calibrators to every device on a bus.
 */
#include "sim/AnalogBench.h"

#include "sim/VirtualCalibrator.h"
#include "sim/content/ViewModel.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace elvor::sim {

namespace {

constexpr quint8 kVariables = 25;
constexpr quint32 kNames = 0;
constexpr quint32 kValues = 0x01000000;
constexpr quint32 kSimulationOff = 0x10000000;
constexpr quint32 kInstantValues = 0x41000000;
// Every NaN is written with this one bit pattern, whatever NaN the computation produced.
constexpr quint32 kNanBits = 0xFFC00000u;

// Reads 4 little-endian bytes at the given offset as a float; the caller must make sure they
// exist.
float floatAt(const QByteArray &b, qsizetype at)
{
    const quint32 bits = qFromLittleEndian<quint32>(b.constData() + at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void appendU32le(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendFloat(QByteArray &out, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    if (std::isnan(v))
        bits = kNanBits;
    char b[4];
    qToLittleEndian(bits, b);
    out.append(b, 4);
}

// The temperature the device computes from the resistance at a thermometer input: the inputs are
// set up for Pt100, and the converter of a calibrated board is still a little off (0.01 % and
// 0.01 ohm). A resistance that is not a number (open circuit) gives no temperature.
double thermometerTemperature(double ohm)
{
    // Solves R = R0(1 + A·T + B·T²) for T. Example: 138.5 ohm is seen as 138.5·1.0001 + 0.01 =
    // 138.53385, which gives about 100.07 °C.
    constexpr double A = 3.9083e-3, B = -5.775e-7, R0 = 100;
    const double seen = ohm * (1 + 1e-4) + 0.01;
    const double d = A * A - 4 * B * (1 - seen / R0);
    // A NaN resistance is caught here by the isnan check; d < 0 means no real solution. Both give
    // NaN.
    if (std::isnan(seen) || d < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return (-A + std::sqrt(d)) / (2 * B);
}

// The thermometer input behind each temperature the device shows among its instantaneous values.
int thermometerInputOf(Profile profile, view::Ch channel)
{
    // -1 means the channel has no thermometer input, on this profile or on any profile.
    const bool newer = profile == Profile::Elvor29;
    switch (channel) {
    case view::Supply1: return 0;
    case view::Return1: return 1;
    case view::SteamTemp: return newer ? 4 : -1;
    case view::GasTemp: return newer ? 8 : 3;
    default: return -1;
    }
}

} // namespace

AnalogBench::AnalogBench(Profile profile) : profile_(profile)
{
    // The kinds follow the device's A/D configuration record; the sources sit at plausible
    // working points.
    if (profile == Profile::Elvor29) {
        // Inputs 1, 2, 5, 6, 9 and 10 take thermometers (the calibrators are routed to them).
        const bool current[12] = {false, false, true, true, false, false, true, true, false, false, true, true};
        // Example: input 3 is a current input, so it gets source 12.0, error 0.0004·3 − 0.0007 =
        // 0.0005 and zero offset 0.003. Aggregate order: current, source, error, zero, calibrator.
        for (int i = 0; i < 12; ++i)
            inputs_.push_back({current[i], current[i] ? 12.0 : 138.5, 0.0004 * (i % 5) - 0.0007,
                               current[i] ? 0.003 : 0.04, nullptr});
    } else {
        const bool current[6] = {false, false, true, false, false, true};
        for (int i = 0; i < 6; ++i)
            inputs_.push_back({current[i], current[i] ? 12.0 : 138.5, 0.0009 - 0.0003 * i,
                               current[i] ? -0.002 : 0.03, nullptr});
    }
}

int AnalogBench::inputCount() const
{
    return int(inputs_.size());
}

bool AnalogBench::currentInput(int input) const
{
    return inputs_.at(size_t(input)).current;
}

std::optional<double> AnalogBench::thermometer(int input) const
{
    std::lock_guard lock(mutex_);
    // Out of range or not wired to a calibrator gives no value. A wired calibrator whose
    // resistance gives no temperature yields an optional holding NaN.
    if (input < 0 || input >= inputCount())
        return std::nullopt;
    const Input &in = inputs_.at(size_t(input));
    if (!in.calibrator)
        return std::nullopt;
    return thermometerTemperature(in.calibrator->resistance());
}

double AnalogBench::source(int input) const
{
    std::lock_guard lock(mutex_);
    const Input &in = inputs_.at(size_t(input));
    // A wired calibrator overrides the stored source, so setSource has no visible effect on such
    // an input until it is unwired.
    return in.calibrator ? in.calibrator->resistance() : in.source;
}

void AnalogBench::setSource(int input, double value)
{
    std::lock_guard lock(mutex_);
    inputs_.at(size_t(input)).source = value;
}

void AnalogBench::wire(int input, std::shared_ptr<VirtualCalibrator> calibrator)
{
    std::lock_guard lock(mutex_);
    inputs_.at(size_t(input)).calibrator = std::move(calibrator);
}

std::optional<std::vector<float>> AnalogBench::simulated() const
{
    std::lock_guard lock(mutex_);
    return simulated_;
}

QList<QByteArray> AnalogBench::simulationWrites() const
{
    std::lock_guard lock(mutex_);
    return simulationWrites_;
}

double AnalogBench::measured(const ObjectStore &store, int input) const
{
    const double p = source(input);
    const Input &in = inputs_.at(size_t(input));
    // Example: source 12 with error 0.0005 and zero 0.003 gives 12·1.0005 + 0.003 = 12.009.
    const double ideal = p * (1 + in.error) + in.zero;
    if (profile_ == Profile::Elvor29)
        return ideal;
    // The older board: the converter's fraction of full scale, scaled by the record's constants
    // of this input. With the constants the board left the factory with, the reading is `ideal`.
    const QByteArray record = store.bytes(0, 0);
    const qsizetype at = 4 + 20 * input;
    // A record too short for this input's 20 bytes leaves the ideal reading.
    if (record.size() < at + 20)
        return ideal;
    const double factoryGain = in.current ? 30.0 : 179.49;
    const double fraction = ideal / factoryGain;
    // The float at +16 scales the fraction and the float at +12 is added to it; with those set to
    // the factory gain and 0, the fraction times the factory gain gives back ideal.
    return fraction * floatAt(record, at + 16) + floatAt(record, at + 12);
}

QList<AnalogBench::ConverterRun> AnalogBench::converterRuns() const
{
    std::lock_guard lock(mutex_);
    return runs_;
}

int AnalogBench::displayFlashes() const
{
    std::lock_guard lock(mutex_);
    return displayFlashes_;
}

void AnalogBench::setKeepsCommandBits(bool on)
{
    std::lock_guard lock(mutex_);
    keepsCommandBits_ = on;
}

quint32 AnalogBench::systemZero(int input) const
{
    // Inputs beyond this bench's own count, which the record may still describe, are derived from
    // selfZero.
    if (input >= inputCount())
        return selfZero(input) - 0x10000u;
    // Example: a source of 138.5 gives lround(2216) = 0x8A8, so the register is 0x7F08A8; only the
    // low 16 bits of the scaled value are kept.
    return 0x7F0000u + (quint32(std::lround(std::abs(source(input)) * 16)) & 0xFFFFu);
}

quint32 AnalogBench::systemFull(int input) const
{
    if (input >= inputCount())
        return selfZero(input) - 0x10000u;
    return 0x5B0000u + (quint32(std::lround(std::abs(source(input)) * 16)) & 0xFFFFu);
}

void AnalogBench::runConverterCommands(QByteArray &record)
{
    // The input count comes from the record size (a 4-byte head, then 20 bytes per input), not
    // from inputCount(), so extra record entries are served too.
    const int inputs = int((record.size() - 4) / 20);
    for (int i = 0; i < inputs; ++i) {
        const qsizetype at = 4 + 20 * qsizetype(i);
        const quint8 mode = quint8(record.at(at + 3));
        // The top three bits of the mode byte select the command; 0 means none, and the entry is
        // skipped.
        const quint8 command = mode & 0xE0u;
        if (!command)
            continue;
        // Example: mode 0x63 gives command 0x60, so only the full register at +8 is written, from
        // systemFull; 0x20 and 0xA0 write both registers from the self values.
        const bool zeroToo = command == 0x20 || command == 0x40 || command == 0x80 || command == 0xA0 || command == 0xC0;
        const bool fullToo = command == 0x20 || command == 0x60 || command == 0xA0 || command == 0xE0;
        const bool system = command == 0x40 || command == 0x60 || command == 0x80;
        QByteArray reg;
        if (zeroToo) {
            appendU32le(reg, system ? systemZero(i) : selfZero(i));
            record.replace(at + 4, 4, reg);
            // Cleared so that the full register gets exactly 4 new bytes rather than 8.
            reg.clear();
        }
        if (fullToo) {
            appendU32le(reg, system ? systemFull(i) : selfFull(i));
            record.replace(at + 8, 4, reg);
        }
        // The lock is taken only after the registers are built, since systemZero and systemFull
        // read the source, which takes the lock itself.
        std::lock_guard lock(mutex_);
        runs_.append({i, command});
        if (!keepsCommandBits_)
            record[at + 3] = char(mode & ~0xE0u);
    }
}

void AnalogBench::install(ObjectStore &store)
{
    // The converters act on what the configuration record is written with.
    if (SimObject *config = store.find(0, 0); config && config->write) {
        const WriteHandler store0 = config->write;
        // The original write handler stores the data first, so the converter commands run on the
        // bytes just written.
        config->write = [this, config, store0](const WriteArgs &w) {
            store0(w);
            runConverterCommands(config->bytes);
        };
    }

    // Names: the A/D inputs first, then the system variables already there.
    QStringList names;
    for (int i = 0; i < inputCount(); ++i)
        names << QStringLiteral("Vstup AD%1 [%2]").arg(i + 1).arg(inputs_[size_t(i)].current ? QStringLiteral("mA") : QStringLiteral("ohm"));
    SimObject &nameObject = store.define(kVariables, kNames);
    const QByteArray systemNames = nameObject.bytes;
    // Example: with 6 inputs the names start "Vstup AD1 [ohm]\r\nVstup AD2 [ohm]\r\nVstup AD3
    // [mA]"; the existing system names follow after one more CRLF, or nothing follows when there
    // were none.
    nameObject.bytes = store.encodeText(names.join(QStringLiteral("\r\n")))
        + (systemNames.isEmpty() ? QByteArray() : QByteArray("\r\n") + systemNames);

    SimObject &values = store.define(kVariables, kValues);
    const ReadHandler systemValues = values.read;
    // Both the old handler and the stored bytes are captured at install time, so the bench's own
    // values are always put in front of the system values as they were before.
    const QByteArray systemBytes = values.bytes;
    const ObjectStore *s = &store;
    values.read = [this, s, systemValues, systemBytes](const ReadArgs &args) {
        const QByteArray system = systemValues ? systemValues(args) : systemBytes;
        if (args.stream)
            return system;   // the text form: hints, as before
        QByteArray out = system.left(4);
        {
            const QByteArray record = s->bytes(0, 0);
            // Each binary read made while bit 0 of the record's first byte is set counts one
            // display flash. The braces release the lock before measured(), which locks through
            // source().
            if (!record.isEmpty() && (quint8(record.at(0)) & 1u)) {
                std::lock_guard lock(mutex_);
                ++displayFlashes_;
            }
        }
        for (int i = 0; i < inputCount(); ++i)
            appendFloat(out, float(measured(*s, i)));
        // Example: with 12 inputs, 48 bytes of input values come before the system values, which
        // lose their own 4-byte head.
        out += system.mid(4);
        // While simulating, the device reports (and computes with) the values sent, in their
        // order; values beyond those sent stay its own.
        if (const auto sim = simulated()) {
            // Simulated values overwrite the output from its first value on; any sent beyond the
            // end of the output are dropped.
            for (size_t i = 0; i < sim->size() && 4 + 4 * qsizetype(i) + 4 <= out.size(); ++i) {
                QByteArray one;
                appendFloat(one, (*sim)[i]);
                out.replace(4 + 4 * qsizetype(i), 4, one);
            }
        }
        // One block of at most 255 bytes: the time and 62 values.
        return out.left(4 + 62 * 4);
    };
    values.write = [this](const WriteArgs &w) {
        // Data must be whole floats: an empty write or a length not divisible by 4 is refused with
        // return code 23, and nothing is recorded.
        if (w.data.isEmpty() || w.data.size() % 4 != 0)
            throw DeviceReturn{23, {}};
        std::lock_guard lock(mutex_);
        simulationWrites_.append(w.data);
        std::vector<float> v;
        for (qsizetype at = 0; at + 4 <= w.data.size(); at += 4)
            v.push_back(floatAt(w.data, at));
        // Replaces any earlier simulation completely. Sending 8 bytes sets two values, so only the
        // first two are overridden.
        simulated_ = v;
    };

    // The temperatures among the instantaneous values come from the thermometer inputs: while a
    // calibrator drives an input, the device shows the temperature of what it simulates.
    if (SimObject *instant = store.find(kVariables, kInstantValues); instant && instant->read) {
        std::vector<std::pair<qsizetype, int>> follow;   // value position, input
        const std::vector<view::VarRow> &rows = view::viewTables(profile_).instant;
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].channel != view::NoChannel)
                if (const int input = thermometerInputOf(profile_, rows[r].channel); input >= 0 && input < inputCount())
                    follow.push_back({4 + 4 * qsizetype(r), input});
        const ReadHandler own = instant->read;
        instant->read = [this, own, follow](const ReadArgs &args) {
            QByteArray out = own(args);
            if (args.stream)
                return out;
            for (const auto &[at, input] : follow) {
                const std::optional<double> t = thermometer(input);
                // Rows whose input has no calibrator keep the device's own value; a NaN
                // temperature is written as the NaN pattern.
                if (!t || at + 4 > out.size())
                    continue;
                QByteArray one;
                appendFloat(one, float(*t));
                out.replace(at, 4, one);
            }
            return out;
        };
    }

    SimObject &off = store.define(kVariables, kSimulationOff);
    // Reset to an empty object, so nothing defined under this index before survives.
    off = SimObject{};
    // The object cannot be read: every read fails with return code 16.
    off.read = [](const ReadArgs &) -> QByteArray { throw DeviceReturn{16, {}}; };
    off.write = [this](const WriteArgs &w) {
        // Only an empty write ends the simulation; any data is refused with return code 23.
        if (!w.data.isEmpty())
            throw DeviceReturn{23, {}};
        std::lock_guard lock(mutex_);
        simulated_.reset();
    };
}

} // namespace elvor::sim

#include "sim/SimBus.h"

namespace elvor::sim {

// Creates two virtual calibrators on the bench calibrator ports. Under the bus lock, it wires
// calibrator 1 to inputs 0, 4 and 8 (or 0 and 3 on the older profile) and calibrator 2 to inputs
// 1, 5 and 9 (or 1 and 4) of every device. It returns both so the caller can drive them.
std::pair<std::shared_ptr<VirtualCalibrator>, std::shared_ptr<VirtualCalibrator>> attachVirtualCalibrators(SimBus &bus)
{
    auto c1 = std::make_shared<VirtualCalibrator>(1);
    auto c2 = std::make_shared<VirtualCalibrator>(2);
    c1->setFunction(1);
    c2->setFunction(1);
    registerCalibratorPort(SimCalibratorPort1, c1);
    registerCalibratorPort(SimCalibratorPort2, c2);
    // Held while the devices are walked and wired, so the device list stays unchanged during the
    // loop.
    auto lock = bus.lock();
    for (const auto &device : bus.devices()) {
        AnalogBench &bench = device->analog();
        const bool newer = device->profile() == Profile::Elvor29;
        const std::vector<int> first = newer ? std::vector<int>{0, 4, 8} : std::vector<int>{0, 3};
        const std::vector<int> second = newer ? std::vector<int>{1, 5, 9} : std::vector<int>{1, 4};
        for (int i : first)
            bench.wire(i, c1);
        for (int i : second)
            bench.wire(i, c2);
    }
    return {c1, c2};
}

} // namespace elvor::sim
