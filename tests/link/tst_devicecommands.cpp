/*
 * Checks DeviceCommands, which builds long request frames for a station and drives transfers of
 * several requests over a DeviceLink, against FakeTransport, a scripted or computed port that
 * records every written frame. Reads and writes follow the continuation subcode the device returns
 * until it gives 0, and on writes an acknowledgement also ends the transfer. Return codes 12 and
 * 13 go to a PasswordPrompt on reads and writes but not in runCommand, and code 10 on a write goes
 * to a ConfirmPrompt. A ProgressSink receives start, updates, finish and cancel checks. The
 * helpers pick CI, length and data out of each written request, so the tests judge what went on
 * the wire.
 */
#include "FakeTransport.h"

#include "link/DeviceCommands.h"
#include "link/LinkError.h"

#include <QTest>

using namespace elvor;

namespace {

// The single byte 0xE5 that a device sends as a plain acknowledgement.
const QByteArray kAck(1, char(0xE5));

// ProgressSink that records every call. cancelRequested also counts its own calls, so a test can
// make the user cancel at a chosen check.
struct ProgressLog : ProgressSink {
    QList<QPair<qint32, qint32>> starts;
    QList<qint32> updates;
    int finishes = 0;
    int cancelAfterSteps = -1;   // the user presses Cancel once this many steps were shown
    int cancelChecks = 0;
    void progressStart(qint32 s, qint32 l) override { starts.append({s, l}); }
    void progressUpdate(qint32 v) override { updates.append(v); }
    void progressFinish() override { ++finishes; }
    // With cancelAfterSteps 2, the checks answer false, then false, then true on the third call;
    // -1 never cancels.
    bool cancelRequested() override { return cancelAfterSteps >= 0 && cancelChecks++ >= cancelAfterSteps; }
};

// Answers a password request by sending the scripted password with the subcode that matches the
// return code. A DeviceError from that send counts as a refusal, so the caller goes on to throw
// its original error.
struct ScriptedPassword : PasswordPrompt {
    QByteArray password;
    bool give = true;
    QList<int> asked;
    bool unlock(int rc, DeviceCommands &commands) override
    {
        // The code is recorded before deciding, so tests see every prompt even when give is false.
        asked.append(rc);
        if (!give)
            return false;
        try {
            return commands.sendPassword(password, rc == RcMetroPassword ? MetroPasswordSubcode : UserPasswordSubcode);
        } catch (const DeviceError &) {
            return false;
        }
    }
};

// Confirmation prompt that logs each question and gives the same scripted answer every time.
struct ScriptedConfirm : ConfirmPrompt {
    bool answer = true;
    QStringList questions;
    bool confirm(const QString &q) override
    {
        questions.append(q);
        return answer;
    }
};

// A long frame is laid out as 68 L L 68 C A CI, then four subcode bytes, data, checksum and 0x16,
// so byte 6 is the CI.
quint8 ciOf(const QByteArray &request) { return static_cast<quint8>(request.at(6)); }
// The three low bits of C hold the length above the L byte; for example, L 0x2C with C 0x0A gives
// 0x2C + 2 * 256 = 556.
int lengthOf(const QByteArray &request) { return static_cast<quint8>(request.at(1)) + (request.at(4) & 7) * 256; }
// Data starts after the 11 header bytes and stops before the checksum and stop byte, hence size -
// 13.
QByteArray dataOf(const QByteArray &request) { return request.mid(11, request.size() - 13); }

// Answers reads of one object in parts of `chunk` bytes: the continuation value is 0x100 plus
// the offset of the next part.
FakeTransport::Responder chunkedObject(const QByteArray &object, int chunk)
{
    return [object, chunk](const QByteArray &request) {
        const quint32 sub = subcodeOf(request);
        // Subcodes outside 0x100..0x100FF count as offset 0, so the first request reads from the
        // start whatever subcode the caller gave.
        const int offset = sub >= 0x100 && sub < 0x100 + 0x10000 ? int(sub - 0x100) : 0;
        const QByteArray part = object.mid(offset, chunk);
        const int next = offset + chunk;
        // Continuation 0 marks the last part; for example, 1000 bytes in 240-byte parts end at
        // offset 960, where next = 1200 is at least 1000.
        return longReply(0, ciOf(request), next < object.size() ? 0x100 + next : 0, part);
    };
}

} // namespace

class TestDeviceCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readRequestLayout_data();
    void readRequestLayout();
    void writeRequestLayout_data();
    void writeRequestLayout();
    void readFollowsContinuation();
    void readBlockKeepsFirst255Bytes();
    void replyWithOnlyContinuationGivesEmptyStream();
    void errorMidTransferKeepsWhatArrived();
    void readProgress_data();
    void readProgress();
    void writeStreamBlocks_data();
    void writeStreamBlocks();
    void writeBlockOfZeroBytesIsOneRequest();
    void passwordRepeatKeepsSubcodeAndParameters_data();
    void passwordRepeatKeepsSubcodeAndParameters();
    void refusedPasswordPassesOriginalError();
    void confirmationClearsBit25();
    void confirmationCancelledPassesError();
    void confirmationOnReadPassesOn();
    void runCommandPollsUntilDone();
    void runCommandDoesNotAnswerPasswords();
    void oversizedBlockIsRefusedBeforeSending();
    void endlessContinuationStops_data();
    void endlessContinuationStops();
    void cancelEndsTransferBetweenRequests_data();
    void cancelEndsTransferBetweenRequests();
    void confirmationOnLaterBlockKeepsItsSubcode();
};

void TestDeviceCommands::readRequestLayout_data()
{
    QTest::addColumn<int>("param1");
    QTest::addColumn<int>("param2");
    QTest::addColumn<bool>("profiBus");
    QTest::addColumn<QByteArray>("frame");
    // Worked checksum: 0x60 + 0x05 + 0xCA + 0x21 = 0x150, low byte 0x50. Each parameter adds four
    // bytes to L and its value to the sum, so parameter 7 gives 0x57.
    QTest::newRow("no parameters") << 0 << -1 << false << QByteArray::fromHex("680707686005CA000000215016");
    QTest::newRow("parameter 1") << 7 << -1 << false << QByteArray::fromHex("680B0B686005CA00000021070000005716");
    // Asking for parameter 2 sends parameter 1 as well, so L grows by 8 to 0x0F and the sum by 9
    // to 0x59.
    QTest::newRow("parameter 2 carries parameter 1 even when 0") << 0 << 9 << false
        << QByteArray::fromHex("680F0F686005CA00000021000000000900000059" "16");
    // The profibus bit raises C from 0x60 to 0xE0, which moves the checksum by 0x80 to 0xD0.
    QTest::newRow("profibus bit") << 0 << -1 << true << QByteArray::fromHex("68070768E005CA00000021D016");
}

void TestDeviceCommands::readRequestLayout()
{
    QFETCH(int, param1);
    QFETCH(int, param2);
    QFETCH(bool, profiBus);
    QFETCH(QByteArray, frame);
    DeviceLink link;
    link.setStationAddress(5);
    link.setProfiBusBit(profiBus);
    DeviceCommands commands(link);
    QCOMPARE(commands.buildReadRequest(XConst, 0x21000000, param1, param2).toHex(), frame.toHex());
}

void TestDeviceCommands::writeRequestLayout_data()
{
    QTest::addColumn<int>("dataBytes");
    QTest::addColumn<bool>("profiBus");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("l");
    // L counts the 7 bytes C, A, CI and subcode plus the data, and the length bits above the low
    // byte go into C.
    QTest::newRow("empty") << 0 << false << 0x40 << 7;
    QTest::newRow("40 bytes") << 40 << false << 0x40 << 47;
    // 293 + 7 = 300, so the L byte is 44, the 256 goes into bit 0 of C, and 0x80 is added for
    // profibus.
    QTest::newRow("L 300 with profibus bit") << 293 << true << 0x40 + 0x80 + 1 << 300 - 256;
    QTest::newRow("2040 bytes") << 2040 << false << 0x40 + 7 << (2047 & 0xFF);
    // 3847 = 0xF07, so the L byte is 0x07 and the high part 15 fills the four low bits of C.
    QTest::newRow("3840 bytes: bit 11 of L in bit 3 of C") << 3840 << false << 0x40 + 15 << (3847 & 0xFF);
}

void TestDeviceCommands::writeRequestLayout()
{
    QFETCH(int, dataBytes);
    QFETCH(bool, profiBus);
    QFETCH(int, c);
    QFETCH(int, l);
    DeviceLink link;
    link.setProfiBusBit(profiBus);
    DeviceCommands commands(link);
    const QByteArray f = commands.buildWriteRequest(XConfig, 0x01020304, QByteArray(dataBytes, 'd'));
    // 4 start bytes, 7 counted header bytes, the data, then checksum and stop byte.
    QCOMPARE(f.size(), 7 + dataBytes + 6);
    QCOMPARE(int(quint8(f.at(4))), c);
    QCOMPARE(int(quint8(f.at(1))), l);
    QCOMPARE(f.at(2), f.at(1));
    QCOMPARE(ciOf(f), quint8(0xC9));
    QCOMPARE(subcodeOf(f), 0x01020304u);
    // The checksum covers C through the last data byte, and only its low byte goes on the wire.
    QCOMPARE(quint8(f.at(f.size() - 2)), quint8(DeviceLink::frameChecksum(f.constData() + 4, f.size() - 6)));
}

void TestDeviceCommands::readFollowsContinuation()
{
    FakeLinkFixture f;
    QByteArray object;
    for (int i = 0; i < 1000; ++i)
        object.append(char(i * 7));
    f.port->responder = chunkedObject(object, 240);
    DeviceCommands commands(f.link);
    // readStream returns the parts joined; its first request carries the caller's subcode with bit
    // 31 set, so 0x30000000 goes out as 0xB0000000.
    QCOMPARE(commands.readStream(XElvor, 0x30000000), object);
    // Five requests, one each for offsets 0, 240, 480, 720 and 960.
    QCOMPARE(f.port->writes.size(), 5);
    QCOMPARE(subcodeOf(f.port->writes[0]), 0xB0000000u);
    QCOMPARE(subcodeOf(f.port->writes[1]), 0x100u + 240);
    QCOMPARE(subcodeOf(f.port->writes[4]), 0x100u + 960);
}

void TestDeviceCommands::readBlockKeepsFirst255Bytes()
{
    FakeLinkFixture f;
    const QByteArray object(600, 'o');
    f.port->responder = chunkedObject(object, 200);
    DeviceCommands commands(f.link);
    // 600 bytes arrive in parts of 200, yet readBlock returns only the first 255.
    QCOMPARE(commands.readBlock(XConst, 0x01000000), object.left(255));
}

void TestDeviceCommands::replyWithOnlyContinuationGivesEmptyStream()
{
    FakeLinkFixture f;
    f.port->script.push_back(longReply(0, 0xD6, 0, {}));
    DeviceCommands commands(f.link);
    QByteArray stream = "old";
    // The stream argument is replaced, not appended to, so a reply with no data and continuation 0
    // leaves it empty.
    commands.readRequest(XTime, 0, 0, -1, 0, stream);
    QVERIFY(stream.isEmpty());
}

void TestDeviceCommands::errorMidTransferKeepsWhatArrived()
{
    // Fixture argument 1 allows a single attempt, so the empty third answer fails the transfer at
    // once.
    FakeLinkFixture f(1);
    f.port->script = {longReply(0, 0xC2, 1, "rec1"), longReply(0, 0xC2, 2, "rec2"), {}};
    DeviceCommands commands(f.link);
    ProgressLog progress;
    commands.setProgressSink(&progress);
    QByteArray stream;
    QVERIFY_THROWS_EXCEPTION(LinkError, commands.readRequest(XArchiveBlock1, 0, 5, -1, 10, stream));
    // Data from the answered requests stays in the stream after the throw, and the progress window
    // is still closed once.
    QCOMPARE(stream, QByteArray("rec1rec2"));
    QCOMPARE(progress.finishes, 1);
}

void TestDeviceCommands::readProgress_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("starts");
    // The total is the end of the range shown, and 0 suppresses the window entirely.
    QTest::newRow("total 0 never shows the window") << 0 << 0;
    QTest::newRow("total opens at the first continuation") << 100 << 1;
}

void TestDeviceCommands::readProgress()
{
    QFETCH(int, total);
    QFETCH(int, starts);
    FakeLinkFixture f;
    f.port->script = {longReply(0, 0xC2, 1000, "a"), longReply(0, 0xC2, 1050, "b"), longReply(0, 0xC2, 0, "c")};
    DeviceCommands commands(f.link);
    ProgressLog progress;
    commands.setProgressSink(&progress);
    // Each request has L 15, which is 7 plus the two four-byte parameters.
    QCOMPARE(commands.readRequest(XArchiveBlock1, 0, 1, 2, total), QByteArray("abc"));
    QCOMPARE(progress.starts.size(), starts);
    if (starts) {
        // The window opens with the first continuation value as its start and the total as its
        // end, and each continuation value then counts as an update.
        QCOMPARE(progress.starts.first(), qMakePair(qint32(1000), qint32(total)));
        QCOMPARE(progress.updates, (QList<qint32>{1000, 1050}));
        QCOMPARE(progress.finishes, 1);
    } else {
        QVERIFY(progress.updates.isEmpty());
    }
    // The parameters travel with every continuation.
    for (const QByteArray &w : f.port->writes)
        QCOMPARE(lengthOf(w), 15);
}

// (stream bytes, block size, continuations the device gives) -> data bytes of each request.
void TestDeviceCommands::writeStreamBlocks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<QList<int>>("blocks");
    // An empty long reply whose continuation asks for another block.
    const QByteArray more = longReply(0, 0xC6, 0x80000001, {});
    // After 510 bytes no data is left, but the device still asks, so a third, empty block goes out
    // and the acknowledgement ends the write.
    QTest::newRow("510 by 255 ends with an empty block") << 510 << 255 << QList<QByteArray>{more, more, kAck}
                                                         << QList<int>{255, 255, 0};
    QTest::newRow("device ends after the second block") << 510 << 255
        << QList<QByteArray>{more, longReply(0, 0xC6, 0, {})} << QList<int>{255, 255};
    // An acknowledgement after the first block ends the write with 255 bytes never sent.
    QTest::newRow("ack ends the transfer") << 510 << 255 << QList<QByteArray>{kAck} << QList<int>{255};
    QTest::newRow("short last block") << 300 << 255 << QList<QByteArray>{more, kAck} << QList<int>{255, 45};
    // A block size of 0 sends a single request with no data bytes, whatever the device answers.
    QTest::newRow("block size 0 is one request") << 10 << 0 << QList<QByteArray>{more, more} << QList<int>{0};
}

void TestDeviceCommands::writeStreamBlocks()
{
    QFETCH(int, size);
    QFETCH(int, blockSize);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QList<int>, blocks);
    FakeLinkFixture f;
    for (const QByteArray &a : answers)
        f.port->script.push_back(a);
    QByteArray stream;
    for (int i = 0; i < size; ++i)
        stream.append(char(i));
    DeviceCommands commands(f.link);
    ProgressLog progress;
    commands.setProgressSink(&progress);
    commands.writeStream(XArchiveCfg, 0x80000000, stream, blockSize);
    QCOMPARE(f.port->writes.size(), blocks.size());
    QByteArray sent;
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(dataOf(f.port->writes[i]).size(), blocks[i]);
        sent += dataOf(f.port->writes[i]);
        // The first block carries the caller's Subcode, the later ones the device's continuation.
        QCOMPARE(subcodeOf(f.port->writes[i]), i == 0 ? 0x80000000u : 0x80000001u);
    }
    // Blocks go out in stream order, so what was sent is always a prefix of the stream.
    QCOMPARE(sent, stream.left(sent.size()));
    QCOMPARE(progress.finishes, 1);
}

void TestDeviceCommands::writeBlockOfZeroBytesIsOneRequest()
{
    FakeLinkFixture f;
    f.port->script = {kAck};
    DeviceCommands commands(f.link);
    commands.writeBlock(XMaxima, 0, {});
    QCOMPARE(f.port->writes.size(), 1);
    // L 7 means nothing follows the subcode.
    QCOMPARE(lengthOf(f.port->writes[0]), 7);
}

void TestDeviceCommands::passwordRepeatKeepsSubcodeAndParameters_data()
{
    QTest::addColumn<int>("rc");
    QTest::addColumn<quint32>("passwordSubcode");
    QTest::newRow("user password") << 13 << UserPasswordSubcode;
    QTest::newRow("metrological password") << 12 << MetroPasswordSubcode;
}

void TestDeviceCommands::passwordRepeatKeepsSubcodeAndParameters()
{
    QFETCH(int, rc);
    QFETCH(quint32, passwordSubcode);
    FakeLinkFixture f;
    // Order of answers: request refused, password accepted, request refused again, password
    // accepted, then the data.
    f.port->script = {errorReply(0, quint8(rc)), kAck, errorReply(0, quint8(rc)), kAck, longReply(0, 0xCA, 0, "ok")};
    DeviceCommands commands(f.link);
    ScriptedPassword prompt;
    prompt.password = "1234";
    commands.setPasswordPrompt(&prompt);
    // The device asks twice: each accepted password repeats the request.
    QCOMPARE(commands.readRequest(XConst, 0x41000003, 11, 22), QByteArray("ok"));
    QCOMPARE(prompt.asked, (QList<int>{rc, rc}));
    QCOMPARE(f.port->writes.size(), 5);
    // writes[1] is the password frame, with CI 0xD3 and the password as its data.
    QCOMPARE(ciOf(f.port->writes[1]), quint8(0xD3));
    QCOMPARE(subcodeOf(f.port->writes[1]), passwordSubcode);
    QCOMPARE(dataOf(f.port->writes[1]), QByteArray("1234"));
    // The final repeat matches the first request byte for byte, including subcode 0x41000003 and
    // parameters 11 and 22.
    QCOMPARE(f.port->writes[4], f.port->writes[0]);
}

void TestDeviceCommands::refusedPasswordPassesOriginalError()
{
    FakeLinkFixture f;
    // The second error answers the password frame; ScriptedPassword swallows it and reports a
    // refusal.
    f.port->script = {errorReply(0, 13, "Zadejte heslo"), errorReply(0, 13, "Spatne heslo")};
    DeviceCommands commands(f.link);
    ScriptedPassword prompt;
    prompt.password = "bad";
    commands.setPasswordPrompt(&prompt);
    try {
        commands.writeBlock(XConst, 0x21000000, "1234");
        QFAIL("no error");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 13);
        // The thrown error is the first reply's, not the one that answered the password.
        QCOMPARE(e.message(), QStringLiteral("Zadejte heslo"));
    }
    QCOMPARE(f.port->writes.size(), 2);
}

void TestDeviceCommands::confirmationClearsBit25()
{
    FakeLinkFixture f;
    f.port->script = {errorReply(0, 10), kAck};
    DeviceCommands commands(f.link);
    ScriptedConfirm confirm;
    commands.setConfirmPrompt(&confirm);
    commands.writeBlock(XUpdater, 0x03000000, "bin");
    QCOMPARE(confirm.questions, QStringList{QStringLiteral("Opravdu ten BIN tam chces nacpat?")});
    QCOMPARE(f.port->writes.size(), 2);
    // Return code 10 on a write asks for confirmation. After a yes, the same data goes again with
    // bit 25 (0x02000000) cleared, so 0x03000000 becomes 0x01000000.
    QCOMPARE(subcodeOf(f.port->writes[1]), 0x01000000u);
    QCOMPARE(dataOf(f.port->writes[1]), QByteArray("bin"));
}

void TestDeviceCommands::confirmationCancelledPassesError()
{
    FakeLinkFixture f;
    f.port->script = {errorReply(0, 10)};
    DeviceCommands commands(f.link);
    ScriptedConfirm confirm;
    confirm.answer = false;
    commands.setConfirmPrompt(&confirm);
    try {
        commands.writeBlock(XUpdater, 0x02000000, "bin");
        QFAIL("no error");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 10);
    }
    // After a no, nothing is resent and the code-10 error reaches the caller.
    QCOMPARE(f.port->writes.size(), 1);
}

void TestDeviceCommands::confirmationOnReadPassesOn()
{
    FakeLinkFixture f;
    f.port->script = {errorReply(0, 10)};
    DeviceCommands commands(f.link);
    ScriptedConfirm confirm;
    commands.setConfirmPrompt(&confirm);
    QVERIFY_THROWS_EXCEPTION(DeviceError, commands.readBlock(XUpdater, 0));
    // Reads never ask for confirmation, so code 10 is thrown as it came.
    QVERIFY(confirm.questions.isEmpty());
}

void TestDeviceCommands::runCommandPollsUntilDone()
{
    FakeLinkFixture f;
    // The device reports progress as continuation values 5, then 6, and 0 when done.
    f.port->script = {longReply(0, 0xC3, 5, {}), longReply(0, 0xC3, 6, {}), longReply(0, 0xC3, 0, {})};
    DeviceCommands commands(f.link);
    ProgressLog progress;
    commands.setProgressSink(&progress);
    commands.runCommand(XArchiveBlock2, 50);
    QCOMPARE(f.port->writes.size(), 3);
    // The first poll has no parameters and subcode 0, and each later poll carries the last
    // continuation.
    QCOMPARE(lengthOf(f.port->writes[0]), 7);
    QCOMPARE(subcodeOf(f.port->writes[0]), 0u);
    QCOMPARE(subcodeOf(f.port->writes[2]), 6u);
    // As with reads, the window opens at the first continuation and ends at the given total.
    QCOMPARE(progress.starts, (QList<QPair<qint32, qint32>>{{5, 50}}));
}

void TestDeviceCommands::runCommandDoesNotAnswerPasswords()
{
    FakeLinkFixture f;
    f.port->script = {errorReply(0, 13)};
    DeviceCommands commands(f.link);
    ScriptedPassword prompt;
    commands.setPasswordPrompt(&prompt);
    // runCommand throws code 13 without prompting for a password.
    QVERIFY_THROWS_EXCEPTION(DeviceError, commands.runCommand(XArchiveBlock1, 0));
    QVERIFY(prompt.asked.isEmpty());
}

void TestDeviceCommands::oversizedBlockIsRefusedBeforeSending()
{
    FakeLinkFixture f;
    DeviceCommands commands(f.link);
    // 256 bytes are more than a single block takes.
    QVERIFY_THROWS_EXCEPTION(InputError, commands.writeBlock(XConfig, 0, QByteArray(256, 'x')));
    // Blocks up to 4088 bytes fit the 12 length bits (the firmware loader's blocks need them).
    QVERIFY_THROWS_EXCEPTION(InputError, commands.writeStream(XConfig, 0, "x", 4089));
    // Both calls are refused before anything is written.
    QVERIFY(f.port->writes.isEmpty());
}

void TestDeviceCommands::endlessContinuationStops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("maxRequests");
    // A read sent back to where it already was; two places in turn; an object that never ends;
    // an operation polled for ever without moving.
    QTest::newRow("read repeats one value") << "repeat" << 2;
    QTest::newRow("read alternates two values") << "alternate" << 3;
    QTest::newRow("read grows beyond the limit") << "grow" << 20;
    QTest::newRow("poll repeats one value") << "poll" << 1001;
}

void TestDeviceCommands::endlessContinuationStops()
{
    QFETCH(QString, kind);
    QFETCH(int, maxRequests);
    FakeLinkFixture f;
    int requests = 0;
    // Every reply carries 255 bytes and a continuation that never becomes 0.
    f.port->responder = [&](const QByteArray &request) {
        ++requests;
        const quint32 sub = subcodeOf(request);
        quint32 next = 7;
        if (kind == QLatin1String("alternate"))
            next = sub == 7 ? 8 : 7;
        else if (kind == QLatin1String("grow"))
            next = sub + 1;
        return longReply(0, ciOf(request), next, QByteArray(255, 'x'));
    };
    DeviceCommands commands(f.link);
    // 4096 bytes is a little over 16 replies of 255, which stops the growing read below 20
    // requests.
    commands.setMaxTransferBytes(4096);
    ProgressLog progress;
    commands.setProgressSink(&progress);
    try {
        if (kind == QLatin1String("poll"))
            commands.runCommand(XArchiveBlock1, 10);
        else
            commands.readStreamProgress(XArchiveBlock1, 1, 10);
        QFAIL("the transfer ended as if it were complete");
    } catch (const LinkError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("přenos byl ukončen")), qPrintable(e.message()));
    }
    // Per row: a repeated value is caught on its first repeat, an alternation within one cycle,
    // growth by the byte limit, and the polled command within 1001 requests.
    QVERIFY2(requests <= maxRequests, qPrintable(QString::number(requests)));
    // The window is closed once, even though the transfer ended with an error.
    QCOMPARE(progress.finishes, 1);
}

void TestDeviceCommands::cancelEndsTransferBetweenRequests_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("read") << "read";
    QTest::newRow("write") << "write";
    QTest::newRow("command") << "command";
}

void TestDeviceCommands::cancelEndsTransferBetweenRequests()
{
    QFETCH(QString, operation);
    FakeLinkFixture f;
    f.port->responder = [](const QByteArray &request) {
        // The low 16 bits plus 1 give a continuation that keeps growing and never reaches 0, so
        // only cancelling ends the transfer.
        const quint32 sub = subcodeOf(request) & 0xFFFF;
        return longReply(0, ciOf(request), sub + 1, QByteArray(10, 'r'));
    };
    DeviceCommands commands(f.link);
    ProgressLog progress;
    // The third check cancels, as ProgressLog counts them.
    progress.cancelAfterSteps = 2;
    commands.setProgressSink(&progress);
    QByteArray stream;
    try {
        if (operation == QLatin1String("read"))
            commands.readRequest(XArchiveBlock1, 0, 1, -1, 100, stream);
        else if (operation == QLatin1String("write"))
            commands.writeStream(XUpdater, 0, QByteArray(100 * 8, 'w'), 8);
        else
            commands.runCommand(XArchiveBlock1, 100);
        QFAIL("a cancelled transfer was reported as success");
    } catch (const TransferCancelled &e) {
        QCOMPARE(e.message(), QStringLiteral("Přenos byl přerušen uživatelem."));
    }
    // Three requests went out: the step after the third reply asked the user and stopped.
    QCOMPARE(f.port->writes.size(), 3);
    QCOMPARE(progress.finishes, 1);
}

void TestDeviceCommands::confirmationOnLaterBlockKeepsItsSubcode()
{
    FakeLinkFixture f;
    // The device asks for the confirmation only for the second block, whose Subcode it gave.
    f.port->script = {longReply(0, 0xD7, 0x02000010, {}), errorReply(0, 10), longReply(0, 0xD7, 0, {})};
    DeviceCommands commands(f.link);
    ScriptedConfirm confirm;
    commands.setConfirmPrompt(&confirm);
    commands.writeStream(XUpdater, 0x02000000, QByteArray("AAAABBBB"), 4);
    QCOMPARE(f.port->writes.size(), 3);
    // The second block goes out under the device's continuation, not the caller's subcode.
    QCOMPARE(subcodeOf(f.port->writes[1]), 0x02000010u);
    // Confirmation clears bit 25 of that continuation, 0x02000010 to 0x00000010, and resends the
    // same block.
    QCOMPARE(subcodeOf(f.port->writes[2]), 0x00000010u);
    QCOMPARE(dataOf(f.port->writes[2]), QByteArray("BBBB"));
}

QTEST_GUILESS_MAIN(TestDeviceCommands)
#include "tst_devicecommands.moc"
