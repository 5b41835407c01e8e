/*
 * Answers each frame the fake port receives, through answer(). Password frames are checked against
 * the two stored passwords and open a lock key. Read and write frames are logged and served from
 * the store. A read reply longer than one chunk is handed out in parts, which the link asks for
 * again by continuation subcodes. The clock is frozen so every time read gives the same result.
 * pending_ holds the last read's whole reply until its parts are fetched.
 */
#pragma once

#include "link/DeviceCommands.h"
#include "link/FakeTransport.h"
#include "link/LinkInterfaces.h"
#include "model/Bytes.h"
#include "model/PkTime.h"
#include "sim/ObjectStore.h"
#include "sim/SimClock.h"
#include "sim/content/SimContent.h"

#include <QtEndian>
#include <map>

// A device for view tests: the link's requests over a fake port are answered from a virtual
// device's object store (the content the views read, for either profile), with the identity
// texts, the clock and passwords added here. Every request is logged so a test can say what was
// (or was not) sent.
class ViewTestDevice {
public:
    // One logged read or write request; data stays empty for reads, even when the read carried
    // parameters.
    struct Request {
        bool write = false;
        quint8 code = 0;
        quint32 subcode = 0;    // without the stream bit
        bool stream = false;
        QByteArray data;        // written bytes
    };

    // Return codes this device puts in error replies, besides an object's own notPresent and
    // writeLock codes.
    static constexpr quint8 Undefined = 0xFF;   // no such object at all
    static constexpr quint8 NotWritable = 0xFE;

    FakeLinkFixture fixture;
    elvor::DeviceCommands commands{fixture.link};
    elvor::sim::SimClock clock;
    elvor::sim::ObjectStore store;
    QList<Request> log;
    QByteArray userPassword = "1234";
    QByteArray metroPassword = "4321";

    explicit ViewTestDevice(elvor::sim::Profile profile = elvor::sim::Profile::Elvor29, bool withContent = true)
    {
        // Frozen so that time texts are fixed; tests move the clock forward with clock.advance.
        clock.freeze(QDateTime(QDate(2024, 3, 14), QTime(10, 37, 12)));
        if (withContent)
            elvor::sim::installViewObjects(store, profile, clock);
        store.setText(elvor::XElvor, 0x20000000, {"Výrobní číslo", "Typ", "Verze"});
        store.setText(elvor::XElvor, 0x30000000, {"12345678", "TYP820 311", "2.31/29"});
        store.setText(elvor::XElvor, 0x38000000, {"lib core 1.2", "lib gas 3.4"});
        store.setText(elvor::XElvor, 0x10000000, {"Kotelna Jih", "okruh 1: pára"});
        // The time object is read through the clock, so an advance shows in the next read; the
        // reply is the clock's time as one 32-bit PkTime value.
        store.define(elvor::XTime, 0).read = [this](const elvor::sim::ReadArgs &) {
            QByteArray out;
            elvor::appendU32(out, elvor::DateTimeToPkTime(clock.now()));
            return out;
        };
        fixture.port->responder = [this](const QByteArray &request) { return answer(request); };
        commands.setPasswordPrompt(&passwords_);
    }

    // Counts logged requests by direction, code and subcode. Subcodes are stored without the
    // stream bit, so stream reads and plain reads of one object count together.
    int count(bool write, quint8 code, quint32 subcode) const
    {
        int n = 0;
        for (const Request &r : log)
            n += r.write == write && r.code == code && r.subcode == subcode;
        return n;
    }
    int writes() const
    {
        int n = 0;
        for (const Request &r : log)
            n += r.write;
        return n;
    }
    // The object's bytes as the device holds them now.
    QByteArray bytes(quint8 code, quint32 subcode) const { return store.bytes(code, subcode); }

private:
    // Picks the password by the return code: the metro password only for RcMetroPassword, and the
    // user password for any other code.
    struct Passwords : elvor::PasswordPrompt {
        ViewTestDevice *device;
        explicit Passwords(ViewTestDevice *d) : device(d) {}
        bool unlock(int rc, elvor::DeviceCommands &commands) override
        {
            const bool metro = rc == elvor::RcMetroPassword;
            return commands.sendPassword(metro ? device->metroPassword : device->userPassword,
                                         metro ? elvor::MetroPasswordSubcode : elvor::UserPasswordSubcode);
        }
    };

    // A read whose subcode has top byte 0x7E asks for the rest of pending_, and its low bits give
    // the offset; each reply carries at most kChunk bytes.
    static constexpr quint32 kContinuationBase = 0x7E000000u;
    static constexpr int kChunk = 200;

    QByteArray answer(const QByteArray &request)
    {
        // A frame shorter than 13 bytes has no room for the fields read below. C is at index 4, CI
        // at 6, the subcode is in the four little-endian bytes from index 7, and data runs from
        // index 11 up to the last two bytes. A 17-byte frame thus carries 4 data bytes.
        if (request.size() < 13 || quint8(request.at(0)) != 0x68)
            return QByteArray(1, char(0xE5));   // a short frame (NKE)
        const quint8 c = quint8(request.at(4));
        const quint8 ci = quint8(request.at(6));
        const quint32 rawSub = qFromLittleEndian<quint32>(request.constData() + 7);
        const QByteArray data = request.mid(11, request.size() - 13);

        if (ci == 0xD3) {   // password
            const bool metro = rawSub == elvor::MetroPasswordSubcode;
            if (data != (metro ? metroPassword : userPassword))
                return errorReply(0, metro ? elvor::RcMetroPassword : elvor::RcPassword);
            // A matching password opens key 12 (metro) or key 13 (user). writeLock values are
            // looked up under the same keys, so only a lock of 12 or 13 can be opened here.
            unlocked_[metro ? 12 : 13] = true;
            return QByteArray(1, char(0xE5));
        }
        // For example, a CI of 0xCA gives code 10.
        const quint8 code = quint8(ci - 0xC0);
        const bool write = (c & 0x70) == 0x40;
        // Continuation reads return before logging, so the log holds one entry per object read,
        // however many parts its reply takes.
        if (!write && (rawSub & 0xFF000000u) == kContinuationBase)
            return nextChunk(ci, int(rawSub - kContinuationBase));

        Request r;
        r.write = write;
        r.code = code;
        r.stream = (rawSub & elvor::StreamBit) != 0;
        r.subcode = rawSub & ~elvor::StreamBit;
        r.data = write ? data : QByteArray();
        // Logged before the object is looked up, so refused and failing requests are counted too.
        log.append(r);

        elvor::sim::SimObject *o = store.find(code, r.subcode);
        if (!o)
            return errorReply(0, Undefined);
        if (o->notPresent)
            return errorReply(0, o->notPresent);
        try {
            if (write) {
                // The writeLock code is both the key into unlocked_ and the error code sent while
                // the lock is closed; operator[] adds a false entry for a key not seen yet.
                if (o->writeLock && !unlocked_[o->writeLock])
                    return errorReply(0, o->writeLock);
                if (o->write) {
                    elvor::sim::WriteArgs args;
                    args.subcode = r.subcode;
                    args.data = data;
                    o->write(args);
                } else if (o->writable) {
                    o->bytes = data;
                } else {
                    return errorReply(0, NotWritable);
                }
                return QByteArray(1, char(0xE5));
            }
            elvor::sim::ReadArgs args;
            args.subcode = r.subcode;
            args.stream = r.stream;
            // The first four data bytes are skipped; the rest go to the read function as its
            // parameters.
            args.params = data.mid(4);
            // The whole reply is kept here; this call returns only its first part.
            pending_ = o->read ? o->read(args) : o->bytes;
        } catch (const elvor::sim::DeviceReturn &ret) {
            return errorReply(0, ret.code);
        }
        return nextChunk(ci, 0);
    }

    // Long objects travel in parts; the continuation value names the next part.
    QByteArray nextChunk(quint8 ci, int offset)
    {
        const QByteArray part = pending_.mid(offset, kChunk);
        const int next = offset + kChunk;
        // With 450 pending bytes: offset 0 sends 200 bytes and continuation 0x7E0000C8, offset 200
        // sends 200 and 0x7E000190, and offset 400 sends the last 50 with 0, which ends the
        // series.
        return longReply(0, ci, next < pending_.size() ? kContinuationBase + quint32(next) : 0, part);
    }

    Passwords passwords_{this};
    // Keys opened by correct passwords; they stay open for the life of the device.
    std::map<int, bool> unlocked_;
    QByteArray pending_;
};
