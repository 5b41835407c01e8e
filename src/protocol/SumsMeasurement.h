#pragma once

#include "model/PkTime.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace elvor {

class DeviceCommands;
class IniFile;

// The protocol item keys a sum row can be bound to: P, M, Pk, Mk, PD, Qn, Q with the circuit
// digit 1..4 (28 keys).
QStringList sumItemKeys();

// One row of the sums window.
struct SumRowState {
    QString name;
    double value = 0;
    int boundaryExponent = 15;        // decimals shown = 18 - exponent
    std::optional<double> start, stop;
    bool counted = false;
    std::optional<double> measured;
    double expected = 0;
    std::optional<double> error;
    QString item;                      // protocol item key ("P1", "Qn3"), may be empty
    QList<double> history;             // last 20 readings, newest first

    int decimals() const;
    // "%19.*f" with the row's decimals; empty for no value.
    QString valueText(std::optional<double> v) const;
    std::optional<double> increment() const;
};

struct SumsOptions {
    bool autoStop = false;
    bool operatingTime = false;       // "Provozní čas"
    bool absoluteIncrement = false;
    int periodSeconds = 3600;
    int expectedOutOfParameterSeconds = 3600;
    bool saveAll = true;              // "Ukládat všechny sumy"
    bool startOnSecond = true;
};

// The sums measurement: reads every sum at a start and at a stop moment stamped with the
// device's own clock, forms the increments and compares the counted ones with their expected
// increments. The timer belongs to the window; tick() does one tick's work and says when the
// next one is due, so the measurement runs the same under a test's hand.
class SumsMeasurement {
public:
    enum class State { Idle, WaitingForStart, Measuring, Stopped, Saved, Incomplete };
    // The PC's clock (the start on a whole second, the report's date); a test puts its own.
    using Clock = std::function<QDateTime()>;

    SumsMeasurement(DeviceCommands &commands, Clock clock = {});

    SumsOptions options;
    QString serial = QStringLiteral("xxxxxxxx");
    QString type = QStringLiteral("820 xxxxxx");
    QString description;

    // Opening: the names, one reading.
    void prepare();
    // Reads every sum (format 3, falling back to 2, 1, 0) and shifts the histories.
    void readSums();
    // Reads the time counters; a failure is ignored (the counters stay as they were).
    void readCounters();

    // Start: with startOnSecond the measurement waits for the second `startSecond()` of the
    // PC clock (now + 2), else starts at once.
    void start();
    // One timer tick. Returns the next interval in milliseconds, 0 to stop the timer.
    int tick();
    void stop();
    // Measured increments and errors of the counted rows.
    void compute();

    State state() const { return state_; }
    bool unsaved() const { return state_ == State::Stopped; }
    int startSecond() const { return startSecond_; }
    // Why the last run is incomplete (the link's message); empty otherwise.
    QString incompleteReason() const { return incompleteReason_; }

    QList<SumRowState> &rows() { return rows_; }
    const QList<SumRowState> &rows() const { return rows_; }
    PkTime lastTime() const { return lastTime_; }
    PkTime startTime() const { return startTime_; }
    PkTime stopTime() const { return stopTime_; }
    PkTime targetTime() const { return targetTime_; }
    // Stop - start of the device times in seconds; -1 before a stop.
    qint64 measuredSeconds() const;

    // Counters (operating time, out of parameters, second and third out-of-parameter time).
    QList<quint32> counters() const { return counters_; }
    QList<quint32> startCounters() const { return startCounters_; }
    QList<quint32> stopCounters() const { return stopCounters_; }

    // The protocol link: the protocol data file, circuit 1..4 and sums point (300 + series).
    // Sets the period from Zad{n}/time{point} and the expected increments of the rows bound to
    // that circuit from KPH{n}.
    void setProtocolPoint(const QString &datFile, int circuit, int point);
    int protocolPoint() const { return point_; }
    // After compute(): writes the measured increments of the counted rows into Mer{n} of the
    // protocol data file (nothing without a protocol point). Returns the number of values written.
    int writeToProtocol() const;

    // The report of the last measurement (appended to the ".txt" file).
    QString reportText() const;
    // Appends the measurement to the ".mit" file (PorM + 1) and the report to the ".txt" file;
    // both files atomically. Returns the measurement number. An incomplete measurement is
    // refused with InputError.
    int save(const QString &folder);
    // The working state ("._in" beside the ".mit" file): the rows' bindings, expected values and
    // last results, so that a reopened window continues. Loading a file of another device is
    // refused with InputError and changes nothing; a missing file is no error.
    void saveState(const QString &folder) const;
    void loadState(const QString &folder);
    // Number of saved measurements in the ".mit" file.
    static int savedCount(const QString &mitFile);
    // Removes the last saved measurement; returns the number it had, 0 when none.
    static int deleteLast(const QString &mitFile);

private:
    void startNow();
    void takeStop();
    void failRun(const QString &reason);

    DeviceCommands &commands_;
    Clock clock_;
    State state_ = State::Idle;
    int format_ = 3;
    int startSecond_ = 0;
    QList<SumRowState> rows_;
    PkTime lastTime_ = 0, startTime_ = 0, stopTime_ = 0, targetTime_ = 0;
    bool freshReading_ = false;
    QList<quint32> counters_, startCounters_, stopCounters_;
    QString datFile_;
    int circuit_ = 0, point_ = 0;
    QString incompleteReason_;
    QDateTime measuredAt_;
};

} // namespace elvor
