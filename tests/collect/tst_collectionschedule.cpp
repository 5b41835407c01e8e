#include "collect/CollectionSchedule.h"

#include <QTest>

using namespace elvor;

// The schedule driven the way the main window drives it: one due check per new second of a
// clock the test moves; a cycle that is due runs and may take several seconds, during which no
// second is checked.
class TestCollectionSchedule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cyclesStayOnTheGrid_data();
    void cyclesStayOnTheGrid();
    void failedCycleIsRepeatedNextSecondWithoutMovingTheGrid();
    void disabledOrBusyIsNeverDue();
    void clockSetBackIsCaughtByTheCountdown();
    void countdownText_data();
    void countdownText();
    void graphRefreshAtMostEveryTwoSeconds();
};

namespace {

const QDateTime kNoon(QDate(2026, 3, 2), QTime(12, 0, 0));

QString hms(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

// Seconds after noon at which cycles ran within `span` seconds; a cycle at second s lasts
// duration(s) seconds; failing(s) makes it fail.
QStringList run(int period, int span, const std::function<int(int)> &duration,
                const std::function<bool(int)> &failing = {}, int startMs = 0)
{
    CollectionSchedule s;
    s.start(kNoon.addMSecs(startMs), period);
    QStringList cycles;
    int second = 1;
    while (second <= span) {
        const QDateTime now = kNoon.addSecs(second);
        if (s.due(now, true, false)) {
            cycles << hms(now);
            s.beginCycle();
            if (failing && failing(second))
                s.cycleFailed();
            second += qMax(1, duration(second));
            continue;
        }
        ++second;
    }
    return cycles;
}

QStringList times(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << QString::fromLatin1(t);
    return out;
}

} // namespace

void TestCollectionSchedule::cyclesStayOnTheGrid_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("cycleSeconds");
    QTest::addColumn<int>("startMs");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("10 s, quick cycles")
        << 10 << 1 << 0 << times({"12:00:01", "12:00:10", "12:00:20", "12:00:30", "12:00:40"});
    QTest::newRow("10 s, cycles of 3 s")
        << 10 << 3 << 0 << times({"12:00:01", "12:00:10", "12:00:20", "12:00:30", "12:00:40"});
    QTest::newRow("10 s, cycles of 9 s")
        << 10 << 9 << 0 << times({"12:00:01", "12:00:10", "12:00:20", "12:00:30", "12:00:40"});
    QTest::newRow("switched on within a second") << 10 << 1 << 700 << times({"12:00:01", "12:00:10", "12:00:20", "12:00:30", "12:00:40"});
    QTest::newRow("off: every second") << 0 << 1 << 0 << times({"12:00:01", "12:00:02", "12:00:03", "12:00:04", "12:00:05"});
    QTest::newRow("1 min") << 60 << 2 << 0 << times({"12:00:01", "12:01:00", "12:02:00"});
}

void TestCollectionSchedule::cyclesStayOnTheGrid()
{
    QFETCH(int, period);
    QFETCH(int, cycleSeconds);
    QFETCH(int, startMs);
    QFETCH(QStringList, expected);
    const int span = period == 0 ? 5 : period == 60 ? 120 : 45;
    QCOMPARE(run(period, span, [&](int) { return cycleSeconds; }, {}, startMs), expected);
}

void TestCollectionSchedule::failedCycleIsRepeatedNextSecondWithoutMovingTheGrid()
{
    // The cycles at 12:00:10 and its first retry fail; the retries come a second apart, then
    // the grid goes on at 12:00:20.
    const QStringList cycles = run(10, 35, [](int) { return 1; }, [](int s) { return s == 10 || s == 11; });
    QCOMPARE(cycles, times({"12:00:01", "12:00:10", "12:00:11", "12:00:12", "12:00:20", "12:00:30"}));
    // A device that never answers: a try every second.
    QCOMPARE(run(10, 4, [](int) { return 1; }, [](int) { return true; }), times({"12:00:01", "12:00:02", "12:00:03", "12:00:04"}));
}

void TestCollectionSchedule::disabledOrBusyIsNeverDue()
{
    CollectionSchedule s;
    s.start(kNoon, 10);
    QVERIFY(!s.due(kNoon.addSecs(5), false, false));
    QVERIFY(!s.due(kNoon.addSecs(6), true, true));
    // The checks that were refused still counted down; the first free one is due.
    QVERIFY(s.due(kNoon.addSecs(7), true, false));
}

void TestCollectionSchedule::clockSetBackIsCaughtByTheCountdown()
{
    CollectionSchedule s;
    s.start(kNoon, 5);
    QVERIFY(s.due(kNoon.addSecs(1), true, false));
    s.beginCycle();   // next 12:00:05, countdown 6
    // The PC clock goes back an hour: the next time is out of reach, the countdown forces it.
    const QDateTime back = kNoon.addSecs(-3600);
    int checks = 0;
    while (!s.due(back.addSecs(checks), true, false))
        ++checks;
    QCOMPARE(checks, 5);
}

void TestCollectionSchedule::countdownText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "  0:00:00 ";
    QTest::newRow("9 s") << 9 << "  0:00:09 ";
    QTest::newRow("1 h 1 min 1 s") << 3661 << "  1:01:01 ";
    QTest::newRow("23 h") << 23 * 3600 + 1 << " 23:00:01 ";
    QTest::newRow("negative") << -1 << "  0:00:00 ";
}

void TestCollectionSchedule::countdownText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(CollectionSchedule::countdownText(seconds), text);
}

void TestCollectionSchedule::graphRefreshAtMostEveryTwoSeconds()
{
    // Cycles every second (and one slow one) after the settings were loaded at noon; the chart
    // is redrawn at 12:00:02, 12:00:04, 12:00:07 after the slow cycle, 12:00:09; a clock set back
    // starts the count anew instead of blocking the redraw for the hours it went back.
    GraphRefreshGate gate;
    gate.reset(kNoon);
    QStringList redrawn;
    for (int second : {1, 2, 3, 4, 5, 7, 8, 9}) {
        if (gate.due(kNoon.addSecs(second)))
            redrawn << hms(kNoon.addSecs(second));
    }
    QCOMPARE(redrawn, times({"12:00:02", "12:00:04", "12:00:07", "12:00:09"}));
    const QDateTime earlier = kNoon.addSecs(-3600);
    QVERIFY(!gate.due(earlier));
    QVERIFY(!gate.due(earlier.addSecs(1)));
    QVERIFY(gate.due(earlier.addSecs(2)));
    // Nothing counted yet: the first cycle redraws.
    GraphRefreshGate fresh;
    QVERIFY(fresh.due(kNoon));
}

QTEST_GUILESS_MAIN(TestCollectionSchedule)
#include "tst_collectionschedule.moc"
