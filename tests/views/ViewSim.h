#pragma once

#include "link/FakeTransport.h"

#include "link/DeviceCommands.h"
#include "sim/ObjectStore.h"
#include "sim/SimClock.h"
#include "sim/content/SimContent.h"

#include <QDateTime>
#include <QtEndian>
#include <deque>
#include <map>

// A virtual device of either profile behind the fake port: the device content of the views
// (installViewObjects) and the clock, answered frame by frame. Requests are logged, and any
// object can be made to fail with a return code for its next requests.
struct ViewSim {
    struct Request {
        quint8 code;
        quint32 subcode;    // without the stream bit
        bool stream;
        bool write;
        QByteArray data;
    };

    elvor::sim::SimClock clock;
    elvor::sim::ObjectStore store;
    FakeLinkFixture fixture;
    elvor::DeviceCommands commands{fixture.link};
    QList<Request> log;
    // (code, subcode) -> return codes for the next requests of that object, one per request.
    std::map<std::pair<quint8, quint32>, std::deque<quint8>> failures;

    static QDateTime defaultStart() { return QDateTime(QDate(2024, 3, 14), QTime(10, 37, 12)); }

    explicit ViewSim(elvor::sim::Profile profile, int codePage = 1250)
    {
        clock.freeze(defaultStart());
        store.setCodePage(codePage);
        elvor::sim::installViewObjects(store, profile, clock);
        store.define(elvor::XTime, 0).read = [this](const elvor::sim::ReadArgs &) {
            QByteArray out(4, '\0');
            qToLittleEndian(clockPk(), out.data());
            return out;
        };
        fixture.port->responder = [this](const QByteArray &request) { return answer(request); };
    }

    quint32 clockPk() const
    {
        const QDateTime t = clock.now();
        const QDate d = t.date();
        const QTime h = t.time();
        return quint32(d.year() - 2000) << 26 | quint32(d.month()) << 22 | quint32(d.day()) << 17
            | quint32(h.hour()) << 12 | quint32(h.minute()) << 6 | quint32(h.second());
    }

    void failNext(quint8 code, quint32 subcode, quint8 returnCode, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            failures[{code, subcode}].push_back(returnCode);
    }
    // Replaces an object by fixed bytes (a reply of a chosen length).
    void setBytes(quint8 code, quint32 subcode, const QByteArray &bytes)
    {
        store.define(code, subcode) = elvor::sim::SimObject{};
        store.setBytes(code, subcode, bytes, true);
    }

    QList<Request> requestsOf(quint8 code) const
    {
        QList<Request> out;
        for (const Request &r : log)
            if (r.code == code)
                out.append(r);
        return out;
    }
    QList<Request> writes() const
    {
        QList<Request> out;
        for (const Request &r : log)
            if (r.write)
                out.append(r);
        return out;
    }
    // The subcodes of the reads, in order (stream bit included for text reads).
    QList<quint32> readSubcodes(quint8 code) const
    {
        QList<quint32> out;
        for (const Request &r : log)
            if (r.code == code && !r.write)
                out.append(r.subcode | (r.stream ? elvor::StreamBit : 0));
        return out;
    }

private:
    QByteArray pending_;       // the rest of a long object, served in parts
    quint32 pendingToken_ = 0;

    QByteArray answer(const QByteArray &request)
    {
        if (request.isEmpty() || quint8(request.at(0)) != 0x68 || request.size() < 13)
            return QByteArray(1, char(0xE5));
        const quint8 c = quint8(request.at(4));
        const quint8 ci = quint8(request.at(6));
        const quint32 raw = subcodeOf(request);
        const bool write = (c & 0x70) == 0x40;
        if (!write && pendingToken_ != 0 && raw == pendingToken_)
            return part(ci);

        Request r{quint8(ci - 0xC0), raw & ~elvor::StreamBit, (raw & elvor::StreamBit) != 0, write,
                  write ? request.mid(11, request.size() - 13) : QByteArray()};
        // An object whose own subcode has bit 31 (the sums' format codes, 0x84000000) is that
        // object, not the text form of the subcode without it.
        if (r.stream && store.find(r.code, raw)) {
            r.subcode = raw;
            r.stream = false;
        }
        log.append(r);
        auto f = failures.find({r.code, r.subcode});
        if (f != failures.end() && !f->second.empty()) {
            const quint8 rc = f->second.front();
            f->second.pop_front();
            return errorReply(0, rc);
        }
        elvor::sim::SimObject *o = store.find(r.code, r.subcode);
        if (!o)
            return errorReply(0, 16);
        if (o->notPresent)
            return errorReply(0, o->notPresent);
        try {
            if (write) {
                if (!o->writable)
                    return errorReply(0, 2);
                if (o->write)
                    o->write(elvor::sim::WriteArgs{r.subcode, r.data});
                else
                    o->bytes = r.data;
                return QByteArray(1, char(0xE5));
            }
            elvor::sim::ReadArgs args;
            args.subcode = r.subcode;
            args.stream = r.stream;
            pending_ = o->read ? o->read(args) : o->bytes;
        } catch (const elvor::sim::DeviceReturn &ret) {
            return errorReply(0, ret.code);
        }
        return part(ci);
    }

    // Objects longer than one part travel in parts of 200 bytes with a continuation value.
    QByteArray part(quint8 ci)
    {
        const QByteArray now = pending_.left(200);
        pending_.remove(0, now.size());
        pendingToken_ = pending_.isEmpty() ? 0 : 0x7E000000u + quint32(pending_.size());
        return longReply(0, ci, pendingToken_, now);
    }
};
