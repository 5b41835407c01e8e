/*
 * Plays a serial port in process: write() cuts the request into complete frames for the bus and
 * queues the answers in rx_, and read() hands them back. With wire time each request byte gets the
 * moment it leaves the line (sending_) and each answer byte the moment it arrives (arrival_,
 * parallel to rx_), and lineFree_ makes the next request wait for both. Sent bytes reach the
 * shared line record only once they have left, tagged with the modem lines at that moment.
 */
#include "sim/SimTransport.h"

#include <algorithm>
#include <thread>

namespace elvor::sim {

SimTransport::SimTransport(std::shared_ptr<SimBus> bus, SimPortOptions options)
    : bus_(std::move(bus)), options_(std::move(options))
{
}

std::chrono::nanoseconds SimTransport::wireTime(qsizetype bytes, quint32 baudRate, Parity parity)
{
    const qint64 bits = parity == Parity::None ? 10 : 11;
    // A zero baud rate counts as 1, so the division cannot fail. Example: 8 bytes at 4800 Bd, no
    // parity: 8 * 10 * 10^9 / 4800 = 16666666 ns, about 16.7 ms.
    const qint64 baud = std::max<qint64>(baudRate, 1);
    return std::chrono::nanoseconds(qint64(bytes) * bits * 1000000000LL / baud);
}

void SimTransport::open(const PortSettings &settings)
{
    settings_ = settings;
    open_ = true;
    purge();
    // A fresh opening has a free line, so the first timed write starts at the present time.
    lineFree_ = Clock::time_point{};
    if (options_.lines) {
        ++options_.lines->opens;
        options_.lines->lastOpened = settings;
    }
}

void SimTransport::close()
{
    purge();
    open_ = false;
}

void SimTransport::purge()
{
    // What has not left the line yet is dropped with the buffers, as a port's purge does.
    settleSent();
    sending_.clear();
    rx_.clear();
    arrival_.clear();
    assembler_.reset();
}

void SimTransport::write(const QByteArray &bytes)
{
    if (!open_ || bytes.isEmpty())
        return;
    const bool timed = options_.wireTime;
    const quint32 baud = settings_.baudRate;
    const Parity parity = settings_.parity;
    Clock::time_point requestEnd{};
    if (timed) {
        settleSent();
        writeStart_ = std::max(Clock::now(), lineFree_);
        requestEnd = writeStart_ + wireTime(bytes.size(), baud, parity);
        lineFree_ = requestEnd;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            sending_.push_back({bytes.at(i), writeStart_ + wireTime(i + 1, baud, parity)});
    } else if (options_.lines) {
        for (const char b : bytes)
            options_.lines->sent.append({b, rts_, dtr_});
    }
    // Only the complete frames the assembler returns go to the bus, each with the port's present
    // speed and parity.
    const QList<QByteArray> frames = assembler_.feed(bytes);
    for (const QByteArray &frame : frames) {
        const BusAnswer answer = bus_->exchange(frame, baud, parity);
        if (answer.bytes.isEmpty())
            continue;
        if (timed) {
            // The answer follows the request (and whatever is still coming before it).
            Clock::time_point start = std::max(requestEnd, arrival_.empty() ? requestEnd : arrival_.back());
            start += std::chrono::milliseconds(answer.delayMs);
            for (qsizetype i = 0; i < answer.bytes.size(); ++i)
                arrival_.push_back(start + wireTime(i + 1, baud, parity));
            // The next request cannot start before the last answer byte is in.
            lineFree_ = arrival_.back();
        }
        rx_.append(answer.bytes);
    }
}

void SimTransport::settleSent()
{
    if (sending_.empty())
        return;
    const Clock::time_point now = Clock::now();
    settleSent(now);
}

void SimTransport::settleSent(Clock::time_point now)
{
    while (!sending_.empty() && sending_.front().leaves <= now) {
        if (options_.lines)
            options_.lines->sent.append({sending_.front().byte, rts_, dtr_});
        sending_.pop_front();
    }
}

void SimTransport::drain()
{
    if (sending_.empty())
        return;
    std::this_thread::sleep_until(sending_.back().leaves);
    settleSent(sending_.back().leaves);
}

SimTransport::Clock::time_point SimTransport::arrivalOf(qsizetype unreadIndex) const
{
    if (unreadIndex < 0 || size_t(unreadIndex) >= arrival_.size())
        return Clock::time_point{};
    return arrival_[size_t(unreadIndex)];
}

QByteArray SimTransport::read(qsizetype n, int totalTimeoutMs)
{
    if (!open_ || n <= 0)
        return {};
    // Example with wire time and n = 5: if three answer bytes arrive by the deadline, three come
    // back after the whole timeout; if all five do, the call returns when the fifth arrives.
    // Without wire time whatever is queued comes back at once.
    qsizetype take = std::min(n, rx_.size());
    if (options_.wireTime) {
        // A negative timeout counts as zero.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(totalTimeoutMs, 0));
        // Bytes arrive in order: count those that are there by the deadline.
        take = std::upper_bound(arrival_.begin(), arrival_.begin() + take, deadline) - arrival_.begin();
        // Wait for the n-th byte, or for the whole timeout when it will not come in time.
        std::this_thread::sleep_until(take == n ? arrival_[size_t(take - 1)] : deadline);
        // Recorded after the sleep, since request bytes may have left the line meanwhile.
        settleSent();
        arrival_.erase(arrival_.begin(), arrival_.begin() + take);
    }
    QByteArray out = rx_.left(take);
    rx_.remove(0, take);
    return out;
}

void SimTransport::setRts(bool on)
{
    // Bytes already gone are recorded with the old level before it changes.
    settleSent();
    rts_ = on;
    if (options_.lines) {
        options_.lines->rts = on;
        ++options_.lines->rtsCalls;
    }
}

void SimTransport::setDtr(bool on)
{
    settleSent();
    dtr_ = on;
    if (options_.lines) {
        options_.lines->dtr = on;
        ++options_.lines->dtrCalls;
    }
}

void SimTransport::idle(int ms)
{
    if (options_.wireTime && ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void registerSimPort(std::shared_ptr<SimBus> bus, SimPortOptions options)
{
    registerTransport(SimPortName, [bus = std::move(bus), options = std::move(options)]() {
        // Each created transport shares the bus and, through the copied shared_ptr, the same line
        // record.
        return std::make_unique<SimTransport>(bus, options);
    });
}

} // namespace elvor::sim
