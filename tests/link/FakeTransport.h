#pragma once

#include "link/DeviceLink.h"
#include "link/LinkError.h"
#include "transport/Transport.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <deque>
#include <functional>

// A byte-level fake port: every write is recorded and answered by a responder (or the next
// scripted answer); reads return what is queued at once, so a silent device costs no time.
class FakeTransport final : public elvor::Transport {
public:
    struct Lines {
        bool rts;
        bool dtr;
    };
    using Responder = std::function<QByteArray(const QByteArray &request)>;

    std::deque<QByteArray> script;       // one answer per write, used when no responder is set
    Responder responder;
    QList<QByteArray> writes;
    QList<Lines> lineLog;                // (rts, dtr) after each pair of line calls
    QList<int> readTimeouts;             // the timeout of every read, in order
    QList<int> idleTimes;                // what every idle() was given
    int idleCalls = 0;
    int purges = 0;
    int opens = 0;
    int drains = 0;
    // Not empty: the port is gone, as an adapter pulled out. A write throws this reason and
    // closes the port; opening it again puts it back.
    QString writeFailure;

    void open(const elvor::PortSettings &) override
    {
        ++opens;
        open_ = true;
        writeFailure.clear();
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void purge() override
    {
        ++purges;
        pending_.clear();
    }
    void write(const QByteArray &bytes) override
    {
        if (!writeFailure.isEmpty()) {
            open_ = false;
            throw elvor::LinkError(writeFailure);
        }
        writes.append(bytes);
        if (responder)
            pending_ += responder(bytes);
        else if (!script.empty()) {
            pending_ += script.front();
            script.pop_front();
        }
    }
    void drain() override { ++drains; }
    QByteArray read(qsizetype n, int timeoutMs) override
    {
        readTimeouts.append(timeoutMs);
        const QByteArray out = pending_.left(n);
        pending_.remove(0, out.size());
        return out;
    }
    void setRts(bool on) override { rts_ = on; }
    void setDtr(bool on) override
    {
        lineLog.append({rts_, on});
    }
    void idle(int ms) override
    {
        ++idleCalls;
        idleTimes.append(ms);
    }

private:
    bool open_ = false;
    bool rts_ = false;
    QByteArray pending_;
};

// A port that refuses to open, as a converter unplugged since the settings were saved.
class RefusingTransport final : public elvor::Transport {
public:
    void open(const elvor::PortSettings &s) override
    {
        throw elvor::LinkError(QStringLiteral("Port  %1  nelze otevřít").arg(s.name));
    }
    void close() override {}
    bool isOpen() const override { return false; }
    void purge() override {}
    void write(const QByteArray &) override {}
    QByteArray read(qsizetype, int) override { return {}; }
    void setRts(bool) override {}
    void setDtr(bool) override {}
    void idle(int) override {}
};

// Registers a FakeTransport under the port name "FAKE" and opens a link on it.
struct FakeLinkFixture {
    FakeTransport *port = nullptr;
    elvor::DeviceLink link;

    explicit FakeLinkFixture(quint8 retries = 3)
    {
        elvor::registerTransport(QStringLiteral("FAKE"), [this] {
            auto t = std::make_unique<FakeTransport>();
            port = t.get();
            return t;
        });
        link.portSettings().name = QStringLiteral("FAKE");
        link.setMaxRetransmission(retries);
        link.openPort();
    }
    ~FakeLinkFixture() { elvor::unregisterTransport(QStringLiteral("FAKE")); }
};

// A device reply as a long frame: 68 L L 68 C A CI continuation payload FCS 16. The 11-bit
// length goes into the low bits of C.
inline QByteArray longReply(quint8 address, quint8 ci, quint32 continuation, const QByteArray &payload,
                            quint8 c = 0x08)
{
    QByteArray userData(4, '\0');
    qToLittleEndian(continuation, userData.data());
    userData += payload;
    const int l = 3 + static_cast<int>(userData.size());
    QByteArray f;
    f.append(char(0x68)).append(char(l & 0xFF)).append(char(l & 0xFF)).append(char(0x68));
    f.append(char((c & 0xF8) | ((l >> 8) & 7))).append(char(address)).append(char(ci)).append(userData);
    quint8 sum = 0;
    for (qsizetype i = 4; i < f.size(); ++i)
        sum = static_cast<quint8>(sum + static_cast<quint8>(f.at(i)));
    f.append(char(sum)).append(char(0x16));
    return f;
}

// An error reply carrying a return code and an optional text (with its terminating zero when
// zeroEnded).
inline QByteArray errorReply(quint8 address, quint8 rc, const QByteArray &text = {}, bool zeroEnded = true)
{
    QByteArray payload(1, char(rc));
    payload += text;
    if (!text.isEmpty() && zeroEnded)
        payload += '\0';
    return longReply(address, 0x70, 0, payload);
}

inline quint32 subcodeOf(const QByteArray &request)
{
    return qFromLittleEndian<quint32>(request.constData() + 7);
}
