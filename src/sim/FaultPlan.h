#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace elvor::sim {

// Faults the virtual bus injects into its answers, each selected by name:
//   silence           the request is not heard: nothing executed, nothing answered
//   bad-fcs           the checksum of a long answer is wrong
//   other-station     a long answer comes from the next station address (valid checksum)
//   wrong-start       the first byte is neither 0x68 nor 0xE5
//   length-mismatch   the two length bytes of a long answer differ
//   truncated[:K]     only the first K bytes of the answer arrive (default: half of it)
//   slow[:MS]         the answer comes MS milliseconds late (default 1000); only felt with the
//                     wire time emulated or on a pseudo-terminal
//   device-error:N    the request is refused with an error reply carrying return code N
//   stuck-continuation[:V]  a long answer always carries the continuation value V (default 1),
//                     so the PC is sent back to the same place for ever
//   zero-error-text   an error reply without a text carries one of only the zero byte, as some
//                     firmware sends it (combine with device-error:N)
// Faults of a device's content rather than of single answers (every device on the bus has them
// from the moment they are set, whatever request numbers or rate are given):
//   balance-out-of-order    the balance records come newer half first, as a ring buffer is read
//   balance-partial-record  a balance transfer ends in the middle of its last record
//   balance-bad-time        the oldest balance record's time is no date
// and, optionally, by when it strikes:
//   NAME#N            the N-th request on the bus (counted from 1, every frame the PC sends)
//   NAME#N-M          requests N to M
//   NAME@P            each request with the chance P (0 to 1), from a seeded generator so that
//                     a run can be repeated
//   NAME              every request
// A fault list is comma-separated: "bad-fcs#1-3,silence@0.1". The answer-changing faults act
// on the answer the device gave (so the request was executed); an answer of 0xE5 has no checksum,
// station or length to spoil and passes unchanged through those three.
enum class FaultKind {
    Silence, BadFcs, OtherStation, WrongStart, LengthMismatch, Truncated, Slow, DeviceError, StuckContinuation,
    ZeroErrorText, BalanceOutOfOrder, BalancePartialRecord, BalanceBadTime
};

struct FaultItem {
    FaultKind kind = FaultKind::Silence;
    int argument = -1;          // truncated: bytes kept, slow: ms, device-error: return code,
                                // stuck-continuation: the value
    quint64 first = 0;          // request numbers from 1; 0 when not selected by number
    quint64 last = 0;
    double rate = 1.0;          // below 1: the chance per request

    bool selectedByNumber() const { return first != 0; }
    bool selectedByRate() const { return rate < 1.0; }
};

// The faults a bus injects over a run: which requests each one strikes and how, in the written
// form above.
class FaultPlan {
public:
    // Throws InputError naming the item that cannot be understood.
    static FaultPlan parse(const QString &text);

    bool isEmpty() const { return items_.isEmpty(); }
    const QList<FaultItem> &items() const { return items_; }
    void append(const FaultItem &item) { items_.append(item); }
    // The list written back in the form parse() takes.
    QString toString() const;

    static QString kindName(FaultKind kind);
    bool has(FaultKind kind) const;

private:
    QList<FaultItem> items_;
};

// What happens to one request.
struct RequestFaults {
    bool silence = false;
    int deviceError = -1;            // the forced return code, or -1
    QList<FaultItem> corruptions;    // applied to the answer in list order
    int delayMs = 0;
};

// Counts the requests on a bus and decides the faults of each.
class FaultInjector {
public:
    explicit FaultInjector(FaultPlan faultList = {}, quint64 seed = 1);

    void reset(FaultPlan faultList, quint64 seed = 1);
    const FaultPlan &faults() const { return faults_; }
    // Counts one request and returns its faults.
    RequestFaults next();
    quint64 requestCount() const { return count_; }

    // The answer as the fault leaves it.
    static QByteArray corrupt(const QByteArray &reply, const FaultItem &item);

private:
    double draw();

    FaultPlan faults_;
    quint64 state_ = 0;
    quint64 count_ = 0;
};

} // namespace elvor::sim
