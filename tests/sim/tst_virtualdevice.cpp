/*
 * Tests VirtualDevice, a simulated device that takes one request frame at a time through
 * handleFrame and returns its reply bytes, empty when it stays silent. The helpers play the PC:
 * ask decodes a reply into an Answer, readAll follows continuation values through a multi-part
 * read, writeStream splits data into blocks, and pk and pattern build times and test data. Each
 * test builds its own device at Station and mostly defines objects in its store by command code
 * and Subcode, attaching bytes, hooks, locks and flags. Several tests freeze the device clock,
 * since password unlocks expire with time and times are compared exactly.
 */
#include "TestFrames.h"

#include "base/CodePage.h"
#include "sim/VirtualDevice.h"

#include <QtTest>
#include <stdexcept>

using namespace elvor::sim;
using namespace testframes;

namespace {

// Address of the device under test; frames to Station + 1 and to 255 exercise the addresses it
// must not answer.
constexpr quint8 Station = 5;
// Set on a Subcode to mark a stream request; handlers get the Subcode without it and
// ReadArgs::stream set, as readParametersReachTheHandler checks.
constexpr quint32 StreamBit = 0x80000000u;
// Bit 25 of a write Subcode; for an object with confirm set it makes the device answer 10 until
// the block is repeated with the bit cleared.
constexpr quint32 ConfirmBit = 0x02000000u;
// A command code the content leaves alone in these tests; objects are defined per test.
constexpr quint8 TestCode = 20;   // a command the virtual device holds no objects of

Answer ask(VirtualDevice &dev, const QByteArray &frame)
{
    return decode(dev.handleFrame(frame));
}

// The PC's general read: follows continuation values until the device says 0.
struct ReadResult {
    // Payloads of every Long answer in order; an error answer's payload is never added.
    QByteArray data;
    QList<quint32> continuations;
    QList<qsizetype> partSizes;
    // The answer that ended the read; it may be an error (CI 0x70) or not a Long answer at all.
    Answer last;
};

// Sends the first request with subcode, then each non-zero continuation value as the whole next
// Subcode, with the same params every time; it stops on a non-Long or error answer, on
// continuation 0, or after 10000 requests. For a 256-byte object with 255-byte replies, partSizes
// becomes {255, 1} and continuations a non-zero value then 0.
ReadResult readAll(VirtualDevice &dev, quint8 code, quint32 subcode, const QList<qint32> &params = {})
{
    ReadResult r;
    quint32 sub = subcode;
    for (int guard = 0; guard < 10000; ++guard) {
        r.last = ask(dev, readRequest(Station, code, sub, params));
        if (r.last.kind != Answer::Long || r.last.ci == 0x70)
            return r;
        r.data += r.last.payload;
        r.partSizes.append(r.last.payload.size());
        r.continuations.append(r.last.continuation);
        if (r.last.continuation == 0)
            return r;
        sub = r.last.continuation;
    }
    return r;
}

// The PC's WriteStream: blocks of blockSize, an empty block after a full last one.
struct WriteResult {
    // Number of request frames sent, a closing empty block included.
    int requests = 0;
    QList<quint32> continuations;
    Answer last;
};

// Sends blocks of blockSize bytes, using each non-zero continuation as the next Subcode; after a
// full block the loop sends the next, which is empty once data runs out. It ends on a non-Long or
// error answer, continuation 0, a short block, or blockSize 0. Example: 510 bytes in blocks of 255
// give two full blocks answered 1 and 2, then an empty block answered with Ack, three requests in
// all.
WriteResult writeStream(VirtualDevice &dev, quint8 code, quint32 subcode, const QByteArray &data, int blockSize)
{
    WriteResult w;
    quint32 sub = subcode;
    qsizetype pos = 0;
    for (;;) {
        const QByteArray block = data.mid(pos, blockSize);
        pos += block.size();
        ++w.requests;
        w.last = ask(dev, writeRequest(Station, code, sub, block));
        if (w.last.kind != Answer::Long || w.last.ci == 0x70 || w.last.continuation == 0)
            return w;
        w.continuations.append(w.last.continuation);
        sub = w.last.continuation;
        if (blockSize == 0 || block.size() != blockSize)
            return w;
    }
}

// pkTime written out field by field.
quint32 pk(int y, int mo, int d, int h, int mi, int sec)
{
    // Year minus 2000 goes in bits 26 and up, month in 22..25, day in 17..21, hour in 12..16,
    // minute in 6..11, second in 0..5: pk(2013, 1, 12, 11, 0, 0) is 0x34000000 | 0x400000 |
    // 0x180000 | 0xB000 = 0x3458B000.
    return quint32(y - 2000) << 26 | quint32(mo) << 22 | quint32(d) << 17 | quint32(h) << 12 | quint32(mi) << 6
        | quint32(sec);
}

// Byte i is (7 * i + i / 256) mod 256, so each 256-byte run is shifted by one against the previous
// one: bytes 0 and 256 are 0 and 1, and a part taken 256 bytes off compares unequal.
QByteArray pattern(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + i / 256) & 0xFF);
    return b;
}

// QString::split keeps empty parts, so a text ending in CR LF yields an empty last line that is
// counted.
QStringList textLines(const QByteArray &bytes)
{
    return elvor::decodeCodePage(bytes).split(QStringLiteral("\r\n"));
}

} // namespace

class TstVirtualDevice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortFrames_data();
    void shortFrames();
    void longFramesThatGetNoAnswer_data();
    void longFramesThatGetNoAnswer();
    void malformedRequestIsRefused();
    void readParametersReachTheHandler_data();
    void readParametersReachTheHandler();
    void longObjectIsReadInParts_data();
    void longObjectIsReadInParts();
    void recordsAreNotSplit_data();
    void recordsAreNotSplit();
    void writesAreJoinedFromBlocks_data();
    void writesAreJoinedFromBlocks();
    void writeRefusals_data();
    void writeRefusals();
    void repeatedRequestGetsTheSameAnswer();
    void passwordUnlocksWrites_data();
    void passwordUnlocksWrites();
    void unlockEnds_data();
    void unlockEnds();
    void passwordChangeProcedure_data();
    void passwordChangeProcedure();
    void confirmation_data();
    void confirmation();
    void eraseIsPolledToCompletion_data();
    void eraseIsPolledToCompletion();
    void eraseFinishesWhenThePcStopsPolling();
    void identityTexts_data();
    void identityTexts();
    void circuitNameIsWrittenThroughEncodingSubcodes();
    void clock();
    void broadcastIsExecutedWithoutAnswer();
    void workloadRecord();
};

// Short frames are 10, C, A, checksum, 16 in hex, the checksum being C + A mod 256: 40 + 05 gives
// 45, 40 + FE gives 13E and so 3E. The device answers E5 to its own address and to 254, stays
// silent for another station, broadcast 255, a bad checksum or stop byte and unknown C 44, and
// answers REQ_UD2 with a long frame.
void TstVirtualDevice::shortFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("answer");   // hex; "long72" for an RSP_UD frame

    QTest::newRow("SND_NKE") << QByteArray("1040054516") << QByteArray("e5");
    QTest::newRow("SND_NKE with the 0x80 bit") << QByteArray("10c005c516") << QByteArray("e5");
    QTest::newRow("SND_NKE to 254") << QByteArray("1040fe3e16") << QByteArray("e5");
    QTest::newRow("SND_NKE to another station") << QByteArray("1040064616") << QByteArray();
    QTest::newRow("SND_NKE broadcast") << QByteArray("1040ff3f16") << QByteArray();
    QTest::newRow("bad checksum") << QByteArray("1040054616") << QByteArray();
    QTest::newRow("bad stop byte") << QByteArray("1040054517") << QByteArray();
    QTest::newRow("SND_UD 53") << QByteArray("1053055816") << QByteArray("e5");
    QTest::newRow("SND_UD 73") << QByteArray("1073057816") << QByteArray("e5");
    QTest::newRow("REQ_UD1 5A") << QByteArray("105a055f16") << QByteArray("e5");
    QTest::newRow("REQ_UD1 7A") << QByteArray("107a057f16") << QByteArray("e5");
    QTest::newRow("REQ_UD2 5B") << QByteArray("105b056016") << QByteArray("long72");
    QTest::newRow("REQ_UD2 7B") << QByteArray("107b058016") << QByteArray("long72");
    QTest::newRow("unknown C") << QByteArray("1044054916") << QByteArray();
}

void TstVirtualDevice::shortFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, answer);
    VirtualDevice dev(Station);
    const QByteArray reply = dev.handleFrame(QByteArray::fromHex(frame));
    if (answer == "long72") {
        const Answer a = decode(reply);
        QCOMPARE(a.kind, Answer::Long);
        QCOMPARE(a.ci, quint8(0x72));
        QCOMPARE(a.a, Station);
        // The identification number is the serial in BCD.
        QCOMPARE(QByteArray::number(a.continuation, 16), dev.serial().right(8).toLatin1());
    } else {
        QCOMPARE(reply.toHex(), answer);
    }
}

// Each bad variant changes one byte of a valid read frame: the checksum before the last byte, the
// stop byte, the second length byte at index 2 or the repeated start byte at index 3; one more is
// cut short by a byte. The remaining rows are well formed but go to another station or broadcast,
// or carry a C or CI the device does not answer.
void TstVirtualDevice::longFramesThatGetNoAnswer_data()
{
    QTest::addColumn<QByteArray>("frame");
    const QByteArray good = readRequest(Station, 16, 0x30000000 | StreamBit);
    QByteArray badFcs = good;
    badFcs[badFcs.size() - 2] = char(quint8(badFcs[badFcs.size() - 2]) + 1);
    QByteArray lengthMismatch = good;
    lengthMismatch[2] = char(lengthMismatch[2] + 1);
    QByteArray badStop = good;
    badStop[badStop.size() - 1] = 0x17;
    QByteArray secondStart = good;
    secondStart[3] = 0x69;

    QTest::newRow("bad checksum") << badFcs;
    QTest::newRow("length bytes differ") << lengthMismatch;
    QTest::newRow("bad stop byte") << badStop;
    QTest::newRow("bad second start byte") << secondStart;
    QTest::newRow("another station") << readRequest(Station + 1, 16, 0x30000000 | StreamBit);
    QTest::newRow("broadcast read") << readRequest(255, 16, 0x30000000 | StreamBit);
    QTest::newRow("broadcast write") << writeRequest(255, TestCode, 0x10000000, "abc");
    QTest::newRow("CI beyond the commands") << longFrame(0x60, Station, 0xDB, le32(0));
    QTest::newRow("C neither read nor write") << longFrame(0x08, Station, 0xD0, le32(0));
    QTest::newRow("plain M-Bus CI") << longFrame(0x40, Station, 0x51, le32(0));
    QTest::newRow("frame cut short") << good.left(good.size() - 1);
}

// Every frame must get an empty reply. The object is prefilled with xyz so the broadcast-write row
// can show that its write took effect.
void TstVirtualDevice::longFramesThatGetNoAnswer()
{
    QFETCH(QByteArray, frame);
    VirtualDevice dev(Station);
    dev.store().setBytes(TestCode, 0x10000000, "xyz", true);
    QCOMPARE(dev.handleFrame(frame), QByteArray());
    // The broadcast write was executed all the same.
    if (QTest::currentDataTag() == QByteArray("broadcast write"))
        QCOMPARE(dev.store().bytes(TestCode, 0x10000000), QByteArray("abc"));
}

// The payload holds two bytes where the other frames carry a four-byte Subcode, so the device
// answers with error CI 0x70, return code BadRequest and a non-empty text.
void TstVirtualDevice::malformedRequestIsRefused()
{
    VirtualDevice dev(Station);
    const Answer noSubcode = ask(dev, longFrame(0x60, Station, 0xD0, QByteArray("\x01\x02", 2)));
    QCOMPARE(noSubcode.ci, quint8(0x70));
    QCOMPARE(noSubcode.returnCode, int(DeviceRc::BadRequest));
    QVERIFY(!noSubcode.text.isEmpty());
}

// Every row expects -1, the return code a successful decoded answer carries here; the rows differ
// only in how many parameters follow the Subcode.
void TstVirtualDevice::readParametersReachTheHandler_data()
{
    QTest::addColumn<QList<qint32>>("params");
    QTest::addColumn<int>("returnCode");
    QTest::newRow("none") << QList<qint32>{} << -1;
    QTest::newRow("one") << QList<qint32>{0x3458B000} << -1;
    QTest::newRow("two") << QList<qint32>{0x3458B000, -1} << -1;
}

// The read hook records its arguments: it must see the Subcode without StreamBit and stream set,
// and params as the request's little-endian words joined, empty when none are sent. The answer's
// CI is 0xC0 plus the command code, 0xD4 for code 20, and continuation 0 marks the only part.
void TstVirtualDevice::readParametersReachTheHandler()
{
    QFETCH(QList<qint32>, params);
    QFETCH(int, returnCode);
    VirtualDevice dev(Station);
    ReadArgs seen;
    dev.store().define(TestCode, 0x00000010).read = [&seen](const ReadArgs &args) {
        seen = args;
        return QByteArray("ok");
    };
    const Answer a = ask(dev, readRequest(Station, TestCode, 0x00000010 | StreamBit, params));
    QCOMPARE(a.kind, Answer::Long);
    QCOMPARE(a.returnCode, returnCode);
    QCOMPARE(a.ci, quint8(0xC0 + TestCode));
    QCOMPARE(a.payload, QByteArray("ok"));
    QCOMPARE(a.continuation, 0u);
    QCOMPARE(seen.subcode, 0x00000010u);
    QVERIFY(seen.stream);
    QByteArray expected;
    for (qint32 p : params)
        expected += le32(quint32(p));
    QCOMPARE(seen.params, expected);
}

// parts is size divided by maxPayload rounded up, with one part even for an empty object: 1000
// bytes at 255 go as 255, 255, 255 and 235, and 5000 at 2040 as 2040, 2040 and 920.
void TstVirtualDevice::longObjectIsReadInParts_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxPayload");
    QTest::addColumn<int>("parts");
    QTest::newRow("empty") << 0 << 255 << 1;
    QTest::newRow("one byte") << 1 << 255 << 1;
    QTest::newRow("exactly one reply") << 255 << 255 << 1;
    QTest::newRow("one byte over") << 256 << 255 << 2;
    QTest::newRow("several") << 1000 << 255 << 4;
    QTest::newRow("small replies") << 1000 << 100 << 10;
    QTest::newRow("long replies") << 5000 << 2040 << 3;
}

// Parameters {7, -1} go with every request of the read; each part must fit maxPayload, and only
// the last continuation is 0.
void TstVirtualDevice::longObjectIsReadInParts()
{
    QFETCH(int, size);
    QFETCH(int, maxPayload);
    QFETCH(int, parts);
    VirtualDevice dev(Station);
    dev.setMaxReplyPayload(maxPayload);
    const QByteArray object = pattern(size);
    dev.store().setBytes(TestCode, 0x20000000, object);
    const ReadResult r = readAll(dev, TestCode, 0x20000000 | StreamBit, {7, -1});
    QCOMPARE(r.last.kind, Answer::Long);
    QCOMPARE(r.data, object);
    QCOMPARE(r.partSizes.size(), parts);
    for (int i = 0; i < r.continuations.size(); ++i) {
        QVERIFY(r.partSizes[i] <= maxPayload);
        // Non-zero while more follows, 0 on the last part.
        QCOMPARE(r.continuations[i] == 0, i == r.continuations.size() - 1);
    }
}

// With recordSize set, a part holds only whole records and its continuation is the 1-based number
// of the record the next part starts with, or 0 at the end: 50 records of 12 bytes go as 21, 21
// and 8 records, 252, 252 and 96 bytes, with continuations 22, 43 and 0.
void TstVirtualDevice::recordsAreNotSplit_data()
{
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<quint32>>("continuations");
    QTest::addColumn<QList<qsizetype>>("partSizes");
    // 21 records of 12 bytes fill 252 of the 255 bytes; the next part starts with record 22.
    QTest::newRow("12-byte records") << 12 << 50 << QList<quint32>{22, 43, 0} << QList<qsizetype>{252, 252, 96};
    QTest::newRow("one record per reply") << 200 << 3 << QList<quint32>{2, 3, 0} << QList<qsizetype>{200, 200, 200};
    QTest::newRow("fits at once") << 16 << 5 << QList<quint32>{0} << QList<qsizetype>{80};
    // A record longer than the reply limit still travels whole.
    QTest::newRow("record over the limit") << 300 << 2 << QList<quint32>{2, 0} << QList<qsizetype>{300, 300};
}

void TstVirtualDevice::recordsAreNotSplit()
{
    QFETCH(int, recordSize);
    QFETCH(int, records);
    QFETCH(QList<quint32>, continuations);
    QFETCH(QList<qsizetype>, partSizes);
    VirtualDevice dev(Station);
    // A plain object in place of the device's own archive block.
    SimObject &o = dev.store().define(3, 0);
    // Assigning a default SimObject resets every field of the object define returned, so nothing
    // of block 3's own setup remains; only the bytes and recordSize set below count.
    o = SimObject{};
    o.bytes = pattern(recordSize * records);
    o.recordSize = recordSize;
    const ReadResult r = readAll(dev, 3, 0, {0x30000000});
    QCOMPARE(r.data, o.bytes);
    QCOMPARE(r.continuations, continuations);
    QCOMPARE(r.partSizes, partSizes);
}

// The rows show that the device asks for another block after one of 255 bytes or more (255, 300)
// and acknowledges after a shorter one (0, 40, 254): 600 bytes go as 255, 255 and 90, the last
// answered by Ack, while a single 255-byte block needs a second, empty request.
void TstVirtualDevice::writesAreJoinedFromBlocks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QList<quint32>>("continuations");
    QTest::newRow("WriteBlock of 40 bytes") << 40 << 40 << 1 << QList<quint32>{};
    QTest::newRow("empty block") << 0 << 0 << 1 << QList<quint32>{};
    QTest::newRow("510 bytes in blocks of 255") << 510 << 255 << 3 << QList<quint32>{1, 2};
    QTest::newRow("600 bytes in blocks of 255") << 600 << 255 << 3 << QList<quint32>{1, 2};
    QTest::newRow("WriteBlock of 255 bytes") << 255 << 255 << 2 << QList<quint32>{1};
    QTest::newRow("one block of 300 bytes") << 300 << 300 << 2 << QList<quint32>{1};
    QTest::newRow("254 bytes") << 254 << 255 << 1 << QList<quint32>{};
}

// However many blocks travel, the write hook must run once, with the Subcode stripped of StreamBit
// and all data joined in order.
void TstVirtualDevice::writesAreJoinedFromBlocks()
{
    QFETCH(int, size);
    QFETCH(int, blockSize);
    QFETCH(int, requests);
    QFETCH(QList<quint32>, continuations);
    VirtualDevice dev(Station);
    int writes = 0;
    WriteArgs written;
    SimObject &o = dev.store().define(TestCode, 0x30000000);
    o.write = [&](const WriteArgs &args) {
        ++writes;
        written = args;
    };
    const QByteArray data = pattern(size);
    const WriteResult w = writeStream(dev, TestCode, 0x30000000 | StreamBit, data, blockSize);
    QCOMPARE(w.last.kind, Answer::Ack);
    QCOMPARE(w.requests, requests);
    QCOMPARE(w.continuations, continuations);
    QCOMPARE(writes, 1);
    QCOMPARE(written.subcode, 0x30000000u);
    QCOMPARE(written.data, data);
}

// An undefined object gives 16, one marked not present gives the code it was marked with (52) for
// reads and writes alike, a write to a read-only object gives ReadOnly, a DeviceReturn thrown by a
// write hook passes its code 77 and its text through, and a std::runtime_error thrown by a read
// hook gives Internal.
void TstVirtualDevice::writeRefusals_data()
{
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("returnCode");
    QTest::newRow("unknown object, read") << 0x55000000u << true << 16;
    QTest::newRow("unknown object, write") << 0x55000000u << false << 16;
    QTest::newRow("newer object absent, read") << 0x52000000u << true << 52;
    QTest::newRow("newer object absent, write") << 0x52000000u << false << 52;
    QTest::newRow("read-only object") << 0x10000000u << false << int(DeviceRc::ReadOnly);
    QTest::newRow("handler refuses") << 0x11000000u << false << 77;
    QTest::newRow("handler fails") << 0x12000000u << true << int(DeviceRc::Internal);
}

// Every row must get CI 0x70, and in no row may the read-only object's bytes change.
void TstVirtualDevice::writeRefusals()
{
    QFETCH(quint32, subcode);
    QFETCH(bool, read);
    QFETCH(int, returnCode);
    VirtualDevice dev(Station);
    dev.store().setBytes(TestCode, 0x10000000, "fixed");
    dev.store().setNotPresent(TestCode, 0x52000000, 52);
    dev.store().define(TestCode, 0x11000000).write = [](const WriteArgs &) {
        throw DeviceReturn{77, "nope"};
    };
    dev.store().define(TestCode, 0x12000000).read = [](const ReadArgs &) -> QByteArray {
        throw std::runtime_error("broken content");
    };
    const Answer a = ask(dev, read ? readRequest(Station, TestCode, subcode) : writeRequest(Station, TestCode, subcode, "ab"));
    QCOMPARE(a.ci, quint8(0x70));
    QCOMPARE(a.returnCode, returnCode);
    QCOMPARE(a.continuation, subcode);   // the error reply carries the request's Subcode
    QCOMPARE(dev.store().bytes(TestCode, 0x10000000), QByteArray("fixed"));
    if (returnCode == 77)
        QCOMPARE(a.text, QByteArray("nope"));
}

void TstVirtualDevice::repeatedRequestGetsTheSameAnswer()
{
    // The PC sends a request again when it could not read the answer; inside a transfer the
    // repeat must not advance it.
    VirtualDevice dev(Station);
    // 700 bytes come back in three parts here: the third answer carries continuation 0, and the
    // three payloads joined give the object.
    const QByteArray object = pattern(700);
    dev.store().setBytes(TestCode, 0x20000000, object);
    const QByteArray first = readRequest(Station, TestCode, 0x20000000);
    const Answer a1 = ask(dev, first);
    // Asking the first request again yields the same continuation, not the one after it.
    QCOMPARE(ask(dev, first).continuation, a1.continuation);
    const QByteArray second = readRequest(Station, TestCode, a1.continuation);
    const Answer a2 = ask(dev, second);
    const Answer a2again = ask(dev, second);
    QCOMPARE(a2again.payload, a2.payload);
    QCOMPARE(a2again.continuation, a2.continuation);
    const Answer a3 = ask(dev, readRequest(Station, TestCode, a2.continuation));
    QCOMPARE(a3.continuation, 0u);
    QCOMPARE(a1.payload + a2.payload + a3.payload, object);

    // Writing 300 bytes: the first 255-byte block gets continuation 1 both times, and the 45-byte
    // second block sent to Subcode 1 is acknowledged twice, yet the object holds the 300 bytes
    // once, without the tail doubled.
    SimObject &target = dev.store().define(TestCode, 0x30000000);
    target.writable = true;
    const QByteArray data = pattern(300);
    const QByteArray block1 = writeRequest(Station, TestCode, 0x30000000, data.left(255));
    QCOMPARE(ask(dev, block1).continuation, 1u);
    QCOMPARE(ask(dev, block1).continuation, 1u);
    const QByteArray block2 = writeRequest(Station, TestCode, 1, data.mid(255));
    QCOMPARE(ask(dev, block2).kind, Answer::Ack);
    QCOMPARE(ask(dev, block2).kind, Answer::Ack);
    QCOMPARE(target.bytes, data);
}

// Lock 13 opens with the user password at Subcode 0 or the metrological one at 0x40000000; lock 12
// opens only with the metrological one. ELVOR 29 takes 8 characters and ELVOR 20 takes 4, and NUL
// bytes after the password are accepted.
void TstVirtualDevice::passwordUnlocksWrites_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("lock");
    QTest::addColumn<quint32>("passwordSubcode");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("opens");
    const int e29 = int(Profile::Elvor29);
    const int e20 = int(Profile::Elvor20);
    QTest::newRow("user lock, user password") << e29 << 13 << 0u << QByteArray("00000000") << true;
    QTest::newRow("user lock, padded password") << e29 << 13 << 0u << QByteArray("00000000\0", 9) << true;
    QTest::newRow("user lock, metrological password") << e29 << 13 << 0x40000000u << QByteArray("99999999") << true;
    QTest::newRow("metrological lock, user password") << e29 << 12 << 0u << QByteArray("00000000") << false;
    QTest::newRow("metrological lock, metrological password") << e29 << 12 << 0x40000000u << QByteArray("99999999") << true;
    QTest::newRow("ELVOR 20, 4 characters") << e20 << 13 << 0u << QByteArray("0000") << true;
    QTest::newRow("ELVOR 20 refuses 8 characters") << e20 << 13 << 0u << QByteArray("00000000") << false;
    QTest::newRow("ELVOR 29 refuses 4 characters") << e29 << 13 << 0u << QByteArray("0000") << false;
}

// The locked write must fail with the lock number itself as return code. Whether the password is
// right is worked out from the device's stored password, NUL bytes stripped, and decides Ack or
// WrongPassword; opens is separate, since a right user password still leaves lock 12 shut.
void TstVirtualDevice::passwordUnlocksWrites()
{
    QFETCH(int, profile);
    QFETCH(int, lock);
    QFETCH(quint32, passwordSubcode);
    QFETCH(QByteArray, password);
    QFETCH(bool, opens);
    VirtualDevice dev(Station, Profile(profile));
    dev.clock().freeze(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    SimObject &o = dev.store().define(TestCode, 0x40000000);
    o.writable = true;
    o.writeLock = quint8(lock);

    const QByteArray write = writeRequest(Station, TestCode, 0x40000000, "new");
    QCOMPARE(ask(dev, write).returnCode, lock);
    QVERIFY(o.bytes.isEmpty());

    // The replace works on a copy, so the frame below still sends the NUL padding.
    const bool passwordRight = QByteArray(password).replace('\0', "") == dev.passwords().password(
        passwordSubcode ? PasswordLevel::Metrological : PasswordLevel::User);
    const Answer p = ask(dev, writeRequest(Station, 19, passwordSubcode, password));
    if (passwordRight) {
        QCOMPARE(p.kind, Answer::Ack);
    } else {
        QCOMPARE(p.returnCode, int(DeviceRc::WrongPassword));
        QCOMPARE(elvor::decodeCodePage(p.text), QStringLiteral("Chybné heslo"));
    }
    const Answer again = ask(dev, write);
    if (opens) {
        QCOMPARE(again.kind, Answer::Ack);
        QCOMPARE(o.bytes, QByteArray("new"));
    } else {
        QCOMPARE(again.returnCode, lock);
        QVERIFY(o.bytes.isEmpty());
    }
}

// A number followed by s advances the frozen clock by that many seconds, nke and nke-other send
// SND_NKE to the device or to Station + 1, wrong sends a wrong user password, and clock-back sets
// the clock a year back. 540 seconds keep the unlock and 600 end it, as do SND_NKE to the device
// and a wrong password.
void TstVirtualDevice::unlockEnds_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("nothing") << "none" << true;
    QTest::newRow("nine minutes") << "540s" << true;
    QTest::newRow("ten minutes") << "600s" << false;
    QTest::newRow("SND_NKE") << "nke" << false;
    QTest::newRow("SND_NKE to another station") << "nke-other" << true;
    QTest::newRow("wrong password") << "wrong" << false;
    QTest::newRow("clock set a year back") << "clock-back" << true;
}

// The user password is given first; after the event a write to the lock-13 object must succeed
// exactly when stillOpen is set and otherwise fail with 13.
void TstVirtualDevice::unlockEnds()
{
    QFETCH(QString, event);
    QFETCH(bool, stillOpen);
    VirtualDevice dev(Station);
    dev.clock().freeze(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    SimObject &o = dev.store().define(TestCode, 0x40000000);
    o.writable = true;
    o.writeLock = 13;
    QCOMPARE(ask(dev, writeRequest(Station, 19, 0, "00000000")).kind, Answer::Ack);

    // chopped(1) drops the trailing s, so "600s" advances 600 seconds.
    if (event.endsWith(QLatin1Char('s')))
        dev.clock().advance(event.chopped(1).toLongLong());
    else if (event == QLatin1String("nke"))
        QCOMPARE(dev.handleFrame(shortFrame(0x40, Station)).toHex(), QByteArray("e5"));
    else if (event == QLatin1String("nke-other"))
        dev.handleFrame(shortFrame(0x40, Station + 1));
    else if (event == QLatin1String("wrong"))
        QCOMPARE(ask(dev, writeRequest(Station, 19, 0, "12345678")).returnCode, int(DeviceRc::WrongPassword));
    else if (event == QLatin1String("clock-back"))
        QCOMPARE(ask(dev, writeRequest(Station, 22, 0, le32(pk(2023, 3, 1, 10, 0, 0)))).kind, Answer::Ack);

    const Answer a = ask(dev, writeRequest(Station, TestCode, 0x40000000, "x"));
    QCOMPARE(a.kind == Answer::Ack, stillOpen);
    if (!stillOpen)
        QCOMPARE(a.returnCode, 13);
}

// The change runs on Subcode | 0x01000000 in three steps: current password, new password, the new
// one again. Reading the plain Subcode gives 8 bytes, the last-change pkTime then the state: 1
// after the current password, 2 after the new one, 0 when done. A wrong current password gives 11;
// a new one of the wrong length gives 21 and keeps state 1 so it can be typed again; a differing
// repeat gives 22, returns to 0 and keeps the old password.
void TstVirtualDevice::passwordChangeProcedure_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<QList<QByteArray>>("typed");
    QTest::addColumn<QList<int>>("returnCodes");     // -1: accepted (0xE5)
    QTest::addColumn<QList<quint32>>("states");      // read after each step
    QTest::addColumn<QByteArray>("password");        // afterwards

    const int e29 = int(Profile::Elvor29);
    const int e20 = int(Profile::Elvor20);
    QTest::newRow("user password changed")
        << e29 << 0u << QList<QByteArray>{"00000000", "abcdefgh", "abcdefgh"} << QList<int>{-1, -1, -1}
        << QList<quint32>{1, 2, 0} << QByteArray("abcdefgh");
    QTest::newRow("metrological password changed")
        << e29 << 0x40000000u << QList<QByteArray>{"99999999", "m1m2m3m4", "m1m2m3m4"} << QList<int>{-1, -1, -1}
        << QList<quint32>{1, 2, 0} << QByteArray("m1m2m3m4");
    QTest::newRow("wrong current password")
        << e29 << 0u << QList<QByteArray>{"11111111"} << QList<int>{11} << QList<quint32>{0} << QByteArray("00000000");
    QTest::newRow("new password too short")
        << e29 << 0u << QList<QByteArray>{"00000000", "abcd", "abcdefgh", "abcdefgh"} << QList<int>{-1, 21, -1, -1}
        << QList<quint32>{1, 1, 2, 0} << QByteArray("abcdefgh");
    QTest::newRow("confirmation differs")
        << e29 << 0u << QList<QByteArray>{"00000000", "abcdefgh", "abcdefgX"} << QList<int>{-1, -1, 22}
        << QList<quint32>{1, 2, 0} << QByteArray("00000000");
    QTest::newRow("ELVOR 20 takes 4 characters")
        << e20 << 0u << QList<QByteArray>{"0000", "12345678", "1234", "1234"} << QList<int>{-1, 21, -1, -1}
        << QList<quint32>{1, 1, 2, 0} << QByteArray("1234");
}

void TstVirtualDevice::passwordChangeProcedure()
{
    QFETCH(int, profile);
    QFETCH(quint32, subcode);
    QFETCH(QList<QByteArray>, typed);
    QFETCH(QList<int>, returnCodes);
    QFETCH(QList<quint32>, states);
    QFETCH(QByteArray, password);
    VirtualDevice dev(Station, Profile(profile));
    const QDateTime when(QDate(2024, 3, 1), QTime(10, 0, 12));
    dev.clock().freeze(when);
    // The last-change time is read before any step, to compare with when the procedure fails.
    const quint32 changeBefore = u32At(ask(dev, readRequest(Station, 19, subcode)).payload, 0);

    for (int i = 0; i < typed.size(); ++i) {
        const Answer step = ask(dev, writeRequest(Station, 19, subcode | 0x01000000, typed[i]));
        QCOMPARE(step.kind == Answer::Ack ? -1 : step.returnCode, returnCodes[i]);
        const Answer state = ask(dev, readRequest(Station, 19, subcode));
        QCOMPARE(state.payload.size(), 8);
        QCOMPARE(u32At(state.payload, 4), states[i]);
    }
    const PasswordLevel level = subcode ? PasswordLevel::Metrological : PasswordLevel::User;
    QCOMPARE(dev.passwords().password(level), password);
    const quint32 changeAfter = u32At(ask(dev, readRequest(Station, 19, subcode)).payload, 0);
    // In every row the procedure completed exactly when its last step was accepted; then the
    // change time must equal the frozen clock, 10:00:12, and otherwise stay as it was.
    const bool changed = returnCodes.last() == -1;
    QCOMPARE(changeAfter, changed ? pk(2024, 3, 1, 10, 0, 12) : changeBefore);
    // The new password opens the level.
    QCOMPARE(ask(dev, writeRequest(Station, 19, subcode, password)).kind, Answer::Ack);
}

// For an object with confirm set, a write whose Subcode has bit 25 set gets return code 10, stream
// or not; with the bit cleared it is stored. 0x03000000 is 0x01000000 with bit 25 added, yet an
// object defined at 0x03000000 without confirm takes that write directly.
void TstVirtualDevice::confirmation_data()
{
    QTest::addColumn<quint32>("objectSubcode");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<quint32>("writeSubcode");
    QTest::addColumn<int>("returnCode");   // -1 accepted
    QTest::newRow("bit 25 set asks") << 0x01000000u << true << 0x03000000u << 10;
    QTest::newRow("bit 25 set, stream write asks") << 0x01000000u << true << (0x03000000u | StreamBit) << 10;
    QTest::newRow("bit 25 cleared is accepted") << 0x01000000u << true << 0x01000000u << -1;
    QTest::newRow("no confirmation wanted") << 0x01000000u << false << 0x01000000u << -1;
    // An object of its own whose Subcode happens to have bit 25 set is written directly.
    QTest::newRow("Subcode with bit 25 of its own") << 0x03000000u << false << 0x03000000u << -1;
}

// A write answered 10 must leave the object empty; any accepted write stores the image.
void TstVirtualDevice::confirmation()
{
    QFETCH(quint32, objectSubcode);
    QFETCH(bool, confirm);
    QFETCH(quint32, writeSubcode);
    QFETCH(int, returnCode);
    VirtualDevice dev(Station);
    SimObject &o = dev.store().define(23, objectSubcode);
    o.writable = true;
    o.confirm = confirm;
    const Answer a = ask(dev, writeRequest(Station, 23, writeSubcode, "image"));
    QCOMPARE(a.kind == Answer::Ack ? -1 : a.returnCode, returnCode);
    QCOMPARE(o.bytes, returnCode == -1 ? QByteArray("image") : QByteArray());
    if (returnCode == 10) {
        // The PC repeats the block with bit 25 cleared once the user agrees.
        QCOMPARE(ask(dev, writeRequest(Station, 23, writeSubcode & ~ConfirmBit, "image")).kind, Answer::Ack);
        QCOMPARE(o.bytes, QByteArray("image"));
    }
}

// The device answers the first polls with non-zero values growing in equal steps, then 0: 90
// records over 3 polls step by 30, 10 over 4 by 3, an empty block by 1, and with no polls 0 comes
// at once.
void TstVirtualDevice::eraseIsPolledToCompletion_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("polls");
    QTest::addColumn<QList<quint32>>("continuations");
    QTest::newRow("90 records, 3 polls") << 90 << 3 << QList<quint32>{30, 60, 90, 0};
    QTest::newRow("10 records, 4 polls") << 10 << 4 << QList<quint32>{3, 6, 9, 12, 0};
    QTest::newRow("empty block") << 0 << 2 << QList<quint32>{1, 2, 0};
    QTest::newRow("no polls") << 5 << 0 << QList<quint32>{0};
}

// The hook must run once, only with the final 0 answer, clear block 4 and leave block 3's bytes
// alone. Each answer has CI 0xC4, 0xC0 plus code 4.
void TstVirtualDevice::eraseIsPolledToCompletion()
{
    QFETCH(int, records);
    QFETCH(int, polls);
    QFETCH(QList<quint32>, continuations);
    VirtualDevice dev(Station);
    dev.setErasePolls(polls);
    int erased = 0;
    SimObject &block = dev.store().define(4, 0);
    block = SimObject{};
    block.recordSize = 8;
    block.bytes = pattern(8 * records);
    block.command = [&] {
        ++erased;
        block.bytes.clear();
    };
    SimObject &other = dev.store().define(3, 0);
    other = SimObject{};
    other.bytes = "untouched";

    // The PC's RunCommand: Subcode 0 first, then each continuation value until 0.
    QList<quint32> seen;
    quint32 sub = 0;
    for (int i = 0; i < 100; ++i) {
        const Answer a = ask(dev, writeRequest(Station, 4, sub));
        QCOMPARE(a.ci, quint8(0xC4));
        seen.append(a.continuation);
        if (a.continuation == 0)
            break;
        QCOMPARE(erased, 0);   // still running
        sub = a.continuation;
    }
    QCOMPARE(seen, continuations);
    QCOMPARE(erased, 1);
    QVERIFY(block.bytes.isEmpty());
    QCOMPARE(other.bytes, QByteArray("untouched"));
}

// The test relies on define returning the same object for the same code and Subcode, so the hook
// and the lock sit on block 2 together. Once the user password opens the lock, the command starts
// with a non-zero continuation but the hook waits; the next request that is not a poll, here a
// read with code 16, runs it. Block 5 has bytes but no hook and must still give exactly
// erasePolls() non-zero answers before 0.
void TstVirtualDevice::eraseFinishesWhenThePcStopsPolling()
{
    VirtualDevice dev(Station);
    int erased = 0;
    dev.store().define(2, 0).command = [&] { ++erased; };
    dev.store().define(2, 0).writeLock = 13;
    // RunCommand has no password handling: a locked block answers 13 and nothing starts.
    QCOMPARE(ask(dev, writeRequest(Station, 2, 0)).returnCode, 13);
    QCOMPARE(ask(dev, writeRequest(Station, 19, 0, "00000000")).kind, Answer::Ack);
    QVERIFY(ask(dev, writeRequest(Station, 2, 0)).continuation != 0);
    QCOMPARE(erased, 0);
    ask(dev, readRequest(Station, 16, 0x20000000));
    QCOMPARE(erased, 1);
    // An archive block without a hook of its own is still polled to the end.
    dev.store().define(5, 0).bytes = "records";
    quint32 sub = 0;
    int running = 0;
    for (int i = 0; i < 10; ++i) {
        const Answer a = ask(dev, writeRequest(Station, 5, sub));
        QCOMPARE(a.ci, quint8(0xC5));
        if (a.continuation == 0)
            break;
        ++running;
        sub = a.continuation;
    }
    QCOMPARE(running, dev.erasePolls());
}

// ELVOR 29 gives seven value lines and ELVOR 20 six, each ending with the line shown.
void TstVirtualDevice::identityTexts_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("valueLines");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("ELVOR 29") << int(Profile::Elvor29) << 7 << "no";
    QTest::newRow("ELVOR 20") << int(Profile::Elvor20) << 6 << "ANO";
}

// Replies limited to 16 bytes force each text through several parts. Subcode 0x20000000 gives
// labels, 0x30000000 values and 0 the older identification, whose first line is the serial. The
// values must hold exactly one line starting TYP820 and one version line, counted as containing
// both a dot and a slash, and setSerial must show at once in the older identification.
void TstVirtualDevice::identityTexts()
{
    QFETCH(int, profile);
    QFETCH(int, valueLines);
    QFETCH(QString, lastLine);
    VirtualDevice dev(Station, Profile(profile));
    dev.setMaxReplyPayload(16);   // the texts come in several parts
    const QStringList labels = textLines(readAll(dev, 16, 0x20000000 | StreamBit).data);
    const QStringList values = textLines(readAll(dev, 16, 0x30000000 | StreamBit).data);
    const QStringList older = textLines(readAll(dev, 16, 0 | StreamBit).data);
    QCOMPARE(values.size(), valueLines);
    QCOMPARE(labels.size(), values.size());
    QCOMPARE(values.last(), lastLine);
    // The serial: line 1 of seven values, else line 0 of the older identification.
    QCOMPARE(older.first(), dev.serial());
    if (valueLines == 7)
        QCOMPARE(values[1], dev.serial());
    else
        QVERIFY(!values.contains(dev.serial()));
    QCOMPARE(values.filter(QStringLiteral("TYP")).size(), 1);
    QVERIFY(values.filter(QStringLiteral("TYP")).first().startsWith(QLatin1String("TYP820 ")));
    int versions = 0;
    for (const QString &line : values)
        versions += line.contains(QLatin1Char('.')) && line.contains(QLatin1Char('/'));
    QCOMPARE(versions, 1);
    // Czech labels travel in code page 1250.
    QVERIFY(readAll(dev, 16, 0x20000000).data.contains(char(0xE8)));   // "č"
    QVERIFY(labels.contains(QStringLiteral("Zabezpečení")));
    // Four more Subcodes must give non-empty text, and 0x18000000 read without StreamBit must give
    // two lines.
    for (quint32 sub : {0x38000000u, 0x10000000u, 0x08000000u, 0x18000000u})
        QVERIFY(!readAll(dev, 16, sub | StreamBit).data.isEmpty());
    QCOMPARE(textLines(readAll(dev, 16, 0x18000000).data).size(), 2);

    dev.setSerial(QStringLiteral("12345678"));
    const QStringList renamed = textLines(readAll(dev, 16, 0 | StreamBit).data);
    QCOMPARE(renamed.first(), QStringLiteral("12345678"));
}

// The test takes the line count at 0x08000000 as n, writes the 28-byte name in one short block to
// 0x19000000, reads it back unchanged from 0x18000000, and expects 0x18000000 + n * 0x01000000 to
// be refused with 16, the code of an unknown object: with two lines that is 0x1A000000.
void TstVirtualDevice::circuitNameIsWrittenThroughEncodingSubcodes()
{
    VirtualDevice dev(Station);
    const int encodings = int(textLines(readAll(dev, 16, 0x08000000 | StreamBit).data).size());
    QVERIFY(encodings >= 2);
    const QByteArray name = elvor::encodeCodePage(QStringLiteral("Kotelna Jih\r\nOkruh 2 - ohřev"));
    const WriteResult w = writeStream(dev, 16, (0x18000000u + 0x01000000u) | StreamBit, name, 255);
    QCOMPARE(w.last.kind, Answer::Ack);
    QCOMPARE(readAll(dev, 16, 0x18000000 | StreamBit).data, name);
    // No encoding of that number.
    const quint32 beyond = 0x18000000u + quint32(encodings) * 0x01000000u;
    QCOMPARE(writeStream(dev, 16, beyond | StreamBit, name, 255).last.returnCode, 16);
}

// 2013-01-12 11:00 packs to 0x3458B000, sent little-endian as 00 b0 58 34. Setting the clock needs
// the user password: before it the write gets 13. Subcodes 0 and 0x40000000 both read the new
// time, and a 3-byte payload or a time with day 0 gives BadData and leaves the clock as set.
void TstVirtualDevice::clock()
{
    VirtualDevice dev(Station);
    dev.clock().freeze(QDateTime(QDate(2013, 1, 12), QTime(11, 0)));
    const Answer now = ask(dev, readRequest(Station, 22, 0));
    QCOMPARE(now.payload.toHex(), QByteArray("00b05834"));   // pkTime 0x3458B000

    const QByteArray set = writeRequest(Station, 22, 0, le32(pk(2024, 3, 1, 10, 0, 5)));
    QCOMPARE(ask(dev, set).returnCode, 13);
    QCOMPARE(ask(dev, writeRequest(Station, 19, 0, "00000000")).kind, Answer::Ack);
    QCOMPARE(ask(dev, set).kind, Answer::Ack);
    QCOMPARE(dev.clock().now(), QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5)));
    QCOMPARE(u32At(ask(dev, readRequest(Station, 22, 0)).payload, 0), pk(2024, 3, 1, 10, 0, 5));
    QCOMPARE(u32At(ask(dev, readRequest(Station, 22, 0x40000000)).payload, 0), pk(2024, 3, 1, 10, 0, 5));

    QCOMPARE(ask(dev, writeRequest(Station, 22, 0, "abc")).returnCode, int(DeviceRc::BadData));
    QCOMPARE(ask(dev, writeRequest(Station, 22, 0, le32(0x3440B000))).returnCode, int(DeviceRc::BadData));   // month 1, day 0
    QCOMPARE(dev.clock().now(), QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5)));
}

// Neither broadcast gets an answer, yet the password given first unlocks the clock write that
// follows.
void TstVirtualDevice::broadcastIsExecutedWithoutAnswer()
{
    // The broadcast time setting: password, then the clock, both to 255.
    VirtualDevice dev(Station);
    dev.clock().freeze(QDateTime(QDate(2013, 1, 12), QTime(11, 0)));
    QCOMPARE(dev.handleFrame(writeRequest(255, 19, 0, "00000000")), QByteArray());
    QCOMPARE(dev.handleFrame(writeRequest(255, 22, 0, le32(pk(2024, 3, 1, 0, 0, 0)))), QByteArray());
    QCOMPARE(dev.clock().now(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

// The record has 32 bytes: pkTime at 0, a period at 4, six 16-bit little-endian shares from 8 and
// six maxima from 20. Each share must not exceed its maximum, the shares must sum to the period,
// and over five reads with the clock frozen at least two different sets of shares must appear.
void TstVirtualDevice::workloadRecord()
{
    VirtualDevice dev(Station);
    dev.clock().freeze(QDateTime(QDate(2013, 1, 12), QTime(11, 0)));
    QSet<QByteArray> loads;
    for (int i = 0; i < 5; ++i) {
        const QByteArray r = ask(dev, readRequest(Station, 26, 0)).payload;
        QCOMPARE(r.size(), 32);
        QCOMPARE(u32At(r, 0), 0x3458B000u);
        const quint32 period = u32At(r, 4);
        QVERIFY(period >= 100);
        int sum = 0;
        for (int k = 0; k < 6; ++k) {
            // The quint8 values are promoted to int before the shift, so the high byte lands in
            // bits 8 to 15.
            const int current = quint8(r[8 + 2 * k]) | quint8(r[9 + 2 * k]) << 8;
            const int maximum = quint8(r[20 + 2 * k]) | quint8(r[21 + 2 * k]) << 8;
            QVERIFY(current <= maximum);
            sum += current;
        }
        QCOMPARE(quint32(sum), period);   // the shares add up to the whole period
        loads.insert(r.mid(8, 12));
    }
    QVERIFY(loads.size() > 1);
}

QTEST_GUILESS_MAIN(TstVirtualDevice)
#include "tst_virtualdevice.moc"
