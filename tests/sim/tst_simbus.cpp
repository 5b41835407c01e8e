/*
 * Qt tests for the simulated meter bus and the transport built on it. A frame assembler cuts a
 * byte stream into frames. A bus of virtual devices answers only requests sent to their own
 * address at their own speed and parity. A fault plan parsed from text silences, garbles or delays
 * selected answers, and the transport wraps the bus behind the port interface, optionally with
 * modelled wire time. Each test builds its own bus; only the transport registry outlives a test,
 * and the last test clears what it registers there.
 */
#include "TestFrames.h"

#include "base/Errors.h"
#include "sim/FrameAssembler.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <QtTest>

using namespace elvor;
using namespace elvor::sim;
using namespace testframes;

namespace {

// A short frame with control byte 0x40 to address a. The tests use it as the simplest request; a
// device that hears it answers with the single byte 0xE5.
QByteArray nke(quint8 a)
{
    return shortFrame(0x40, a);
}

// A read request for command 16 at subcode 0x30000000. faultsStrikeTheSelectedRequests counts an
// answer as clean only when it decodes to a long frame with CI 0xD0, so this is the request that
// gets a full long answer.
QByteArray identityRead(quint8 a)
{
    return readRequest(a, 16, 0x30000000);
}

} // namespace

class TstSimBus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void assemblerCutsTheStreamIntoFrames_data();
    void assemblerCutsTheStreamIntoFrames();
    void deviceHearsOnlyItsSpeed_data();
    void deviceHearsOnlyItsSpeed();
    void multiSpeedSearchFindsEachDevice();
    void devicesAnswerTheirOwnAddress();
    void faultModes_data();
    void faultModes();
    void faultsStrikeTheSelectedRequests_data();
    void faultsStrikeTheSelectedRequests();
    void ratedFaultsRepeatWithTheSeed();
    void faultPlanRoundTrip_data();
    void faultPlanRoundTrip();
    void badFaultPlanIsRejected_data();
    void badFaultPlanIsRejected();
    void transportWithoutWireTimeAnswersAtOnce();
    void transportTakesRequestsInPieces();
    void wireTimeArrivals_data();
    void wireTimeArrivals();
    void wireTimeReadWaitsForTheBytes();
    void registeredPortRecordsTheLines();
};

// partialLeft says whether bytes of an unfinished frame must still be held after the last chunk.
void TstSimBus::assemblerCutsTheStreamIntoFrames_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<bool>("partialLeft");
    const QByteArray s = nke(3);
    const QByteArray l = identityRead(3);
    // 400 payload bytes push the frame length past 255, so the assembler must use the high length
    // bits as well as the low length byte.
    const QByteArray big = writeRequest(3, 16, 0x18000000, QByteArray(400, 'x'));   // length bits in C
    QTest::newRow("one short frame") << QList<QByteArray>{s} << QList<QByteArray>{s} << false;
    QTest::newRow("one long frame") << QList<QByteArray>{l} << QList<QByteArray>{l} << false;
    QTest::newRow("long frame over 255") << QList<QByteArray>{big} << QList<QByteArray>{big} << false;
    // One chunk per byte: the assembler must keep its state across feeds and give out the frame
    // only on the feed that brings its last byte.
    QTest::newRow("byte by byte")
        << [&] { QList<QByteArray> c; for (char ch : l) c.append(QByteArray(1, ch)); return c; }()
        << QList<QByteArray>{l} << false;
    QTest::newRow("two frames in one piece") << QList<QByteArray>{s + l} << QList<QByteArray>{s, l} << false;
    // The noise holds an 0xE5, yet only the long frame is expected, so a stray 0xE5 in front of a
    // frame is dropped and not returned as a frame.
    QTest::newRow("noise before") << QList<QByteArray>{QByteArray::fromHex("00ffe5") + l} << QList<QByteArray>{l} << false;
    // Five bytes of a long frame give no frame, but the assembler must report that it still holds
    // a partial one.
    QTest::newRow("header only") << QList<QByteArray>{l.left(5)} << QList<QByteArray>{} << true;
    QByteArray badHeader = l;
    // Makes the two length bytes disagree. The assembler must drop this header and find the short
    // frame that follows it.
    badHeader[2] = char(badHeader[2] + 1);
    QTest::newRow("length bytes differ, next frame found")
        << QList<QByteArray>{badHeader.left(4) + s} << QList<QByteArray>{s} << false;
    QByteArray badStop = s;
    // Spoils the fifth and last byte of the short frame. The frame is dropped, and the long frame
    // right after it must still be found.
    badStop[4] = 0;
    QTest::newRow("short frame with a bad stop byte") << QList<QByteArray>{badStop + l} << QList<QByteArray>{l} << false;
}

// Each feed returns the frames it completed. Appending them in order must give exactly the
// expected list, however the chunks split the frames.
void TstSimBus::assemblerCutsTheStreamIntoFrames()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(bool, partialLeft);
    FrameAssembler assembler;
    QList<QByteArray> got;
    for (const QByteArray &c : chunks)
        got += assembler.feed(c);
    QCOMPARE(got, frames);
    QCOMPARE(assembler.hasPartial(), partialLeft);
}

// Parities go into the table as int and are cast back in the test. Mark parity on the port reaches
// a device without parity but not an even one. A device set to AnySpeed answers even at 300 baud
// with odd parity.
void TstSimBus::deviceHearsOnlyItsSpeed_data()
{
    QTest::addColumn<quint32>("deviceBaud");
    QTest::addColumn<int>("deviceParity");
    QTest::addColumn<quint32>("portBaud");
    QTest::addColumn<int>("portParity");
    QTest::addColumn<bool>("answers");
    const int none = int(Parity::None), even = int(Parity::Even), odd = int(Parity::Odd), mark = int(Parity::Mark);
    QTest::newRow("same speed") << 9600u << even << 9600u << even << true;
    QTest::newRow("other speed") << 9600u << even << 4800u << even << false;
    QTest::newRow("other parity") << 9600u << even << 9600u << odd << false;
    QTest::newRow("no parity vs even") << 9600u << none << 9600u << even << false;
    QTest::newRow("mark reaches no parity") << 9600u << none << 9600u << mark << true;
    QTest::newRow("mark does not reach even") << 9600u << even << 9600u << mark << false;
    QTest::newRow("any speed") << AnySpeed << none << 300u << odd << true;
}

// A device that hears the request answers 0xE5. A mismatch in speed or parity gives an empty
// answer, not garbled bytes.
void TstSimBus::deviceHearsOnlyItsSpeed()
{
    QFETCH(quint32, deviceBaud);
    QFETCH(int, deviceParity);
    QFETCH(quint32, portBaud);
    QFETCH(int, portParity);
    QFETCH(bool, answers);
    SimBus bus;
    bus.addDevice(7, Profile::Elvor29, deviceBaud, Parity(deviceParity));
    const BusAnswer a = bus.exchange(nke(7), portBaud, Parity(portParity));
    QCOMPARE(a.bytes.toHex(), answers ? QByteArray("e5") : QByteArray());
}

void TstSimBus::multiSpeedSearchFindsEachDevice()
{
    // The multi-speed search: every parity, every speed, every address; a hit is an 0xE5.
    SimBus bus;
    bus.addDevice(1, Profile::Elvor29, 9600, Parity::None);
    bus.addDevice(2, Profile::Elvor20, 2400, Parity::Even);
    bus.addDevice(3, Profile::Elvor29, 19200, Parity::Odd);
    QStringList hits;
    // The loop order fixes the order of the hits: parity outermost. int(Parity) is 0 for None, 1
    // for Odd and 2 for Even, so the expected list runs device 1, then 3, then 2.
    for (Parity p : {Parity::None, Parity::Odd, Parity::Even}) {
        for (quint32 baud : {1200u, 2400u, 4800u, 9600u, 19200u}) {
            // Addresses 0, 4 and 5 have no device and must stay silent at every setting.
            for (quint8 a = 0; a <= 5; ++a) {
                if (bus.exchange(nke(a), baud, p).bytes == QByteArray("\xE5", 1))
                    hits.append(QStringLiteral("%1 %2 %3").arg(a).arg(baud).arg(int(p)));
            }
        }
    }
    QCOMPARE(hits, (QStringList{QStringLiteral("1 9600 0"), QStringLiteral("3 19200 1"), QStringLiteral("2 2400 2")}));
}

// Both devices are added without speed or parity and answer at 4800 baud with no parity. Each read
// answer carries its own station address and starts with that device's serial.
void TstSimBus::devicesAnswerTheirOwnAddress()
{
    SimBus bus;
    VirtualDevice &d1 = bus.addDevice(1, Profile::Elvor20);
    VirtualDevice &d2 = bus.addDevice(2, Profile::Elvor20);
    QCOMPARE(bus.device(2), &d2);
    QCOMPARE(bus.device(9), nullptr);
    const Answer a1 = decode(bus.exchange(readRequest(1, 16, 0), 4800, Parity::None).bytes);
    const Answer a2 = decode(bus.exchange(readRequest(2, 16, 0), 4800, Parity::None).bytes);
    QCOMPARE(a1.a, quint8(1));
    QCOMPARE(a2.a, quint8(2));
    QVERIFY(a1.payload.startsWith(d1.serial().toLatin1()));
    QVERIFY(a2.payload.startsWith(d2.serial().toLatin1()));
    QVERIFY(d1.serial() != d2.serial());
    // A broadcast reaches both and nobody answers.
    d1.clock().freeze(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    d2.clock().freeze(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // Address 255 reaches every device and none of them answers. The two writes to commands 19 and
    // 22 must leave both clocks at the same expected time.
    QVERIFY(bus.exchange(writeRequest(255, 19, 0, "0000"), 4800, Parity::None).bytes.isEmpty());
    QVERIFY(bus.exchange(writeRequest(255, 22, 0, QByteArray::fromHex("00b05834")), 4800, Parity::None).bytes.isEmpty());
    QCOMPARE(d1.clock().now(), QDateTime(QDate(2013, 1, 12), QTime(11, 0)));
    QCOMPARE(d2.clock().now(), QDateTime(QDate(2013, 1, 12), QTime(11, 0)));
}

// The effect column picks the check that faultModes runs. The write rows show which faults leave a
// lone 0xE5 as it is and which change it.
void TstSimBus::faultModes_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("effect");
    const QByteArray read = identityRead(4);
    const QByteArray write = writeRequest(4, 7, 0x10000000, "x");   // answered 0xE5
    QTest::newRow("silence") << "silence" << read << "empty";
    QTest::newRow("bad-fcs") << "bad-fcs" << read << "fcs";
    QTest::newRow("other-station") << "other-station" << read << "station";
    QTest::newRow("wrong-start") << "wrong-start" << read << "start";
    QTest::newRow("wrong-start on 0xE5") << "wrong-start" << write << "start";
    QTest::newRow("length-mismatch") << "length-mismatch" << read << "length";
    QTest::newRow("truncated") << "truncated" << read << "half";
    QTest::newRow("truncated:6") << "truncated:6" << read << "six";
    QTest::newRow("slow:250") << "slow:250" << read << "late";
    QTest::newRow("device-error:16") << "device-error:16" << read << "rc16";
    QTest::newRow("bad-fcs leaves 0xE5") << "bad-fcs" << write << "ack";
    QTest::newRow("other-station leaves 0xE5") << "other-station" << write << "ack";
}

// It first exchanges the request with no faults to get the clean answer. Then it sets the plan and
// exchanges again, so every effect is judged against those clean bytes.
void TstSimBus::faultModes()
{
    QFETCH(QString, faults);
    QFETCH(QByteArray, request);
    QFETCH(QString, effect);
    SimBus bus;
    VirtualDevice &dev = bus.addDevice(4);
    // Gives the write request of the data rows an object to land on, so its clean answer is the
    // 0xE5 noted there.
    dev.store().setBytes(7, 0x10000000, {}, true);
    const QByteArray clean = bus.exchange(request, 4800, Parity::None).bytes;
    bus.setFaults(FaultPlan::parse(faults));
    const BusAnswer a = bus.exchange(request, 4800, Parity::None);
    const QByteArray &r = a.bytes;
    const Answer d = decode(r);

    if (effect == QLatin1String("empty")) {
        QVERIFY(r.isEmpty());
    } else if (effect == QLatin1String("fcs")) {
        // bad-fcs keeps the length and every byte before the last two. It changes the byte before
        // the last one, so decoding reports Garbled.
        QCOMPARE(d.kind, Answer::Garbled);
        QCOMPARE(r.size(), clean.size());
        QCOMPARE(r.left(r.size() - 2), clean.left(clean.size() - 2));
        QVERIFY(r[r.size() - 2] != clean[clean.size() - 2]);
    } else if (effect == QLatin1String("station")) {
        QCOMPARE(d.kind, Answer::Long);   // a proper frame ...
        QCOMPARE(d.a, quint8(5));         // ... from the next station
    } else if (effect == QLatin1String("start")) {
        // wrong-start changes only the first byte, to something that is neither a long-frame start
        // nor 0xE5. This holds for the single-byte 0xE5 answer too.
        QVERIFY(quint8(r[0]) != 0x68 && quint8(r[0]) != 0xE5);
        QCOMPARE(r.mid(1), clean.mid(1));
    } else if (effect == QLatin1String("length")) {
        // Bytes 1 and 2 hold the repeated length of a long frame; the fault makes them differ.
        QVERIFY(r[1] != r[2]);
    } else if (effect == QLatin1String("half")) {
        // Plain truncated keeps half the answer, using integer division of the clean size.
        QCOMPARE(r, clean.left(clean.size() / 2));
    } else if (effect == QLatin1String("six")) {
        QCOMPARE(r, clean.left(6));
    } else if (effect == QLatin1String("late")) {
        // slow leaves the bytes as they are. The delay is reported in delayMs of BusAnswer; the
        // exchange does not wait for it.
        QCOMPARE(r, clean);
        QCOMPARE(a.delayMs, 250);
    } else if (effect == QLatin1String("rc16")) {
        // device-error:16 replaces the answer with a 14-byte long frame from the same address,
        // with CI 0x70 and return code 16.
        QCOMPARE(d.ci, quint8(0x70));
        QCOMPARE(d.returnCode, 16);
        QCOMPARE(d.a, quint8(4));
        QCOMPARE(r.size(), 14);
    } else if (effect == QLatin1String("ack")) {
        QCOMPARE(r.toHex(), QByteArray("e5"));
    }
}

// Each character of answered stands for one exchange in turn. #n picks the nth request, counted
// from 1, and #a-b an inclusive range. @r strikes with probability r, and no selector strikes
// every request. For example, silence#2 with device-error:13#5 spoils exchanges 2 and 5, which
// gives 101101.
void TstSimBus::faultsStrikeTheSelectedRequests_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("answered");   // per request: 1 answered cleanly, 0 not
    QTest::newRow("second request") << "silence#2" << "101111";
    QTest::newRow("range") << "bad-fcs#1-3" << "000111";
    QTest::newRow("always") << "truncated" << "000000";
    QTest::newRow("two items") << "silence#2,device-error:13#5" << "101101";
    QTest::newRow("rate 0") << "silence@0" << "111111";
    QTest::newRow("rate 1") << "silence@1" << "000000";
    QTest::newRow("nothing") << "" << "111111";
}

void TstSimBus::faultsStrikeTheSelectedRequests()
{
    QFETCH(QString, faults);
    QFETCH(QString, answered);
    SimBus bus;
    bus.addDevice(0);
    bus.setFaults(FaultPlan::parse(faults));
    QString got;
    for (int i = 0; i < answered.size(); ++i) {
        const Answer a = decode(bus.exchange(identityRead(0), 4800, Parity::None).bytes);
        // A device-error answer is still a long frame, but with CI 0x70, so checking for CI 0xD0
        // counts it as spoiled.
        got += (a.kind == Answer::Long && a.ci == 0xD0) ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(got, answered);
    // The request count includes the silenced and faulted exchanges.
    QCOMPARE(bus.requestCount(), quint64(answered.size()));
}

void TstSimBus::ratedFaultsRepeatWithTheSeed()
{
    // The seed passed to setFaults alone decides which requests a rated fault strikes. The same
    // seed must repeat the pattern of 200 answers and another seed must change it.
    const auto run = [](quint64 seed) {
        SimBus bus;
        bus.addDevice(0);
        bus.setFaults(FaultPlan::parse(QStringLiteral("silence@0.3")), seed);
        QString pattern;
        for (int i = 0; i < 200; ++i)
            pattern += bus.exchange(nke(0), 4800, Parity::None).bytes.isEmpty() ? QLatin1Char('0') : QLatin1Char('1');
        return pattern;
    };
    const QString a = run(7);
    QCOMPARE(run(7), a);
    QVERIFY(run(8) != a);
    const auto silent = a.count(QLatin1Char('0'));
    // The 30 to 90 window is wide, so a seed whose draw lands away from 60 still passes.
    QVERIFY2(silent > 30 && silent < 90, qPrintable(a));   // about 60 of 200
}

// The canonical form drops blanks around items and shortens a one-request range such as #4-4 to
// #4. It keeps a value, request number or rate written after the fault name.
void TstSimBus::faultPlanRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("plain") << "silence" << "silence";
    QTest::newRow("number") << "silence#2" << "silence#2";
    QTest::newRow("range") << "bad-fcs#1-3" << "bad-fcs#1-3";
    QTest::newRow("single range") << "bad-fcs#4-4" << "bad-fcs#4";
    QTest::newRow("rate") << "bad-fcs@0.25" << "bad-fcs@0.25";
    QTest::newRow("argument and number") << "device-error:52#3" << "device-error:52#3";
    QTest::newRow("list with blanks") << " slow:200 , truncated:5@0.5,other-station "
                                       << "slow:200,truncated:5@0.5,other-station";
    QTest::newRow("every kind")
        << "silence,bad-fcs,other-station,wrong-start,length-mismatch,truncated,slow,device-error:0"
        << "silence,bad-fcs,other-station,wrong-start,length-mismatch,truncated,slow,device-error:0";
    QTest::newRow("empty") << "" << "";
}

// Parsing and printing must give the canonical text. Parsing that text again must give it back
// unchanged, so the canonical form is a fixed point.
void TstSimBus::faultPlanRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    const FaultPlan list = FaultPlan::parse(text);
    QCOMPARE(list.toString(), canonical);
    QCOMPARE(FaultPlan::parse(canonical).toString(), canonical);
}

// mentions is a piece the InputError message must contain. Messages quote the offending part; an
// open range such as #5- quotes the empty end as "".
void TstSimBus::badFaultPlanIsRejected_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unknown name") << "sillence" << "unknown fault \"sillence\"";
    QTest::newRow("empty item") << "silence,,bad-fcs" << "empty item";
    QTest::newRow("trailing comma") << "silence," << "empty item";
    QTest::newRow("request 0") << "silence#0" << "\"0\" is not a request number";
    QTest::newRow("not a number") << "silence#x" << "\"x\" is not a request number";
    QTest::newRow("range backwards") << "silence#5-2" << "ends before it starts";
    QTest::newRow("open range") << "silence#5-" << "\"\" is not a request number";
    QTest::newRow("rate above 1") << "bad-fcs@1.5" << "from 0 to 1";
    QTest::newRow("negative rate") << "bad-fcs@-0.1" << "from 0 to 1";
    QTest::newRow("rate not a number") << "bad-fcs@abc" << "from 0 to 1";
    QTest::newRow("both selectors") << "bad-fcs#1@0.5" << "not both";
    QTest::newRow("missing code") << "device-error" << "needs a value";
    QTest::newRow("code too big") << "device-error:256" << "from 0 to 255";
    QTest::newRow("code not a number") << "device-error:x" << "from 0 to 255";
    QTest::newRow("value where none is taken") << "silence:3" << "takes no value";
    QTest::newRow("negative delay") << "slow:-5" << "from 0 to";
}

// parse must throw InputError. If it returns, QFAIL ends the row as accepted.
void TstSimBus::badFaultPlanIsRejected()
{
    QFETCH(QString, text);
    QFETCH(QString, mentions);
    try {
        FaultPlan::parse(text);
        QFAIL("accepted");
    } catch (const InputError &e) {
        QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
    }
}

// Without wire time, the answer is queued as the request is written. A read returns what is
// queued, up to the maximum asked for, and returns at once when nothing is queued, whatever the
// timeout.
void TstSimBus::transportWithoutWireTimeAnswersAtOnce()
{
    auto bus = SimBus::withDevice(0);
    SimTransport t(bus);
    PortSettings s;
    s.name = QStringLiteral("SIM");
    s.baudRate = 4800;
    t.open(s);
    QVERIFY(t.isOpen());
    t.write(nke(0));
    QCOMPARE(t.read(255, 300).toHex(), QByteArray("e5"));
    // Nobody at address 1: the read returns empty at once.
    t.write(nke(1));
    QCOMPARE(t.read(1, 2000), QByteArray());
    // The link's three read steps: 1, 5, the rest.
    t.write(identityRead(0));
    const QByteArray start = t.read(1, 2000);
    const QByteArray header = t.read(5, 2000);
    // The rest is the low length byte plus the low three bits of the control byte times 256. For
    // example, a length byte of 0x20 with those bits set to 1 gives 32 + 256 = 288 more bytes.
    const int rest = quint8(header[0]) + (quint8(header[3]) & 7) * 256;
    const QByteArray body = t.read(rest, 2000);
    QCOMPARE(decode(start + header + body).kind, Answer::Long);
    // A purge drops an answer not read yet.
    t.write(nke(0));
    // purge drops the queued 0xE5, so the next read finds nothing.
    t.purge();
    QCOMPARE(t.read(1, 100), QByteArray());
    // After close, a write gets no answer to read.
    t.close();
    t.write(nke(0));
    QCOMPARE(t.read(1, 100), QByteArray());
}

void TstSimBus::transportTakesRequestsInPieces()
{
    auto bus = SimBus::withDevice(0);
    SimTransport t(bus);
    t.open(PortSettings{});
    const QByteArray request = identityRead(0);
    // Three bytes are no complete frame yet, so no answer is queued until the rest of the request
    // arrives.
    t.write(request.left(3));
    QCOMPARE(t.bytesWaiting(), 0);
    t.write(request.mid(3));
    QCOMPARE(decode(t.read(4096, 100)).kind, Answer::Long);
}

// bitsPerByte is start bit, eight data bits and stop bit, plus one when there is a parity bit.
// delayMs is the extra delay that a slow fault adds.
void TstSimBus::wireTimeArrivals_data()
{
    QTest::addColumn<quint32>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("bitsPerByte");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("9600 no parity") << 9600u << int(Parity::None) << "" << 10 << 0;
    QTest::newRow("9600 even") << 9600u << int(Parity::Even) << "" << 11 << 0;
    QTest::newRow("300 odd") << 300u << int(Parity::Odd) << "" << 11 << 0;
    QTest::newRow("slow answer") << 19200u << int(Parity::None) << "slow:40" << 10 << 40;
}

// Arrival times are measured from lastWriteStart. Byte k of the answer arrives after the whole
// request, any slow delay, and k + 1 byte times.
void TstSimBus::wireTimeArrivals()
{
    QFETCH(quint32, baud);
    QFETCH(int, parity);
    QFETCH(QString, faults);
    QFETCH(int, bitsPerByte);
    QFETCH(int, delayMs);
    auto bus = SimBus::withDevice(0, Profile::Elvor29, AnySpeed);
    bus->setFaults(FaultPlan::parse(faults));
    // Unlike the registered port in the last test, the first option is true here, and the timed
    // arrivals depend on it.
    SimTransport t(bus, SimPortOptions{true, nullptr});
    PortSettings s;
    s.baudRate = baud;
    s.parity = Parity(parity);
    t.open(s);
    const QByteArray request = identityRead(0);
    t.write(request);
    // bytesWaiting already counts the whole answer right after the write, even though its bytes
    // are due later on the modelled clock.
    const qsizetype answer = t.bytesWaiting();
    QVERIFY(answer > 20);
    const auto nsPerByte = [&](qsizetype bytes) {
        // Integer nanoseconds, truncated. One byte at 9600 baud with no parity is 10 × 1e9 / 9600
        // = 1041666 ns.
        return std::chrono::nanoseconds(qint64(bytes) * bitsPerByte * 1000000000LL / baud);
    };
    // The first byte of the answer comes after the whole request and its own time on the wire.
    const auto start = t.lastWriteStart();
    QCOMPARE(t.arrivalOf(0) - start, nsPerByte(request.size()) + std::chrono::milliseconds(delayMs) + nsPerByte(1));
    QCOMPARE(t.arrivalOf(answer - 1) - start,
             nsPerByte(request.size()) + std::chrono::milliseconds(delayMs) + nsPerByte(answer));
    // A request sent before the answer is over waits for the line.
    t.write(nke(0));
    QCOMPARE(t.lastWriteStart(), t.arrivalOf(answer - 1));
}

// 115200 baud keeps the real wait of the blocking reads short.
void TstSimBus::wireTimeReadWaitsForTheBytes()
{
    auto bus = SimBus::withDevice(0, Profile::Elvor29, AnySpeed);
    SimTransport t(bus, SimPortOptions{true, nullptr});
    PortSettings s;
    s.baudRate = 115200;
    t.open(s);
    t.write(identityRead(0));
    const qsizetype n = t.bytesWaiting();
    // Blocks until the answer is there; what the reads return does not depend on the clock.
    QByteArray answer = t.read(1, 2000);
    answer += t.read(n - 1, 2000);
    QCOMPARE(answer.size(), n);
    QCOMPARE(decode(answer).kind, Answer::Long);
    // Nobody answers: the read gives up after its timeout with nothing.
    t.write(nke(9));
    QCOMPARE(t.read(1, 20), QByteArray());
}

// The port is registered under SIM and created as sim, so the name lookup ignores case. The shared
// SimLineState records every RTS and DTR call, the last levels and each open. RTS is set twice and
// ends low, DTR once, and there is one open at 4800 baud. The registration is removed at the end
// because the registry outlives this test.
void TstSimBus::registeredPortRecordsTheLines()
{
    auto lines = std::make_shared<SimLineState>();
    registerSimPort(SimBus::withDevice(0), SimPortOptions{false, lines});
    QVERIFY(registeredTransportNames().contains(QStringLiteral("SIM")));
    std::unique_ptr<Transport> port = createRegisteredTransport(QStringLiteral("sim"));
    QVERIFY(dynamic_cast<SimTransport *>(port.get()));
    PortSettings s;
    s.name = QStringLiteral("SIM");
    s.baudRate = 4800;
    port->open(s);
    port->setRts(true);
    port->setDtr(false);
    port->write(nke(0));
    port->setRts(false);
    QCOMPARE(port->read(1, 100).toHex(), QByteArray("e5"));
    QCOMPARE(lines->rts, false);
    QCOMPARE(lines->dtr, false);
    QCOMPARE(lines->rtsCalls, 2);
    QCOMPARE(lines->dtrCalls, 1);
    QCOMPARE(lines->opens, 1);
    QCOMPARE(lines->lastOpened.baudRate, 4800u);
    unregisterTransport(QStringLiteral("SIM"));
}

QTEST_GUILESS_MAIN(TstSimBus)
#include "tst_simbus.moc"
