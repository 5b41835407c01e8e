/*
 * Checks DeviceLink's transaction on a serial port. It writes one request frame, then reads and
 * validates the reply within the response timeout, retrying and counting line failures up to the
 * retransmission limit and turning device return codes into DeviceError. FakeTransport answers
 * each written request from a script and records writes, purges, opens, read timeouts, idle waits
 * and line levels. SimLink adds a simulated bus with a virtual port. A listener and a traffic
 * observer set on the link see acknowledgements and dumps of each exchange, and the link stays
 * busy through the whole transaction, so nested calls are refused.
 */
#include "FakeTransport.h"
#include "support/SimLink.h"

#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"

#include <QTest>

using namespace elvor;

namespace {

// Two timeouts that differ, so that a step waiting the wrong one shows.
constexpr quint32 kResponseMs = 1234;
constexpr quint32 kStatusMs = 321;

// Station 5 reading CI 0xCA with subcode 0x21000000.
const QByteArray kReadRequest = QByteArray::fromHex("6807076860" "05" "CA" "00000021" "5000" "16");

// Counts the acknowledgements the link reports.
struct FlagListener : DataWrittenListener {
    int count = 0;
    void dataWritten() override { ++count; }
};

// Traffic observer that stores the dump lines; onAppend runs during the transaction, while the
// link is still busy.
struct Monitor : TrafficObserver {
    bool visible = true;
    QStringList lines;
    std::function<void()> onAppend;
    bool monitorVisible() const override { return visible; }
    void appendLines(const QStringList &l) override
    {
        lines += l;
        if (onAppend)
            onAppend();
    }
};

} // namespace

class TestDeviceLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksumIsSumModulo256_data();
    void checksumIsSumModulo256();
    void transactOutcomes_data();
    void transactOutcomes();
    void ackSetsDataWrittenFlag();
    void elevenBitLengthIsRead();
    void errorReplies_data();
    void errorReplies();
    void requestShorterThanAFrameIsAnError();
    void writeFailureEndsTheTransactionAndTheNextOneReopens();
    void converterTurnsAfterTheRequestHasLeftTheLine_data();
    void converterTurnsAfterTheRequestHasLeftTheLine();
    void broadcastIsNotAnswered();
    void busyLinkRefusesNestedTransaction();
    void shortTransaction_data();
    void shortTransaction();
    void lineDirection_data();
    void lineDirection();
    void monitorLines();
    void passwordIsMaskedInMonitor();
    void languageFileReplacesMessage();
    void openResetsErrorCounter();
    void unknownPortCannotBeOpened();
};

void TestDeviceLink::checksumIsSumModulo256_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("sum");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("nke") << QByteArray::fromHex("4005") << 0x45;
    // frameChecksum returns the plain sum, so three 0xFF bytes give 0x2FD, not 0xFD; frames keep
    // only its low byte.
    QTest::newRow("overflow kept in 16 bits") << QByteArray(3, char(0xFF)) << 0x2FD;
}

void TestDeviceLink::checksumIsSumModulo256()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, sum);
    QCOMPARE(int(DeviceLink::frameChecksum(bytes.constData(), bytes.size())), sum);
}

// Each row scripts the device's answer to every attempt and states the outcome: the message of
// the error (empty for success), how many requests went out and how the error counter moved.
void TestDeviceLink::transactOutcomes_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<int>("retries");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("result");

    // A valid reply from station 5 with 3 data bytes; transact returns 7, its subcode plus data.
    const QByteArray good = longReply(5, 0xCA, 0, "abc");
    QByteArray badFcs = good;
    // Raising the checksum byte by one.
    badFcs[badFcs.size() - 2] = char(badFcs.at(badFcs.size() - 2) + 1);
    const QByteArray truncated = good.left(good.size() - 3);
    QByteArray wrongStart = good;
    wrongStart[0] = char(0x12);
    QByteArray lengthMismatch = good;
    // The second L byte no longer equals the first.
    lengthMismatch[2] = char(lengthMismatch.at(2) + 1);
    const QByteArray otherStation = longReply(6, 0xCA, 0, "abc");
    QByteArray looseFraming = good;
    // The second start byte and the stop byte are spoiled; the link does not check either of them.
    looseFraming[3] = char(0x55);
    looseFraming[looseFraming.size() - 1] = char(0x00);

    QTest::newRow("good reply") << QList<QByteArray>{good} << 3 << "" << 1 << 0 << 7;
    QTest::newRow("silent device") << QList<QByteArray>{{}, {}, {}} << 3 << "Elvor neodpovídá ..." << 3 << 3 << 0;
    // Only the last attempt decides the message: partial bytes give the communication error,
    // silence the no-answer one.
    QTest::newRow("bytes then silence") << QList<QByteArray>{{}, {}, truncated} << 3 << "Chyba komunikace!" << 3 << 3 << 0;
    QTest::newRow("silence last decides") << QList<QByteArray>{truncated, truncated, {}} << 3 << "Elvor neodpovídá ..." << 3 << 3 << 0;
    QTest::newRow("bad checksum") << QList<QByteArray>{badFcs, badFcs, badFcs} << 3 << "Špatný kontrolní součet FCS SD2!" << 3 << 3 << 0;
    QTest::newRow("retry heals checksum") << QList<QByteArray>{badFcs, good} << 3 << "" << 2 << 1 << 7;
    QTest::newRow("retry heals silence, counter still grows") << QList<QByteArray>{{}, {}, good} << 3 << "" << 3 << 2 << 7;
    // A wrong first byte ends the transaction without retry but still counts one error.
    QTest::newRow("undefined first byte") << QList<QByteArray>{wrongStart} << 3
        << "Přijata nedefinovaná data, zkuste prodloužit timeout!" << 1 << 1 << 0;
    // Mismatched lengths and a foreign station fail at once and count nothing.
    QTest::newRow("length bytes differ") << QList<QByteArray>{lengthMismatch} << 3
        << "Špatná hlavička packetu LF (le != ler), zkontrolujte správné nastavení linky!" << 1 << 0 << 0;
    QTest::newRow("other station") << QList<QByteArray>{otherStation} << 3 << "Packet z jiné stanice" << 1 << 0 << 0;
    // A retry limit of 0 and one of 1 both mean a single attempt.
    QTest::newRow("retry limit 0 is one attempt") << QList<QByteArray>{{}, good} << 0 << "Elvor neodpovídá ..." << 1 << 1 << 0;
    QTest::newRow("retry limit 1 is one attempt") << QList<QByteArray>{{}, good} << 1 << "Elvor neodpovídá ..." << 1 << 1 << 0;
    QTest::newRow("second start and stop byte not checked") << QList<QByteArray>{looseFraming} << 3 << "" << 1 << 0 << 7;
    // L = 2 is shorter than C, A and CI together, and this is reported like mismatched lengths.
    QTest::newRow("length below CI is a header error") << QList<QByteArray>{QByteArray::fromHex("6802026808050D16")} << 3
        << "Špatná hlavička packetu LF (le != ler), zkontrolujte správné nastavení linky!" << 1 << 0 << 0;
}

void TestDeviceLink::transactOutcomes()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, retries);
    QFETCH(QString, error);
    QFETCH(int, requests);
    QFETCH(int, counter);
    QFETCH(int, result);

    // The fixture argument is the retransmission limit.
    FakeLinkFixture f(static_cast<quint8>(retries));
    f.link.setTimeSlot(kResponseMs);
    f.link.setTimeSlotStatus(kStatusMs);
    for (const QByteArray &a : answers)
        f.port->script.push_back(a);
    QString message;
    int n = -1;
    try {
        n = f.link.transact(kReadRequest);
    } catch (const LinkError &e) {
        message = e.message();
    }
    QCOMPARE(message, error);
    QCOMPARE(f.port->writes.size(), requests);
    // Every step of a reply waits the response time, never the status probe's.
    QVERIFY(!f.port->readTimeouts.isEmpty());
    for (const int timeout : std::as_const(f.port->readTimeouts))
        QCOMPARE(timeout, int(kResponseMs));
    QCOMPARE(int(f.link.errorCounter()), counter);
    if (error.isEmpty())
        QCOMPARE(n, result);
    QVERIFY(!f.link.busy());
    // Every attempt starts from a clean port.
    QCOMPARE(f.port->purges, requests);
}

void TestDeviceLink::ackSetsDataWrittenFlag()
{
    FakeLinkFixture f;
    FlagListener flag;
    f.link.setDataWrittenListener(&flag);
    f.port->script.push_back(QByteArray(1, char(0xE5)));
    // An acknowledgement returns 0 and notifies the listener once; a data reply, which returns 5
    // for its subcode plus one byte, does not notify.
    QCOMPARE(f.link.transact(kReadRequest), 0);
    QCOMPARE(flag.count, 1);
    f.port->script.push_back(longReply(5, 0xCA, 0, "x"));
    QCOMPARE(f.link.transact(kReadRequest), 5);
    QCOMPARE(flag.count, 1);
}

void TestDeviceLink::elevenBitLengthIsRead()
{
    // L = 0x2C with C = 0x0A: 2 * 256 + 0x2C = 556 bytes follow the header.
    FakeLinkFixture f;
    // 549 data bytes + 4 subcode bytes + C, A and CI = 556.
    const QByteArray payload(556 - 3 - 4, 'p');
    const QByteArray reply = longReply(5, 0xCA, 0, payload, 0x08);
    QCOMPARE(quint8(reply.at(1)), quint8(0x2C));
    QCOMPARE(quint8(reply.at(4)), quint8(0x0A));
    f.port->script.push_back(reply);
    // transact returns L minus C, A and CI, here 553.
    QCOMPARE(f.link.transact(kReadRequest), 556 - 3);
    // The buffer adds the 4 start bytes, the checksum and the stop byte, giving 562.
    QCOMPARE(f.link.receiveBuffer().size(), 556 + 6);
}

void TestDeviceLink::errorReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rc");
    // Without usable text, the message falls back to the return code.
    QTest::newRow("code only") << errorReply(5, 12) << "return code: 12" << 12;
    QTest::newRow("with text") << errorReply(5, 16, "Objekt neexistuje") << "Objekt neexistuje" << 16;
    QTest::newRow("text up to checksum") << errorReply(5, 52, "Bez nuly", false) << "Bez nuly" << 52;
    // The text ends at its first zero byte, so the bytes after it are dropped.
    QTest::newRow("cp1250 text") << errorReply(5, 13, QByteArray::fromHex("8A7061746EE920686573006C6F")) << "Špatné hes" << 13;
    QTest::newRow("code 255") << errorReply(5, 255) << "return code: 255" << 255;
    // Text that is only a zero byte, starts with one, or is only spaces also falls back to the
    // code.
    QTest::newRow("text of only the zero byte") << errorReply(5, 22, QByteArray(1, '\0'), false) << "return code: 22" << 22;
    QTest::newRow("text starting with the zero byte") << errorReply(5, 23, QByteArray("\0abc", 4), false)
                                                      << "return code: 23" << 23;
    QTest::newRow("blank text") << errorReply(5, 24, "   ") << "return code: 24" << 24;
}

void TestDeviceLink::errorReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(int, rc);
    FakeLinkFixture f;
    f.port->script = {reply, reply, reply};
    try {
        f.link.transact(kReadRequest);
        QFAIL("no device error");
    } catch (const DeviceError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.returnCode(), rc);
    }
    // A device error is an answer: no retry, no error counted.
    QCOMPARE(f.port->writes.size(), 1);
    QCOMPARE(int(f.link.errorCounter()), 0);
}

void TestDeviceLink::requestShorterThanAFrameIsAnError()
{
    FakeLinkFixture f;
    f.port->script.push_back(longReply(5, 0xCA, 0, "x"));
    // One byte and four bytes are both shorter than the 5-byte short frame; neither is sent, and
    // the link is released.
    QVERIFY_THROWS_EXCEPTION(LinkError, f.link.transact(QByteArray::fromHex("10")));
    QVERIFY_THROWS_EXCEPTION(LinkError, f.link.transact(QByteArray::fromHex("105b0500")));
    QVERIFY(f.port->writes.isEmpty());
    QVERIFY(!f.link.busy());
}

// A port that cannot be written any more (the adapter was pulled out) says so at once with the
// system's reason: no retries, nothing counted as a line error. The next request opens it again.
void TestDeviceLink::writeFailureEndsTheTransactionAndTheNextOneReopens()
{
    FakeLinkFixture f;
    f.port->writeFailure = QStringLiteral("Zápis na port FAKE selhal: Input/output error");
    f.port->script.push_back(longReply(5, 0xCA, 0, "abc"));
    try {
        f.link.transact(kReadRequest);
        QFAIL("the write failure passed");
    } catch (const LinkError &e) {
        QCOMPARE(e.message(), QStringLiteral("Zápis na port FAKE selhal: Input/output error"));
    }
    QVERIFY(f.port->writes.isEmpty());
    QCOMPARE(int(f.link.errorCounter()), 0);
    QVERIFY(!f.link.busy());
    // The next transact opens the port again, so opens reaches 2, and this time it succeeds.
    QCOMPARE(f.port->opens, 1);
    QCOMPARE(f.link.transact(kReadRequest), 7);
    QCOMPARE(f.port->opens, 2);
    QCOMPARE(f.port->writes.size(), 1);
}

// With RTS or DTR switching an RS485 converter, the request must have left the line before the
// converter is turned back to receive. The virtual port, with the wire time, records the lines'
// levels while each byte was on the line.
void TestDeviceLink::converterTurnsAfterTheRequestHasLeftTheLine_data()
{
    QTest::addColumn<int>("lineControl");
    QTest::addColumn<bool>("txRts");
    QTest::addColumn<bool>("txDtr");
    QTest::newRow("RTS flips") << 0x01 << false << false;
    QTest::newRow("RTS flips, RTS on") << 0x05 << true << false;
    QTest::newRow("DTR flips, DTR on") << 0x0A << false << true;
    QTest::newRow("both flip") << 0x03 << false << false;
}

void TestDeviceLink::converterTurnsAfterTheRequestHasLeftTheLine()
{
    QFETCH(int, lineControl);
    QFETCH(bool, txRts);
    QFETCH(bool, txDtr);
    SimLink s;
    s.bus->addDevice(0, sim::Profile::Elvor29);
    auto lines = std::make_shared<sim::SimLineState>();
    sim::registerSimPort(s.bus, sim::SimPortOptions{true, lines});
    // The row's bits choose which of RTS and DTR switch between sending and receiving.
    s.link.portSettings().lineControl = quint8(lineControl);
    s.open(0, 9600);
    const QByteArray request = s.commands.buildReadRequest(XTime, 0, 0, -1);
    // Cleared after opening, so the log holds only the request's bytes.
    lines->sent.clear();
    QVERIFY(s.link.transact(request) > 0);
    QCOMPARE(lines->sent.size(), request.size());
    for (qsizetype i = 0; i < request.size(); ++i) {
        QCOMPARE(lines->sent[i].byte, request[i]);
        // Every byte must have been on the line with the transmit levels; a converter turned back
        // early would show receive levels on the last bytes.
        QVERIFY2(lines->sent[i].rts == txRts && lines->sent[i].dtr == txDtr, qPrintable(QString::number(i)));
    }
}

void TestDeviceLink::broadcastIsNotAnswered()
{
    FakeLinkFixture f;
    f.link.setTimeSlot(kResponseMs);
    f.link.setTimeSlotStatus(kStatusMs);
    f.link.setStationAddress(255);
    DeviceCommands commands(f.link);
    f.port->script.push_back(longReply(255, 0xD6, 0, "ignored"));
    // Address 255 is a broadcast: the write returns 0 without reading a reply, even though the
    // port has one scripted.
    QCOMPARE(f.link.transact(commands.buildWriteRequest(XTime, 0, QByteArray(4, '\1'))), 0);
    // The devices take a broadcast in the response time; nothing is read meanwhile.
    QCOMPARE(f.port->idleTimes, QList<int>{int(kResponseMs)});
    QVERIFY(f.port->readTimeouts.isEmpty());
    QCOMPARE(f.port->writes.size(), 1);
    QVERIFY(f.link.receiveBuffer().isEmpty());
}

void TestDeviceLink::busyLinkRefusesNestedTransaction()
{
    // The monitor is told of the request while the transaction runs: a transaction started from
    // there (as a timer would) must be turned away without sending anything.
    FakeLinkFixture f;
    Monitor monitor;
    QString nestedError;
    monitor.onAppend = [&] {
        if (!nestedError.isEmpty())
            return;
        try {
            f.link.transact(kReadRequest);
            nestedError = QStringLiteral("accepted");
        } catch (const LinkError &e) {
            nestedError = e.message();
        }
    };
    f.link.setTrafficObserver(&monitor);
    f.port->script.push_back(longReply(5, 0xCA, 0, "x"));
    QCOMPARE(f.link.transact(kReadRequest), 5);
    // The nested call is refused while the outer one runs, and only the outer request was written.
    QCOMPARE(nestedError, QStringLiteral("Komunikační linka je obsazena"));
    QCOMPARE(f.port->writes.size(), 1);
    QVERIFY(!f.link.busy());
}

void TestDeviceLink::shortTransaction_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<bool>("acknowledged");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("counter");
    QTest::newRow("ack") << QList<QByteArray>{QByteArray(1, char(0xE5))} << true << 1 << 0;
    // A probe that hears nothing fails at once, with no retry and no error counted.
    QTest::newRow("silence ends at once") << QList<QByteArray>{{}, QByteArray(1, char(0xE5))} << false << 1 << 0;
    // Bytes other than the acknowledgement are retried and counted like line errors, up to three
    // attempts.
    QTest::newRow("garbage every time") << QList<QByteArray>{"x", "y", "z"} << false << 3 << 3;
    QTest::newRow("garbage then ack") << QList<QByteArray>{"x", QByteArray(1, char(0xE5))} << true << 2 << 1;
}

void TestDeviceLink::shortTransaction()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(bool, acknowledged);
    QFETCH(int, requests);
    QFETCH(int, counter);
    FakeLinkFixture f;
    f.link.setTimeSlot(kResponseMs);
    f.link.setTimeSlotStatus(kStatusMs);
    f.link.setStationAddress(7);
    for (const QByteArray &a : answers)
        f.port->script.push_back(a);
    DeviceCommands commands(f.link);
    QCOMPARE(commands.sendNke(), acknowledged);
    QCOMPARE(f.port->writes.size(), requests);
    // A probe waits the status time for its single byte.
    QCOMPARE(f.port->readTimeouts, QList<int>(requests, int(kStatusMs)));
    // Short frame: 0x10, C 0x40, address 7, checksum 0x40 + 0x07 = 0x47, stop 0x16.
    QCOMPARE(f.port->writes.first(), QByteArray::fromHex("1040074716"));
    QCOMPARE(int(f.link.errorCounter()), counter);
}

void TestDeviceLink::lineDirection_data()
{
    QTest::addColumn<int>("lineControl");
    QTest::addColumn<bool>("txRts");
    QTest::addColumn<bool>("txDtr");
    QTest::addColumn<bool>("rxRts");
    QTest::addColumn<bool>("rxDtr");
    // Bits as the rows show them: 0x04 and 0x08 set RTS and DTR high for sending, and 0x01 and
    // 0x02 give RTS and DTR the opposite level for receiving.
    QTest::newRow("automat") << 0 << false << false << false << false;
    QTest::newRow("automat, RTS on") << 0x04 << true << false << true << false;
    QTest::newRow("RTS flips") << 0x01 << false << false << true << false;
    QTest::newRow("RTS flips, RTS on") << 0x05 << true << false << false << false;
    QTest::newRow("DTR flips, DTR on") << 0x0A << false << true << false << false;
    QTest::newRow("both flip") << 0x03 << false << false << true << true;
    QTest::newRow("both on, none flips") << 0x0C << true << true << true << true;
}

void TestDeviceLink::lineDirection()
{
    QFETCH(int, lineControl);
    QFETCH(bool, txRts);
    QFETCH(bool, txDtr);
    QFETCH(bool, rxRts);
    QFETCH(bool, rxDtr);
    FakeLinkFixture f;
    f.link.portSettings().lineControl = static_cast<quint8>(lineControl);
    f.port->lineLog.clear();
    f.port->script.push_back(longReply(0, 0xCA, 0, {}));
    f.link.setStationAddress(0);
    DeviceCommands commands(f.link);
    f.link.transact(commands.buildReadRequest(XConst, 0, 0, -1));
    // Two entries: the levels while sending, then those while receiving.
    QCOMPARE(f.port->lineLog.size(), 2);
    QCOMPARE(f.port->lineLog[0].rts, txRts);
    QCOMPARE(f.port->lineLog[0].dtr, txDtr);
    QCOMPARE(f.port->lineLog[1].rts, rxRts);
    QCOMPARE(f.port->lineLog[1].dtr, rxDtr);
}

void TestDeviceLink::monitorLines()
{
    FakeLinkFixture f;
    Monitor monitor;
    f.link.setTrafficObserver(&monitor);
    f.port->script.push_back(longReply(5, 0xCA, 0, QByteArray("A\x01", 2)));
    f.link.transact(kReadRequest);
    // Request dump, reply dump, the reply as ASCII, then an empty separator line.
    QCOMPARE(monitor.lines.size(), 4);
    QCOMPARE(monitor.lines[0], QStringLiteral("DOTAZ   > 0x68 0x07 0x07 0x68 0x60 0x05 0xCA 0x00 0x00 0x00 0x21 0x50 0x00 0x16 "));
    QVERIFY(monitor.lines[1].startsWith(QStringLiteral("ODPOVED > 0x68 0x09 0x09 0x68 ")));
    QVERIFY(monitor.lines[2].startsWith(QStringLiteral("ASCII   > h..h")));
    // The ASCII dump shows bytes below 32 as dots, so the 0x01 after A appears as "A.".
    QVERIFY(monitor.lines[2].contains(QStringLiteral("A.")));
    QCOMPARE(monitor.lines[3], QString());
    // A hidden monitor sees nothing.
    monitor.visible = false;
    monitor.lines.clear();
    f.port->script.push_back(longReply(5, 0xCA, 0, {}));
    f.link.transact(kReadRequest);
    QVERIFY(monitor.lines.isEmpty());
    QCOMPARE(DeviceLink::hexDump(QByteArray::fromHex("6807")), QStringLiteral("0x68 0x07 "));
    // 0x1F becomes a dot, while the space (0x20) stays.
    QCOMPARE(DeviceLink::asciiDump(QByteArray("a\x1f b", 4)), QStringLiteral("a. b"));
}

void TestDeviceLink::passwordIsMaskedInMonitor()
{
    FakeLinkFixture f;
    f.link.setStationAddress(5);
    Monitor monitor;
    f.link.setTrafficObserver(&monitor);
    f.port->script.push_back(QByteArray(1, char(0xE5)));
    DeviceCommands commands(f.link);
    commands.sendPassword("tajne123", MetroPasswordSubcode);
    // The frame on the wire carries the password...
    QVERIFY(f.port->writes.first().contains("tajne123"));
    // ...the monitor does not, nor its checksum.
    const QString request = monitor.lines.first();
    // L 0x0F is 7 plus the 8 password bytes.
    QVERIFY(request.startsWith(QStringLiteral("DOTAZ   > 0x68 0x0F 0x0F 0x68 0x40 0x05 0xD3 0x00 0x00 0x00 0x40 0x** ")));
    QVERIFY(!request.contains(QStringLiteral("0x74 0x61 0x6A")));
    // Nine masked bytes: the eight password bytes and the checksum.
    QCOMPARE(request.count(QStringLiteral("0x**")), 9);
    QVERIFY(request.endsWith(QStringLiteral("0x16 ")));
}

void TestDeviceLink::languageFileReplacesMessage()
{
    // The language table entry replaces the built-in text of the no-answer error.
    currentLanguage().set(QStringLiteral("LangStr"), QStringLiteral("ElvorNeodpovida"), QStringLiteral("Device does not answer"));
    // Nothing is scripted, so the single attempt gets no answer.
    FakeLinkFixture f(1);
    try {
        f.link.transact(kReadRequest);
        QFAIL("no error");
    } catch (const LinkError &e) {
        QCOMPARE(e.message(), QStringLiteral("Device does not answer"));
    }
    // Cleared so that later tests see the built-in texts.
    currentLanguage().clear();
}

void TestDeviceLink::openResetsErrorCounter()
{
    // Two silent attempts count two errors.
    FakeLinkFixture f(2);
    try {
        f.link.transact(kReadRequest);
    } catch (const LinkError &) {
    }
    QCOMPARE(int(f.link.errorCounter()), 2);
    f.link.openPort();
    QCOMPARE(int(f.link.errorCounter()), 0);
}

void TestDeviceLink::unknownPortCannotBeOpened()
{
    DeviceLink link;
    link.portSettings().name = QStringLiteral("/dev/elvor-no-such-port");
    try {
        link.openPort();
        QFAIL("opened");
    } catch (const LinkError &e) {
        // The port name appears between two spaces in the message.
        QCOMPARE(e.message(), QStringLiteral("Port  /dev/elvor-no-such-port  nelze otevřít"));
    }
    QVERIFY(!link.isOpen());
    // Without a port every request fails as unanswered; nothing crashes.
    link.setMaxRetransmission(1);
    // The retry limit of 1 keeps this to a single attempt.
    QVERIFY_THROWS_EXCEPTION(LinkError, link.transact(kReadRequest));
}

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
