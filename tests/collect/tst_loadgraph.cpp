/*
 * Tests LoadHistory, which turns 32-byte little-endian workload records into percentage series for
 * a load graph. record builds such records, and the tests check the conversion by the measuring
 * period, the rounding of the idle value and the device time. They also check that the 31-sample
 * history drops its oldest entry, and that a record of wrong length or zero period leaves the
 * history as it was.
 */
#include "base/Errors.h"
#include "collect/LoadGraph.h"

#include <QTest>
#include <QtEndian>

using namespace elvor;

namespace {

// A workload record: time, measuring period, then the current application, serial, idle, A/D,
// I2C and user loads, and six maxima.
QByteArray record(quint32 time, quint32 period, std::array<quint16, 6> loads)
{
    // Layout: 32-bit time at 0, 32-bit period at 4, six 16-bit loads from offset 8, six 16-bit
    // maxima from offset 20.
    QByteArray r(32, '\0');
    auto *d = reinterpret_cast<uchar *>(r.data());
    qToLittleEndian<quint32>(time, d);
    qToLittleEndian<quint32>(period, d + 4);
    for (int i = 0; i < 6; ++i) {
        qToLittleEndian<quint16>(loads[size_t(i)], d + 8 + 2 * i);
        qToLittleEndian<quint16>(quint16(0xFFFF), d + 20 + 2 * i);   // maxima are not drawn
    }
    return r;
}

} // namespace

class TestLoadGraph : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsInPercent_data();
    void loadsInPercent();
    void historyShiftsAndDropsTheOldest();
    void wrongLengthChangesNothing_data();
    void wrongLengthChangesNothing();
    void zeroPeriodThrowsAndChangesNothing();
};

void TestLoadGraph::loadsInPercent_data()
{
    QTest::addColumn<quint32>("period");
    QTest::addColumn<quint16>("raw");
    // percent = raw / (period / 100); for example, period 200 and raw 50 give 50 / 2 = 25.
    QTest::addColumn<double>("percent");
    QTest::addColumn<quint16>("rawIdle");
    // Idle is rounded to an integer: 200 / 3 = 66.67 gives 67, and 2 / 4 = 0.5 gives 1.
    QTest::addColumn<int>("idle");
    QTest::newRow("period 200, load 50") << 200u << quint16(50) << 25.0 << quint16(150) << 75;
    QTest::newRow("period 100") << 100u << quint16(7) << 7.0 << quint16(93) << 93;
    QTest::newRow("period 300 rounds the idle") << 300u << quint16(1) << 1 / 3.0 << quint16(200) << 67;
    QTest::newRow("idle half rounds up") << 400u << quint16(0) << 0.0 << quint16(2) << 1;
}

void TestLoadGraph::loadsInPercent()
{
    QFETCH(quint32, period);
    QFETCH(quint16, raw);
    QFETCH(double, percent);
    QFETCH(quint16, rawIdle);
    QFETCH(int, idle);
    LoadHistory h;
    // Record order: application, serial, idle, A/D, I2C, user; each series gets its own field.
    QCOMPARE(h.add(record(0x12345678, period, {raw, quint16(2 * raw), rawIdle, quint16(3 * raw), quint16(4 * raw), quint16(5 * raw)})),
             LoadHistory::Result::Sampled);
    QCOMPARE(h.series(LoadHistory::Applic).back(), percent);
    QCOMPARE(h.series(LoadHistory::Usart).back(), 2 * raw / (period / 100.0));
    QCOMPARE(h.series(LoadHistory::AD).back(), 3 * raw / (period / 100.0));
    QCOMPARE(h.series(LoadHistory::I2c).back(), 4 * raw / (period / 100.0));
    QCOMPARE(h.series(LoadHistory::User).back(), 5 * raw / (period / 100.0));
    QCOMPARE(h.idle(), idle);
    QCOMPARE(h.deviceTime(), PkTime(0x12345678));
}

void TestLoadGraph::historyShiftsAndDropsTheOldest()
{
    LoadHistory h;
    // A new history starts with every sample at zero.
    for (const LoadHistory::Line &l : {h.series(0), h.series(4)})
        for (double v : l)
            QCOMPARE(v, 0.0);
    for (int i = 1; i <= 3; ++i)
        h.add(record(0, 100, {quint16(i), 0, 0, 0, 0, quint16(10 * i)}));
    // In the first seconds the newest values stand at the left end, zeros follow.
    const LoadHistory::Line drawn = h.newestFirst(LoadHistory::Applic);
    QCOMPARE(drawn[0], 3.0);
    QCOMPARE(drawn[1], 2.0);
    QCOMPARE(drawn[2], 1.0);
    QCOMPARE(drawn[3], 0.0);
    QCOMPARE(drawn[30], 0.0);
    // Sample 3 set the user load to 30 at index 30, and sample 1 set 10 at index 28.
    QCOMPARE(h.series(LoadHistory::User)[30], 30.0);
    QCOMPARE(h.series(LoadHistory::User)[28], 10.0);
    // 31 samples later only the last 31 are left, the oldest at index 0.
    for (int i = 4; i <= 40; ++i)
        h.add(record(0, 100, {quint16(i), 0, 0, 0, 0, 0}));
    // After 40 samples only samples 10 to 40 remain.
    QCOMPARE(h.series(LoadHistory::Applic)[0], 10.0);
    QCOMPARE(h.series(LoadHistory::Applic)[30], 40.0);
    QCOMPARE(h.newestFirst(LoadHistory::Applic)[30], 10.0);
}

void TestLoadGraph::wrongLengthChangesNothing_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("31") << 31;
    QTest::newRow("33") << 33;
    QTest::newRow("empty") << 0;
}

void TestLoadGraph::wrongLengthChangesNothing()
{
    QFETCH(int, length);
    LoadHistory h;
    // A valid sample first, so the state after the refused record can be compared with it.
    h.add(record(7, 100, {5, 0, 50, 0, 0, 0}));
    QByteArray r = record(9, 100, {9, 9, 9, 9, 9, 9});
    // resize truncates the record or pads it with zero bytes.
    r.resize(length);
    QCOMPARE(h.add(r), LoadHistory::Result::WrongLength);
    QCOMPARE(h.series(LoadHistory::Applic)[30], 5.0);
    // Index 29 is still zero, so the refused record did not shift the history.
    QCOMPARE(h.series(LoadHistory::Applic)[29], 0.0);
    QCOMPARE(h.idle(), 50);
    QCOMPARE(h.deviceTime(), PkTime(7));
}

void TestLoadGraph::zeroPeriodThrowsAndChangesNothing()
{
    LoadHistory h;
    h.add(record(7, 100, {5, 0, 50, 0, 0, 0}));
    // A zero period throws InputError instead of giving a sample.
    QVERIFY_THROWS_EXCEPTION(InputError, h.add(record(8, 0, {1, 1, 1, 1, 1, 1})));
    QCOMPARE(h.series(LoadHistory::Applic)[30], 5.0);
    QCOMPARE(h.idle(), 50);
}

QTEST_GUILESS_MAIN(TestLoadGraph)
#include "tst_loadgraph.moc"
