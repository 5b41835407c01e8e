/*
 * Tests the graph planning functions against small DBF tables written into a temporary folder.
 * planGraph turns GraphSettings series into drawable lines and axis looks, and loadGraphData reads
 * keys and value columns in one pass. initialKeyRange, valueRange and the zoom, move and scroll
 * helpers give the windows the graph shows. Before every test, init rewrites a two-row table and
 * reopens it read-only in table_, which the plan and load tests share. Keys are seconds since the
 * epoch as doubles, built by key from UTC date-times in March 2024.
 */
#include "base/Texts.h"
#include "archive/GraphPlan.h"
#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

using namespace elvor;

namespace {

// Builds a UTC date-time on day d of March 2024, so expected keys do not depend on the local zone.
QDateTime utc(int d, int h, int m, int s = 0)
{
    return QDateTime(QDate(2024, 3, d), QTime(h, m, s), Qt::UTC);
}

double key(const QDateTime &t)
{
    // Seconds since the epoch with milliseconds as the fraction; the tests compare GraphData keys
    // directly against this value.
    return double(t.toMSecsSinceEpoch()) / 1000.0;
}

// CAS_ELVOR, Q (float), N (integer), TXT (string), T (float). Rows: (time or null, Q or NAN, N).
struct Row {
    QDateTime time;
    std::optional<double> q;
    int n;
};

QString writeRows(const QString &folder, const QVector<Row> &rows)
{
    // Every call writes plan.dbf in the same folder, so a later call rewrites the file an earlier
    // one made.
    const QString path = folder + QStringLiteral("/plan.dbf");
    // The empty last list gives the table no labels.
    createLabelledTable(path,
                        {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("Q")),
                         FieldDef::integerField(QStringLiteral("N")), FieldDef::stringField(QStringLiteral("TXT"), 10),
                         FieldDef::floatField(QStringLiteral("T"))},
                        {});
    DbfTable t;
    t.open(path);
    for (const Row &r : rows) {
        t.append();
        // Skipping setDateTime is how a row gets an empty time field.
        if (r.time.isValid())
            t.setDateTime(0, r.time);
        // Floats have no empty state: a value that is not a number is the gap.
        t.setFloat(1, r.q ? *r.q : std::nan(""));
        t.setInteger(2, r.n);
        t.setString(3, QStringLiteral("x"));
        // T always holds the negated N, so the load test can expect -1, -2, -4 in that column.
        t.setFloat(4, -r.n);
        t.post();
    }
    return path;
}

// axis 0 leaves the series owning no axis; the axis test passes 1 for the left owner and 2 for the
// right one. Every series is blue unless the caller changes its color.
GraphSettings::Series series(const char *field, const char *label, bool shown, bool left, int axis = 0)
{
    GraphSettings::Series s;
    s.fieldName = QString::fromLatin1(field);
    s.label = QString::fromUtf8(label);
    s.shown = shown;
    s.left = left;
    s.axis = axis;
    s.color = 0x0000FF;
    return s;
}

} // namespace

// Lets KeyRange be a column type in the data-driven tests below.
Q_DECLARE_METATYPE(KeyRange)

class TestGraphPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        currentLanguage().clear();
        QVERIFY(dir_.isValid());
        // The shared table must be closed before writeRows writes the same file anew.
        table_.close();
        // Two rows ten seconds apart, with Q 1.5 and 2.5 and N 1 and 2.
        const QString path = writeRows(dir_.path(), {{utc(1, 0, 0), 1.5, 1}, {utc(1, 0, 10), 2.5, 2}});
        table_.open(path, DbfTable::OpenMode::ReadOnly);
    }

    void shownSeriesOfNumberFieldsBecomeLines()
    {
        GraphSettings s;
        s.series[0] = series("Q", "Průtok", true, true);
        s.series[1] = series("N", "Počet", true, false);
        s.series[2] = series("T", "Teplota", false, true);      // hidden
        s.series[3] = series("TXT", "Text", true, true);        // a text field does not draw
        s.series[4] = series("MISSING", "Chybí", true, true);   // settings of another table
        s.series[5] = series("q", "Malá písmena", true, true);  // names ignore letter case
        s.series[6].marks = true;
        // Only entries 0, 1 and 5 should become lines. Entry 2 is hidden, 3 names a text field, 4
        // names no field of this table, and 6 only sets marks. Entry 5's lowercase "q" still
        // matches Q, field 1.
        const GraphPlan plan = planGraph(s, table_);
        QCOMPARE(plan.lines.size(), 3);
        // Entry 0 gives a line for field 1 with its label, its blue color and the left side.
        QCOMPARE(plan.lines[0], (GraphPlan::Line{0, 1, QStringLiteral("Průtok"), 0x0000FF, true, false}));
        QCOMPARE(plan.lines[1].field, 2);
        QCOMPARE(plan.lines[1].left, false);
        QCOMPARE(plan.lines[2].entry, 5);
        QCOMPARE(plan.lines[2].field, 1);
    }

    void atMost48SeriesAreDrawn()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/many.dbf");
        QVector<FieldDef> fields;
        for (int i = 0; i < 60; ++i)
            fields.append(FieldDef::floatField(QStringLiteral("F%1").arg(i)));
        createLabelledTable(path, fields, {});
        DbfTable t;
        t.open(path, DbfTable::OpenMode::ReadOnly);
        GraphSettings s;
        for (int i = 0; i < GraphSettings::kMaxSeries; ++i)
            s.series[size_t(i)] = series(QStringLiteral("F%1").arg(i + 12).toLatin1().constData(), "x", true, i % 2 == 0);
        const GraphPlan plan = planGraph(s, t);
        // Exactly 48 lines are expected, the last of them reading field 59.
        QCOMPARE(plan.lines.size(), 48);
        QCOMPARE(plan.lines.last().field, 59);
    }

    void axisOwnersGiveTheLook_data()
    {
        QTest::addColumn<int>("leftOwner");    // entry owning the left axis, -1 none
        QTest::addColumn<int>("rightOwner");
        QTest::addColumn<QString>("leftTitle");
        QTest::addColumn<QString>("rightTitle");
        QTest::addColumn<quint32>("leftColor");
        QTest::addColumn<quint32>("rightColor");
        QTest::addColumn<bool>("leftMirrors");
        QTest::addColumn<bool>("rightMirrors");
        QTest::addColumn<bool>("leftFixed");
        QTest::addColumn<bool>("rightFixed");
        // Each row gives which entry owns each axis, then the expected title, color, mirroring and
        // fixed range of each side. An axis without an owner copies the other side's look and is
        // marked as mirroring it. With neither axis owned, both are blank, black and not fixed.
        QTest::newRow("both owned") << 0 << 1 << "Průtok" << "Počet" << 0x0000FFu << 0x00FF00u << false << false << true << false;
        QTest::newRow("left only: right copies") << 0 << -1 << "Průtok" << "Průtok" << 0x0000FFu << 0x0000FFu << false << true
                                                 << true << true;
        QTest::newRow("right only: left copies") << -1 << 1 << "Počet" << "Počet" << 0x00FF00u << 0x00FF00u << true << false
                                                 << false << false;
        QTest::newRow("no owner: blank and black") << -1 << -1 << "" << "" << 0u << 0u << false << false << false << false;
    }

    void axisOwnersGiveTheLook()
    {
        QFETCH(int, leftOwner);
        QFETCH(int, rightOwner);
        QFETCH(QString, leftTitle);
        QFETCH(QString, rightTitle);
        QFETCH(quint32, leftColor);
        QFETCH(quint32, rightColor);
        QFETCH(bool, leftMirrors);
        QFETCH(bool, rightMirrors);
        QFETCH(bool, leftFixed);
        QFETCH(bool, rightFixed);
        GraphSettings s;
        // Axis value 1 makes entry 0 own the left axis, and 2 makes entry 1 own the right one.
        s.series[0] = series("Q", "Průtok", true, true, leftOwner == 0 ? 1 : 0);
        s.series[1] = series("N", "Počet", true, false, rightOwner == 1 ? 2 : 0);
        s.series[1].color = 0x00FF00;
        // The left settings carry -5..50 and the right 0..100 with the flag reversed. In the table
        // only the left range ever comes out fixed, so a fixed right axis shows -5..50 copied from
        // the left.
        s.leftAxis = {1, false, -5, 50};
        s.rightAxis = {1, true, 0, 100};
        const GraphPlan plan = planGraph(s, table_);
        QCOMPARE(plan.left.title, leftTitle);
        QCOMPARE(plan.right.title, rightTitle);
        QCOMPARE(plan.left.color, leftColor);
        QCOMPARE(plan.right.color, rightColor);
        QCOMPARE(plan.left.mirrorsOther, leftMirrors);
        QCOMPARE(plan.right.mirrorsOther, rightMirrors);
        QCOMPARE(plan.left.fixedRange, leftFixed);
        QCOMPARE(plan.right.fixedRange, rightFixed);
        if (leftFixed)
            QCOMPARE((std::pair{plan.left.min, plan.left.max}), (std::pair{-5.0, 50.0}));
        if (rightFixed)
            QCOMPARE((std::pair{plan.right.min, plan.right.max}), (std::pair{-5.0, 50.0}));
        // owned is true only for a side with its own owner, even while the other side mirrors it.
        QCOMPARE(plan.left.owned, leftOwner >= 0);
        QCOMPARE(plan.right.owned, rightOwner >= 0);
    }

    void dataIsReadInOnePassWithGapsAndTimes()
    {
        table_.close();
        // Rows at 10:00, a gap at 10:01, one with no time, then 9:59 out of order.
        const QString path = writeRows(dir_.path(), {{utc(2, 10, 0), 1.0, 1},
                                                     {utc(2, 10, 1), std::nullopt, 2},   // NAN: a gap
                                                     {QDateTime(), 3.0, 3},              // empty time: left out
                                                     {utc(2, 9, 59), 4.0, 4}});          // earlier than the row before
        table_.open(path, DbfTable::OpenMode::ReadOnly);
        // Time field 0, with value fields Q, N and T in that order.
        const GraphData data = loadGraphData(table_, 0, {1, 2, 4});
        QVERIFY(data.timeAxis);
        // The row without a time is dropped from the keys and from every value column, which is
        // why N reads 1, 2, 4.
        QCOMPARE(data.keys, (QVector<double>{key(utc(2, 10, 0)), key(utc(2, 10, 1)), key(utc(2, 9, 59))}));
        QCOMPARE(data.values.size(), 3);
        QCOMPARE(data.values[0][0], 1.0);
        QVERIFY(std::isnan(data.values[0][1]));
        QCOMPARE(data.values[0][2], 4.0);
        QCOMPARE(data.values[1], (QVector<double>{1, 2, 4}));
        QCOMPARE(data.values[2], (QVector<double>{-1, -2, -4}));
        // sorted is false because 9:59 follows 10:01.
        QVERIFY(!data.sorted);
        // firstKey and lastKey are the smallest and largest keys, not those of the first and last
        // rows.
        QCOMPARE(data.firstKey, key(utc(2, 9, 59)));
        QCOMPARE(data.lastKey, key(utc(2, 10, 1)));
    }

    void tableWithoutTimeFieldCountsRows()
    {
        // Time field -1 makes the keys count the rows from 1.
        const GraphData data = loadGraphData(table_, -1, {1});
        QVERIFY(!data.timeAxis);
        QCOMPARE(data.keys, (QVector<double>{1, 2}));
        QVERIFY(data.sorted);
        QCOMPARE(data.values[0], (QVector<double>{1.5, 2.5}));
    }

    void wallClockKeysIgnoreTheZone()
    {
        const QDateTime local(QDate(2024, 3, 31), QTime(2, 30), Qt::LocalTime);
        const QDateTime asUtc(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC);
        // The local 02:30 maps to the key of 02:30 UTC, taking the clock reading and ignoring the
        // zone. The reverse call gives back a UTC date-time with the same reading.
        QCOMPARE(wallClockKey(local), key(asUtc));
        QCOMPARE(wallClockDateTime(key(asUtc)), asUtc);
    }

    void initialRangeFollowsTheTimeChoice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<KeyRange>("range");
        const double first = key(utc(5, 0, 0));
        const double last = key(utc(5, 11, 0));
        // Each side gets a margin of a 33rd of the width. Eleven hours are 39600 s, giving 1200 s,
        // so the range runs from 23:40 on 4 March to 11:20 on 5 March.
        const double w = (last - first) / 33;
        QTest::newRow("vše: first to last row") << int(GraphSettings::All) << KeyRange{first - w, last + w};
        const double tenMinutes = 600;
        // Last reaches lastSpan back from the last key, widened by 600/33 ≈ 18.2 s below and
        // above.
        QTest::newRow("posledních 0:10:00") << int(GraphSettings::Last)
                                           << KeyRange{last - tenMinutes - tenMinutes / 33, last + tenMinutes / 33};
        const double dayStart = key(utc(6, 0, 0));
        // utc() takes no milliseconds, so 0.999 is added to match the settings' end at
        // 23:59:59.999.
        const double dayEnd = key(utc(6, 23, 59, 59)) + 0.999;
        const double dw = (dayEnd - dayStart) / 33;
        QTest::newRow("den: the settings' start and end") << int(GraphSettings::Day) << KeyRange{dayStart - dw, dayEnd + dw};
    }

    void initialRangeFollowsTheTimeChoice()
    {
        QFETCH(int, choice);
        QFETCH(KeyRange, range);
        GraphSettings s;
        s.timeChoice = choice;
        s.lastSpan = QTime(0, 10, 0);
        // Local date-times of the settings are taken by their wall-clock time.
        s.start = QDateTime(QDate(2024, 3, 6), QTime(0, 0));
        s.end = QDateTime(QDate(2024, 3, 6), QTime(23, 59, 59, 999));
        GraphData data;
        data.timeAxis = true;
        // Keys of 00:00 and 11:00 on 5 March, the same ends the data rows assume.
        data.keys = {key(utc(5, 0, 0)), key(utc(5, 11, 0))};
        data.firstKey = data.keys.first();
        data.lastKey = data.keys.last();
        const KeyRange got = initialKeyRange(s, data);
        // Compared within a thousandth of a second, since the margins are divided by 33.
        QVERIFY2(std::abs(got.lower - range.lower) < 1e-3, qPrintable(QString::number(got.lower - range.lower)));
        QVERIFY2(std::abs(got.upper - range.upper) < 1e-3, qPrintable(QString::number(got.upper - range.upper)));
    }

    void rangeOfNoWidthStillShows()
    {
        GraphData data;
        data.timeAxis = true;
        data.keys = {1000};
        data.firstKey = data.lastKey = 1000;
        // A single key widens by 60 s each way on a time axis, and by 1 with row-number keys.
        QCOMPARE(initialKeyRange(GraphSettings(), data), (KeyRange{940, 1060}));
        data.timeAxis = false;
        QCOMPARE(initialKeyRange(GraphSettings(), data), (KeyRange{999, 1001}));
    }

    void valueRangeSkipsGaps_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<KeyRange>("range");
        const double nan = std::nan("");
        const double inf = HUGE_VAL;
        // The range covers finite values only. NaN and both infinities are skipped, a single value
        // widens by 1 each way, and no value gives 0..1.
        QTest::newRow("plain") << QVector<double>{3, -2, 7} << KeyRange{-2, 7};
        QTest::newRow("gaps and infinities") << QVector<double>{nan, 4, inf, 5, -inf} << KeyRange{4, 5};
        QTest::newRow("one value") << QVector<double>{nan, 2} << KeyRange{1, 3};
        QTest::newRow("nothing") << QVector<double>{nan} << KeyRange{0, 1};
    }

    void valueRangeSkipsGaps()
    {
        QFETCH(QVector<double>, values);
        QFETCH(KeyRange, range);
        GraphData data;
        // A second series running from 100 to -50 is added. Asking for series 0 alone ignores it,
        // while asking for both lifts the upper end to 100.
        data.values = {values, {100.0, -50.0}};
        QCOMPARE(valueRange(data, {0}), range);
        QCOMPARE(valueRange(data, {0, 1}).upper, 100.0);
    }

    void navigationMovesTheWindow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<KeyRange>("before");
        QTest::addColumn<KeyRange>("after");
        // First key 0, last key 1000.
        QTest::newRow("zoom in") << "in" << KeyRange{100, 600} << KeyRange{150, 550};
        QTest::newRow("zoom out") << "out" << KeyRange{100, 600} << KeyRange{50, 650};
        // Moving keeps the width and sets the window against the first or last key.
        QTest::newRow("to start") << "start" << KeyRange{400, 600} << KeyRange{0, 200};
        QTest::newRow("to end") << "end" << KeyRange{100, 600} << KeyRange{500, 1000};
        // Scrolling steps a 25th of the width, 10 for a width of 250, and stops at the first or
        // last key. A window already past that end stays where it is.
        QTest::newRow("back 1/25") << "back" << KeyRange{500, 750} << KeyRange{490, 740};
        QTest::newRow("back stops at the first key") << "back" << KeyRange{5, 255} << KeyRange{0, 250};
        QTest::newRow("back already past the first key") << "back" << KeyRange{-30, 1030} << KeyRange{-30, 1030};
        QTest::newRow("forward 1/25") << "forward" << KeyRange{500, 750} << KeyRange{510, 760};
        QTest::newRow("forward stops at the last key") << "forward" << KeyRange{745, 995} << KeyRange{750, 1000};
        QTest::newRow("forward already at the last key") << "forward" << KeyRange{750, 1000} << KeyRange{750, 1000};
    }

    void navigationMovesTheWindow()
    {
        QFETCH(QString, action);
        QFETCH(KeyRange, before);
        QFETCH(KeyRange, after);
        KeyRange got;
        if (action == u"in")
            got = zoomIn(before);
        else if (action == u"out")
            got = zoomOut(before);
        else if (action == u"start")
            got = moveToStart(before, 0);
        else if (action == u"end")
            got = moveToEnd(before, 1000);
        else if (action == u"back")
            got = scroll(before, -1, 0, 1000);
        else
            got = scroll(before, +1, 0, 1000);
        QCOMPARE(got, after);
    }

private:
    QTemporaryDir dir_;
    DbfTable table_;
};

QTEST_GUILESS_MAIN(TestGraphPlan)
#include "tst_graphplan.moc"
