#pragma once

#include "sim/ObjectStore.h"

#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace elvor::sim {

class VirtualCalibrator;

// What stands at the A/D inputs of a virtual device, and what the device computes with instead
// when the PC simulates its inputs. The device's measured-values object (command 25, Subcode
// 0x01000000) begins with one value per A/D input (12 on an ELVOR 29, 6 on an ELVOR 20), then
// the other system variables.
//
// Each input has a source value (mA for a current loop, ohm for a thermometer input) and a
// converter that is a little off, as on a real board, so that calibration has something to
// correct: an ELVOR 29 input reads source × (1 + error) + zero error; an ELVOR 20 input turns the
// source into a converter fraction and scales it with the offset and gain of its input in the
// A/D configuration record (command 0), so that a calibration written there changes what the
// device measures. A calibrator "wired" to an input drives it: the input sees the resistance of
// the thermometer the calibrator simulates.
//
// While simulation is on (values written to 25/0x01000000), the A/D values are the simulated
// ones until 25/0x10000000 is written without data. The values written are stored as sent.
class AnalogBench {
public:
    explicit AnalogBench(Profile profile);

    int inputCount() const;
    bool currentInput(int input) const;
    double source(int input) const;
    void setSource(int input, double value);
    // The calibrator drives this input from now on (null: the source value again).
    void wire(int input, std::shared_ptr<VirtualCalibrator> calibrator);
    // The temperature the device computes at a thermometer input a calibrator drives (Pt100,
    // with the small error of a calibrated converter; NaN for an open circuit); nullopt when no
    // calibrator is wired to it, and the device shows its own process temperature instead.
    std::optional<double> thermometer(int input) const;

    std::optional<std::vector<float>> simulated() const;
    QList<QByteArray> simulationWrites() const;

    // The converters behind the A/D configuration record (command 0, Subcode 0). A record
    // written with a calibration command in bits 5 to 7 of an input's mode byte makes that
    // input's converter calibrate: the zero-scale and full-scale registers the command
    // concerns take what the converter measured (self-calibrations its internal references,
    // system calibrations the input), and the converter returns to normal mode, so the command
    // bits read back as 0 unless `keepsCommandBits` (a foreign firmware that stores the byte as
    // sent). The record is otherwise stored as sent. While bit 0 of byte 0 is set, the display
    // flashes on each conversion the PC reads.
    struct ConverterRun {
        int input = 0;
        quint8 command = 0;
    };
    QList<ConverterRun> converterRuns() const;
    int displayFlashes() const;
    void setKeepsCommandBits(bool on);
    // The register values each kind of calibration gives input i.
    static quint32 selfZero(int input) { return 0x800000u + quint32(input); }
    static quint32 selfFull(int input) { return 0x5A0000u + quint32(input); }
    quint32 systemZero(int input) const;
    quint32 systemFull(int input) const;

    // Defines the objects in the device's store (after the view objects).
    void install(ObjectStore &store);

private:
    struct Input {
        bool current;
        double source;
        double error;       // relative slope error of the converter
        double zero;        // zero error in the input's unit
        std::shared_ptr<VirtualCalibrator> calibrator;
    };
    double measured(const ObjectStore &store, int input) const;

    Profile profile_;
    mutable std::mutex mutex_;
    std::vector<Input> inputs_;
    void runConverterCommands(QByteArray &record);

    std::optional<std::vector<float>> simulated_;
    QList<ConverterRun> runs_;
    int displayFlashes_ = 0;
    bool keepsCommandBits_ = false;
    QList<QByteArray> simulationWrites_;
};

} // namespace elvor::sim

namespace elvor::sim {

class SimBus;

// The calibration bench of the virtual bus: two virtual calibrators under the port names
// "SIMCAL1" and "SIMCAL2", wired to the thermometer inputs the calibration routes to them on
// every device of the bus (ELVOR 29: inputs 1, 5, 9 to calibrator 1 and 2, 6, 10 to calibrator 2;
// ELVOR 20: inputs 1 and 4 to calibrator 1, 2 and 5 to calibrator 2). Both start in function
// Pt100. Returns the two calibrators.
std::pair<std::shared_ptr<VirtualCalibrator>, std::shared_ptr<VirtualCalibrator>> attachVirtualCalibrators(SimBus &bus);

} // namespace elvor::sim
