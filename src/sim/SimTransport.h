#pragma once

#include "transport/Transport.h"
#include "sim/FrameAssembler.h"
#include "sim/SimBus.h"

#include <QList>

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace elvor::sim {

// The modem lines and openings of the virtual port, shared by every transport that the
// registered factory creates, so that a test going through the link can look at them.
struct SimLineState {
    // A byte of a request and the levels of the modem lines while it was on the wire.
    struct SentByte {
        char byte;
        bool rts;
        bool dtr;
    };
    bool rts = false;
    bool dtr = false;
    QList<SentByte> sent;       // every byte written, in order, once it has left the line
    int rtsCalls = 0;
    int dtrCalls = 0;
    int opens = 0;
    PortSettings lastOpened;
};

struct SimPortOptions {
    // Off: answers are readable at once and a silent device costs no time. On: every byte takes
    // its time on the wire at the port's speed (10 bits, 11 with parity), the request's bytes
    // too, and reads block until the bytes have arrived or their timeout has passed.
    bool wireTime = false;
    std::shared_ptr<SimLineState> lines;
};

// The in-process port to a SimBus: writes hand the request to the bus, reads return the answer.
class SimTransport final : public Transport {
public:
    using Clock = std::chrono::steady_clock;

    explicit SimTransport(std::shared_ptr<SimBus> bus, SimPortOptions options = {});

    void open(const PortSettings &settings) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void purge() override;
    // With wire time the bytes leave the line one after another from the time the line is free;
    // the call does not wait for them, as a port's driver does not.
    void write(const QByteArray &bytes) override;
    void drain() override;
    QByteArray read(qsizetype n, int totalTimeoutMs) override;
    void setRts(bool on) override;
    void setDtr(bool on) override;
    void idle(int ms) override;

    bool rts() const { return rts_; }
    bool dtr() const { return dtr_; }
    const PortSettings &settings() const { return settings_; }

    // With wire time: when the last write began to go out, and when the unread byte at the given
    // index (0 = the next one read) arrives.
    Clock::time_point lastWriteStart() const { return writeStart_; }
    Clock::time_point arrivalOf(qsizetype unreadIndex) const;
    qsizetype bytesWaiting() const { return rx_.size(); }

    static std::chrono::nanoseconds wireTime(qsizetype bytes, quint32 baudRate, Parity parity);

private:
    struct PendingByte {
        char byte;
        Clock::time_point leaves;   // when its last bit is on the line
    };
    // Records the request bytes that have left the line by `now` (by the clock's present time)
    // with the lines' present levels.
    void settleSent(Clock::time_point now);
    void settleSent();

    std::shared_ptr<SimBus> bus_;
    SimPortOptions options_;
    PortSettings settings_;
    bool open_ = false;
    bool rts_ = false;
    bool dtr_ = false;
    FrameAssembler assembler_;
    QByteArray rx_;
    std::vector<Clock::time_point> arrival_;   // per byte of rx_, with wire time only
    Clock::time_point writeStart_{};
    Clock::time_point lineFree_{};
    std::deque<PendingByte> sending_;
};

inline constexpr QLatin1String SimPortName("SIM");

// Registers the port name "SIM": every transport opened under it talks to this bus.
void registerSimPort(std::shared_ptr<SimBus> bus, SimPortOptions options = {});

} // namespace elvor::sim
