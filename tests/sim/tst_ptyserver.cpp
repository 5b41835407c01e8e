/*
 * Tests a pseudo-terminal server that plays a simulated bus. Each test runs the server on its own
 * thread through RunningServer and opens the server's device path, either as a raw POSIX Client or
 * through SerialTransport. It then writes frames built by the test-frame helpers and checks the
 * bytes that come back. The cases cover split and noisy requests, speed matching, fault plans,
 * reopening, stopping before run, and a peer that disappears.
 */
#include "TestFrames.h"

#include "link/LinkError.h"
#include "link/SerialTransport.h"
#include "sim/PtyServer.h"

#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace elvor;
using namespace elvor::sim;
using namespace testframes;

namespace {

// A server running in its own thread for the length of a test.
class RunningServer {
public:
    // server is declared before thread, so it is fully built before the lambda calls run() on it.
    RunningServer(std::shared_ptr<SimBus> bus, PtyServerOptions options = {})
        : server(std::move(bus), options), thread([this] { server.run(); })
    {
    }
    ~RunningServer()
    {
        // join waits for run() to return, so stop() has to come first or the destructor would
        // hang.
        server.stop();
        thread.join();
    }
    PtyServer server;
    std::thread thread;
};

// The program's end, opened the plain POSIX way and set to raw bytes.
class Client {
public:
    explicit Client(const QString &path, speed_t speed = B4800, tcflag_t parity = 0)
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal; if open fails, fd stays -1, which the tests check.
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0)
            setLine(speed, parity);
    }
    ~Client()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void setLine(speed_t speed, tcflag_t parity)
    {
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        // cfmakeraw clears the parity bits, so the requested parity flag is added back here
        // together with CLOCAL (ignore modem lines) and CREAD (enable the receiver).
        t.c_cflag |= CLOCAL | CREAD | parity;
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    void send(const QByteArray &bytes)
    {
        // QCOMPARE here only returns from send itself, so a short write is recorded as a failure
        // but the calling test goes on.
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Reads until one complete answer (0xE5 or a long frame by its length bytes) is in, or
    // until the line has been quiet for quietMs.
    QByteArray answer(int quietMs = 3000)
    {
        QByteArray got;
        for (;;) {
            if (got.size() == 1 && quint8(got[0]) == 0xE5)
                return got;
            // The total length is byte 1 plus the low three bits of byte 4 times 256, plus 6
            // framing bytes. For example, got[1]=0x20 and got[4]=0x00 give 32+0+6 = 38 bytes.
            if (got.size() >= 6 && got.size() >= quint8(got[1]) + (quint8(got[4]) & 7) * 256 + 6)
                return got;
            pollfd p{fd, POLLIN, 0};
            // A timeout or poll error ends the read with whatever has been gathered, so an empty
            // result means no answer came.
            if (::poll(&p, 1, quietMs) <= 0)
                return got;
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                return got;
            got.append(buf, n);
        }
    }
    int fd = -1;
};

} // namespace

class TstPtyServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void answersOnlyAtTheDevicesSpeed_data();
    void answersOnlyAtTheDevicesSpeed();
    void faultsAndWireTimeReachThePort();
    void portCanBeReopened();
    void serialTransportTalksToTheServer();
    void stopBeforeRunReturnsAtOnce();
    void serialTransportReportsAPortThatIsGone();
};

void TstPtyServer::roundTrip()
{
    auto bus = SimBus::withDevice(3, Profile::Elvor29, AnySpeed);
    RunningServer s(bus);
    // The server hands out the slave side of a pseudo-terminal, so its path lies under /dev/.
    QVERIFY(s.server.path().startsWith(QLatin1String("/dev/")));
    Client c(s.server.path());
    QVERIFY(c.fd >= 0);

    c.send(shortFrame(0x40, 3));
    QCOMPARE(c.answer().toHex(), QByteArray("e5"));

    // A request written in pieces is put together before it is answered.
    const QByteArray request = readRequest(3, 16, 0x80000000u | 0x30000000u);
    // The pieces of 4, 3 and the rest make the server's reassembly cross the header boundary.
    c.send(request.left(4));
    c.send(request.mid(4, 3));
    c.send(request.mid(7));
    const Answer a = decode(c.answer());
    QCOMPARE(a.kind, Answer::Long);
    QCOMPARE(a.a, quint8(3));
    QVERIFY(a.payload.contains(bus->device(3)->serial().toLatin1()));

    // Noise before a request does not hide it.
    c.send(QByteArray::fromHex("00ff") + shortFrame(0x40, 3));
    QCOMPARE(c.answer().toHex(), QByteArray("e5"));
    // Three requests were answered above, so the count must have reached at least three.
    QVERIFY(s.server.framesServed() >= 3);
}

void TstPtyServer::answersOnlyAtTheDevicesSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<quint32>("fixedBaud");
    QTest::addColumn<bool>("answers");
    // The device listens at 9600 Bd, even parity. A pseudo-terminal keeps no parity, so only the
    // speed the program set decides.
    QTest::newRow("program at 9600") << int(B9600) << 0u << true;
    QTest::newRow("program at 4800") << int(B4800) << 0u << false;
    QTest::newRow("program at 19200") << int(B19200) << 0u << false;
    // A fixed baud rate on the server overrides the speed the program set: the client sets 4800
    // here but still gets an answer, while 0 means the program's speed decides.
    QTest::newRow("server fixed at 9600") << int(B4800) << 9600u << true;
    QTest::newRow("server fixed at 2400") << int(B9600) << 2400u << false;
}

void TstPtyServer::answersOnlyAtTheDevicesSpeed()
{
    QFETCH(int, speed);
    QFETCH(quint32, fixedBaud);
    QFETCH(bool, answers);
    auto bus = std::make_shared<SimBus>();
    bus->addDevice(1, Profile::Elvor29, 9600, Parity::Even);
    PtyServerOptions options;
    options.baudRate = fixedBaud;
    options.parity = Parity::Even;
    RunningServer s(bus, options);
    Client c(s.server.path(), speed_t(speed));
    c.send(shortFrame(0x40, 1));
    // When silence is expected, the wait is cut to 200 ms to keep the test short.
    QCOMPARE(c.answer(answers ? 3000 : 200).toHex(), answers ? QByteArray("e5") : QByteArray());
    // A request is counted as served even when the speed mismatch leaves it unanswered.
    QCOMPARE(s.server.framesServed(), 1u);
}

void TstPtyServer::faultsAndWireTimeReachThePort()
{
    auto bus = SimBus::withDevice(0, Profile::Elvor20, AnySpeed);
    // The test expects the first request to get no answer and the second a garbled one; the third
    // gets a normal reply.
    bus->setFaults(FaultPlan::parse(QStringLiteral("silence#1,bad-fcs#2")));
    PtyServerOptions options;
    options.wireTime = true;
    RunningServer s(bus, options);
    // The device accepts any speed, so 19200 is answered, with wire time turned on.
    Client c(s.server.path(), B19200);
    const QByteArray request = readRequest(0, 22, 0);
    c.send(request);
    QCOMPARE(c.answer(200), QByteArray());
    c.send(request);
    QCOMPARE(decode(c.answer()).kind, Answer::Garbled);
    c.send(request);
    const Answer a = decode(c.answer());
    QCOMPARE(a.kind, Answer::Long);
    QCOMPARE(a.payload.size(), 4);
}

void TstPtyServer::portCanBeReopened()
{
    auto bus = SimBus::withDevice(0, Profile::Elvor29, AnySpeed);
    RunningServer s(bus);
    for (int i = 0; i < 3; ++i) {
        // Each Client closes its descriptor when it goes out of scope, so every pass checks that
        // the server accepts a fresh open of the same path.
        Client c(s.server.path());
        QVERIFY(c.fd >= 0);
        c.send(shortFrame(0x40, 0));
        QCOMPARE(c.answer().toHex(), QByteArray("e5"));
    }
}

void TstPtyServer::serialTransportTalksToTheServer()
{
    auto bus = std::make_shared<SimBus>();
    bus->addDevice(2, Profile::Elvor29, 9600, Parity::None);
    RunningServer s(bus);
    SerialTransport port;
    PortSettings settings;
    settings.name = s.server.path();
    settings.baudRate = 9600;
    port.open(settings);
    // Purging first drops any stale bytes, so the first read sees only the answer.
    port.purge();
    port.write(shortFrame(0x40, 2));
    QCOMPARE(port.read(1, 3000).toHex(), QByteArray("e5"));
    // The link's three steps: 1 byte, the 5 header bytes, the rest.
    port.write(readRequest(2, 16, 0x30000000));
    const QByteArray start = port.read(1, 3000);
    const QByteArray header = port.read(5, 3000);
    QCOMPARE(header.size(), 5);
    // header[0] and header[3] are frame bytes 1 and 4, so this is the same length rule as
    // Client::answer minus the 6 bytes already read.
    const QByteArray rest = port.read(quint8(header[0]) + (quint8(header[3]) & 7) * 256, 3000);
    const Answer a = decode(start + header + rest);
    QCOMPARE(a.kind, Answer::Long);
    QVERIFY(a.payload.contains(bus->device(2)->serial().toLatin1()));
    port.close();
}

void TstPtyServer::stopBeforeRunReturnsAtOnce()
{
    // stop() before run() must make run() return at once without serving anything.
    PtyServer server(SimBus::withDevice());
    server.stop();
    server.run();
    QCOMPARE(server.framesServed(), 0u);
}

// The other end of the line goes away (as a USB adapter pulled out): the write fails with the
// system's reason at once and the port is closed, instead of the bytes vanishing unnoticed.
void TstPtyServer::serialTransportReportsAPortThatIsGone()
{
    // No server is used here: the test holds the master side itself, so closing it takes the
    // port's peer away.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString path = QString::fromLocal8Bit(::ptsname(master));
    SerialTransport port;
    PortSettings settings;
    settings.name = path;
    settings.baudRate = 9600;
    port.open(settings);
    port.write(shortFrame(0x40, 2));
    ::close(master);
    QString message;
    // The failure may not show on the first write after the close, so up to three attempts are
    // made.
    for (int i = 0; i < 3 && message.isEmpty(); ++i) {
        try {
            port.write(shortFrame(0x40, 2));
        } catch (const LinkError &e) {
            message = e.message();
        }
    }
    QVERIFY2(message.startsWith(QStringLiteral("Zápis na port ")), qPrintable(message));
    // After the prefix, a ": " must be followed by a non-empty system reason.
    QVERIFY2(message.contains(QLatin1String(": ")) && !message.endsWith(QLatin1String(": ")), qPrintable(message));
    // Besides throwing, the transport must have closed the port.
    QVERIFY(!port.isOpen());
}

// The moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstPtyServer)
#include "tst_ptyserver.moc"
