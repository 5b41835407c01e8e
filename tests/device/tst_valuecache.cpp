/*
 * Tests ValueCache against a simulated device catalogue (CatalogueSim). Each value(kind, index)
 * call reads the object behind that kind at most once per cycle, and clear() starts a new cycle;
 * bits() reports what the current cycle has read. Sums are decoded in the widest format the device
 * answers, and the cache steps down when that format is missing. Maxima and peaks are checked
 * against MaximaReader's own reading. A failed read returns ReadFailedMarker, fills lastError,
 * keeps the last good device time and is tried again on the next call. Kinds 12 and 14 send no
 * request at all.
 */
#include "device/CatalogueFixture.h"

#include "device/MaximaReader.h"
#include "device/ValueCache.h"
#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "sim/FaultPlan.h"
#include "sim/content/ArchiveConfigFaults.h"

#include <QTest>

#include <bit>

using namespace elvor;
using elvor::sim::Profile;

// Needed so that Profile can be a column type in the QTest data tables below.
Q_DECLARE_METATYPE(elvor::sim::Profile)

class TestValueCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachObjectIsReadOncePerCycle_data();
    void eachObjectIsReadOncePerCycle();
    void sumsAre80BitValuesWithTheirCompanions();
    void sumsFormatStepsDown_data();
    void sumsFormatStepsDown();
    void maximaFollowTheDevicesLayout_data();
    void maximaFollowTheDevicesLayout();
    void failedReadGivesTheMarkerAndIsRepeated_data();
    void failedReadGivesTheMarkerAndIsRepeated();
    void archiveOnlyKindsReadNothing();
};

// Each row pairs a kind with the bits() value expected after reading that kind alone. Several
// kinds share a value: kinds 0, 9, 10 and 11 all expect 0x09, and kinds 6, 7 and 8 all expect
// 0x10.
void TestValueCache::eachObjectIsReadOncePerCycle_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bits");
    QTest::newRow("sums") << 0 << 0x09;
    QTest::newRow("device time") << 9 << 0x09;
    QTest::newRow("operating times") << 10 << 0x09;
    QTest::newRow("status word") << 11 << 0x09;
    QTest::newRow("user sums") << 1 << 0x80;
    QTest::newRow("system") << 2 << 0x02;
    QTest::newRow("auxiliary") << 3 << 0x40;
    QTest::newRow("instantaneous") << 4 << 0x04;
    QTest::newRow("user constants") << 5 << 0x20;
    QTest::newRow("maxima") << 6 << 0x10;
    QTest::newRow("averages") << 7 << 0x10;
    QTest::newRow("peaks") << 8 << 0x10;
}

void TestValueCache::eachObjectIsReadOncePerCycle()
{
    QFETCH(int, kind);
    QFETCH(int, bits);
    CatalogueSim f;
    ValueCache cache(f.commands());
    const double first = cache.value(kind, 0);
    QVERIFY2(cache.lastError().isEmpty(), qPrintable(cache.lastError()));
    QVERIFY(first != ReadFailedMarker);
    QCOMPARE(int(cache.bits()), bits);
    // The simulator's request counter is the proof of caching: any further traffic in this cycle
    // would raise it.
    const quint64 requests = f.sim.requests();
    QCOMPARE(cache.value(kind, 0), first);
    // A different index of the same kind is also served without a request, so the whole object is
    // kept, not just one value.
    cache.value(kind, 1);
    QCOMPARE(f.sim.requests(), requests);   // the cycle reads each object once
    // After clear(), bits() drops to 0 and the next value() call has to go to the device again.
    cache.clear();
    QCOMPARE(int(cache.bits()), 0);
    cache.value(kind, 0);
    QVERIFY(f.sim.requests() > requests);   // a new cycle reads again
}

void TestValueCache::sumsAre80BitValuesWithTheirCompanions()
{
    CatalogueSim f;
    ValueCache cache(f.commands());
    // Index 1 lies at byte 4 + 1 * 10 = 14 of object 21/0x03000000, which is a 4-byte lead
    // followed by 10-byte extended values. The decoded result must match extendedToDouble at that
    // offset exactly.
    const double q1 = cache.value(0, 1);
    const QByteArray sums = f.store().bytes(21, 0x03000000);
    QCOMPARE(q1, extendedToDouble(sums, 4 + 10));
    QCOMPARE(cache.sumsFormat(), 3);
    const QByteArray times = f.store().bytes(22, 0x20000000);
    QCOMPARE(cache.operatingTime(0), readU32(times, 0));
    QCOMPARE(cache.operatingTime(1), readU32(times, 4));
    // The status word (kind 11) is the 32-bit value at offset 0 of object 13/0x10000000, widened
    // to double.
    QCOMPARE(cache.value(11, 0), double(readU32(f.store().bytes(13, 0x10000000), 0)));
    QCOMPARE(cache.deviceTime().date(), QDate(2025, 3, 10));
    QCOMPARE(cache.deviceTime().time(), QTime(12, 7, 0));
    QCOMPARE(cache.dayOfWeek(), 1);
    // An index past the end of the sums gives the marker instead of throwing.
    QCOMPARE(cache.value(0, 999), ReadFailedMarker);   // no such sum
}

// Columns are the device profile, an optional archive fault applied to the store, and the expected
// sumsFormat() and userSumsFormat(). The row names tie format 3 to 80-bit and format 2 to doubles;
// format 1 is what remains when neither answers.
void TestValueCache::sumsFormatStepsDown_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("sums");
    QTest::addColumn<int>("userSums");
    QTest::newRow("newer device: 80-bit") << Profile::Elvor29 << "" << 3 << 3;
    QTest::newRow("older device: user sums in doubles") << Profile::Elvor20 << "" << 2 << 2;
    QTest::newRow("no 80-bit sums") << Profile::Elvor29 << "no-extended-sums" << 2 << 2;
    QTest::newRow("no 80- and 64-bit sums") << Profile::Elvor29 << "no-double-sums" << 1 << 1;
}

void TestValueCache::sumsFormatStepsDown()
{
    QFETCH(Profile, profile);
    QFETCH(QString, fault);
    QFETCH(int, sums);
    QFETCH(int, userSums);
    CatalogueSim f(profile);
    // An empty fault string leaves the store untouched; a fault name the store does not know fails
    // the test.
    if (!fault.isEmpty())
        QVERIFY(sim::applyArchiveFault(f.store(), fault));
    ValueCache cache(f.commands());
    const double s = cache.value(0, 0);
    const double u = cache.value(1, 0);
    QVERIFY2(cache.lastError().isEmpty(), qPrintable(cache.lastError()));
    QCOMPARE(cache.sumsFormat(), sums);
    QCOMPARE(cache.userSumsFormat(), userSums);
    // Decoded in the width that answered: the value agrees with the device's own double.
    const QByteArray d = f.store().bytes(21, 0x02000000);
    // Tolerance is relative 1e-6 plus absolute 1e-6, so any width that answered must agree with
    // the device's double at offset 4. For example, s = 1000 allows a difference of up to
    // 0.001001.
    QVERIFY(qAbs(s - std::bit_cast<double>(readU64(d, 4))) <= qAbs(s) * 1e-6 + 1e-6);
    QVERIFY(u != ReadFailedMarker);
}

void TestValueCache::maximaFollowTheDevicesLayout_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("pairs") << Profile::Elvor29;
    QTest::newRow("values then times") << Profile::Elvor20;
}

// MaximaReader's reading is the reference for each layout. Kind 6 is compared with maxima, kind 7
// with minutePeaks and kind 8 with secondPeaks, and minute peaks flagged not present are skipped.
void TestValueCache::maximaFollowTheDevicesLayout()
{
    QFETCH(Profile, profile);
    CatalogueSim f(profile);
    MaximaReader reader(f.commands());
    const MaximaReading expected = reader.read(false);
    ValueCache cache(f.commands());
    for (int i = 0; i < expected.maxima.size(); ++i)
        QCOMPARE(cache.value(6, i), double(floatFromBits(expected.maxima.at(i).valueBits)));
    for (int i = 0; i < expected.minutePeaks.size(); ++i)
        if (expected.minutePeaks.at(i).present)
            QCOMPARE(cache.value(7, i), double(floatFromBits(expected.minutePeaks.at(i).valueBits)));
    for (int i = 0; i < expected.secondPeaks.size(); ++i)
        QCOMPARE(cache.value(8, i), double(floatFromBits(expected.secondPeaks.at(i).valueBits)));
}

// Columns are the kind read, a fault plan for the simulated bus, and a fault written into the
// device's stored content. Each row uses only one of the two.
void TestValueCache::failedReadGivesTheMarkerAndIsRepeated_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("busFault");
    QTest::addColumn<QString>("deviceFault");
    QTest::newRow("device error on the sums") << 0 << "device-error:25" << "";
    QTest::newRow("silent device, variables") << 4 << "silence" << "";
    QTest::newRow("impossible date in the sums") << 0 << "" << "bad-sums-time";
    QTest::newRow("garbled maxima") << 6 << "bad-fcs" << "";
}

void TestValueCache::failedReadGivesTheMarkerAndIsRepeated()
{
    QFETCH(int, kind);
    QFETCH(QString, busFault);
    QFETCH(QString, deviceFault);
    CatalogueSim f;
    ValueCache cache(f.commands());
    // A good value is read first and the cycle is then cleared, so the failing read below is a
    // fresh attempt and not a cache hit.
    const double good = cache.value(kind, 0);
    cache.clear();
    const QDateTime timeBefore = cache.deviceTime();
    if (!busFault.isEmpty())
        f.sim.bus->setFaults(sim::FaultPlan::parse(busFault));
    if (!deviceFault.isEmpty())
        QVERIFY(sim::applyArchiveFault(f.store(), deviceFault));
    // The failure leaves bits() at 0, so the object is not marked as read for this cycle.
    QCOMPARE(cache.value(kind, 0), ReadFailedMarker);
    QVERIFY(!cache.lastError().isEmpty());
    QCOMPARE(int(cache.bits()), 0);
    QCOMPARE(cache.deviceTime(), timeBefore);   // the last good reading stays
    // A content fault stays in the store and cannot be lifted, so only the bus-fault rows go on to
    // the retry.
    if (!deviceFault.isEmpty())
        return;
    f.sim.bus->setFaults({});
    // There is no clear() between the failure and this call. Getting the good value back shows the
    // failed attempt was not cached.
    QCOMPARE(cache.value(kind, 0), good);   // read again, not taken from the failed attempt
    QVERIFY(cache.lastError().isEmpty());
}

void TestValueCache::archiveOnlyKindsReadNothing()
{
    CatalogueSim f;
    ValueCache cache(f.commands());
    const quint64 before = f.sim.requests();
    // Both archive-only kinds answer 0.0 for any index, and the request count stays unchanged.
    QCOMPARE(cache.value(12, 0), 0.0);
    QCOMPARE(cache.value(14, 3), 0.0);
    QCOMPARE(f.sim.requests(), before);
}

QTEST_GUILESS_MAIN(TestValueCache)
#include "tst_valuecache.moc"
