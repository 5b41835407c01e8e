/*
 * Tests runCollection, the unattended collection loop, on CollectionFixture's virtual device with
 * a PC clock the test controls. ClockWaiter replaces real waiting by jumping the fixture's clock
 * to each requested time, and can refuse a time to end the run. Reports arrive through a callback,
 * which here also switches faults on or makes cycles slower. The checks cover ok and failed
 * results, rows written to the dbf table, and ending by cycle count, by duration or by the waiter.
 * They also check that cycle times stay on the period grid when cycles are slow.
 */
#include "collect/CollectionFixture.h"

#include "archive/dbf/DbfTable.h"
#include "collect/CollectionRunner.h"

#include <QTest>

using namespace elvor;

namespace {

// Waits by moving the fixture's PC clock; ends the run when asked to before a given time.
struct ClockWaiter final : CollectionWaiter {
    CollectionFixture &f;
    QDateTime stopAt;   // invalid: never
    int waits = 0;
    explicit ClockWaiter(CollectionFixture &fixture) : f(fixture) {}
    // Returning false ends the run once the requested time reaches stopAt. Otherwise the clock
    // only moves forward, never back, and every call counts as one wait.
    bool waitUntil(const QDateTime &when) override
    {
        ++waits;
        if (stopAt.isValid() && when >= stopAt)
            return false;
        if (f.pcNow < when)
            f.pcNow = when;
        return true;
    }
};

// One line per report: its time in report format, a tab, then ok or failed.
QStringList linesOf(const QList<CycleReport> &reports)
{
    QStringList out;
    for (const CycleReport &r : reports)
        out << reportTimeText(r.at) + (r.ok ? QStringLiteral("\tok") : QStringLiteral("\tfailed"));
    return out;
}

} // namespace

// Lets QList<int> serve as a test data column.
Q_DECLARE_METATYPE(QList<int>)

// The unattended collection (what elvorctl collect runs) against the virtual device, with a
// clock the test moves and faults switched on at given cycles.
class TestCollectionRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cyclesAndFaults_data();
    void cyclesAndFaults();
    void durationEndsTheRun();
    void waiterEndsTheRunBetweenCycles();
    void slowCyclesKeepTheGrid();
};

void TestCollectionRunner::cyclesAndFaults_data()
{
    // The text is passed to FaultPlan::parse: silence, a device error with code 5, or bad
    // checksums at a rate of 0.3.
    QTest::addColumn<QString>("faults");     // switched on after the first cycle ("" none)
    QTest::addColumn<bool>("fromStart");     // or before the first one
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("rows");
    QTest::newRow("healthy device") << "" << false << QStringList{"ok", "ok", "ok", "ok"} << 4;
    QTest::newRow("silent after the first row") << "silence" << false << QStringList{"ok", "failed", "failed", "failed"} << 4;
    QTest::newRow("error replies after the first row") << "device-error:5" << false
                                                        << QStringList{"ok", "failed", "failed", "failed"} << 4;
    // With silence from the start no cycle succeeds and the table gets no rows.
    QTest::newRow("silent from the start") << "silence" << true << QStringList{"failed", "failed", "failed", "failed"} << 0;
    // "any" marks cycles whose result depends on random checksum faults; they are only counted
    // toward s.failed.
    QTest::newRow("checksum errors now and then") << "bad-fcs@0.3" << false
                                                  << QStringList{"ok", "any", "any", "any"} << 4;
}

void TestCollectionRunner::cyclesAndFaults()
{
    QFETCH(QString, faults);
    QFETCH(bool, fromStart);
    QFETCH(QStringList, results);
    QFETCH(int, rows);
    CollectionFixture f;
    // Period 0 with unit 0 means a cycle every second.
    f.writeConfig({f.nameOfKind(KindInstant), f.nameOfKind(KindOperatingTimes)}, 0, 0);
    f.collection.start(f.configPath());
    if (fromStart)
        f.setFaults(qPrintable(faults));
    ClockWaiter waiter(f);
    QList<CycleReport> reports;
    // RunLimits{4, -1} stops after four cycles; durationEndsTheRun uses the second value for a
    // 35-second limit.
    const RunSummary s = runCollection(f.collection, waiter, RunLimits{4, -1}, [&](const CycleReport &r) {
        reports << r;
        // Faults are switched on from the first report's callback, so cycle 1 meets a healthy
        // device and cycles 2 to 4 meet the fault.
        if (reports.size() == 1 && !fromStart && !faults.isEmpty())
            f.setFaults(qPrintable(faults));
    });
    QCOMPARE(s.cycles, 4);
    QVERIFY(!s.interrupted);
    QCOMPARE(reports.size(), 4);
    int failed = 0;
    for (int i = 0; i < 4; ++i) {
        if (!reports[i].ok)
            ++failed;
        if (results[i] == QLatin1String("any"))
            continue;
        QCOMPARE(reports[i].ok, results[i] == QLatin1String("ok"));
        // A failed report carries a reason and an ok report carries none.
        QCOMPARE(reports[i].reason.isEmpty(), reports[i].ok);
    }
    QCOMPARE(s.failed, failed);
    // One cycle a second (period 0), every second of the PC clock.
    QCOMPARE(linesOf(reports).at(0), QStringLiteral("2.3.2026 12:00:01\t") + (reports[0].ok ? "ok" : "failed"));
    // The fixture starts at 12:00:00, so the four cycles fall at 12:00:01 to 12:00:04.
    QCOMPARE(reports[3].at, QDateTime(QDate(2026, 3, 2), QTime(12, 0, 4)));
    // Stopping closes the table before it is reopened read-only to count its rows.
    f.collection.stop();
    DbfTable t;
    t.open(f.tablePath(), DbfTable::OpenMode::ReadOnly);
    QCOMPARE(t.rowCount(), qint64(rows));
}

void TestCollectionRunner::durationEndsTheRun()
{
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindInstant)}, 10, 1);
    f.collection.start(f.configPath());
    ClockWaiter waiter(f);
    QList<CycleReport> reports;
    const RunSummary s = runCollection(f.collection, waiter, RunLimits{-1, 35}, [&](const CycleReport &r) { reports << r; });
    QStringList times;
    for (const CycleReport &r : reports)
        times << r.at.toString(QStringLiteral("HH:mm:ss"));
    // With a 10-second period the first cycle runs at once at 12:00:01, then on the grid at :10,
    // :20 and :30. The 35-second limit ends the run at 12:00:35.
    QCOMPARE(times, (QStringList{QStringLiteral("12:00:01"), QStringLiteral("12:00:10"), QStringLiteral("12:00:20"),
                                 QStringLiteral("12:00:30")}));
    QCOMPARE(s.failed, 0);
    QCOMPARE(f.pcNow, QDateTime(QDate(2026, 3, 2), QTime(12, 0, 35)));
    // One wait a second: the run never spins.
    QCOMPARE(waiter.waits, 35);
}

void TestCollectionRunner::waiterEndsTheRunBetweenCycles()
{
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindInstant)}, 0, 0);
    f.collection.start(f.configPath());
    ClockWaiter waiter(f);
    waiter.stopAt = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 4));
    int reported = 0;
    const RunSummary s = runCollection(f.collection, waiter, RunLimits{}, [&](const CycleReport &) { ++reported; });
    // stopAt is 12:00:04, so cycles at :01, :02 and :03 run and the wait for :04 is refused. That
    // leaves the run interrupted with three cycles, three rows, and the table still open until
    // stop.
    QVERIFY(s.interrupted);
    QCOMPARE(s.cycles, 3);
    QCOMPARE(reported, 3);
    QVERIFY(f.collection.table().isOpen());
    f.collection.stop();
    DbfTable t;
    t.open(f.tablePath(), DbfTable::OpenMode::ReadOnly);
    QCOMPARE(t.rowCount(), 3);
}

void TestCollectionRunner::slowCyclesKeepTheGrid()
{
    // A device that answers slowly: each cycle takes 4 s of the PC clock.
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindInstant)}, 10, 1);
    f.collection.start(f.configPath());
    ClockWaiter waiter(f);
    QStringList times;
    runCollection(f.collection, waiter, RunLimits{4, -1}, [&](const CycleReport &r) {
        times << r.at.toString(QStringLiteral("HH:mm:ss"));
        // Each report moves the clock 4 s. The cycle at 12:00:10 ends at 12:00:14, yet the next
        // still runs at 12:00:20, not 12:00:24.
        f.pcNow = f.pcNow.addSecs(4);
    });
    QCOMPARE(times, (QStringList{QStringLiteral("12:00:01"), QStringLiteral("12:00:10"), QStringLiteral("12:00:20"),
                                 QStringLiteral("12:00:30")}));
}

QTEST_GUILESS_MAIN(TestCollectionRunner)
#include "tst_collectionrunner.moc"
