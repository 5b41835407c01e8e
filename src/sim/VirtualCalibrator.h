#pragma once

#include "transport/Transport.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>

namespace elvor::sim {

// Ways a calibrator can fail the program, switched on by name:
// - silence: no answer at all;
// - garbled: every character of the answer replaced by '~', the CR LF kept;
// - missing-crlf: the answer without its CR LF;
// - other-case: the answer's letters in upper case ("OK" for "Ok").
enum class CalibratorFault { Silence, Garbled, MissingCrLf, OtherCase };

// A virtual calibrator of the kind the program remote-controls: it takes commands ended by CR
// ("V?", "A?", "F<digit>", "A<number with a point>") and answers lines ended by CR LF: "F<digit>"
// to "V?", the output value with four decimals to "A?", "Ok" to an accepted setting and "Err" to
// anything else. It keeps every command it was sent.
class VirtualCalibrator {
public:
    // Calibrator 1 has 7 functions, calibrator 2 nine (also NTC and Open).
    explicit VirtualCalibrator(int number = 1);

    // Bytes from the line; the answers to every command completed by them.
    QByteArray feed(const QByteArray &bytes);

    int function() const;
    double value() const;
    void setFunction(int index);
    void setValue(double value);
    // What a device input wired to the calibrator sees, in ohm: the resistance of the simulated
    // thermometer at the set temperature (the value itself in function 0, resistance); NaN for
    // NTC and an open circuit.
    double resistance() const;
    QList<QByteArray> commands() const;   // without their CR

    // "silence,other-case"; throws InputError naming an unknown fault.
    static QSet<CalibratorFault> parseFaults(const QString &text);
    void setFaults(const QSet<CalibratorFault> &faults);

private:
    QByteArray answer(const QByteArray &command);

    mutable std::mutex mutex_;
    int functions_;
    int function_ = 0;
    double value_ = 100.0;
    QByteArray pending_;
    QList<QByteArray> commands_;
    QSet<CalibratorFault> faults_;
};

// The in-process port to a virtual calibrator: writes feed it, reads return its answers.
class CalibratorTransport final : public Transport {
public:
    explicit CalibratorTransport(std::shared_ptr<VirtualCalibrator> calibrator);
    void open(const PortSettings &settings) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void purge() override { rx_.clear(); }
    void write(const QByteArray &bytes) override;
    QByteArray read(qsizetype n, int totalTimeoutMs) override;
    void setRts(bool) override {}
    void setDtr(bool) override {}
    void idle(int) override {}

private:
    std::shared_ptr<VirtualCalibrator> calibrator_;
    bool open_ = false;
    QByteArray rx_;
};

inline constexpr QLatin1String SimCalibratorPort1("SIMCAL1");
inline constexpr QLatin1String SimCalibratorPort2("SIMCAL2");

// Registers the port name of a virtual calibrator ("SIMCAL1", "SIMCAL2").
void registerCalibratorPort(const QString &name, std::shared_ptr<VirtualCalibrator> calibrator);

} // namespace elvor::sim
