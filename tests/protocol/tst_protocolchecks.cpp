/*
 * Table-driven QtTest cases for the protocol check functions checkNormal, checkMinMax,
 * checkDirect, measurementInside and outputTolerance. Each _data slot declares its columns and
 * rows. QtTest then runs the matching slot once per row: the slot fetches the row, calls the check
 * function directly and compares the returned CheckResult fields or value. The slots share no
 * state, so rows and slots can be added in any order.
 */
#include "protocol/ProtocolChecks.h"
#include "protocol/DatFile.h"

#include <QtTest>

using namespace elvor;

// QtTest pairs each slot named X_data with the slot X and runs X once for every row the data slot
// adds.
class TestProtocolChecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalMode_data();
    void normalMode();
    void minMaxMode_data();
    void minMaxMode();
    void direct_data();
    void direct();
    void measurementFormula_data();
    void measurementFormula();
    void outputTolerance_data();
    void outputTolerance();
};

// judged tells whether the check took part at all, outside is the verdict, and error is the
// deviation checkNormal is expected to report.
void TestProtocolChecks::normalMode_data()
{
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("k");
    QTest::addColumn<bool>("judged");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<double>("error");

    // k = 500: limit 100/500 + 0.0001 = 0.2001; E = (M - R) / (T * 5).
    QTest::newRow("on the limit inside") << 10.0 << 10.1 << 0.1 << 500.0 << true << false << 0.2;
    // 0.10006 / 0.5 = 0.20012, which is just over the 0.2001 limit, so the row is outside.
    QTest::newRow("just past 0.2001") << 10.0 << 10.10006 << 0.1 << 500.0 << true << true << 0.20012;
    // The limit applies to the size of E, so -0.2 below the reference is as inside as +0.2 above
    // it.
    QTest::newRow("below, on the limit") << 10.0 << 9.9 << 0.1 << 500.0 << true << false << -0.2;
    // Here E = 0.1 / (0.1 * 2.5) = 0.4, so the divisor is T * k / 100, and the limit 100/250 +
    // 0.0001 = 0.4001 grows by the same factor.
    QTest::newRow("k 250 doubles the limit") << 10.0 << 10.1 << 0.1 << 250.0 << true << false << 0.4;
    // 0.1001 / 0.25 = 0.4004, which is over 0.4001.
    QTest::newRow("k 250, past 0.4001") << 10.0 << 10.1001 << 0.1 << 250.0 << true << true << 0.4004;
    // Non-positive tolerances: percent of the true value.
    QTest::newRow("zero tolerance, percent") << 100.0 << 100.2 << 0.0 << 500.0 << true << false << 0.2;
    // The percent is (M - R) / R * 100. Here 0.3 / 100 * 100 = 0.3 is over 0.2001, while the row
    // above gives 0.2 and stays inside.
    QTest::newRow("zero tolerance, past") << 100.0 << 100.3 << 0.0 << 500.0 << true << true << 0.3;
    // The deviation does not use the tolerance's size: -0.05 / 50 * 100 = -0.1, checked against
    // the same 0.2001 limit.
    QTest::newRow("negative tolerance, percent") << 50.0 << 49.95 << -0.5 << 500.0 << true << false << -0.1;
    // With R = 0 no percent can be formed, yet equal values still count as judged with deviation
    // 0.
    QTest::newRow("reference 0, measured 0") << 0.0 << 0.0 << 0.0 << 500.0 << true << false << 0.0;
    // Any difference from R = 0 is expected as deviation 1e20 and outside.
    QTest::newRow("reference 0, measured not") << 0.0 << 0.001 << -1.0 << 500.0 << true << true << 1e20;
    // Absent values take no part.
    QTest::newRow("measured absent") << 10.0 << AbsentValue << 0.1 << 500.0 << false << false << 0.0;
    QTest::newRow("reference absent") << AbsentValue << 10.0 << 0.1 << 500.0 << false << false << 0.0;
    // A factor of 0 would divide by zero: the default applies.
    QTest::newRow("k 0 falls back to 500") << 10.0 << 10.3 << 0.1 << 0.0 << true << true << 0.6;
}

void TestProtocolChecks::normalMode()
{
    QFETCH(double, reference);
    QFETCH(double, measured);
    QFETCH(double, tolerance);
    QFETCH(double, k);
    QFETCH(bool, judged);
    QFETCH(bool, outside);
    QFETCH(double, error);
    const CheckResult r = checkNormal(reference, measured, tolerance, k);
    QCOMPARE(r.judged, judged);
    QCOMPARE(r.outside, outside);
    // The deviation is compared relatively, to 1e-9 of the expected size once that exceeds 1, so
    // the 1e20 row passes without exact equality. On failure the actual deviation is printed with
    // 12 digits.
    if (judged)
        QVERIFY2(qAbs(r.deviation - error) <= 1e-9 * qMax(1.0, qAbs(error)), qPrintable(QString::number(r.deviation, 'g', 12)));
}

// lower and upper are the band checkMinMax reports, and wet selects the wet-point handling of R =
// 0.
void TestProtocolChecks::minMaxMode_data()
{
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("wet");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<bool>("outside");

    QTest::newRow("absolute band inside") << 10.0 << 10.4 << 0.5 << false << 9.5 << 10.5 << false;
    // A reading on the upper limit itself is still inside.
    QTest::newRow("absolute band, on the upper limit") << 10.0 << 10.5 << 0.5 << false << 9.5 << 10.5 << false;
    QTest::newRow("absolute band outside") << 10.0 << 10.6 << 0.5 << false << 9.5 << 10.5 << true;
    // A negative tolerance is a percent of R: 1 % of 200 gives the band 198..202.
    QTest::newRow("percent band") << 200.0 << 201.5 << -1.0 << false << 198.0 << 202.0 << false;
    QTest::newRow("percent band outside below") << 200.0 << 197.9 << -1.0 << false << 198.0 << 202.0 << true;
    // A lower limit that would be negative is 0.
    QTest::newRow("negative lower limit shown as 0") << 0.2 << 0.0 << 0.5 << false << 0.0 << 0.7 << false;
    // With R = -5 and T = 1 the band -6..-4 becomes 0..0 once both limits are raised to 0, and a
    // measured 0 is inside it.
    QTest::newRow("negative reference, both limits 0") << -5.0 << 0.0 << 1.0 << false << 0.0 << 0.0 << false;
    // A wet point with R = 0 gets the band 0..0 instead of 0..0.5, so 0.1 is outside. The dry row
    // below keeps the 0..0.5 band.
    QTest::newRow("wet point with R = 0") << 0.0 << 0.1 << 0.5 << true << 0.0 << 0.0 << true;
    QTest::newRow("dry point with R = 0") << 0.0 << 0.1 << 0.5 << false << 0.0 << 0.5 << false;
    // A zero tolerance gives the band R..R, yet 3.000005 still counts inside, while 3.0001 in the
    // next row is outside.
    QTest::newRow("zero tolerance needs the value") << 3.0 << 3.000005 << 0.0 << false << 3.0 << 3.0 << false;
    QTest::newRow("zero tolerance, off by 1e-4") << 3.0 << 3.0001 << 0.0 << false << 3.0 << 3.0 << true;
}

// Every row must be judged with known limits. The limits are compared with QCOMPARE, which for
// doubles accepts a fuzzy match.
void TestProtocolChecks::minMaxMode()
{
    QFETCH(double, reference);
    QFETCH(double, measured);
    QFETCH(double, tolerance);
    QFETCH(bool, wet);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(bool, outside);
    const CheckResult r = checkMinMax(reference, measured, tolerance, wet);
    QVERIFY(r.judged);
    QVERIFY(r.limitsKnown);
    QCOMPARE(r.lower, lower);
    QCOMPARE(r.upper, upper);
    QCOMPARE(r.outside, outside);
}

void TestProtocolChecks::direct_data()
{
    QTest::addColumn<double>("set");
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("judged");
    QTest::addColumn<bool>("outside");

    QTest::newRow("inside") << 180.0 << 180.2 << 0.3 << true << false;
    // A reading on the tolerance, 180.3 against 180 with tolerance 0.3, is expected outside,
    // unlike the upper limit in checkMinMax.
    QTest::newRow("on the limit is outside") << 180.0 << 180.3 << 0.3 << true << true;
    QTest::newRow("below") << 180.0 << 179.6 << 0.3 << true << true;
    // A tolerance of 0 leaves the reading unjudged, however far off it is.
    QTest::newRow("tolerance 0 never red") << 180.0 << 250.0 << 0.0 << false << false;
    // Only the size of a negative tolerance counts, so 0.2 off is inside 0.3.
    QTest::newRow("negative tolerance taken by size") << 180.0 << 180.2 << -0.3 << true << false;
    QTest::newRow("measured absent") << 180.0 << AbsentValue << 0.3 << false << false;
}

void TestProtocolChecks::direct()
{
    QFETCH(double, set);
    QFETCH(double, measured);
    QFETCH(double, tolerance);
    QFETCH(bool, judged);
    QFETCH(bool, outside);
    const CheckResult r = checkDirect(set, measured, tolerance);
    QCOMPARE(r.judged, judged);
    QCOMPARE(r.outside, outside);
}

// measurementInside returns only the verdict, and every row passes k = 500.
void TestProtocolChecks::measurementFormula_data()
{
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("set");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("k");
    QTest::addColumn<bool>("inside");

    QTest::newRow("absolute tolerance inside") << 180.29 << 180.0 << 0.3 << 500.0 << true;
    QTest::newRow("absolute tolerance outside") << 180.31 << 180.0 << 0.3 << 500.0 << false;
    // 0.19 % off passes, while the next row's 0.25 % fails even with tolerance -1. So the percent
    // limit is 0.2 % at k = 500, whatever the tolerance's size.
    QTest::newRow("tolerance 0: percent of set") << 100.19 << 100.0 << 0.0 << 500.0 << true;
    QTest::newRow("negative tolerance: percent of set, out") << 100.25 << 100.0 << -1.0 << 500.0 << false;
    // With a set value of 0 no percent exists: any difference is outside, and no difference is
    // inside.
    QTest::newRow("set 0, any difference is red") << 0.0001 << 0.0 << 0.0 << 500.0 << false;
    QTest::newRow("set 0, no difference") << 0.0 << 0.0 << 0.0 << 500.0 << true;
}

void TestProtocolChecks::measurementFormula()
{
    QFETCH(double, measured);
    QFETCH(double, set);
    QFETCH(double, tolerance);
    QFETCH(double, k);
    QFETCH(bool, inside);
    QCOMPARE(measurementInside(measured, set, tolerance, k), inside);
}

// tolIout is a percent. ofRange chooses a percent of the span over a percent of the value, and
// fourTo20 chooses a 16 mA span over 20 mA.
void TestProtocolChecks::outputTolerance_data()
{
    QTest::addColumn<double>("tolIout");
    QTest::addColumn<bool>("ofRange");
    QTest::addColumn<bool>("fourTo20");
    QTest::addColumn<double>("tolerance");

    // 0.2 % of 16 = 0.032, and 0.2 % of 20 = 0.04.
    QTest::newRow("0.2 % of 16 mA") << 0.2 << true << true << 0.032;
    QTest::newRow("0.2 % of 20 mA") << 0.2 << true << false << 0.04;
    // Without ofRange the result is the negated percent, the same sign that marks a percent
    // tolerance in the checks above.
    QTest::newRow("percent of value") << 0.2 << false << true << -0.2;
}

void TestProtocolChecks::outputTolerance()
{
    QFETCH(double, tolIout);
    QFETCH(bool, ofRange);
    QFETCH(bool, fourTo20);
    QFETCH(double, tolerance);
    // The values are compared within 1e-12 because expected values such as 0.032 are not exact in
    // binary.
    QVERIFY(qAbs(elvor::outputTolerance(tolIout, ofRange, fourTo20) - tolerance) < 1e-12);
}

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestProtocolChecks)
#include "tst_protocolchecks.moc"
