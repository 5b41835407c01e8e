#pragma once

#include "sim/AnalogBench.h"
#include "sim/DevicePasswords.h"
#include "sim/content/BalanceContent.h"
#include "sim/ObjectStore.h"
#include "sim/SimClock.h"
#include "sim/content/DiagnosticContent.h"
#include "sim/content/FirmwareContent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

namespace elvor::sim {

// One virtual ELVOR device: a station address, a profile (`elvor29` with the newer objects,
// `elvor20` with the older forms), its objects and its clock. It hears complete request frames
// (SimBus hands them over) and returns its answer, or nothing where a real device stays silent.
//
// What it answers:
// - Short frames to its address (or the test broadcast 254): SND_NKE (C 0x40, also with 0x80)
//   is acknowledged with 0xE5 and ends the session (passwords locked, unfinished transfers
//   dropped, a running erase finished). Of the plain M-Bus frames of the communication test,
//   SND_UD (0x53/0x73) and REQ_UD1 (0x5A/0x7A, "no class 1 data") are acknowledged with 0xE5 and
//   REQ_UD2 (0x5B/0x7B) gets a short RSP_UD long frame (C 0x08, CI 0x72) carrying the fixed
//   M-Bus data header: identification number (the serial, BCD), manufacturer, version, medium
//   (heat), access number, status and signature, and no data records.
// - Long frames: a wrong checksum, length or stop byte, or another station, get no answer.
//   Broadcasts (255) are executed and never answered. CI 0xC0 + code (0 to 26) is an MBus+
//   request: C 0x60 reads, C 0x40 writes (0x80 and the length bits in C are allowed). Other
//   long frames are ignored.
// - Reads are answered in parts of at most maxReplyPayload() bytes. While more follows, the part
//   carries a non-zero continuation value that the PC sends back as the next Subcode: the offset
//   of the next byte, or for objects with records the number of the next record counted from 1.
// - Writes of 255 bytes or more per block are joined: each such block is answered with the
//   number of blocks received so far, a shorter (or empty) block completes the object, which is
//   acknowledged with 0xE5. A write without data to an object with a command (the archive
//   blocks) starts a long operation polled by the PC: erasePolls() answers with growing
//   continuation values, then 0 once the operation is complete.
// - A request repeated byte for byte right after it was answered as part of such a transfer
//   (the PC retries after a reply it could not read) gets the same answer again instead of being
//   taken for the next step.
//
// Return codes it answers with on its own are listed in DeviceRc (ObjectStore.h).
class VirtualDevice {
public:
    static constexpr quint8 Broadcast = 255;
    static constexpr quint8 TestBroadcast = 254;
    static constexpr int DefaultMaxReplyPayload = 255;

    explicit VirtualDevice(quint8 address = 0, Profile profile = Profile::Elvor29);
    // A device whose clock stands still at `frozenAt` from the start, so that everything its
    // content derives from the clock (archive history, sums, operating times, time stamps) is the
    // same in every run. An invalid time gives the running clock.
    VirtualDevice(quint8 address, Profile profile, const QDateTime &frozenAt);
    VirtualDevice(const VirtualDevice &) = delete;
    VirtualDevice &operator=(const VirtualDevice &) = delete;

    quint8 address() const { return address_; }
    // The device answers at the station address its line record gives the line the PC is on:
    // setting one sets the other, and a write of the record moves the device to the address
    // written there.
    void setAddress(quint8 address);
    // Replaces the serial line record with another generation (4, 8, 16 or 24 bytes, see
    // installSerialLineRecord), answering at the same address. False for any other length.
    bool useSerialLineRecord(int length);
    Profile profile() const { return profile_; }
    // Faults of the balance archive (command 7) that tests switch on.
    BalanceFaults &balanceFaults() { return *balanceFaults_; }
    ObjectStore &store() { return store_; }
    // The A/D inputs: their sources, wiring to virtual calibrators, and simulation.
    AnalogBench &analog() { return *analog_; }
    SimClock &clock() { return clock_; }

    // The serial number in the identity objects; by default one per profile and address.
    QString serial() const { return serial_; }
    void setSerial(const QString &serial);

    int maxReplyPayload() const { return maxReplyPayload_; }
    // Clamped to 1 .. 2040 (the longest frame).
    void setMaxReplyPayload(int bytes);
    int erasePolls() const { return erasePolls_; }
    void setErasePolls(int polls) { erasePolls_ = qMax(0, polls); }

    // The firmware loader of command 23 and the diagnostic state of command 11.
    FirmwareLoader &firmware() { return firmware_; }
    DiagnosticState &diagnostics() { return *diagnostics_; }

    // Passwords: defaults "0000" / "9999" on an ELVOR 20, "00000000" / "99999999" on an ELVOR 29.
    DevicePasswords &passwords() { return passwords_; }
    bool unlocked(PasswordLevel level) const { return passwords_.unlocked(level, clock_.now()); }

    // The answer to one complete frame; empty when the device stays silent.
    QByteArray handleFrame(const QByteArray &frame);
    // Whether the device takes a frame to this station as its own (its address, 254 or 255).
    bool hearsStation(quint8 station) const
    {
        return station == address_ || station == Broadcast || station == TestBroadcast;
    }
    // An error reply to the given request as this device would build it (fault injection uses
    // it for forced return codes).
    QByteArray errorReplyTo(const QByteArray &frame, quint8 returnCode) const;

private:
    struct Transfer {
        enum class Kind { None, Read, Write, Command } kind = Kind::None;
        quint8 code = 0;
        quint32 expected = 0;       // the continuation value the PC sends back
        quint32 subcode = 0;        // the object's Subcode, stream bit cleared
        QByteArray params;          // reads: the parameters, repeated with every part
        QByteArray data;            // reads: the whole object; writes: the blocks joined
        qsizetype offset = 0;
        int recordSize = 0;
        int step = 0;               // commands
        quint32 stepSize = 1;
    };

    QByteArray handleShort(quint8 c);
    QByteArray handleLong(const QByteArray &frame, quint8 c, quint8 ci, const QByteArray &userData, bool broadcast);
    QByteArray handleRead(quint8 code, quint32 subcode, const QByteArray &params, bool &transferStep);
    QByteArray handleWrite(quint8 code, quint32 subcode, const QByteArray &data, bool &transferStep);
    QByteArray nextReadPart();
    QByteArray nextCommandStep();
    void completeWrite();
    void abandonTransfer();
    void endSession();
    QByteArray plainMbusAnswer();
    DeviceReturn failure(quint8 code, const QString &text = {}) const;

    void installEngineObjects();
    void putAddressInLineRecord();
    void followLineRecord();
    void installPasswordObjects();
    QByteArray workloadRecord();

    quint8 address_;
    Profile profile_;
    ObjectStore store_;
    std::shared_ptr<AnalogBench> analog_;
    SimClock clock_;
    std::shared_ptr<BalanceFaults> balanceFaults_;
    DevicePasswords passwords_;
    QString serial_;
    int maxReplyPayload_ = DefaultMaxReplyPayload;
    int erasePolls_ = 3;
    quint8 currentCi_ = 0;
    Transfer transfer_;
    FirmwareLoader firmware_;
    std::shared_ptr<DiagnosticState> diagnostics_;
    QByteArray retryFrame_;
    QByteArray retryReply_;
    QDateTime lastClockSetting_;
    quint8 accessNumber_ = 0;
    quint32 workloadSeed_ = 12345;
    quint16 workloadMax_[6] = {};
};

} // namespace elvor::sim
