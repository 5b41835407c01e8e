/*
 * Simulates a calibrator driven by text lines: feed() collects bytes up to each CR, records the
 * command, answers it through answer() and bends the answer by the faults switched on. The
 * function index and output value, set by commands or by the setters, give resistance(), the ohms
 * a wired device input would read. Every public method takes the mutex, so a server thread and a
 * test may share one calibrator. CalibratorTransport wraps it as an in-process port whose answers
 * are there at once.
 */
#include "sim/VirtualCalibrator.h"

#include "base/Errors.h"

#include <cmath>
#include <limits>

namespace elvor::sim {

namespace {

// Resistance of a platinum thermometer of R0 ohm at t °C (above 0 °C form, also used below).
double platinum(double r0, double t)
{
    constexpr double A = 3.9083e-3, B = -5.775e-7;
    // Example: platinum(100, 100) = 100 * (1 + 0.39083 - 0.005775) = 138.5055 ohm.
    return r0 * (1 + A * t + B * t * t);
}

double nickel(double r0, double t)
{
    // Example: nickel(100, 100) = 100 * (1 + 0.5485 + 0.0665) = 161.5 ohm.
    return r0 * (1 + 5.485e-3 * t + 6.65e-6 * t * t);
}

} // namespace

// Number 2 gets nine functions (F0 to F8), any other number seven (F0 to F6).
VirtualCalibrator::VirtualCalibrator(int number) : functions_(number == 2 ? 9 : 7) {}

QByteArray VirtualCalibrator::feed(const QByteArray &bytes)
{
    std::lock_guard lock(mutex_);
    QByteArray out;
    // A command split over several writes waits here for its CR from one feed to the next.
    pending_ += bytes;
    for (;;) {
        const qsizetype end = pending_.indexOf('\r');
        if (end < 0)
            break;
        const QByteArray command = pending_.left(end);
        pending_.remove(0, end + 1);
        // An LF left from a terminal that ends its lines with CR LF starts no command.
        const QByteArray trimmed = command.startsWith('\n') ? command.mid(1) : command;
        commands_.append(trimmed);
        QByteArray body = answer(trimmed);
        // The command has already taken effect under the silence fault; only its answer is
        // dropped.
        if (faults_.contains(CalibratorFault::Silence))
            continue;
        if (faults_.contains(CalibratorFault::Garbled))
            body.fill('~');
        // Applied after garbling, which leaves '~' unchanged.
        if (faults_.contains(CalibratorFault::OtherCase))
            body = body.toUpper();
        out += body;
        if (!faults_.contains(CalibratorFault::MissingCrLf))
            out += "\r\n";
    }
    return out;
}

QByteArray VirtualCalibrator::answer(const QByteArray &command)
{
    if (command == "V?")
        return "F" + QByteArray::number(function_);
    if (command == "A?")
        return QByteArray::number(value_, 'f', 4);
    // Example: on calibrator 1 "F6" selects function 6 and "F7" gets "Err".
    if (command.size() == 2 && command.at(0) == 'F' && command.at(1) >= '0' && command.at(1) < '0' + functions_) {
        function_ = command.at(1) - '0';
        return "Ok";
    }
    if (command.size() > 1 && command.at(0) == 'A') {
        // The instrument reads a point as the separator; anything else is not a number to it.
        bool ok = false;
        const double v = command.mid(1).toDouble(&ok);
        // Example: "A12.5" sets 12.5 and answers "Ok"; "A12,5" gets "Err" and leaves the value.
        if (ok && std::isfinite(v) && !command.contains(',')) {
            value_ = v;
            return "Ok";
        }
    }
    return "Err";
}

int VirtualCalibrator::function() const
{
    std::lock_guard lock(mutex_);
    return function_;
}

double VirtualCalibrator::value() const
{
    std::lock_guard lock(mutex_);
    return value_;
}

void VirtualCalibrator::setFunction(int index)
{
    std::lock_guard lock(mutex_);
    // An out-of-range index is ignored.
    if (index >= 0 && index < functions_)
        function_ = index;
}

void VirtualCalibrator::setValue(double value)
{
    std::lock_guard lock(mutex_);
    value_ = value;
}

double VirtualCalibrator::resistance() const
{
    std::lock_guard lock(mutex_);
    switch (function_) {
    case 0: return value_;
    case 1: return platinum(100, value_);
    case 2: return platinum(200, value_);
    case 3: return platinum(500, value_);
    case 4: return platinum(1000, value_);
    case 5: return nickel(100, value_);
    case 6: return nickel(1000, value_);
    // Functions 7 and 8, which only calibrator 2 has, give NaN.
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

QList<QByteArray> VirtualCalibrator::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

QSet<CalibratorFault> VirtualCalibrator::parseFaults(const QString &text)
{
    QSet<CalibratorFault> out;
    for (const QString &word : text.split(u',', Qt::SkipEmptyParts)) {
        // Names are trimmed and compared in lower case; a repeated name sets the same fault once.
        const QString name = word.trimmed().toLower();
        if (name == QLatin1String("silence"))
            out.insert(CalibratorFault::Silence);
        else if (name == QLatin1String("garbled"))
            out.insert(CalibratorFault::Garbled);
        else if (name == QLatin1String("missing-crlf"))
            out.insert(CalibratorFault::MissingCrLf);
        else if (name == QLatin1String("other-case"))
            out.insert(CalibratorFault::OtherCase);
        else
            throw InputError(QStringLiteral("unknown calibrator fault \"%1\" (silence, garbled, missing-crlf, other-case)").arg(name));
    }
    return out;
}

void VirtualCalibrator::setFaults(const QSet<CalibratorFault> &faults)
{
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

CalibratorTransport::CalibratorTransport(std::shared_ptr<VirtualCalibrator> calibrator)
    : calibrator_(std::move(calibrator))
{
}

void CalibratorTransport::open(const PortSettings &)
{
    open_ = true;
    // Answers left from an earlier opening are dropped; the calibrator's own state and any
    // half-received command stay.
    rx_.clear();
}

void CalibratorTransport::write(const QByteArray &bytes)
{
    // Bytes written to a closed port never reach the calibrator.
    if (open_)
        rx_ += calibrator_->feed(bytes);
}

QByteArray CalibratorTransport::read(qsizetype n, int)
{
    // Answers are there at once; a silent calibrator costs no time in-process.
    const QByteArray out = rx_.left(n);
    rx_.remove(0, out.size());
    return out;
}

void registerCalibratorPort(const QString &name, std::shared_ptr<VirtualCalibrator> calibrator)
{
    // Every transport opened under the name shares this one calibrator, so its settings persist
    // across openings.
    registerTransport(name, [calibrator] { return std::make_unique<CalibratorTransport>(calibrator); });
}

} // namespace elvor::sim
