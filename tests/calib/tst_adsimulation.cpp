/*
 * Tests for the analog simulation: decoding a device reply into a time and float values, the
 * nine-decimal text form of a cell, parsing cells with the locale's decimal separator, the key
 * filter for cell editing, and a read, write and off cycle against a simulated device. init resets
 * Locale::current before each test function, because cellsParseWithTheSystemSeparator changes the
 * shared locale.
 */
#include "base/Errors.h"
#include "base/Locale.h"
#include "calib/AdSimulation.h"
#include "model/Bytes.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;

class TestAdSimulation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Locale::current() = Locale(); }
    void rowsFollowTheReply_data();
    void rowsFollowTheReply();
    void cellsAreNineDecimals();
    void cellsParseWithTheSystemSeparator();
    void keyFilter_data();
    void keyFilter();
    void setRightAfterReadingSendsTheValuesRead();
    void offEndsTheSimulation();
};

void TestAdSimulation::rowsFollowTheReply_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("rows");
    // The first 4 bytes are the time, and every later 4 bytes hold one value: (255 − 4) / 4 =
    // 62.75 keeps 62 whole rows, (12 − 4) / 4 = 2, and a reply of only the time has none. 400
    // bytes would hold 99 values, but the count stops at 62.
    QTest::newRow("255 bytes: 62 rows") << 255 << 62;
    QTest::newRow("12 bytes: 2 rows") << 12 << 2;
    QTest::newRow("4 bytes: no value") << 4 << 0;
    QTest::newRow("longer than one block") << 400 << 62;
}

void TestAdSimulation::rowsFollowTheReply()
{
    QFETCH(int, bytes);
    QByteArray reply(bytes, '\0');
    // The time is written into the first four bytes to check that it is read from there even when
    // no values follow.
    writeU32(reply, 0, 0x12345678);
    const AdSimulationValues v = decodeAdSimulationValues(reply);
    QTEST(int(v.values.size()), "rows");
    QCOMPARE(v.time, 0x12345678u);
}

void TestAdSimulation::cellsAreNineDecimals()
{
    QCOMPARE(formatAdSimulationCell(12.5f), QStringLiteral("  12.500000000"));
    // 0.1f is not exact as a float, so at nine decimals it shows as 0.100000001. The two leading
    // spaces are part of the cell text.
    QCOMPARE(formatAdSimulationCell(0.1f), QStringLiteral("  0.100000001"));
}

void TestAdSimulation::cellsParseWithTheSystemSeparator()
{
    Locale::current().setDecimalSeparator(u',');
    // With the separator set to a comma, "  12,5" parses to 12.5 despite its leading spaces.
    QCOMPARE(parseAdSimulationCells({QStringLiteral("  12,5")}, Locale::current()), QVector<float>{12.5f});
    // A cell that is no number stops the whole sending.
    QVERIFY_THROWS_EXCEPTION(InputError, parseAdSimulationCells({QStringLiteral("1"), QStringLiteral("1.2.3")}, Locale::current()));
}

void TestAdSimulation::keyFilter_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << QChar(u'7') << true;
    QTest::newRow("comma") << QChar(u',') << true;
    QTest::newRow("point") << QChar(u'.') << true;
    // Digits and both separators are let through. A minus sign and an exponent letter are not, so
    // a cell cannot be typed negative or in exponent form.
    QTest::newRow("minus") << QChar(u'-') << false;
    QTest::newRow("exponent") << QChar(u'E') << false;
}

void TestAdSimulation::keyFilter()
{
    QFETCH(QChar, key);
    QTEST(adSimulationKeyAccepted(key), "accepted");
}

void TestAdSimulation::setRightAfterReadingSendsTheValuesRead()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    AdSimulation sim(s.commands);
    const AdSimulationValues read = sim.read();
    // There is one name per value row.
    QCOMPARE(sim.names().size(), read.values.size());
    QStringList cells;
    for (float v : read.values)
        cells << formatAdSimulationCell(v);
    // The cells are sent exactly as read and formatted, with no edit between.
    sim.write(parseAdSimulationCells(cells, Locale::current()));
    const QList<QByteArray> writes = s.device().analog().simulationWrites();
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().size(), 4 * read.values.size());   // no time in front
    // Values with more than nine decimals come back as their nine-decimal text reads.
    for (int r = 0; r < read.values.size(); ++r)
        QCOMPARE(readF32(writes.first(), 4 * r), float(cells[r].toDouble()));
}

void TestAdSimulation::offEndsTheSimulation()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    AdSimulation sim(s.commands);
    QVector<float> values = sim.read().values;
    // 7.25 is exact in binary and so compares equal after the round trip.
    values.fill(7.25f);
    sim.write(values);
    QCOMPARE(sim.read().values, values);
    sim.off();
    QVERIFY(!s.device().analog().simulated());
    // Once the simulation is off, the read gives the device's own values again.
    QVERIFY(sim.read().values.first() != 7.25f);
}

QTEST_GUILESS_MAIN(TestAdSimulation)
#include "tst_adsimulation.moc"
