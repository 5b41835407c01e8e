#pragma once

#include "views/ViewTestDevice.h"

#include "model/OperatingTimes.h"
#include "sim/content/ViewBytes.h"

#include <deque>
#include <map>

// The view test device with what the sums, maxima, operating-time and display tests need beside
// it: objects that fail with a chosen return code for their next requests, objects replaced by
// replies of a chosen length, and the requests as lists.
//
// Objects whose own subcode has bit 31 set (the format codes of the sums, 0x84000000) are served
// as themselves: on the wire such a read looks like the text form of the subcode without the bit,
// and a device tells them apart by its own table.
struct ViewSim : ViewTestDevice {
    // (code, subcode) -> return codes for the next requests of that object, one per request.
    std::map<std::pair<quint8, quint32>, std::deque<quint8>> failures;

    explicit ViewSim(elvor::sim::Profile profile) : ViewTestDevice(profile)
    {
        inner_ = fixture.port->responder;
        fixture.port->responder = [this](const QByteArray &request) { return answer(request); };
    }

    elvor::PkTime clockPk() const { return elvor::DateTimeToPkTime(clock.now()); }

    void failNext(quint8 code, quint32 subcode, quint8 returnCode, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            failures[{code, subcode}].push_back(returnCode);
    }
    // Replaces an object by fixed bytes (a reply of a chosen length), writable as plain bytes.
    void setBytes(quint8 code, quint32 subcode, const QByteArray &bytes)
    {
        store.define(code, subcode) = elvor::sim::SimObject{};
        store.setBytes(code, subcode, bytes, true);
    }

    // The writes the device took, in order (a write refused for a password and sent again after
    // it appears once). writes() of the device counts every write that was sent.
    QList<Request> writeRequests() const { return accepted_; }
    // The subcodes of the reads of one command in order, with the stream bit of text reads.
    QList<quint32> readSubcodes(quint8 code) const
    {
        QList<quint32> out;
        for (const Request &r : log)
            if (r.code == code && !r.write)
                out.append(r.subcode | (r.stream ? elvor::StreamBit : 0));
        return out;
    }

private:
    FakeTransport::Responder inner_;
    QList<Request> accepted_;

    QByteArray answer(const QByteArray &request)
    {
        if (request.size() < 13 || quint8(request.at(0)) != 0x68)
            return inner_(request);
        const quint8 c = quint8(request.at(4));
        const quint8 ci = quint8(request.at(6));
        const quint8 code = quint8(ci - 0xC0);
        const quint32 raw = subcodeOf(request);
        const bool write = (c & 0x70) == 0x40;
        // An object whose own subcode has bit 31 is that object, not a text form.
        const bool ownSubcode = !write && (raw & elvor::StreamBit) && store.find(code, raw);
        const quint32 sub = ownSubcode ? raw : raw & ~elvor::StreamBit;
        const bool stream = !ownSubcode && (raw & elvor::StreamBit);
        if (ci < 0xC0 || ci == 0xD3 || (!write && (raw & 0xFF000000u) == 0x7E000000u))
            return inner_(request);   // passwords and continuations

        auto f = failures.find({code, sub});
        if (f != failures.end() && !f->second.empty()) {
            const quint8 rc = f->second.front();
            f->second.pop_front();
            log.append(Request{write, code, sub, stream, {}});
            return errorReply(0, rc);
        }
        if (ownSubcode) {
            log.append(Request{false, code, raw, false, {}});
            return longReply(0, ci, 0, store.bytes(code, raw));
        }
        const QByteArray reply = inner_(request);
        if (write && reply == QByteArray(1, char(0xE5)))
            accepted_.append(log.constLast());
        return reply;
    }
};

// Operating-time counters as the device's object holds them (little-endian 32-bit values).
inline QByteArray counterBytes(const QList<quint32> &values)
{
    QByteArray out;
    for (quint32 v : values)
        elvor::sim::viewbytes::appendU32(out, v);
    return out;
}

// The counters the device holds now, read past the link.
inline QList<quint32> deviceCounters(ViewSim &sim)
{
    return elvor::decodeOperatingTimes(sim.store.bytes(elvor::XTime, elvor::OperatingTimesSubcode));
}
