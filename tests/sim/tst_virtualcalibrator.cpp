/*
 * Exercises a simulated calibrator three ways: by feeding command bytes straight into
 * VirtualCalibrator, through a pseudo-terminal that PtyServer serves on a background thread and
 * CalibratorLink drives, and on a simulated bus where calibrators from attachVirtualCalibrators
 * change the values a simulated device reports. CalibratorPeer passes the server's input to a
 * calibrator the test still holds, so its recorded commands can be checked afterwards.
 * RunningCalibrator ties the server thread to a scope, so a link must be opened and used while it
 * lives. QTest runs cleanup after every test function, unregistering the transports named
 * SimCalibratorPort1 and SimCalibratorPort2.
 */
#include "base/Locale.h"
#include "link/CalibratorLink.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "sim/AnalogBench.h"
#include "sim/PtyServer.h"
#include "sim/VirtualCalibrator.h"
#include "support/SimLink.h"

#include <QTest>
#include <cmath>
#include <thread>

using namespace elvor;
using namespace elvor::sim;

namespace {

// Adapts a VirtualCalibrator to PtyPeer: bytes arriving on the pseudo-terminal go to feed, and the
// calibrator's reply is returned to the server. The calibrator is shared so the test keeps its own
// handle to it.
class CalibratorPeer final : public PtyPeer {
public:
    explicit CalibratorPeer(std::shared_ptr<VirtualCalibrator> c) : calibrator(std::move(c)) {}
    QByteArray feed(const QByteArray &bytes) override { return calibrator->feed(bytes); }
    std::shared_ptr<VirtualCalibrator> calibrator;
};

struct RunningCalibrator {
    // Members are initialised in declaration order, so server is fully built before the thread
    // starts and calls server.run() through the captured this.
    explicit RunningCalibrator(std::shared_ptr<VirtualCalibrator> c)
        : server(std::make_shared<CalibratorPeer>(std::move(c))), thread([this] { server.run(); })
    {
    }
    // stop comes first so the thread's run call can end; a std::thread still joinable when
    // destroyed calls std::terminate, hence the join.
    ~RunningCalibrator()
    {
        server.stop();
        thread.join();
    }
    PtyServer server;
    std::thread thread;
};

} // namespace

class TestVirtualCalibrator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        unregisterTransport(SimCalibratorPort1);
        unregisterTransport(SimCalibratorPort2);
    }
    void answersCommandsSplitAcrossWrites();
    void pseudoTerminalThroughTheSerialPort();
    void pseudoTerminalWithoutCrLfFailsWithinTheTimeout();
    void wiredInputsFollowTheCalibrator_data();
    void wiredInputsFollowTheCalibrator();
    void temperaturesFollowTheCalibrator_data();
    void temperaturesFollowTheCalibrator();
};

// Commands end at a carriage return and may be split across writes: "F" alone gets no reply, "8\r"
// completes F8, "A2" waits until "5.5\r" completes A25.5, and one write can carry several commands
// whose replies come back joined. A1,5 and F9 are refused with Err yet still recorded, making six
// commands, and the value stays 25.5 after the refused set. With function 8 selected the
// resistance is NaN.
void TestVirtualCalibrator::answersCommandsSplitAcrossWrites()
{
    VirtualCalibrator c(2);
    QCOMPARE(c.feed("F"), QByteArray());
    QCOMPARE(c.feed("8\rA2"), QByteArray("Ok\r\n"));
    QCOMPARE(c.feed("5.5\rA?\rV?\r"), QByteArray("Ok\r\n25.5000\r\nF8\r\n"));
    QCOMPARE(c.feed("A1,5\r"), QByteArray("Err\r\n"));   // the instrument reads a point only
    QCOMPARE(c.feed("F9\r"), QByteArray("Err\r\n"));
    QCOMPARE(c.value(), 25.5);
    QVERIFY(std::isnan(c.resistance()));                  // "Open"
    QCOMPARE(c.commands().size(), 6);
}

// The current locale is switched to a comma separator before the link runs: the recorded command
// is still A100.5 with a point, and queryValue, given that comma locale, still reads 100.5 from
// the reply. The default Locale is put back before the final comparison.
void TestVirtualCalibrator::pseudoTerminalThroughTheSerialPort()
{
    auto calibrator = std::make_shared<VirtualCalibrator>(1);
    RunningCalibrator running(calibrator);
    Locale::current().setDecimalSeparator(u',');
    CalibratorLink link(1);
    link.open(running.server.path(), 4);
    QCOMPARE(link.setFunction(1), 0);
    QCOMPARE(link.setValue(100.5), 0);
    QCOMPARE(link.queryValue(Locale::current()), 100.5);
    QCOMPARE(link.queryFunction(), 1);
    Locale::current() = Locale();
    QCOMPARE(calibrator->commands(), (QList<QByteArray>{"F1", "A100.5", "A?", "V?"}));
}

// With the missing-crlf setting, setValue must throw LinkError with the shown message rather than
// return, and the calibrator must have recorded exactly one command, so the link does not send it
// again.
void TestVirtualCalibrator::pseudoTerminalWithoutCrLfFailsWithinTheTimeout()
{
    auto calibrator = std::make_shared<VirtualCalibrator>(1);
    calibrator->setFaults(VirtualCalibrator::parseFaults(QStringLiteral("missing-crlf")));
    RunningCalibrator running(calibrator);
    CalibratorLink link(1);
    link.open(running.server.path(), 4);
    try {
        link.setValue(1);
        QFAIL("no exception");
    } catch (const LinkError &e) {
        QCOMPARE(e.message(), QStringLiteral("Chyba komunikace MEATEST!"));
    }
    QCOMPARE(calibrator->commands().size(), 1);
}

// Inputs are zero-based, so the row named input 5 passes 4. The rows fix which calibrator drives
// an input: on ELVOR 29 input 5 follows calibrator 1 and input 10 calibrator 2; on ELVOR 20 input
// 4 follows calibrator 1 and input 5 calibrator 2.
void TestVirtualCalibrator::wiredInputsFollowTheCalibrator_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("calibrator");
    QTest::newRow("ELVOR 29 input 5") << int(Profile::Elvor29) << 4 << 1;
    QTest::newRow("ELVOR 29 input 10") << int(Profile::Elvor29) << 9 << 2;
    QTest::newRow("ELVOR 20 input 4") << int(Profile::Elvor20) << 3 << 1;
    QTest::newRow("ELVOR 20 input 5") << int(Profile::Elvor20) << 4 << 2;
}

// A device of the row's profile is added to the bus, calibrators are attached, and a
// CalibratorLink on the matching simulated port sets two values; after each set the block read
// with code 25 and Subcode 0x01000000 must show the resistance named in the comments below, within
// 1 ohm at 0 and 2 ohm at 600.
void TestVirtualCalibrator::wiredInputsFollowTheCalibrator()
{
    QFETCH(int, profile);
    QFETCH(int, input);
    QFETCH(int, calibrator);
    SimLink s{Profile(profile)};
    s.bus->addDevice(0, Profile(profile));
    auto calibrators = attachVirtualCalibrators(*s.bus);
    s.open();
    CalibratorLink link(calibrator);
    link.open(calibrator == 1 ? SimCalibratorPort1 : SimCalibratorPort2, 4);
    QCOMPARE(link.setValue(0), 0);   // Pt100 at 0 °C: 100 ohm
    // The floats follow 4 leading bytes, so input index i is read at 4 + 4 * i: index 9 (input 10)
    // at offset 40.
    const float at0 = readF32(s.commands.readBlock(25, 0x01000000), 4 + 4 * input);
    QCOMPARE(link.setValue(600), 0);   // 313.708 ohm
    const float at600 = readF32(s.commands.readBlock(25, 0x01000000), 4 + 4 * input);
    QVERIFY2(std::abs(at0 - 100) < 1 && std::abs(at600 - 313.7) < 2, qPrintable(QStringLiteral("%1 %2").arg(at0).arg(at600)));
}

// function goes to the calibrator's setFunction and value to setValue; shown is the temperature
// expected in the device's reading. Function 1 rows expect the set value itself, function 3 at 20
// expects 1422.2, function 0 at 138.506 expects 100.0, and function 8 expects NaN.
void TestVirtualCalibrator::temperaturesFollowTheCalibrator_data()
{
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("calibrator");
    QTest::addColumn<int>("function");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");   // NaN: no temperature
    // Instantaneous value 2 is the supply temperature (input 1), 3 the return (input 2).
    QTest::newRow("ELVOR 29 supply 250 °C") << int(Profile::Elvor29) << 1 << 1 << 250.0 << 250.0;
    QTest::newRow("ELVOR 29 return 40 °C") << int(Profile::Elvor29) << 2 << 1 << 40.0 << 40.0;
    QTest::newRow("ELVOR 20 supply 90 °C") << int(Profile::Elvor20) << 1 << 1 << 90.0 << 90.0;
    QTest::newRow("ELVOR 20 return -10 °C") << int(Profile::Elvor20) << 2 << 1 << -10.0 << -10.0;
    // The device is set up for Pt100: a Pt500 at 20 °C looks like a hot Pt100.
    QTest::newRow("Pt500 read as Pt100") << int(Profile::Elvor29) << 1 << 3 << 20.0 << 1422.2;
    QTest::newRow("resistance 138.506 ohm") << int(Profile::Elvor29) << 2 << 0 << 138.506 << 100.0;
    QTest::newRow("open circuit") << int(Profile::Elvor29) << 2 << 8 << 0.0 << qQNaN();
}

// The value is read once before the calibrators are attached and once after the calibrator object
// is set directly, with no link. The result must lie within 0.1 of shown yet differ from it as a
// float, and the earlier reading must be more than 0.5 away, so the match comes from the
// calibrator and not from what the device showed before. A NaN row only requires a NaN reading and
// returns before the earlier reading is compared.
void TestVirtualCalibrator::temperaturesFollowTheCalibrator()
{
    QFETCH(int, profile);
    QFETCH(int, calibrator);
    QFETCH(int, function);
    QFETCH(double, value);
    QFETCH(double, shown);
    SimLink s{Profile(profile)};
    s.bus->addDevice(0, Profile(profile));
    s.open();
    // Instantaneous value n sits at 4 + 4 * n: calibrator 1 reads value 2 at offset 12, calibrator
    // 2 reads value 3 at offset 16.
    const qsizetype at = 4 + 4 * (calibrator == 1 ? 2 : 3);
    const float own = readF32(s.commands.readBlock(25, 0x41000000), at);
    auto calibrators = attachVirtualCalibrators(*s.bus);
    auto &c = calibrator == 1 ? calibrators.first : calibrators.second;
    c->setFunction(function);
    c->setValue(value);
    const float t = readF32(s.commands.readBlock(25, 0x41000000), at);
    if (qIsNaN(shown)) {
        QVERIFY2(qIsNaN(t), qPrintable(QString::number(t)));
        return;
    }
    // Close to the simulated temperature, as a calibrated device reads it, but never exact.
    QVERIFY2(std::abs(t - shown) < 0.1 && t != float(shown), qPrintable(QStringLiteral("%1 for %2").arg(t).arg(shown)));
    QVERIFY(std::abs(own - shown) > 0.5);
}

QTEST_GUILESS_MAIN(TestVirtualCalibrator)
#include "tst_virtualcalibrator.moc"
