/*
 * Tests address search over a simulated bus. AddressSearch probes each station address at the
 * link's current speed and parity, and MultiSpeedSearch repeats that over lists of parities and
 * speed indexes. Each search test builds the same three-station bus and opens the link at a chosen
 * station, speed and parity. It then drives a search through its callbacks and checks the found
 * list, the order of probes, and that the link is back at its former settings. Further tests cover
 * the address grid with its title row and title column, and a transport that refuses one speed so
 * a search fails midway.
 */
#include "support/SimLink.h"

#include "base/Texts.h"
#include "link/AddressSearch.h"
#include "link/LinkError.h"
#include "link/PortSetup.h"
#include "sim/FaultPlan.h"

#include <QTest>

using namespace elvor;
using sim::AnySpeed;

namespace {

// The bus of the searches: station 0 answers at every speed, station 5 at 9600 Bd without
// parity, station 17 at 19200 Bd with even parity.
void addSearchDevices(sim::SimBus &bus)
{
    // AnySpeed puts station 0 in every result below whose range includes 0, whatever speed or
    // parity the search uses.
    bus.addDevice(0, sim::Profile::Elvor29, AnySpeed);
    bus.addDevice(5, sim::Profile::Elvor29, 9600, Parity::None);
    bus.addDevice(17, sim::Profile::Elvor20, 19200, Parity::Even);
}

// The virtual port, except that it cannot be opened at one speed (a converter that does not
// take it).
class SpeedRefusingTransport final : public Transport {
public:
    // Wraps a simulated port on the shared bus. refused is the one baud rate whose open throws;
    // every other call goes straight to inner_.
    SpeedRefusingTransport(std::shared_ptr<sim::SimBus> bus, quint32 refused) : inner_(std::move(bus)), refused_(refused) {}
    void open(const PortSettings &s) override
    {
        // The check comes before inner_.open, so a refused speed never reaches the inner port.
        // This LinkError is what MultiSpeedSearch meets when it switches to that speed.
        if (s.baudRate == refused_)
            throw LinkError(QStringLiteral("Port  %1  nelze otevřít").arg(s.name));
        inner_.open(s);
    }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    void purge() override { inner_.purge(); }
    void write(const QByteArray &b) override { inner_.write(b); }
    QByteArray read(qsizetype n, int t) override { return inner_.read(n, t); }
    void setRts(bool on) override { inner_.setRts(on); }
    void setDtr(bool on) override { inner_.setDtr(on); }
    void idle(int ms) override { inner_.idle(ms); }

private:
    sim::SimTransport inner_;
    quint32 refused_;
};

} // namespace

class TestAddressSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // currentLanguage() is cleared after every slot so that no slot's language setting reaches the
    // next one.
    void cleanup() { currentLanguage().clear(); }
    void mapCellOfAddress_data();
    void mapCellOfAddress();
    void mapTitlesAndFixedLabels_data();
    void mapTitlesAndFixedLabels();
    void searchFindsTheStationsOfTheLinkSpeed_data();
    void searchFindsTheStationsOfTheLinkSpeed();
    void searchStopsAfterTheCurrentProbe();
    void answerOtherThanAcknowledgeIsAbsent();
    void probeTimeouts_data();
    void probeTimeouts();
    void lineTexts_data();
    void lineTexts();
    void multiSpeedSearchFindsEachStationAtItsSpeed();
    void multiSpeedSearchWithoutSpeedsEndsAtOnce();
    void multiSpeedSearchStops();
    void multiSpeedSearchRestoresTheLinkAfterAPortError();
};

// Addresses fill the grid row by row, 16 to a row, with rows and columns counted from 1 because
// row 0 and column 0 hold titles. So row = address / 16 + 1 and column = address % 16 + 1; for 250
// that is 15 + 1 = 16 and 10 + 1 = 11.
void TestAddressSearch::mapCellOfAddress_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("0") << 0 << 1 << 1;
    QTest::newRow("5") << 5 << 1 << 6;
    QTest::newRow("15") << 15 << 1 << 16;
    QTest::newRow("16") << 16 << 2 << 1;
    QTest::newRow("17") << 17 << 2 << 2;
    QTest::newRow("250") << 250 << 16 << 11;
    QTest::newRow("255") << 255 << 16 << 16;
}

void TestAddressSearch::mapCellOfAddress()
{
    QFETCH(int, address);
    QFETCH(int, row);
    QFETCH(int, column);
    // Both directions are checked, so cellOf and addressAt must stay inverse to each other for
    // these addresses.
    QCOMPARE(AddressMap::cellOf(address), (AddressMap::Cell{row, column}));
    QCOMPARE(AddressMap::addressAt(row, column), address);
}

// Title cells show the hex digit of their column (low nibble) or of their row (high nibble) and
// map to address -1. Row 11 holds addresses 160 to 175, hence " Ax". Cells of 0 and 250 start
// empty, while 251, 254 and 255 carry their own number from the start.
void TestAddressSearch::mapTitlesAndFixedLabels_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("address");
    QTest::newRow("corner") << 0 << 0 << "" << -1;
    QTest::newRow("first column title") << 0 << 1 << " x0" << -1;
    QTest::newRow("last column title") << 0 << 16 << " xF" << -1;
    QTest::newRow("first row title") << 1 << 0 << " 0x" << -1;
    QTest::newRow("row title A") << 11 << 0 << " Ax" << -1;
    QTest::newRow("last row title") << 16 << 0 << " Fx" << -1;
    QTest::newRow("address 0 starts empty") << 1 << 1 << "" << 0;
    QTest::newRow("address 250 starts empty") << 16 << 11 << "" << 250;
    QTest::newRow("251") << 16 << 12 << "251" << 251;
    QTest::newRow("254") << 16 << 15 << "254" << 254;
    QTest::newRow("255") << 16 << 16 << "255" << 255;
}

void TestAddressSearch::mapTitlesAndFixedLabels()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(int, address);
    QCOMPARE(AddressMap::initialText(row, column), text);
    QCOMPARE(AddressMap::addressAt(row, column), address);
}

// Parity is stored as the int of the Parity value: 0 for None and 2 for Even, as the row names
// show. The expected lists follow addSearchDevices: 9600 none finds 0 and 5, 19200 even finds 0
// and 17, and 4800 finds only the any-speed station 0.
void TestAddressSearch::searchFindsTheStationsOfTheLinkSpeed_data()
{
    QTest::addColumn<quint32>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("found");
    QTest::newRow("9600 none") << 9600u << 0 << 0 << 20 << QList<int>{0, 5};
    QTest::newRow("19200 even") << 19200u << 2 << 0 << 20 << QList<int>{0, 17};
    QTest::newRow("4800 none") << 4800u << 0 << 0 << 20 << QList<int>{0};
    QTest::newRow("range 5 to 5") << 9600u << 0 << 5 << 5 << QList<int>{5};
    QTest::newRow("range above the stations") << 9600u << 0 << 18 << 250 << QList<int>{};
    QTest::newRow("start beyond the end probes nothing") << 9600u << 0 << 6 << 5 << QList<int>{};
}

void TestAddressSearch::searchFindsTheStationsOfTheLinkSpeed()
{
    QFETCH(quint32, baud);
    QFETCH(int, parity);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, found);
    SimLink f;
    addSearchDevices(*f.bus);
    // No device sits at 42, so finding 42 again at the end shows the search restored the address
    // it changed for each probe.
    f.open(42, baud, Parity(parity));
    AddressSearch search(f.commands);
    QList<int> probed, present;
    int eventsProcessed = 0;
    // The search sets the link's station address before announcing a probe, so the address seen
    // here must equal the announced one.
    search.onProbe = [&](int a) {
        QCOMPARE(f.link.stationAddress(), quint8(a));
        probed.append(a);
    };
    search.onResult = [&](int a, bool ok) {
        if (ok)
            present.append(a);
    };
    search.processEvents = [&] {
        QVERIFY(search.running());
        ++eventsProcessed;
    };
    QCOMPARE(search.run(from, to), found);
    QCOMPARE(present, found);
    // Every address from..to inclusive is probed in rising order, answered or not. When from is
    // above to, the list stays empty and neither probes nor processEvents happen.
    QList<int> expectedProbes;
    for (int a = from; a <= to; ++a)
        expectedProbes.append(a);
    QCOMPARE(probed, expectedProbes);
    QCOMPARE(eventsProcessed, int(expectedProbes.size()));
    QVERIFY(!search.running());
    QCOMPARE(f.link.stationAddress(), quint8(42));
}

void TestAddressSearch::searchStopsAfterTheCurrentProbe()
{
    SimLink f;
    addSearchDevices(*f.bus);
    f.open(7, 9600);
    AddressSearch search(f.commands);
    QList<int> probed;
    search.onProbe = [&](int a) { probed.append(a); };
    // processEvents runs after onProbe for the same address, so probed is never empty here. The
    // stop takes effect once the probe of 3 ends, before station 5 is reached.
    search.processEvents = [&] {
        if (probed.last() == 3)
            search.stop();   // the stop click arrives while the window processes events
    };
    QCOMPARE(search.run(0, 250), (QList<int>{0}));
    QCOMPARE(probed, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(f.link.stationAddress(), quint8(7));
    // The next search starts afresh.
    probed.clear();
    // The search also runs without a processEvents callback. The new run is not held back by the
    // earlier stop, so station 5 is found in 4..6.
    search.processEvents = nullptr;
    QCOMPARE(search.run(4, 6), (QList<int>{5}));
}

void TestAddressSearch::answerOtherThanAcknowledgeIsAbsent()
{
    SimLink f;
    addSearchDevices(*f.bus);
    f.open(0, 9600);
    f.link.setMaxRetransmission(3);
    // This fault plan spoils each reply so that no acknowledge arrives; the search must count such
    // a station as absent, not found.
    f.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("wrong-start")));
    AddressSearch search(f.commands);
    QCOMPARE(search.run(5, 5), QList<int>{});
    // With three retransmissions allowed, station 5 is given up only after three requests, and
    // each one adds one to errorCounter.
    QCOMPARE(f.bus->requestCount(), 3u);   // every attempt was spent
    QCOMPARE(f.link.errorCounter(), 3u);
}

// Speed indexes are positions in a speed table, and the row names give their baud rates: index 7
// is 9600 Bd and index 42 is 2 000 000 Bd. In these rows the probe timeout falls as speed rises,
// from 500 ms at 300 Bd to 50 ms from 14400 Bd upward.
void TestAddressSearch::probeTimeouts_data()
{
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<int>("timeout");
    QTest::newRow("300") << 0 << 500;
    QTest::newRow("600") << 1 << 400;
    QTest::newRow("900") << 2 << 300;
    QTest::newRow("1200") << 3 << 200;
    QTest::newRow("1800") << 4 << 200;
    QTest::newRow("2400") << 5 << 100;
    QTest::newRow("9600") << 7 << 100;
    QTest::newRow("14400") << 8 << 50;
    QTest::newRow("2000000") << 42 << 50;
}

void TestAddressSearch::probeTimeouts()
{
    QFETCH(int, speedIndex);
    QFETCH(int, timeout);
    QCOMPARE(MultiSpeedSearch::probeTimeoutMs(speedIndex), timeout);
}

// A hit line is the address, then the baud rate of the speed index with thousands grouped by
// spaces, then the parity word. Parity 0 gives "žádná", 1 "lichá" and 2 "sudá"; the 300 Bd row
// checks that a rate under a thousand gets no separator.
void TestAddressSearch::lineTexts_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("line");
    QTest::newRow("5 at 9600 none") << 5 << 7 << 0 << "5 9 600 žádná";
    QTest::newRow("17 at 19200 even") << 17 << 9 << 2 << "17 19 200 sudá";
    QTest::newRow("0 at 2000000 odd") << 0 << 42 << 1 << "0 2 000 000 lichá";
    QTest::newRow("300 Bd") << 250 << 0 << 0 << "250 300 žádná";
}

void TestAddressSearch::lineTexts()
{
    QFETCH(int, address);
    QFETCH(int, speedIndex);
    QFETCH(int, parity);
    QFETCH(QString, line);
    QCOMPARE(MultiSpeedSearch::lineText(address, speedIndex, parity), line);
}

void TestAddressSearch::multiSpeedSearchFindsEachStationAtItsSpeed()
{
    SimLink f;
    addSearchDevices(*f.bus);
    f.open(42, 4800, Parity::Odd);
    f.link.setTimeSlotStatus(300);
    MultiSpeedSearch search(f.commands);
    // The link starts at 4800 Bd odd parity, which no probe uses, so any leftover setting would
    // show. Parity is the outer loop, speed the middle one and address the inner one, which fixes
    // the order of the hits. That gives 3 parities × 2 speeds × 21 addresses = 126 probes.
    search.parities = {0, 1, 2};
    search.speedIndexes = {7, 9};
    search.from = 0;
    search.to = 20;
    QStringList probes, shown;
    QList<quint32> probeTimeouts;
    search.onProbe = [&](const QString &line) {
        probes.append(line);
        // During each probe the link's time slot holds probeTimeoutMs of the current speed, 100 at
        // index 7 and 50 at index 9, instead of the 300 set before.
        probeTimeouts.append(f.link.timeSlotStatus());
    };
    search.onHit = [&](const QString &line) { shown.append(line); };
    const QStringList expected{
        "0 9 600 žádná", "5 9 600 žádná", "0 19 200 žádná",
        "0 9 600 lichá", "0 19 200 lichá",
        "0 9 600 sudá", "0 19 200 sudá", "17 19 200 sudá",
    };
    QCOMPARE(search.run(), expected);
    QCOMPARE(shown, expected);
    QCOMPARE(probes.size(), 3 * 2 * 21);
    QCOMPARE(probes.first(), QStringLiteral("0 9 600 žádná"));
    QCOMPARE(probes.last(), QStringLiteral("20 19 200 sudá"));
    QVERIFY(probeTimeouts.contains(100u) && probeTimeouts.contains(50u));
    // Back to the settings in use before, on an open port.
    QCOMPARE(f.link.stationAddress(), quint8(42));
    QCOMPARE(f.link.portSettings().baudRate, 4800u);
    QCOMPARE(f.link.portSettings().parity, Parity::Odd);
    // The time slot of 300 from before the search comes back, not the last probe timeout.
    QCOMPARE(f.link.timeSlotStatus(), 300u);
    QVERIFY(f.link.isOpen());
    QVERIFY(!search.running());
}

void TestAddressSearch::multiSpeedSearchWithoutSpeedsEndsAtOnce()
{
    SimLink f;
    addSearchDevices(*f.bus);
    f.open(42, 4800);
    MultiSpeedSearch search(f.commands);
    search.parities = {0, 1, 2};
    // With no speeds to try, the search must not touch the port: no probe, no bus request, and the
    // link stays open at station 42.
    search.speedIndexes = {};
    int probes = 0;
    search.onProbe = [&](const QString &) { ++probes; };
    QCOMPARE(search.run(), QStringList{});
    QCOMPARE(probes, 0);
    QCOMPARE(f.bus->requestCount(), 0u);
    QCOMPARE(f.link.stationAddress(), quint8(42));
    QVERIFY(f.link.isOpen());
}

void TestAddressSearch::multiSpeedSearchStops()
{
    SimLink f;
    addSearchDevices(*f.bus);
    f.open(42, 4800);
    MultiSpeedSearch search(f.commands);
    search.parities = {0, 1, 2};
    search.speedIndexes = {7, 9};
    search.from = 0;
    search.to = 20;
    int probes = 0;
    search.onProbe = [&](const QString &) { ++probes; };
    // Stopping inside onHit ends the search at once. After the hit on 5 at the first speed and
    // parity nothing more is probed, so exactly addresses 0 to 5 were tried.
    search.onHit = [&](const QString &line) {
        if (line.startsWith(QLatin1String("5 ")))
            search.stop();
    };
    QCOMPARE(search.run(), (QStringList{"0 9 600 žádná", "5 9 600 žádná"}));
    QCOMPARE(probes, 6);
    QCOMPARE(f.link.stationAddress(), quint8(42));
    QCOMPARE(f.link.portSettings().baudRate, 4800u);
    // The stop flag does not outlive the search.
    search.onHit = nullptr;
    search.speedIndexes = {7};
    search.parities = {0};
    // One parity and one speed over 0..20 again find stations 0 and 5, so the earlier stop no
    // longer holds.
    QCOMPARE(search.run().size(), 2);
}

// Builds the link by hand on a port that cannot open at 19200 Bd. Mark parity and a time slot of
// 700 make every setting to restore differ from what the search uses.
void TestAddressSearch::multiSpeedSearchRestoresTheLinkAfterAPortError()
{
    auto bus = std::make_shared<sim::SimBus>();
    addSearchDevices(*bus);
    registerTransport(QStringLiteral("NO19200"),
                      [bus] { return std::make_unique<SpeedRefusingTransport>(bus, 19200); });
    DeviceLink link;
    DeviceCommands commands(link);
    link.portSettings().name = QStringLiteral("NO19200");
    link.portSettings().baudRate = 4800;
    link.portSettings().parity = Parity::Mark;
    link.setStationAddress(42);
    link.setTimeSlotStatus(700);
    link.openPort();

    MultiSpeedSearch search(commands);
    search.parities = {0};
    // Indexes 7 and 9 are 9600 and 19200 Bd. The switch to index 9 throws from open, so run passes
    // the LinkError on and index 11 is never tried.
    search.speedIndexes = {7, 9, 11};
    search.from = 0;
    search.to = 10;
    QStringList shown;
    search.onHit = [&](const QString &line) { shown.append(line); };
    QVERIFY_THROWS_EXCEPTION(LinkError, search.run());
    // Hits found at 9600 Bd before the error were already reported through onHit.
    QCOMPARE(shown, (QStringList{"0 9 600 žádná", "5 9 600 žádná"}));
    // Even after the exception the link is back at station 42, 4800 Bd, mark parity and time slot
    // 700, with its port open.
    QCOMPARE(link.stationAddress(), quint8(42));
    QCOMPARE(link.portSettings().baudRate, 4800u);
    QCOMPARE(link.portSettings().parity, Parity::Mark);
    QCOMPARE(link.timeSlotStatus(), 700u);
    QVERIFY(link.isOpen());
    QVERIFY(!search.running());
    // The link works again at its own settings: station 0 answers.
    link.setStationAddress(0);
    QVERIFY(commands.sendNke());
    unregisterTransport(QStringLiteral("NO19200"));
}

QTEST_GUILESS_MAIN(TestAddressSearch)
#include "tst_addresssearch.moc"
