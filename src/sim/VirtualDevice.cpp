/*
 * Emulates one bus device answering request frames: short frames end the session or return a plain
 * identification record, and long frames whose CI lies in the command range read or write objects
 * kept in store_. Data too long for one reply is served in parts that the PC fetches by repeating
 * the request with the continuation value; a write of full blocks is joined until a shorter block
 * comes; an empty write to a command object or archive block is polled step by step before it
 * runs. transfer_ holds the one operation in progress, and retryFrame_ and retryReply_ replay the
 * last transfer step when the PC repeats a frame. Content, identity, clock, password and workload
 * objects are installed at construction.
 */
#include "sim/VirtualDevice.h"

#include "sim/content/ArchiveContent.h"

#include "sim/DeviceFrames.h"
#include "sim/DeviceTime.h"
#include "sim/IdentityObjects.h"
#include "sim/content/ConfigContent.h"
#include "sim/content/SimContent.h"

#include <exception>

namespace elvor::sim {

namespace {

// Bit 31 of a Subcode asks for the stream form of an object; bit 25 marks a write that wants a
// confirmation.
constexpr quint32 StreamBit = 0x80000000u;
constexpr quint32 ConfirmBit = 0x02000000u;
// CIs 0xC0 to 0xDA (CodeCount of them) map to command codes 0 to 26.
constexpr quint8 FirstCi = 0xC0;
constexpr quint8 CodeCount = 27;
constexpr quint8 ReadFunction = 0x60;
constexpr quint8 WriteFunction = 0x40;
constexpr quint8 PasswordCode = 19;
constexpr quint8 ClockCode = 22;
constexpr quint8 FirmwareCode = 23;
constexpr quint8 WorkloadCode = 26;
constexpr quint32 LastClockSettingSubcode = 0x40000000u;
constexpr quint32 MetroPasswordSubcode = 0x40000000u;
constexpr quint32 PasswordChangeStep = 0x01000000u;
constexpr quint8 VariableDataCi = 0x72;
// A block of this size or more announces that more blocks follow.
constexpr qsizetype FullBlock = 255;
// Firmware images are the longest objects written; anything beyond this is refused.
constexpr qsizetype MaxJoinedWrite = 16 * 1024 * 1024;
// The longest payload a reply may carry, four bytes short of the frame's user data.
constexpr int MaxReplyPayload = DeviceFrames::MaxUserData - 4;

bool isArchiveBlock(quint8 code)
{
    return code >= 2 && code <= 5;
}

QByteArray u32Bytes(quint32 v)
{
    QByteArray b;
    DeviceFrames::appendU32(b, v);
    return b;
}

} // namespace

VirtualDevice::VirtualDevice(quint8 address, Profile profile) : VirtualDevice(address, profile, QDateTime()) {}

VirtualDevice::VirtualDevice(quint8 address, Profile profile, const QDateTime &frozenAt)
    : address_(address), profile_(profile), passwords_(profile), serial_(defaultSerial(profile, address)),
      firmware_(profile)
{
    // An invalid time leaves the clock running from the PC's time.
    if (frozenAt.isValid())
        clock_.freeze(frozenAt);
    installViewObjects(store_, profile_, clock_);
    installConfigObjects(store_, profile_, clock_);
    balanceFaults_ = installBalanceObjects(store_, profile_, clock_);
    analog_ = std::make_shared<AnalogBench>(profile_);
    analog_->install(store_);
    diagnostics_ = installDiagnosticObjects(store_, profile_, clock_);
    // An erase polled to its end empties the block's records.
    for (int block = 1; block <= 4; ++block) {
        // Codes 2 to 5 are the archive blocks 1 to 4; the erase runs when its polled operation
        // ends or is abandoned.
        SimObject &records = store_.define(static_cast<quint8>(1 + block), 0);
        records.command = [this, block] { eraseArchiveBlock(store_, block); };
    }
    // The engine's own objects last: identity, clock, workload and passwords are defined here.
    installEngineObjects();
    // Last, so the address goes into the line record whichever content defined it.
    putAddressInLineRecord();
}

void VirtualDevice::setAddress(quint8 address)
{
    address_ = address;
    putAddressInLineRecord();
}

bool VirtualDevice::useSerialLineRecord(int length)
{
    if (!installSerialLineRecord(store_, length))
        return false;
    putAddressInLineRecord();
    return true;
}

void VirtualDevice::putAddressInLineRecord()
{
    SimObject *o = store_.find(8, 0);
    if (!o)
        return;
    // A negative offset means the record has no address byte, and nothing is written.
    const int at = pcLineAddressOffset(o->bytes);
    if (at >= 0)
        o->bytes[at] = char(address_);
}

void VirtualDevice::followLineRecord()
{
    const SimObject *o = store_.find(8, 0);
    if (!o)
        return;
    const int at = pcLineAddressOffset(o->bytes);
    // Called after the PC writes code 8, Subcode 0, so a rewritten line record moves the device to
    // its new address.
    if (at >= 0)
        address_ = quint8(o->bytes[at]);
}

void VirtualDevice::setSerial(const QString &serial)
{
    serial_ = serial;
    setIdentitySerial(store_, profile_, serial_);
}

void VirtualDevice::setMaxReplyPayload(int bytes)
{
    // Example: 0 becomes 1, and a value above MaxReplyPayload becomes MaxReplyPayload.
    maxReplyPayload_ = qBound(1, bytes, MaxReplyPayload);
}

DeviceReturn VirtualDevice::failure(quint8 code, const QString &text) const
{
    QString message = text;
    // A caller's text wins; otherwise the code's default text is used, and codes without one get
    // none.
    if (message.isEmpty()) {
        switch (code) {
        case DeviceRc::WrongPassword: message = QStringLiteral("Chybné heslo"); break;
        case DeviceRc::ReadOnly: message = QStringLiteral("Objekt nelze zapisovat"); break;
        case DeviceRc::PasswordLength:
            message = passwords_.length() == 4 ? QStringLiteral("Heslo musí mít 4 znaky")
                                               : QStringLiteral("Heslo musí mít %1 znaků").arg(passwords_.length());
            break;
        case DeviceRc::PasswordMismatch: message = QStringLiteral("Potvrzení se liší od nového hesla"); break;
        case DeviceRc::BadData: message = QStringLiteral("Chybná délka dat"); break;
        case DeviceRc::BadRequest: message = QStringLiteral("Chybný požadavek"); break;
        case DeviceRc::Internal: message = QStringLiteral("Vnitřní chyba"); break;
        default: break;   // 10, 12, 13, 16: the program knows them by their number
        }
    }
    return DeviceReturn{code, store_.encodeText(message)};
}

QByteArray VirtualDevice::handleFrame(const QByteArray &frame)
{
    const auto request = DeviceFrames::parse(frame);
    if (!request || !hearsStation(request->a))
        return {};
    const bool broadcast = request->a == Broadcast;
    const QByteArray answer = request->isShort
        ? handleShort(request->c)
        : handleLong(frame, request->c, request->ci, request->userData, broadcast);
    // A broadcast is handled in full and may change state, but it is never answered.
    return broadcast ? QByteArray() : answer;
}

QByteArray VirtualDevice::errorReplyTo(const QByteArray &frame, quint8 returnCode) const
{
    // Without a long frame of at least 11 bytes the error reply carries Subcode 0.
    const quint32 subcode = frame.size() >= 11 && quint8(frame[0]) == DeviceFrames::LongStart
        ? DeviceFrames::readU32(frame, 7) : 0;
    return DeviceFrames::errorReply(address_, subcode, returnCode);
}

QByteArray VirtualDevice::handleShort(quint8 c)
{
    if ((c & 0x7F) == 0x40) {   // SND_NKE
        // Ends the session: the running operation is finished or dropped, passwords are locked and
        // the repeat cache empties.
        endSession();
        return DeviceFrames::ack();
    }
    switch (c) {
    case 0x53: case 0x73:   // SND_UD without data: nothing to take
    case 0x5A: case 0x7A:   // REQ_UD1: no class 1 data
        return DeviceFrames::ack();
    case 0x5B: case 0x7B:   // REQ_UD2
        return plainMbusAnswer();
    default:
        return {};
    }
}

QByteArray VirtualDevice::plainMbusAnswer()
{
    QByteArray d;
    quint32 id = 0;
    QString digits;
    for (const QChar ch : serial_) {
        if (ch.isDigit())
            digits.append(ch);
    }
    // The last eight digits of the serial become the ID's nibbles: "AB-12345678" gives 0x12345678,
    // "123" gives 0x123.
    for (const QChar ch : digits.right(8))
        id = id << 4 | quint32(ch.digitValue());
    DeviceFrames::appendU32(d, id);
    const quint16 maker = quint16(('Q' - 64) << 10 | ('V' - 64) << 5 | ('S' - 64));
    d.append(char(maker & 0xFF));
    d.append(char(maker >> 8));
    d.append(char(profile_ == Profile::Elvor20 ? 0x20 : 0x29));   // version
    d.append(char(0x04));                                        // medium: heat
    // The access number rises with every answer and goes out modulo 256.
    d.append(char(accessNumber_++));
    d.append(char(0));                                           // status
    d.append(char(0));                                           // signature
    d.append(char(0));
    return DeviceFrames::longFrame(DeviceFrames::ReplyControl, address_, VariableDataCi, d);
}

QByteArray VirtualDevice::handleLong(const QByteArray &frame, quint8 c, quint8 ci, const QByteArray &userData,
                                     bool broadcast)
{
    // Example: C 0x73 gives 0x70, neither function, so the frame is ignored; 0x68 gives 0x60, a
    // read.
    const quint8 function = c & 0x70;
    // Bits 0-2 of C carry length bits here, so only the MBus+ functions can be told apart.
    if (ci < FirstCi || ci >= FirstCi + CodeCount || (function != ReadFunction && function != WriteFunction))
        return {};
    currentCi_ = ci;
    const quint8 code = quint8(ci - FirstCi);
    // Too short to hold a Subcode: the operation in progress is dropped and the error reply
    // carries Subcode 0.
    if (userData.size() < 4) {
        abandonTransfer();
        const DeviceReturn r = failure(DeviceRc::BadRequest);
        return DeviceFrames::errorReply(address_, 0, r.code, r.text);
    }
    const quint32 subcode = DeviceFrames::readU32(userData, 0);

    // The PC repeats a request when it could not read the answer; inside a transfer the repeat
    // must not be taken for the next step.
    if (!retryFrame_.isEmpty() && frame == retryFrame_)
        return retryReply_;
    // Any other frame clears the cache, so only an immediate repeat is replayed.
    retryFrame_.clear();
    retryReply_.clear();

    bool transferStep = false;
    QByteArray answer;
    try {
        // An object the content defines for command 23 itself answers as any other object does.
        const quint32 plain = subcode & ~StreamBit;
        // The loader answers only when the content defines no object at the Subcode, with or
        // without the confirm bit.
        if (code == FirmwareCode && !store_.find(code, plain) && !store_.find(code, plain & ~ConfirmBit)) {
            // The loader keeps its own sequence; any other transfer ends here.
            abandonTransfer();
            transferStep = function == WriteFunction;
            answer = transferStep ? firmware_.write(address_, ci, subcode, userData.mid(4))
                                  : firmware_.read(address_, ci, subcode);
        } else {
            answer = function == ReadFunction ? handleRead(code, subcode, userData.mid(4), transferStep)
                                              : handleWrite(code, subcode, userData.mid(4), transferStep);
        }
    } catch (const DeviceReturn &r) {
        // Reset without running a pending command, unlike abandonTransfer().
        transfer_ = Transfer{};
        answer = DeviceFrames::errorReply(address_, subcode, r.code, r.text);
    } catch (const std::exception &e) {
        // A content handler failed: answer like a device with an internal fault instead of
        // taking the whole bus down.
        transfer_ = Transfer{};
        const DeviceReturn r = failure(DeviceRc::Internal,
                                       QStringLiteral("Vnitřní chyba: %1").arg(QString::fromUtf8(e.what())));
        answer = DeviceFrames::errorReply(address_, subcode, r.code, r.text);
    }
    // Only transfer steps are cached; a one-part read or a plain write is worked out afresh when
    // repeated.
    if (transferStep && !broadcast) {
        retryFrame_ = frame;
        retryReply_ = answer;
    }
    return answer;
}

QByteArray VirtualDevice::handleRead(quint8 code, quint32 subcode, const QByteArray &params, bool &transferStep)
{
    // A continuation repeats the code and parameters with the Subcode set to the continuation
    // value last sent.
    if (transfer_.kind == Transfer::Kind::Read && transfer_.code == code && transfer_.expected == subcode
        && transfer_.params == params) {
        transferStep = true;
        return nextReadPart();
    }
    abandonTransfer();
    // Parameters may be absent or 4 or 8 bytes long.
    if (params.size() != 0 && params.size() != 4 && params.size() != 8)
        throw failure(DeviceRc::BadRequest);
    // Some objects live at a Subcode whose top byte has bit 31 set (the sums' format codes at
    // 0x84000000): an object defined at exactly the requested Subcode wins over the stream form.
    quint32 s = subcode;
    const SimObject *o = store_.findExact(code, subcode);
    if (!o) {
        s = subcode & ~StreamBit;
        o = store_.find(code, s);
    }
    if (!o)
        throw failure(DeviceRc::NotPresent);
    if (o->notPresent)
        throw failure(o->notPresent);
    Transfer t;
    t.kind = Transfer::Kind::Read;
    t.code = code;
    t.subcode = s;
    t.params = params;
    t.recordSize = o->recordSize;
    if (o->read) {
        ReadArgs args;
        args.subcode = s;
        args.params = params;
        // Example: a request at 0x80000016 with nothing defined there reads the object at 0x16
        // with stream set.
        args.stream = s != subcode;
        t.data = o->read(args);
    } else {
        t.data = o->bytes;
    }
    transfer_ = std::move(t);
    QByteArray part = nextReadPart();
    // When the whole data fitted into the first part the transfer is already reset and the reply
    // is no step.
    transferStep = transfer_.kind != Transfer::Kind::None;
    return part;
}

QByteArray VirtualDevice::nextReadPart()
{
    Transfer &t = transfer_;
    // Records are kept whole as long as one fits into the longest frame.
    const bool byRecord = t.recordSize > 0 && t.recordSize <= MaxReplyPayload;
    qsizetype take = maxReplyPayload_;
    if (byRecord) {
        // Example: maxReplyPayload_ 25 and 10-byte records give 20 bytes a part; a record longer
        // than maxReplyPayload_ still goes whole, one to a part.
        take = qMax(1, maxReplyPayload_ / t.recordSize) * t.recordSize;
        if (take > MaxReplyPayload)
            take = (MaxReplyPayload / t.recordSize) * t.recordSize;
    }
    take = qMin(take, t.data.size() - t.offset);
    const QByteArray part = t.data.mid(t.offset, take);
    t.offset += take;
    quint32 continuation = 0;
    if (t.offset < t.data.size())
        continuation = byRecord ? quint32(t.offset / t.recordSize + 1) : quint32(t.offset);
    if (continuation)
        t.expected = continuation;
    else
        t = Transfer{};
    return DeviceFrames::reply(address_, currentCi_, continuation, part);
}

QByteArray VirtualDevice::handleWrite(quint8 code, quint32 subcode, const QByteArray &data, bool &transferStep)
{
    if (transfer_.kind == Transfer::Kind::Write && transfer_.code == code && transfer_.expected == subcode) {
        transferStep = true;
        if (transfer_.data.size() + data.size() > MaxJoinedWrite)
            throw failure(DeviceRc::BadData);
        transfer_.data.append(data);
        // Example: blocks of 255, 255 and 10 bytes go at the object's Subcode, then 1, then 2; the
        // first two are answered with continuations 1 and 2, the last is joined, written and
        // acknowledged. Data of exactly 510 bytes ends with an empty block at 2.
        if (data.size() >= FullBlock) {
            transfer_.expected += 1;
            return DeviceFrames::reply(address_, currentCi_, transfer_.expected, {});
        }
        completeWrite();
        return DeviceFrames::ack();
    }
    if (transfer_.kind == Transfer::Kind::Command && transfer_.code == code && transfer_.expected == subcode
        && data.isEmpty()) {
        transferStep = true;
        return nextCommandStep();
    }
    abandonTransfer();

    const quint32 s = subcode & ~StreamBit;
    SimObject *o = store_.find(code, s);
    // Objects that want a confirmation live at their Subcode without bit 25; the first write
    // comes with the bit set and is answered 10, the confirmed one comes without it.
    bool askConfirm = false;
    // Example: with a confirm object at 0x10, a write at 0x02000010 passes the password check and
    // is answered Confirm; the same write at 0x10 is carried out.
    if (s & ConfirmBit) {
        if (!o) {
            SimObject *plain = store_.find(code, s & ~ConfirmBit);
            if (plain && plain->confirm) {
                o = plain;
                askConfirm = true;
            }
        } else {
            askConfirm = o->confirm;
        }
    }
    if (!o)
        throw failure(DeviceRc::NotPresent);
    if (o->notPresent)
        throw failure(o->notPresent);
    // The refusal carries the object's lock code itself.
    if (!passwords_.allows(o->writeLock, clock_.now()))
        throw failure(o->writeLock);
    if (askConfirm)
        throw failure(DeviceRc::Confirm);

    // An empty write to a command object or an archive block starts a polled operation instead of
    // writing.
    if (data.isEmpty() && (o->command || isArchiveBlock(code))) {
        Transfer t;
        t.kind = Transfer::Kind::Command;
        t.code = code;
        t.subcode = s;
        // Continuation values move with the records erased, so the PC's progress, which is
        // given the block's record count, fills up as the operation runs.
        qsizetype records = 0;
        if (o->recordSize > 0) {
            try {
                records = (o->read ? o->read(ReadArgs{s, {}, false}) : o->bytes).size() / o->recordSize;
            } catch (const DeviceReturn &) {
                records = 0;
            }
        }
        const qsizetype polls = qMax(1, erasePolls_);
        // Example: 10 records over 4 polls give steps of 3 and continuations 3, 6, 9, 12; no
        // records still give steps of 1.
        t.stepSize = quint32(qMax<qsizetype>(1, (records + polls - 1) / polls));
        transfer_ = std::move(t);
        QByteArray answer = nextCommandStep();
        transferStep = transfer_.kind != Transfer::Kind::None;
        return answer;
    }
    // Neither a write handler nor a writable buffer: the object is read-only.
    if (!o->write && !o->writable)
        throw failure(DeviceRc::ReadOnly);

    Transfer t;
    t.kind = Transfer::Kind::Write;
    t.code = code;
    t.subcode = s;
    t.data = data;
    transfer_ = std::move(t);
    if (data.size() >= FullBlock) {
        transferStep = true;
        transfer_.expected = 1;
        return DeviceFrames::reply(address_, currentCi_, transfer_.expected, {});
    }
    completeWrite();
    return DeviceFrames::ack();
}

void VirtualDevice::completeWrite()
{
    // The transfer is reset before the handler runs, so a throwing handler leaves no half-done
    // operation behind.
    Transfer t = std::move(transfer_);
    transfer_ = Transfer{};
    SimObject *o = store_.find(t.code, t.subcode);
    if (!o)
        throw failure(DeviceRc::NotPresent);
    if (o->write) {
        WriteArgs args;
        args.subcode = t.subcode;
        args.data = std::move(t.data);
        o->write(args);
    } else {
        o->bytes = std::move(t.data);
    }
    if (t.code == 8 && t.subcode == 0)
        followLineRecord();
}

QByteArray VirtualDevice::nextCommandStep()
{
    Transfer &t = transfer_;
    t.step += 1;
    // Example with erasePolls_ 4: calls 1 to 4 answer with continuations, the fifth runs the
    // command and answers 0; with erasePolls_ 0 the first call runs it.
    if (t.step > erasePolls_) {
        const quint8 code = t.code;
        const quint32 subcode = t.subcode;
        t = Transfer{};
        SimObject *o = store_.find(code, subcode);
        // An archive block without a command ends with nothing done.
        if (o && o->command)
            o->command();
        return DeviceFrames::reply(address_, currentCi_, 0, {});
    }
    t.expected = quint32(t.step) * t.stepSize;
    return DeviceFrames::reply(address_, currentCi_, t.expected, {});
}

void VirtualDevice::abandonTransfer()
{
    // A started operation runs to its end even when the PC stops polling.
    if (transfer_.kind == Transfer::Kind::Command) {
        const quint8 code = transfer_.code;
        const quint32 subcode = transfer_.subcode;
        transfer_ = Transfer{};
        SimObject *o = store_.find(code, subcode);
        if (o && o->command) {
            try {
                o->command();
            } catch (...) {
                // Nobody is waiting for the outcome any more.
            }
        }
        return;
    }
    transfer_ = Transfer{};
}

void VirtualDevice::endSession()
{
    abandonTransfer();
    passwords_.lock();
    retryFrame_.clear();
    retryReply_.clear();
}

void VirtualDevice::installEngineObjects()
{
    installIdentityObjects(store_, profile_, serial_);

    const QDateTime start = clock_.now();
    // The last clock setting and the password changes start 3, 42 and 400 days before
    // construction.
    lastClockSetting_ = start.addDays(-3);
    passwords_.setLastChange(PasswordLevel::User, start.addDays(-42));
    passwords_.setLastChange(PasswordLevel::Metrological, start.addDays(-400));

    SimObject &clock = store_.define(ClockCode, 0);
    // The text form names the clock, as the names of the operating times name their counters.
    clock.read = [this](const ReadArgs &a) {
        return a.stream ? store_.encodeText(QStringLiteral("Datum a čas")) : u32Bytes(packDeviceTime(clock_.now()));
    };
    clock.write = [this](const WriteArgs &args) {
        if (args.data.size() != 4)
            throw failure(DeviceRc::BadData);
        const QDateTime t = unpackDeviceTime(DeviceFrames::readU32(args.data, 0));
        if (!t.isValid())
            throw failure(DeviceRc::BadData, QStringLiteral("Neplatný čas"));
        // The jump is measured from the clock's time before the write, so passwords_ learns how
        // far the clock moved.
        const QDateTime before = clock_.now();
        clock_.set(t);
        passwords_.clockShifted(before.secsTo(t));
        lastClockSetting_ = t;
    };
    // Setting the clock needs the user password (the broadcast time setting sends it first).
    clock.writeLock = DeviceRc::UserPassword;
    store_.define(ClockCode, LastClockSettingSubcode).read = [this](const ReadArgs &) {
        return u32Bytes(packDeviceTime(lastClockSetting_));
    };

    store_.define(WorkloadCode, 0).read = [this](const ReadArgs &) { return workloadRecord(); };

    installPasswordObjects();
}

void VirtualDevice::installPasswordObjects()
{
    for (const PasswordLevel level : {PasswordLevel::User, PasswordLevel::Metrological}) {
        // The metrological password's objects sit at bit 30 of the Subcode, the user's at 0; each
        // level has an entry object and, 0x01000000 above it, a change object.
        const quint32 base = level == PasswordLevel::User ? 0 : MetroPasswordSubcode;
        const auto state = [this, level](const ReadArgs &) {
            // Both objects read as the packed time of the last change followed by the level's
            // change state.
            QByteArray b = u32Bytes(packDeviceTime(passwords_.lastChange(level)));
            DeviceFrames::appendU32(b, passwords_.changeState(level));
            return b;
        };
        SimObject &entry = store_.define(PasswordCode, base);
        entry.read = state;
        entry.write = [this, level](const WriteArgs &args) {
            if (passwords_.enter(level, args.data, clock_.now()) != DevicePasswords::Outcome::Accepted)
                throw failure(DeviceRc::WrongPassword);
        };
        SimObject &change = store_.define(PasswordCode, base + PasswordChangeStep);
        change.read = state;
        change.write = [this, level](const WriteArgs &args) {
            // Each write is one step of the change; the outcome picks the error code.
            switch (passwords_.changeStep(level, args.data, clock_.now())) {
            case DevicePasswords::Outcome::Accepted: return;
            case DevicePasswords::Outcome::Wrong: throw failure(DeviceRc::WrongPassword);
            case DevicePasswords::Outcome::BadLength: throw failure(DeviceRc::PasswordLength);
            case DevicePasswords::Outcome::Mismatch: throw failure(DeviceRc::PasswordMismatch);
            }
        };
    }
}

QByteArray VirtualDevice::workloadRecord()
{
    // Loads in hundredths of a percent of a measuring period of 10000 (divisor 100); they wander
    // a little from read to read and the idle share takes the rest.
    const auto jitter = [this](int base, int spread) {
        workloadSeed_ = workloadSeed_ * 1664525u + 1013904223u;
        // A linear congruential step; bits 16 and up give a value from base - spread to base +
        // spread.
        return base + int((workloadSeed_ >> 16) % quint32(2 * spread + 1)) - spread;
    };
    const int application = jitter(1800, 600);
    const int serial = jitter(700, 300);
    const int converter = jitter(1200, 250);
    const int i2c = jitter(300, 120);
    const int user = jitter(250, 150);
    // Idle is at least 10000 - 2400 - 1000 - 1450 - 420 - 400 = 4330, so it never goes negative.
    const int idle = 10000 - application - serial - converter - i2c - user;
    const quint16 loads[6] = {quint16(application), quint16(serial), quint16(idle),
                              quint16(converter), quint16(i2c), quint16(user)};
    // Layout: packed time, the period, the six loads as 16-bit values low byte first in the order
    // application, serial, idle, converter, i2c, user, then their maxima in the same order, 32
    // bytes in all.
    QByteArray r = u32Bytes(packDeviceTime(clock_.now()));
    DeviceFrames::appendU32(r, 10000);
    for (int i = 0; i < 6; ++i) {
        // The maxima persist from read to read for the life of the device.
        workloadMax_[i] = qMax(workloadMax_[i], loads[i]);
        r.append(char(loads[i] & 0xFF));
        r.append(char(loads[i] >> 8));
    }
    for (int i = 0; i < 6; ++i) {
        r.append(char(workloadMax_[i] & 0xFF));
        r.append(char(workloadMax_[i] >> 8));
    }
    return r;
}

} // namespace elvor::sim
