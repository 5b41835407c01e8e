/*
 * Checks ProgressState, which turns a value lying between a start and start plus length into a
 * whole percent and a label such as "50 %". start must succeed before update counts. A zero length
 * is refused and leaves the state inactive. After finish, updates return the last percent until
 * start is called again, and the new transfer begins at 0.
 */
#include "model/ProgressState.h"

#include <QTest>

using namespace elvor;

class TestProgressState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void percentages_data();
    void percentages();
    void zeroLengthShowsNothing();
    void finishedStateIgnoresUpdates();
};

void TestProgressState::percentages_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("percent");
    // The expected percent is the share of value - start in length, held to 0..100: (1100 - 1000)
    // * 100 / 200 = 50.
    QTest::newRow("1000 + 200, at 1100") << 1000 << 200 << 1100 << 50;
    QTest::newRow("at the start") << 1000 << 200 << 1000 << 0;
    QTest::newRow("at the end") << 1000 << 200 << 1200 << 100;
    QTest::newRow("before the start shows 0") << 1000 << 200 << 900 << 0;
    QTest::newRow("beyond the end shows 100") << 1000 << 200 << 5000 << 100;
    QTest::newRow("integer part, not rounded") << 0 << 3 << 2 << 66;
    // A floating-point quotient gives 28.999... here.
    QTest::newRow("29 of 100 is 29") << 0 << 100 << 29 << 29;
    QTest::newRow("end at 0 is a real end") << -200 << 200 << -100 << 50;
    // Here value - start is 10^9, which would not fit in an int once multiplied by 100, yet the
    // row expects 50.
    QTest::newRow("no overflow far from the start") << -2000000000 << 2000000000 << -1000000000 << 50;
    // A negative length counts downward: (75 - 100) / -50 is one half, so 50.
    QTest::newRow("counting down") << 100 << -50 << 75 << 50;
}

void TestProgressState::percentages()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, value);
    QFETCH(int, percent);
    ProgressState p;
    QVERIFY(p.start(start, length));
    QCOMPARE(p.percent(), 0);
    QCOMPARE(p.label(), QStringLiteral("0 %"));
    QCOMPARE(p.update(value), percent);
    QCOMPARE(p.label(), QString::number(percent) + QStringLiteral(" %"));
}

void TestProgressState::zeroLengthShowsNothing()
{
    ProgressState p;
    QVERIFY(!p.start(1000, 0));
    QVERIFY(!p.active());
    QCOMPARE(p.update(5000), 0);
}

void TestProgressState::finishedStateIgnoresUpdates()
{
    ProgressState p;
    p.start(0, 10);
    p.update(5);
    p.finish();
    // finish froze the percent at 50, so this update to the very end still returns 50.
    QCOMPARE(p.update(10), 50);
    // A new transfer starts again from 0.
    QVERIFY(p.start(0, 4));
    QCOMPARE(p.percent(), 0);
    QCOMPARE(p.update(1), 25);
}

QTEST_GUILESS_MAIN(TestProgressState)
#include "tst_progressstate.moc"
