/*
 * Tests the balance archive: decoding of time-stamped sum records in seven value formats, the
 * layout words, increase texts, and the page grid that switches between sums and increases. It
 * also covers chart bars and colours, and export file names and contents. The pure functions are
 * checked first. The later cases read pages through BalanceReader from a simulated device whose
 * clock stands at kNow, so the newest record times can be predicted. Injected faults then send
 * records out of order, cut short or badly dated.
 */
#include "archive/Balance.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/Locale.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "sim/FaultPlan.h"
#include "sim/VirtualDevice.h"
#include "sim/content/ViewBytes.h"
#include "support/StoppedClockDevice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;
namespace vb = elvor::sim::viewbytes;

// Registers Profile as a Qt metatype so it can be held in a QVariant.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// The instant the simulated device reports. devicePagesInEveryFormat predicts the newest record
// times from it: at 10:37:12 the last hour record is 10:00 and the last quarter record is 10:30.
const QDateTime kNow(QDate(2024, 3, 14), QTime(10, 37, 12));

// Packs a device time with seconds always zero; hour and minute default to midnight.
PkTime pk(int y, int mo, int d, int h = 0, int mi = 0) { return packPkTime(y, mo, d, h, mi, 0); }

// Four-byte time stamp as it leads each record, so tests can build device streams by hand.
QByteArray stamp(PkTime t)
{
    QByteArray b;
    appendU32(b, t);
    return b;
}

BalanceRecord record(PkTime t, const QStringList &texts)
{
    BalanceRecord r;
    r.time = t;
    r.texts = texts;
    return r;
}

// A virtual device with a clock that stands still, on the in-process bus.
struct BalanceSim : StoppedClockDevice {
    // Elvor29 is the default profile; formatFallsBackOnOlderDevice passes Elvor20 instead.
    explicit BalanceSim(Profile profile = Profile::Elvor29) : StoppedClockDevice(profile, kNow) {}
    // Replaces the whole simulated layout item with the given values as consecutive 32-bit words;
    // foreignDeviceFaults passes six values to set the days count to 5.
    void setLayout(const QList<quint32> &values)
    {
        QByteArray b;
        for (quint32 v : values)
            appendU32(b, v);
        device->store().define(7, BalanceLayoutSubcode).bytes = b;
    }
};

} // namespace

class TestBalance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test starts from a default Locale, so a test that changes it cannot alter the texts
    // another test compares.
    void init() { Locale::current() = Locale(); }

    void decodesRecordsOfEveryWidth_data();
    void decodesRecordsOfEveryWidth();
    void incompleteAndDisorderedStreams();
    void recordsLongerThanTheDeviceCanCount();
    void layoutKeepsItsBytes();
    void increaseText_data();
    void increaseText();
    void increaseViewWithOneTwoAndThreeRecords();
    void periodFromTheDialog();
    void chartBarsAndColours();
    void exportNames_data();
    void exportNames();
    void csvFileAsShown();
    void exportThatCannotBeWrittenLeavesTheOldFile();

    void devicePagesInEveryFormat_data();
    void devicePagesInEveryFormat();
    void formatFallsBackOnOlderDevice();
    void periodLimitsTheRecords();
    void foreignDeviceFaults();
    void layoutIsWrittenWhole();
};

void TestBalance::decodesRecordsOfEveryWidth_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QStringList>("texts");

    QByteArray ints, singles, doubles, extended;
    appendU32(ints, 12345);
    appendU32(ints, 4294967295u);
    vb::appendFloat(singles, 1.5f);
    vb::appendFloat(singles, -2.25f);
    vb::appendDouble(doubles, 123456.789);
    vb::appendDouble(doubles, 1.0 / 3.0);
    vb::appendExtended(extended, 1234567.125);
    vb::appendExtended(extended, 98765432109876.0);

    // The integer formats show the raw value, the floats 11 significant digits.
    QTest::newRow("integer * 100") << 0 << ints << QStringList{"12345", "4294967295"};
    QTest::newRow("single") << 1 << singles << QStringList{"1.5", "-2.25"};
    QTest::newRow("double") << 2 << doubles << QStringList{"123456.789", "0.33333333333"};
    // 98765432109876 kept to 11 significant digits rounds to 9.8765432110, and the trailing zero
    // is dropped.
    QTest::newRow("extended") << 3 << extended << QStringList{"1234567.125", "9.876543211E+13"};
    QTest::newRow("trimmed integer") << 4 << ints << QStringList{"12345", "4294967295"};
    QTest::newRow("trimmed single") << 5 << singles << QStringList{"1.5", "-2.25"};
    QTest::newRow("trimmed double") << 6 << doubles << QStringList{"123456.789", "0.33333333333"};
}

void TestBalance::decodesRecordsOfEveryWidth()
{
    QFETCH(int, format);
    QFETCH(QByteArray, values);
    QFETCH(QStringList, texts);
    // A record is a 4-byte stamp plus two values, e.g. 4 + 8 = 12 bytes for the two 32-bit
    // integers.
    QCOMPARE(balanceRecordLength(2, format), 4 + values.size());
    // Both records carry the same values but ascending stamps, so they must keep their order and
    // reordered stays false.
    const QByteArray stream = stamp(pk(2024, 1, 1)) + values + stamp(pk(2024, 2, 1)) + values;
    const BalanceRecords r = decodeBalanceRecords(stream, 2, format);
    QCOMPARE(r.records.size(), 2);
    QCOMPARE(r.partialBytes, 0);
    QVERIFY(!r.reordered);
    QCOMPARE(r.records[0].time, pk(2024, 1, 1));
    QCOMPARE(r.records[1].time, pk(2024, 2, 1));
    QCOMPARE(r.records[1].texts, texts);
    QCOMPARE(r.records[1].values.size(), 2);
}

void TestBalance::incompleteAndDisorderedStreams()
{
    QByteArray v;
    vb::appendDouble(v, 10.0);
    const QByteArray a = stamp(pk(2024, 1, 3)) + v, b = stamp(pk(2024, 1, 1)) + v, c = stamp(pk(2024, 1, 2)) + v;
    // A stream cut inside its last record shows the whole records and says how much is left.
    BalanceRecords r = decodeBalanceRecords(b + c + a.left(7), 1, 2);
    QCOMPARE(r.records.size(), 2);
    QCOMPARE(r.partialBytes, 7);
    // Records out of time order are put in order, so every increase runs forward in time.
    r = decodeBalanceRecords(a + b + c, 1, 2);
    QVERIFY(r.reordered);
    QCOMPARE(r.records[0].time, pk(2024, 1, 1));
    QCOMPARE(r.records[1].time, pk(2024, 1, 2));
    QCOMPARE(r.records[2].time, pk(2024, 1, 3));
    // An empty answer is no record and no fault.
    r = decodeBalanceRecords({}, 8, 3);
    QVERIFY(r.records.isEmpty());
    QCOMPARE(r.partialBytes, 0);
}

void TestBalance::recordsLongerThanTheDeviceCanCount()
{
    // 30 sums in Extended make 304 bytes: more than the device's 8-bit length holds. The records
    // are still split at their real length, never at the length modulo 256.
    QByteArray values;
    for (int i = 0; i < 30; ++i)
        vb::appendExtended(values, double(i));
    // 30 values of 10 bytes plus the 4-byte stamp give 304; taken modulo 256 it would be 48, which
    // would misplace every record after the first.
    QCOMPARE(balanceRecordLength(30, 3), 304);
    const BalanceRecords r = decodeBalanceRecords(stamp(pk(2024, 1, 1)) + values + stamp(pk(2024, 1, 2)) + values, 30, 3);
    QCOMPARE(r.records.size(), 2);
    QCOMPARE(r.records[1].texts.value(29), QStringLiteral("29"));
}

void TestBalance::layoutKeepsItsBytes()
{
    QByteArray bytes;
    for (quint32 v : {6u, 3u, 14u, 40u, 50u, 96u, 0xABCDu})
        appendU32(bytes, v);
    BalanceLayout l = BalanceLayout::decode(bytes);
    QCOMPARE(l.storingHour(), 6u);
    QCOMPARE(l.count(BalanceYears), 3u);
    // count(page) reads the word at 4 + 4 × page, years at 4 and quarters at 20; word 0 is the
    // storing hour.
    QCOMPARE(l.count(BalanceQuarters), 96u);   // at offset 20
    // 3 + 14 + 40 + 50 + 96 = 203: the five page counts, without the storing hour or the trailing
    // 0xABCD word.
    QCOMPARE(l.total(), 203u);
    l.setStoringHour(22);
    QByteArray expected = bytes;
    // Only the first word changes on encode; the unknown seventh word is written back as it was
    // read.
    writeU32(expected, 0, 22);
    QCOMPARE(l.encode(), expected);   // the counts and any further bytes as they were read
    // The older five-value form is no layout of this program: named, never padded.
    QVERIFY_THROWS_EXCEPTION(InputError, BalanceLayout::decode(bytes.left(20)));
    // Twenty bytes are five words, one short of the storing hour plus five counts; this second
    // decode checks that the message names the length received.
    try {
        BalanceLayout::decode(bytes.left(20));
    } catch (const InputError &e) {
        QVERIFY(e.message().contains(QStringLiteral("20")));
    }
}

void TestBalance::increaseText_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("increase");
    // Exact in decimal: no binary residue such as 0.559999999999945.
    QTest::newRow("fraction") << "1234" << "1234.56" << "0.56";
    QTest::newRow("decrease") << "1234.56" << "1234" << "-0.56";
    QTest::newRow("tenths") << "0.1" << "0.3" << "0.2";
    QTest::newRow("no change") << "100" << "100" << "0";
    // Full 32-bit raw values subtract exactly to 4294967294.
    QTest::newRow("raw integers") << "1" << "4294967295" << "4294967294";
    QTest::newRow("exponent forms") << "1.2345678901E+20" << "1.2345678902E+20" << "10000000000";
    // 1.0000000001E+11 is 100000000010, so the difference from 99999999999 is 11, shown in plain
    // form.
    QTest::newRow("mixed forms") << "99999999999" << "1.0000000001E+11" << "11";
    QTest::newRow("negative sums") << "-5.5" << "2.25" << "7.75";
    // The tiny start value vanishes against 1E+20, and the result keeps the exponent form.
    QTest::newRow("a term far below the other") << "1E-30" << "1E+20" << "1E+20";
    // An empty value on either side gives an empty increase, not zero.
    QTest::newRow("missing value") << "" << "5" << "";
    QTest::newRow("missing next value") << "5" << "" << "";
    // NAN passes through as text, and an infinite end value also yields NAN.
    QTest::newRow("not a number") << "NAN" << "5" << "NAN";
    QTest::newRow("infinity") << "1" << "INF" << "NAN";
}

void TestBalance::increaseText()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, increase);
    QCOMPARE(balanceIncreaseText(from, to), increase);
}

void TestBalance::increaseViewWithOneTwoAndThreeRecords()
{
    const QStringList names{"Q1", "V1"};
    const PkTime t1 = pk(2024, 3, 1), t2 = pk(2024, 3, 2), t3 = pk(2024, 3, 3);
    const QString s1 = PkTimeToText(t1), s2 = PkTimeToText(t2), s3 = PkTimeToText(t3);
    BalancePageData page;
    // A fresh page is not loaded until setRecords is called, even with an empty list.
    QVERIFY(!page.loaded());

    // None: one empty row under the sums header.
    page.setRecords({});
    QVERIFY(page.loaded());
    QVERIFY(!page.showsIncreases());
    // The grid is a header row plus data rows: a time, a second time, then one cell per name. With
    // no records a blank row still has all four columns.
    QCOMPARE(page.grid(names), (QVector<QStringList>{{"Datum a čas", " ", "Q1", "V1"}, {"", "", "", ""}}));

    // One: the sums, unchanged.
    page.setRecords({record(t1, {"10", "1.5"})});
    QVERIFY(!page.showsIncreases());
    QCOMPARE(page.grid(names), (QVector<QStringList>{{"Datum a čas", " ", "Q1", "V1"}, {s1, "", "10", "1.5"}}));

    // Two: the increase view at once; the last row keeps only its time.
    page.setRecords({record(t1, {"10", "1.5"}), record(t2, {"12.5", "1.5"})});
    // Each increase row spans record i to i + 1: for Q1 12.5 − 10 = 2.5, and for V1 1.5 − 1.5 = 0.
    QVERIFY(page.showsIncreases());
    QCOMPARE(page.grid(names), (QVector<QStringList>{{"OD....... ", "....... DO", "Q1", "V1"},
                                                     {s1, s2, "2.5", "0"},
                                                     {s2, "", "", ""}}));

    // Three: two increases; a missing value leaves its increase empty.
    page.setRecords({record(t1, {"10", "1.5"}), record(t2, {"12.5", ""}), record(t3, {"20", "2"})});
    // Q1 increases 2.5 and then 20 − 12.5 = 7.5. V1 is blank on both sides of the empty middle
    // text.
    QCOMPARE(page.grid(names), (QVector<QStringList>{{"OD....... ", "....... DO", "Q1", "V1"},
                                                     {s1, s2, "2.5", ""},
                                                     {s2, s3, "7.5", ""},
                                                     {s3, "", "", ""}}));
    // Back to the sums from the kept texts, and forth again, without reading.
    page.toggleView();
    // toggleView rebuilds the grid from the texts kept by setRecords. Row 2 is the second record,
    // which now shows its own sums and no end time.
    QCOMPARE(page.grid(names).value(2), (QStringList{s2, "", "12.5", ""}));
    QCOMPARE(page.grid(names).value(0), (QStringList{"Datum a čas", " ", "Q1", "V1"}));
    page.toggleView();
    QCOMPARE(page.grid(names).value(2), (QStringList{s2, s3, "7.5", ""}));

    // clear returns the page to its unloaded state.
    page.clear();
    QVERIFY(!page.loaded());
}

void TestBalance::periodFromTheDialog()
{
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2024, 3, 31), QTime(23, 59, 59));
    const BalancePeriod p = BalancePeriod::fromDialog(start, end);
    // The start is stored one below, so a record stamped exactly at the start still falls inside;
    // periodLimitsTheRecords sees the 4:00 record.
    QCOMPARE(quint32(p.from), DateTimeToPkTime(start) - 1);
    QCOMPARE(quint32(p.to), DateTimeToPkTime(end));
    // "vše" is no limit at all, as the button that reads everything.
    QCOMPARE(BalancePeriod::fromDialog(QDateTime(), QDateTime()), BalancePeriod());
}

void TestBalance::chartBarsAndColours()
{
    const QStringList names{"Q1"};
    BalancePageData page;
    // The second record's time is no date (month 13): it gives no bar, and the chart still draws
    // the others instead of failing as a whole.
    const PkTime bad = (pk(2024, 3, 2) & ~(15u << 22)) | (13u << 22);
    page.setRecords({record(pk(2024, 3, 1), {"10"}), record(bad, {"11"}), record(pk(2024, 4, 3), {"15"}),
                     record(pk(2024, 4, 4), {"16.5"})});
    // Chart of the first sum, index 0.
    const BalanceChart chart = balanceChart(page, names, 0);
    // Four records give three increases; the one that starts at the bad time (11 → 15) is skipped.
    QCOMPARE(chart.skipped, 1);
    QCOMPARE(chart.bars.size(), 2);
    // A bar carries the time of its starting record. 10 → 11 is dated 1 March with value 1.0, and
    // 15 → 16.5 gives 1.5.
    QCOMPARE(chart.bars[0].time, PkTimeToDateTime(pk(2024, 3, 1)));
    QCOMPARE(chart.bars[0].value, 1.0);
    QCOMPARE(chart.bars[1].value, 1.5);

    QCOMPARE(balanceChartColour(0), 0x0000FFu);
    QCOMPARE(balanceChartColour(7), 0x000080u);
    // Index 8 gives the colour of index 0, so the colour list wraps around.
    QCOMPARE(balanceChartColour(8), 0x0000FFu);
    QCOMPARE(balanceChartColour(22), 0xFFFF00u);
}

void TestBalance::exportNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("written");
    // The page word is appended to the chosen base name before the extension.
    QTest::newRow("page word added") << "/d/data.csv" << int(BalanceDays) << "/d/datadny.csv";
    // The word is not appended again when the base name already equals it. A folder with that name
    // does not count, and the comparison is case-sensitive.
    QTest::newRow("name is the page word") << "/d/dny.csv" << int(BalanceDays) << "/d/dny.csv";
    QTest::newRow("folder holds the page word") << "/dny/x.csv" << int(BalanceDays) << "/dny/x.csv";
    QTest::newRow("case-sensitive") << "/d/Dny.csv" << int(BalanceDays) << "/d/Dnydny.csv";
    // An .xls choice in any case is written as .XLS; any other extension, or none, becomes .csv.
    QTest::newRow("excel") << "/d/data.xls" << int(BalanceHours) << "/d/datahodiny.XLS";
    QTest::newRow("excel in capitals") << "/d/data.XLS" << int(BalanceYears) << "/d/dataroky.XLS";
    QTest::newRow("other extension becomes csv") << "/d/data.txt" << int(BalanceMonths) << "/d/dataměsíce.csv";
    QTest::newRow("no extension") << "/d/data" << int(BalanceQuarters) << "/d/dataminuty.csv";
    // The extension is taken from the file name only, so the dot in d.x is ignored.
    QTest::newRow("dot in a folder only") << "/d.x/data" << int(BalanceDays) << "/d.x/datadny.csv";
    QTest::newRow("accented page word present") << "/d/měsíce.csv" << int(BalanceMonths) << "/d/měsíce.csv";
}

void TestBalance::exportNames()
{
    QFETCH(QString, chosen);
    QFETCH(int, page);
    QFETCH(QString, written);
    QCOMPARE(balanceExportPath(chosen, balancePageWord(page)), written);
}

void TestBalance::csvFileAsShown()
{
    QTemporaryDir dir;
    const QVector<QStringList> grid{{"Datum a čas", " ", "Q;1"}, {"1.1.2024", "", "2\"5"}};
    // exportBalancePage returns the path it actually wrote, which carries the page word.
    const QString path = exportBalancePage(grid, dir.filePath(QStringLiteral("data.csv")), balancePageWord(BalanceDays), ';');
    QCOMPARE(path, dir.filePath(QStringLiteral("datadny.csv")));
    QFile f(path);
    // "Q;1" holds the separator and 2"5 holds a quote; both get quoted, and the inner quote is
    // doubled.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Every cell followed by the separator, CR LF, code page 1250; a cell that holds the separator
    // or a quote is quoted so that the columns stay.
    QCOMPARE(f.readAll(), encodeCodePage(QStringLiteral("Datum a čas; ;\"Q;1\";\r\n1.1.2024;;\"2\"\"5\";\r\n"), 1250));

    // For XLS only the renamed path and the file's existence are checked.
    const QString xls = exportBalancePage(grid, dir.filePath(QStringLiteral("data.xls")), balancePageWord(BalanceDays), ';');
    QCOMPARE(xls, dir.filePath(QStringLiteral("datadny.XLS")));
    QVERIFY(QFile::exists(xls));
}

void TestBalance::exportThatCannotBeWrittenLeavesTheOldFile()
{
    QTemporaryDir dir;
    // A directory under the target name makes the write fail.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("datadny.csv")));   // a folder where the file would go
    QVERIFY_THROWS_EXCEPTION(InputError, exportBalancePage({{"a"}}, dir.filePath(QStringLiteral("data.csv")),
                                                           balancePageWord(BalanceDays), ';'));
    // After the InputError the directory is still there, neither removed nor replaced.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("datadny.csv"))).isDir());
}

void TestBalance::devicePagesInEveryFormat_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("format");
    QTest::addColumn<qint64>("step");   // seconds between records; 0: calendar months or years
    // Record spacing per page index: indices 0 and 1 follow the calendar, 2 steps a day, 3 an
    // hour, 4 steps 900 s. 5 pages × 7 formats give 35 rows.
    const qint64 steps[BalancePageCount] = {0, 0, 86400, 3600, 900};
    for (int p = 0; p < BalancePageCount; ++p)
        for (int f = 0; f <= 6; ++f)
            QTest::addRow("page %d format %d", p, f) << p << f << steps[p];
}

void TestBalance::devicePagesInEveryFormat()
{
    QFETCH(int, page);
    QFETCH(int, format);
    QFETCH(qint64, step);
    BalanceSim sim;
    BalanceReader reader(sim.link.commands);
    const QStringList names = reader.readSumNames();
    const BalanceLayout layout = reader.readLayout();
    // Asks for exactly the layout's count of records for this page, with no period limit.
    const BalanceReader::PageReading r = reader.readPage(page, format, int(names.size()), {}, qint32(layout.count(page)));
    // On the default profile every format 0 to 6 is served as asked, with no step down.
    QCOMPARE(r.format, format);
    QCOMPARE(r.records.partialBytes, 0);
    QCOMPARE(qsizetype(r.records.records.size()), qsizetype(layout.count(page)));
    const QList<BalanceRecord> &recs = r.records.records;
    for (qsizetype i = 0; i < recs.size(); ++i) {
        QCOMPARE(recs[i].texts.size(), names.size());
        const QDateTime t = PkTimeToDateTime(recs[i].time);
        // No record is dated after the stopped clock.
        QVERIFY(t <= kNow);
        if (i > 0) {
            const QDateTime before = PkTimeToDateTime(recs[i - 1].time);
            // Consecutive stamps differ by exactly step seconds, or simply ascend on calendar
            // pages.
            if (step)
                QCOMPARE(before.secsTo(t), step);
            else
                QVERIFY(before < t);
        }
    }
    // The newest snapshot is the end of the newest period.
    if (page == BalanceHours)
        QCOMPARE(recs.constLast().time, pk(2024, 3, 14, 10));
    if (page == BalanceQuarters)
        QCOMPARE(recs.constLast().time, pk(2024, 3, 14, 10, 30));
    if (page == BalanceDays)   // the storing hour of the device is 6
        QCOMPARE(recs.constLast().time, pk(2024, 3, 14, 6));
}

void TestBalance::formatFallsBackOnOlderDevice()
{
    // On Elvor20, asking for format 3 or 6 ends with format 2 and some records;
    // PageReading::format reports the format actually used.
    BalanceSim sim(Profile::Elvor20);
    BalanceReader reader(sim.link.commands);
    const int n = int(reader.readSumNames().size());
    for (int asked : {3, 6}) {
        const BalanceReader::PageReading r = reader.readPage(BalanceHours, asked, n, {}, 0);
        QCOMPARE(r.format, 2);
        QVERIFY(!r.records.records.isEmpty());
    }
    // An error other than "no such format" is no reason to step down.
    sim.device->store().define(7, balanceRecordsSubcode(BalanceDays, 2)).notPresent = 52;
    try {
        reader.readPage(BalanceDays, 2, n, {}, 0);
        QFAIL("the refusal was not reported");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 52);
    }
}

void TestBalance::periodLimitsTheRecords()
{
    BalanceSim sim;
    BalanceReader reader(sim.link.commands);
    const int n = int(reader.readSumNames().size());
    const QDateTime start(QDate(2024, 3, 14), QTime(4, 0));
    const QDateTime end(QDate(2024, 3, 14), QTime(7, 0));
    // Hours in format 3 from 4:00 to 7:00 on the test day. Both ends are included, which gives
    // four records.
    const BalanceReader::PageReading r = reader.readPage(BalanceHours, 3, n, BalancePeriod::fromDialog(start, end), 0);
    QList<PkTime> times;
    for (const BalanceRecord &rec : r.records.records)
        times.append(rec.time);
    QCOMPARE(times, (QList<PkTime>{pk(2024, 3, 14, 4), pk(2024, 3, 14, 5), pk(2024, 3, 14, 6), pk(2024, 3, 14, 7)}));
}

void TestBalance::foreignDeviceFaults()
{
    BalanceSim sim;
    BalanceReader reader(sim.link.commands);
    const QStringList names = reader.readSumNames();
    const int n = int(names.size());
    // Word 3 sets the days count to 5, so a full days page has five records.
    sim.setLayout({6, 3, 14, 5, 50, 96});

    // The simulator sends records out of time order; the reader must sort them.
    sim.device->balanceFaults().outOfOrder = true;
    BalanceReader::PageReading r = reader.readPage(BalanceDays, 3, n, {}, 5);
    QVERIFY(r.records.reordered);
    QCOMPARE(r.records.records.size(), 5);
    for (qsizetype i = 1; i < r.records.records.size(); ++i)
        QVERIFY(r.records.records[i - 1].time < r.records.records[i].time);
    // After sorting each sum only grows, so the four increase rows hold no minus sign.
    BalancePageData page;
    page.setRecords(r.records.records);
    // Sums only grow: with the records in order no increase is negative.
    for (const QStringList &row : page.grid(names).mid(1, 4))
        for (const QString &cell : row.mid(2))
            QVERIFY2(!cell.startsWith(u'-'), qPrintable(cell));
    sim.device->balanceFaults().outOfOrder = false;

    // The same faults by name, as the pseudo-terminal device takes them.
    sim.link.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("balance-partial-record")));
    // The named fault cuts one record short: four whole records plus some partial bytes.
    r = reader.readPage(BalanceDays, 3, n, {}, 5);
    QCOMPARE(r.records.records.size(), 4);
    QVERIFY(r.records.partialBytes > 0);
    // Clearing the plan makes later reads whole again.
    sim.link.bus->setFaults({});

    // One record gets an impossible time. Decoding keeps all five, and only the chart skips one of
    // the four increases.
    sim.device->balanceFaults().badTime = true;
    r = reader.readPage(BalanceDays, 3, n, {}, 5);
    QCOMPARE(r.records.records.size(), 5);
    page.setRecords(r.records.records);
    const BalanceChart chart = balanceChart(page, names, 0);
    QCOMPARE(chart.skipped, 1);
    QCOMPARE(chart.bars.size(), 3);
}

void TestBalance::layoutIsWrittenWhole()
{
    BalanceSim sim;
    BalanceReader reader(sim.link.commands);
    BalanceLayout l = reader.readLayout();
    // Kept to compare every word after the storing hour.
    const QByteArray before = l.encode();
    l.setStoringHour(5);
    reader.writeLayout(l);
    QCOMPARE(reader.readLayout().storingHour(), 5u);
    // The write leaves the words after the first unchanged.
    QCOMPARE(reader.readLayout().encode().mid(4), before.mid(4));
    // The device takes 24 bytes and nothing else; a refused write changes nothing.
    try {
        // Sends a 20-byte layout directly, bypassing the reader; the device refuses it with return
        // code 20.
        sim.link.commands.writeBlock(XBalance, BalanceLayoutSubcode, before.left(20));
        QFAIL("a short layout was taken");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 20);
    }
    // Still 5: the refused write left the stored layout as it was.
    QCOMPARE(reader.readLayout().storingHour(), 5u);
    // A device that answers with a short record is reported, not padded.
    sim.device->store().define(7, BalanceLayoutSubcode).bytes = before.left(20);
    // The device itself now answers with 20 bytes, and readLayout throws InputError, as decode
    // does for a short buffer.
    QVERIFY_THROWS_EXCEPTION(InputError, reader.readLayout());
}

QTEST_GUILESS_MAIN(TestBalance)
#include "tst_balance.moc"
