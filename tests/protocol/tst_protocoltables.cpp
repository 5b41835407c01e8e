/*
 * Qt Test checks for the protocol layer. They cover how point numbers map to tables and which
 * tables each measurement code shows. They check how DAT files are parsed, and refused when
 * damaged, and how edits to measured values, outputs, conclusions and circuit headers survive a
 * save and reload. The rest cover header texts, number formats, opening notices, history lists and
 * window placement. Most tests copy a fixture pair into a QTemporaryDir with copyProtocolPair,
 * open it with ProtocolDocument::open, edit doc.dat, then save and reload or reopen before
 * comparing. The shared Locale is reset before each test because several tests change its decimal
 * separator.
 */
#include "base/Errors.h"
#include "support/ProtocolFixtures.h"
#include "base/Locale.h"
#include "protocol/DatFile.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolHeader.h"
#include "protocol/ProtocolHistory.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/ProtocolTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using namespace elvor;

namespace {

// Joins the test data folder, its "protocol" subfolder and the given name; the name carries no
// added extension, so callers pass "para.dat" or append ".dat" themselves.
QString fixture(const char *name)
{
    return QStringLiteral(ELVOR_TEST_DATA "/protocol/") + QLatin1String(name);
}

// Gives a file's raw bytes so a test can compare content byte for byte before and after an
// operation.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Looks through the table's head values first and then every row's values in order, returning a
// copy of the first value whose key matches exactly. The comparison is case-sensitive, so test
// data must spell keys as the table builds them. Returns nullopt when no value has the key.
std::optional<ProtocolValue> findValue(const ProtocolTable &t, const QString &key)
{
    for (const ProtocolValue &v : t.head)
        if (v.key == key)
            return v;
    for (const ProtocolRow &r : t.rows)
        for (const ProtocolValue &v : r.values)
            if (v.key == key)
                return v;
    return std::nullopt;
}

// True only when some cell equals the text as a whole, so trailing spaces in expected strings
// matter and a substring of a cell does not count.
bool headerHas(const HeaderGrid &g, const QString &text)
{
    for (int r = 0; r < g.rowCount(); ++r)
        for (int c = 0; c < HeaderGrid::Columns; ++c)
            if (g.text(r, c) == text)
                return true;
    return false;
}

} // namespace

// Each private slot is a test run by QTest; a slot named with "_data" fills the rows that the slot
// of the same name fetches with QFETCH in column order.
class TestProtocolTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test slot so a separator set by one test cannot leak into the next.
    void init() { Locale::current() = Locale(); }

    void pointNumbering_data();
    void pointNumbering();
    void firstPointFallback_data();
    void firstPointFallback();
    void visibleTablesByMeasurement_data();
    void visibleTablesByMeasurement();

    void keysMatchWhateverTheirCase();
    void absentAndUnreadableNumbersAreAbsent();
    void damagedFileIsRefusedAndKeptAsItWas_data();
    void damagedFileIsRefusedAndKeptAsItWas();
    void failedSaveLeavesTheOldFile();

    void fixtureVerdicts_data();
    void fixtureVerdicts();
    void minMaxModeOnTheFixture();
    void measuredValuesRoundTrip_data();
    void measuredValuesRoundTrip();
    void emptyCellRemovesItsKey();
    void deletingCircuitTwoLeavesTheRest();
    void deletingOutputsResetsTheirCounts();
    void outputsAppendOnePointPerSave();
    void outputsTableChecks();
    void damagedOutputCountIsBounded();
    void conclusionAndNoteRoundTrip();
    void sumsDurationDefaultsToTwoMinutes_data();
    void sumsDurationDefaultsToTwoMinutes();
    void circuitHeaderDefaultsAndRoundTrip();

    void headerTextsPerMedium_data();
    void headerTextsPerMedium();
    void headerToleranceConvention_data();
    void headerToleranceConvention();
    void fixedTextFormats_data();
    void fixedTextFormats();
    void openingNotices();
    void liquidTableWarning();
    void historyListsKeepEachEntryOnce();
    void placementIsPulledBackOntoTheScreen_data();
    void placementIsPulledBackOntoTheScreen();
};

// Expected numbers show pressure tables stepping by 20 points: table 3 row 1 is 41 and table 6 row
// 5 is 100 + 5 = 105. Flow starts at 151, and its lower range adds 20, so row 2 lower is 151 + 1 +
// 20 = 172. Condensate starts at 201, condensate flow at 251 (lower range 271), and sums at 301.
void TestProtocolTables::pointNumbering_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("table");
    QTest::addColumn<bool>("lower");
    QTest::addColumn<int>("point");

    QTest::newRow("pressure table 1 row 1") << int(TableFamily::Pressure) << 1 << 1 << false << 1;
    QTest::newRow("pressure table 3 row 1") << int(TableFamily::Pressure) << 1 << 3 << false << 41;
    QTest::newRow("pressure table 6 row 5") << int(TableFamily::Pressure) << 5 << 6 << false << 105;
    QTest::newRow("water row 3") << int(TableFamily::Water) << 3 << 1 << false << 3;
    QTest::newRow("flow row 1") << int(TableFamily::Flow) << 1 << 1 << false << 151;
    QTest::newRow("flow lower range row 2") << int(TableFamily::Flow) << 2 << 1 << true << 172;
    QTest::newRow("condensate row 1") << int(TableFamily::Condensate) << 1 << 1 << false << 201;
    QTest::newRow("condensate flow row 4") << int(TableFamily::CondensateFlow) << 4 << 1 << false << 254;
    QTest::newRow("condensate flow lower row 1") << int(TableFamily::CondensateFlow) << 1 << 1 << true << 271;
    QTest::newRow("sums series 2") << int(TableFamily::Sums) << 2 << 1 << false << 302;
}

void TestProtocolTables::pointNumbering()
{
    QFETCH(int, family);
    QFETCH(int, row);
    QFETCH(int, table);
    QFETCH(bool, lower);
    QFETCH(int, point);
    // Family is carried as int in the data columns and cast back to TableFamily here; pointIndex
    // takes row before table.
    QCOMPARE(pointIndex(TableFamily(family), row, table, lower), point);
}

// firstPointOf maps any point to the first point of the table holding it, so 99 gives 81 for
// pressure table 5. A lower-range point shares its table's first point: 175 gives 151 and 272
// gives 251. A sums point gives 1, not 301.
void TestProtocolTables::firstPointFallback_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("family");

    // Point 105 belongs to pressure table 6, not to a flow table.
    QTest::newRow("105 pressure table 6") << 105 << 101 << int(TableFamily::Pressure);
    QTest::newRow("155 flow") << 155 << 151 << int(TableFamily::Flow);
    QTest::newRow("175 flow lower range") << 175 << 151 << int(TableFamily::Flow);
    QTest::newRow("203 condensate") << 203 << 201 << int(TableFamily::Condensate);
    QTest::newRow("272 condensate flow lower") << 272 << 251 << int(TableFamily::CondensateFlow);
    QTest::newRow("25 pressure table 2") << 25 << 21 << int(TableFamily::Pressure);
    QTest::newRow("47 pressure table 3") << 47 << 41 << int(TableFamily::Pressure);
    QTest::newRow("70 pressure table 4") << 70 << 61 << int(TableFamily::Pressure);
    QTest::newRow("99 pressure table 5") << 99 << 81 << int(TableFamily::Pressure);
    QTest::newRow("7 pressure table 1") << 7 << 1 << int(TableFamily::Pressure);
    QTest::newRow("302 sums") << 302 << 1 << int(TableFamily::Sums);
}

void TestProtocolTables::firstPointFallback()
{
    QFETCH(int, point);
    QFETCH(int, first);
    QFETCH(int, family);
    QCOMPARE(firstPointOf(point), first);
    // Only the family is checked here; the second argument is fixed at 0 for every row.
    QCOMPARE(int(familyOfPoint(point, 0)), family);
}

// Each row sets how many pressure tables the definition asks for and lists the families
// visibleTables returns, in display order. Measurement 2 hides pressure tables even with a count
// of 0, 4 and 5 give the same liquid list, and 6 shows the full count of six. In each row sums
// comes last.
void TestProtocolTables::visibleTablesByMeasurement_data()
{
    QTest::addColumn<int>("measurement");
    QTest::addColumn<int>("pressureTables");
    QTest::addColumn<QStringList>("families");

    QTest::newRow("steam 0") << 0 << 2 << QStringList{"pressure", "pressure", "flow", "sums"};
    QTest::newRow("steam indirect 1") << 1 << 1 << QStringList{"pressure", "condensate", "condensate-flow", "sums"};
    QTest::newRow("steam with condensate 2") << 2 << 0 << QStringList{"flow", "condensate", "condensate-flow", "sums"};
    QTest::newRow("liquid 4") << 4 << 0 << QStringList{"flow", "water", "sums"};
    QTest::newRow("liquid 5") << 5 << 0 << QStringList{"flow", "water", "sums"};
    QTest::newRow("gas 6 with six tables") << 6 << 6
                                           << QStringList{"pressure", "pressure", "pressure", "pressure", "pressure", "pressure", "flow", "sums"};
}

void TestProtocolTables::visibleTablesByMeasurement()
{
    QFETCH(int, measurement);
    QFETCH(int, pressureTables);
    QFETCH(QStringList, families);
    // A default TableDefinition with only pocTlak set, so any other field visibleTables reads
    // keeps its default.
    TableDefinition d;
    d.pocTlak = pressureTables;
    QStringList got;
    // familyName yields the same lowercase names the data rows use, so the lists can be compared
    // directly.
    for (const TableId &id : visibleTables(measurement, d))
        got << familyName(id.family);
    QCOMPARE(got, families);
}

// Section and key names match regardless of case in both directions. number() accepts a comma as
// the decimal separator ("12,5" reads as 12.5), while text() returns the stored string untouched.
// TableDefinition::read finds "poctepl" under "[tAB1]" the same way.
void TestProtocolTables::keysMatchWhateverTheirCase()
{
    const DatFile d = DatFile::fromBytes("[kph1]\r\nP1=12,5\r\n[MER1]\r\nP1=12.4\r\n[tAB1]\r\npoctepl=3\r\n");
    QCOMPARE(d.number(QStringLiteral("KPH1"), QStringLiteral("p1")), 12.5);
    QCOMPARE(d.number(QStringLiteral("Kph1"), QStringLiteral("P1")), 12.5);
    QCOMPARE(d.text(QStringLiteral("Mer1"), QStringLiteral("P1")), QStringLiteral("12.4"));
    QCOMPARE(TableDefinition::read(d, 1, 0).pocTepl, 3);
}

// A missing key (t0), a non-number (t1) and an empty value (t2) each read as AbsentValue. The
// stored -999 is checked with isAbsent rather than by equality. "21,5" shows a comma still parses.
void TestProtocolTables::absentAndUnreadableNumbersAreAbsent()
{
    const DatFile d = DatFile::fromBytes("[Zad1]\r\nt1=abc\r\nt2=\r\nt3=-999\r\nt4=21,5\r\n");
    QCOMPARE(d.number(QStringLiteral("Zad1"), QStringLiteral("t0")), AbsentValue);
    QCOMPARE(d.number(QStringLiteral("Zad1"), QStringLiteral("t1")), AbsentValue);
    QCOMPARE(d.number(QStringLiteral("Zad1"), QStringLiteral("t2")), AbsentValue);
    QVERIFY(isAbsent(d.number(QStringLiteral("Zad1"), QStringLiteral("t3"))));
    QCOMPARE(d.number(QStringLiteral("Zad1"), QStringLiteral("t4")), 21.5);
}

// The explicit length 33 keeps exactly one zero byte after "t1=18", since the 32 readable
// characters come first; the const char* constructor alone would stop at that zero. An empty file
// and content without any "[...]" line both get the "no section" message.
void TestProtocolTables::damagedFileIsRefusedAndKeptAsItWas_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    QTest::newRow("cut short by a crash") << QByteArray("[Tab1]\r\nPocTepl=3\r\n[Mer1]\r\nt1=18\0\0\0\0\0\0", 33)
                                          << QStringLiteral("je poškozen (obsahuje binární data)");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("nemá žádnou sekci");
    QTest::newRow("not an INI file") << QByteArray("PK\x03\x04 this is an archive") << QStringLiteral("nemá žádnou sekci");
}

// Opening must throw InputError naming both the reason and the file "para.dat", and the refused
// file must be left byte for byte as written.
void TestProtocolTables::damagedFileIsRefusedAndKeptAsItWas()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString dat = copyProtocolPair(dir, "para");
    {
        // The inner scope closes the QFile so the bytes are on disk before open reads them.
        QFile f(dat);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    try {
        ProtocolDocument::open(dat);
        QFAIL("a damaged file was opened");
    } catch (const InputError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("para.dat")), qPrintable(e.message()));
    }
    // Opening a damaged file must not rewrite it.
    QCOMPARE(readAll(dat), content);
}

// The edit to t3 gives save something to write.
void TestProtocolTables::failedSaveLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString datPath = copyProtocolPair(dir, "para");
    const QByteArray before = readAll(datPath);
    ProtocolDocument doc = ProtocolDocument::open(datPath);
    setMeasured(doc.dat, 1, QStringLiteral("t3"), QStringLiteral("250.1"));
    // The folder cannot take the temporary file: the save fails and the old file stays whole.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    bool failed = false;
    try {
        doc.save();
    } catch (const InputError &) {
        failed = true;
    }
    // Write permission is restored before the skip and the comparison, so the QTemporaryDir can
    // still delete the folder when the test ends early.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // When save succeeds despite the read-only folder, the user's rights bypassed the restriction
    // and the test cannot show anything.
    if (!failed)
        QSKIP("running with rights that ignore folder permissions");
    QCOMPARE(readAll(datPath), before);
}

// judged says whether a check was made for the value and outside whether it fell beyond the
// tolerance. The row names carry the worked cases: t2 is 0.45 off against a tolerance of 0.3, so
// outside; P1 is 0.009 off against 0.05, so inside. P3 has no measurement, so it is neither judged
// nor outside.
void TestProtocolTables::fixtureVerdicts_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("circuit");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("judged");
    QTest::addColumn<bool>("outside");

    QTest::newRow("steam pressure in tolerance") << "para" << 1 << "pressure" << 1 << "pr1" << true << false;
    QTest::newRow("steam temperature in tolerance") << "para" << 1 << "pressure" << 1 << "t1" << true << false;
    QTest::newRow("steam temperature 0.45 off, tolerance 0.3") << "para" << 1 << "pressure" << 1 << "t2" << true << true;
    QTest::newRow("steam power 0.009 off, tolerance 0.05") << "para" << 1 << "pressure" << 1 << "P1" << true << false;
    QTest::newRow("steam power 0.168 off") << "para" << 1 << "pressure" << 1 << "P2" << true << true;
    QTest::newRow("steam mass, percent tolerance 0.19 %") << "para" << 1 << "pressure" << 1 << "M1" << true << false;
    QTest::newRow("steam not measured") << "para" << 1 << "pressure" << 1 << "P3" << false << false;
    QTest::newRow("steam flow power") << "para" << 1 << "flow" << 1 << "P151" << true << false;
    QTest::newRow("water supply temperature") << "voda" << 1 << "water" << 1 << "tp1" << true << false;
    QTest::newRow("water power, tolerance 0: percent") << "voda" << 1 << "water" << 1 << "P1" << true << false;
    QTest::newRow("water Dt, fixed percent tolerance") << "voda" << 1 << "water" << 1 << "Dt1" << true << false;
    QTest::newRow("gas Qn") << "plyn" << 1 << "pressure" << 1 << "Qn1" << true << false;
    QTest::newRow("gas Z 0.009 % off") << "plyn" << 1 << "pressure" << 1 << "Z1" << true << false;
    QTest::newRow("cascade lower range") << "kaskada" << 1 << "flow" << 1 << "P171" << true << false;
    QTest::newRow("cascade k 400") << "kaskada" << 1 << "pressure" << 1 << "M1" << true << false;
}

void TestProtocolTables::fixtureVerdicts()
{
    QFETCH(QString, base);
    QFETCH(int, circuit);
    QFETCH(QString, family);
    QFETCH(int, table);
    QFETCH(QString, key);
    QFETCH(bool, judged);
    QFETCH(bool, outside);
    // fixture takes a const char*, so the base name goes through qPrintable; the temporary pointer
    // lives until the end of this full expression, which is long enough.
    const ProtocolDocument doc = ProtocolDocument::open(fixture(qPrintable(base)) + QStringLiteral(".dat"));
    // The family names in the data must be ones familyFromName knows, because its result is
    // dereferenced without a check.
    const ProtocolTable t = doc.table(circuit, TableId{*familyFromName(family), table}, CheckMode::Normal);
    const std::optional<ProtocolValue> v = findValue(t, key);
    // Stops the test on a missing key before v is dereferenced below.
    QVERIFY2(v, qPrintable(key));
    QCOMPARE(v->check.judged, judged);
    QCOMPARE(v->check.outside, outside);
}

void TestProtocolTables::minMaxModeOnTheFixture()
{
    const ProtocolDocument doc = ProtocolDocument::open(fixture("para.dat"));
    const ProtocolTable t = doc.table(1, TableId{TableFamily::Pressure, 1}, CheckMode::MinMax);
    // M1: R = 6.25, T = -0.5 (percent): 6.21875 .. 6.28125.
    const std::optional<ProtocolValue> m = findValue(t, QStringLiteral("M1"));
    QVERIFY(m);
    // The sign of T does not narrow the band: 0.5 % of 6.25 is 0.03125, taken on both sides of R.
    QCOMPARE(m->check.lower, 6.25 - 0.03125);
    QCOMPARE(m->check.upper, 6.25 + 0.03125);
    QVERIFY(!m->check.outside);
    // The sums table keeps the normal rule in MinMax mode.
    QCOMPARE(doc.table(1, TableId{TableFamily::Sums, 1}, CheckMode::MinMax).mode, CheckMode::Normal);
}

// separator is the locale's decimal separator during the edit. typed is what the user enters, and
// value is the number it must read back as. A comma is accepted even under a point locale, and
// exponent form "2.5E2" reads as 250.
void TestProtocolTables::measuredValuesRoundTrip_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");

    QTest::newRow("point") << QChar('.') << QStringLiteral("250.125") << 250.125;
    QTest::newRow("comma typed under a point locale") << QChar('.') << QStringLiteral("250,125") << 250.125;
    QTest::newRow("comma locale") << QChar(',') << QStringLiteral("250,125") << 250.125;
    QTest::newRow("exponent") << QChar('.') << QStringLiteral("2.5E2") << 250.0;
    QTest::newRow("negative") << QChar(',') << QStringLiteral("-0,5") << -0.5;
}

void TestProtocolTables::measuredValuesRoundTrip()
{
    QFETCH(QChar, separator);
    QFETCH(QString, typed);
    QFETCH(double, value);
    // Set after init has reset the locale, and before the document is opened and saved.
    Locale::current().setDecimalSeparator(separator);
    QTemporaryDir dir;
    const QString datPath = copyProtocolPair(dir, "para");
    {
        ProtocolDocument doc = ProtocolDocument::open(datPath);
        setMeasured(doc.dat, 1, QStringLiteral("t3"), typed);
        doc.save();
    }
    const ProtocolDocument doc = ProtocolDocument::open(datPath);
    const std::optional<ProtocolValue> v = findValue(doc.table(1, TableId{TableFamily::Pressure, 1}, CheckMode::Normal), QStringLiteral("t3"));
    QVERIFY(v);
    // The text is kept as typed, not reformatted to the locale.
    QCOMPARE(v->measuredText, typed);
    QCOMPARE(v->measured, value);
    // Nothing else changed but the value and the save stamp.
    QCOMPARE(doc.dat.text(QStringLiteral("Mer1"), QStringLiteral("t1")), QStringLiteral("180.12"));
    // Save writes a stamp under DAT/Mereni, so that key must be filled after the round trip.
    QVERIFY(!doc.dat.text(QStringLiteral("DAT"), QStringLiteral("Mereni")).isEmpty());
}

// Clearing "T2" removes the stored "t2" key, since keys match regardless of case, and leaves its
// neighbour t1. The table still lists t2, but it is no longer judged. findValue is dereferenced
// directly because the key stays in the table.
void TestProtocolTables::emptyCellRemovesItsKey()
{
    QTemporaryDir dir;
    const QString datPath = copyProtocolPair(dir, "para");
    ProtocolDocument doc = ProtocolDocument::open(datPath);
    setMeasured(doc.dat, 1, QStringLiteral("T2"), QString());
    doc.save();
    doc.reload();
    QVERIFY(!doc.dat.has(QStringLiteral("Mer1"), QStringLiteral("t2")));
    QVERIFY(doc.dat.has(QStringLiteral("Mer1"), QStringLiteral("t1")));
    QVERIFY(!findValue(doc.table(1, TableId{TableFamily::Pressure, 1}, CheckMode::Normal), QStringLiteral("t2"))->check.judged);
}

// Circuit 2 gets a measurement and is saved first, so there is a real Mer2 to clear. Mer1's keys
// are captured before clearing, to prove circuit 1 is untouched.
void TestProtocolTables::deletingCircuitTwoLeavesTheRest()
{
    QTemporaryDir dir;
    const QString datPath = copyProtocolPair(dir, "kaskada");
    ProtocolDocument doc = ProtocolDocument::open(datPath);
    setMeasured(doc.dat, 2, QStringLiteral("M1"), QStringLiteral("30.01"));
    doc.save();
    const QStringList mer1 = doc.dat.keys(QStringLiteral("Mer1"));
    clearCircuitResults(doc.dat, 2);
    doc.save();
    doc.reload();
    QVERIFY(doc.dat.keys(QStringLiteral("Mer2")).isEmpty());
    QCOMPARE(doc.dat.keys(QStringLiteral("Mer1")), mer1);
    // Output results for circuit 2 live in Iout and survive clearing the circuit.
    QCOMPARE(doc.dat.text(QStringLiteral("Iout"), QStringLiteral("Mer2_1")), QStringLiteral("3.98"));
    // KPH2 keeps 30.0, not the 30.01 typed into Mer2, so clearing results leaves that section
    // alone.
    QCOMPARE(doc.dat.number(QStringLiteral("KPH2"), QStringLiteral("M1")), 30.0);
}

// Clearing outputs empties the whole Iout section and writes each of the four counts as 0.
void TestProtocolTables::deletingOutputsResetsTheirCounts()
{
    QTemporaryDir dir;
    ProtocolDocument doc = ProtocolDocument::open(copyProtocolPair(dir, "kaskada"));
    clearOutputResults(doc.dat);
    doc.save();
    doc.reload();
    QVERIFY(doc.dat.keys(QStringLiteral("Iout")).isEmpty());
    for (int k = 1; k <= 4; ++k)
        QCOMPARE(doc.dat.integer(QStringLiteral("PromIout"), QStringLiteral("PocetIout%1").arg(k), -1), 0);
    QCOMPARE(doc.outputs(CheckMode::Normal).rows, 0);
    // Circuit measurements are kept when only output results are cleared.
    QVERIFY(!doc.dat.keys(QStringLiteral("Mer1")).isEmpty());
}

// The para fixture already holds two points for output 1, so the first append returns 3 and the
// next 4. Each append writes the set value as Zad<output>_<point> and the measured value as
// Mer<output>_<point> in Iout, and raises PocetIout1.
void TestProtocolTables::outputsAppendOnePointPerSave()
{
    QTemporaryDir dir;
    ProtocolDocument doc = ProtocolDocument::open(copyProtocolPair(dir, "para"));
    QCOMPARE(appendOutputPoint(doc.dat, 1, QStringLiteral("20"), QStringLiteral("19.99")), 3);
    QCOMPARE(appendOutputPoint(doc.dat, 1, QStringLiteral("4"), QStringLiteral("4.01")), 4);
    doc.save();
    doc.reload();
    QCOMPARE(doc.dat.integer(QStringLiteral("PromIout"), QStringLiteral("PocetIout1"), 0), 4);
    QCOMPARE(doc.dat.text(QStringLiteral("Iout"), QStringLiteral("Zad1_3")), QStringLiteral("20"));
    QCOMPARE(doc.dat.text(QStringLiteral("Iout"), QStringLiteral("Mer1_4")), QStringLiteral("4.01"));
    // The earlier points stay.
    QCOMPARE(doc.dat.text(QStringLiteral("Iout"), QStringLiteral("Mer1_2")), QStringLiteral("12.05"));
}

// The tolerance is compared with a small slack because it is computed in floating point.
void TestProtocolTables::outputsTableChecks()
{
    const ProtocolDocument doc = ProtocolDocument::open(fixture("para.dat"));
    const OutputsTable o = doc.outputs(CheckMode::Normal);
    QVERIFY(o.fourTo20);
    QCOMPARE(o.rows, 2);
    QVERIFY(qAbs(o.tolerance - 0.032) < 1e-12);
    const OutputColumn &c = o.outputs.at(0);
    QCOMPARE(c.name, QStringLiteral("Qm"));
    QCOMPARE(c.high, 20.0);
    QVERIFY(!c.points.at(0).check.outside);   // 4.004 for 4 mA
    QVERIFY(c.points.at(1).check.outside);    // 12.05 for 12 mA: 0.05 > 0.032
    // An output without points has empty rows.
    QVERIFY(o.outputs.at(1).points.at(0).setText.isEmpty());
    QVERIFY(!o.outputs.at(1).points.at(0).check.judged);
}

void TestProtocolTables::damagedOutputCountIsBounded()
{
    // A count no test plan has would otherwise make a table of two thousand million rows.
    DatFile dat = DatFile::fromBytes("[PromIout]\r\nPocetIout1=2147483647\r\nPocetIout2=-5\r\n");
    // Count 2147483647 is capped to MaxOutputPoints rows, and the negative count for output 2
    // reads as 0.
    const OutputsTable o = buildOutputs(dat, CheckMode::Normal, true, {});
    QCOMPARE(o.rows, MaxOutputPoints);
    QCOMPARE(o.outputs.at(1).count, 0);
    // Appending after a capped count numbers the new point one past the cap.
    QCOMPARE(appendOutputPoint(dat, 1, QStringLiteral("4"), QStringLiteral("4")), MaxOutputPoints + 1);
}

// The duration is read from key time301 in the Zad section; it is 2 minutes when the key is absent
// or is not a number. "01" reads as 1.
void TestProtocolTables::sumsDurationDefaultsToTwoMinutes_data()
{
    QTest::addColumn<QByteArray>("zad");
    QTest::addColumn<double>("minutes");
    QTest::newRow("absent") << QByteArray() << 2.0;
    QTest::newRow("given") << QByteArray("time301=15\r\n") << 15.0;
    QTest::newRow("leading zero") << QByteArray("time301=01\r\n") << 1.0;
    QTest::newRow("unreadable") << QByteArray("time301=dve\r\n") << 2.0;
}

void TestProtocolTables::sumsDurationDefaultsToTwoMinutes()
{
    QFETCH(QByteArray, zad);
    QFETCH(double, minutes);
    // Each row's key line is appended under a "[Zad1]" header, so the absent row yields a section
    // with no keys.
    QCOMPARE(sumsDurationMinutes(DatFile::fromBytes("[Zad1]\r\n" + zad), 1, 1), minutes);
}

// The fixture's conclusion has two lines. Writing three lines, one empty and one with an embedded
// line break and "=[...]", must read back as exactly three lines.
void TestProtocolTables::conclusionAndNoteRoundTrip()
{
    QTemporaryDir dir;
    ProtocolDocument doc = ProtocolDocument::open(copyProtocolPair(dir, "para"));
    // Checks the fixture's existing conclusion before it is overwritten.
    QCOMPARE(readConclusion(doc.dat).size(), 2);
    writeConclusion(doc.dat, {QStringLiteral("Vyhovuje."), QString(), QStringLiteral("Řádek\r\n=[podvržená sekce]")});
    writeNote(doc.dat, {QStringLiteral("Poznámka")});
    doc.save();
    doc.reload();
    const QStringList z = readConclusion(doc.dat);
    QCOMPARE(z.size(), 3);
    QCOMPARE(z.at(0), QStringLiteral("Vyhovuje."));
    QVERIFY(z.at(1).isEmpty());
    // A line break cannot add keys or sections.
    QVERIFY(!doc.dat.ini().hasSection(QStringLiteral("podvržená sekce")));
    QCOMPARE(readNote(doc.dat), QStringList{QStringLiteral("Poznámka")});
    // An empty list clears the conclusion, checked in memory without a save.
    writeConclusion(doc.dat, {});
    QVERIFY(readConclusion(doc.dat).isEmpty());
}

// A fixed "today" keeps the result stable: datumPrijeti comes out as that date in the locale's
// format, while datumMereni comes from the fixture. There are eight etalony slots. The last is
// written with "&" and "/" to show such characters survive write, save and reload.
void TestProtocolTables::circuitHeaderDefaultsAndRoundTrip()
{
    QTemporaryDir dir;
    ProtocolDocument doc = ProtocolDocument::open(copyProtocolPair(dir, "voda"));
    const QDate today(2026, 3, 14);
    CircuitHeader h = CircuitHeader::read(doc.dat, 1, today);
    QCOMPARE(h.datumMereni, QStringLiteral("20.10.2025"));
    QCOMPARE(h.datumPrijeti, Locale::current().formatDate(today));
    QCOMPARE(h.teplota, QStringLiteral("20"));
    QCOMPARE(h.vlhkost, QStringLiteral("55"));
    QCOMPARE(h.uredniZnacka, QStringLiteral("26"));
    QCOMPARE(h.overeniZeme, 0);
    QCOMPARE(h.etalony.size(), 8);
    h.midNasledne = true;
    h.etalony[7] = QStringLiteral("etalon & E-8 & 1/2027");
    h.write(doc.dat, 1);
    doc.save();
    doc.reload();
    const CircuitHeader back = CircuitHeader::read(doc.dat, 1, today);
    QVERIFY(back.midNasledne);
    QCOMPARE(back.etalony.at(7), QStringLiteral("etalon & E-8 & 1/2027"));
    QCOMPARE(back.zakaznik, h.zakaznik);
}

// Each text must fill a header cell exactly, trailing spaces included. The absent lists hold texts
// from other media that must not leak in; a cascade fixture shows both a steam and a liquid
// circuit.
void TestProtocolTables::headerTextsPerMedium_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("steam") << "para"
                           << QStringList{"1.okruh - PÁRA", "Výrobní číslo : ", "20513", "ELVOR 20 311101", "ATM=0.0981000 MPa",
                                          "Km =1.0200    Kh =0.9800", "12.500 t/h", "210.00 °C", "1.000000 MPa",
                                          "Signál průtoku :", "4 - 20 mA ", "0.000 - 1.600 MPa Abs",
                                          "Signál snímače teploty :", "0.000 - 400.000 °C ", "Součinitel průtoku :", "Pára",
                                          "Typ škr. organu : Clona přírubové odběry", "D=150.000 mm", "Beta=0.601",
                                          "Umístění teploměru: za  ", "TkD=12.00000e-6/K", "Miv=15.000uPa.S"}
                           << QStringList{"1.okruh - KAPALINA", "Kapalina :"};
    QTest::newRow("water") << "voda"
                           << QStringList{"1.okruh - KAPALINA", "Teplo v kapalině", "Výpočet:Voda 1.600 MPa", "25.000 t/h",
                                          "90.00 °C", "Výpočtový objem :", "25.500 m3/h", "10.0000000 l/imp",
                                          "Průtok měřen v předávacím potrubí", "Kapalina :"}
                           << QStringList{"Součinitel průtoku :", "Km =1.0000    Kh =1.0000", "Signál snímače teploty :"};
    QTest::newRow("gas") << "plyn"
                         << QStringList{"1.okruh - PLYN", "Výpočtový průtok  Qv :", "250.000000 m3/h", "0.5000000 MPa",
                                        "1000.00 Hz ", "0.000 až 1.000 MPa Abs", "Hustota plynu při Qn", "0.717500 kg/m3",
                                        "K=f(p,t)AGA NX 19", "rel. vlhkost 0%", "Složení plynu: ", "dv =0.58000",
                                        "CO2 = 0.200 %", "N2 = 0.900 %", "-30.000 - 70.000 °C "}
                         << QStringList{"Km =1.0000    Kh =1.0000", "Typ škr. orgánu : "};
    QTest::newRow("cascade") << "kaskada"
                             << QStringList{"1.okruh - PÁRA", "2.okruh - KAPALINA", "Odečítat teplo v kondenzátu", "Poměr dp :",
                                            " 1/10.000", "Kapalina :", "Výpočtový průt. kond.: ", "8.000 t/h",
                                            "Signál průtoku: ", "Kondenzát", "Typ škr. organu : Dýza ISA 1932",
                                            "Typ škr. organu : Clona koutové odběry", "Průtok vody",
                                            "Průtok měřen ve vratném potrubí", "Umístění tlakoměru: za  "}
                             << QStringList{"Nepřímou metodou"};
}

void TestProtocolTables::headerTextsPerMedium()
{
    QFETCH(QString, base);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const ProtocolDocument doc = ProtocolDocument::open(fixture(qPrintable(base)) + QStringLiteral(".dat"));
    const HeaderGrid g = doc.header();
    for (const QString &t : present)
        QVERIFY2(headerHas(g, t), qPrintable(QStringLiteral("missing \"%1\" in\n%2").arg(t, g.lines().join(QLatin1Char('\n')))));
    for (const QString &t : absent)
        QVERIFY2(!headerHas(g, t), qPrintable(QStringLiteral("unexpected \"%1\"").arg(t)));
    // The serial number, the type and the circuit titles are bold.
    QVERIFY(g.bold(1, 1));
    QVERIFY(g.bold(2, 1));
    QVERIFY(g.bold(4, 0));
    QVERIFY(!g.bold(1, 0));
}

// With an empty Tab1 the header shows the default tolerances as "% roz." With zRozsahu and
// zRozsahuIout set to 0, both lines switch to "% hod." and take their figures from TolDispp (0.5)
// and TolIOUT (0.1).
void TestProtocolTables::headerToleranceConvention_data()
{
    QTest::addColumn<QByteArray>("tab1");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("row2");

    QTest::newRow("defaults") << QByteArray() << "Toler: 0.001 % roz." << "Iout.: 0.200 % roz.";
    QTest::newRow("of value") << QByteArray("TolDispp=0.5\r\nzRozsahu=0\r\nzRozsahuIout=0\r\nTolIOUT=0.1\r\n")
                              << "Toler: 0.500 % hod." << "Iout.: 0.100 % hod.";
}

void TestProtocolTables::headerToleranceConvention()
{
    QFETCH(QByteArray, tab1);
    QFETCH(QString, row1);
    QFETCH(QString, row2);
    const PatFile pat = PatFile::read(fixture("para.pat"));
    const DatFile dat = DatFile::fromBytes("[Tab1]\r\n" + tab1);
    // The header is built from the para.pat fixture, an empty IniFile and tolerances read from the
    // small Tab1 section, with no full DAT file involved.
    const HeaderGrid g = buildHeaderGrid(pat, IniFile(), GlobalTolerances::read(dat));
    QCOMPARE(g.text(1, 4), row1);
    QCOMPARE(g.text(2, 4), row2);
    QCOMPARE(g.text(0, 5), QStringLiteral("Konvenčně pravá hodnota=(min+max)/2"));
}

// The value is first rounded to precision significant digits and then shown with the given number
// of decimals. For example, 1234.5678 at precision 6 becomes 1234.57 and prints as "1234.570".
// When the value is too wide for that, exponent form is used: 12345678 gives "1.23457E+07".
void TestProtocolTables::fixedTextFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("atmosphere") << 0.0981 << 9 << 7 << QChar('.') << "0.0981000";
    QTest::newRow("comma") << 0.0981 << 9 << 7 << QChar(',') << "0,0981000";
    QTest::newRow("rounded to precision first") << 1234.5678 << 6 << 3 << QChar('.') << "1234.570";
    QTest::newRow("negative") << -30.0 << 6 << 3 << QChar('.') << "-30.000";
    QTest::newRow("too wide: exponent") << 12345678.0 << 6 << 3 << QChar('.') << "1.23457E+07";
}

void TestProtocolTables::fixedTextFormats()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(int, digits);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    // fixedText takes its decimal separator from the current locale, set here per row.
    Locale::current().setDecimalSeparator(separator);
    QCOMPARE(fixedText(value, precision, digits), text);
}

// A freshly copied pair opens without notices. Overwriting DAT/T_PAT with a different stamp makes
// the next open report exactly one notice that the two files were not created together, as
// information rather than a warning.
void TestProtocolTables::openingNotices()
{
    QTemporaryDir dir;
    const QString datPath = copyProtocolPair(dir, "para");
    QVERIFY(ProtocolDocument::open(datPath).notices.isEmpty());
    {
        ProtocolDocument doc = ProtocolDocument::open(datPath);
        doc.dat.setText(QStringLiteral("DAT"), QStringLiteral("T_PAT"), QStringLiteral("20240101000000"));
        doc.save();
    }
    const ProtocolDocument doc = ProtocolDocument::open(datPath);
    QCOMPARE(doc.notices.size(), 1);
    QVERIFY(doc.notices.first().text.startsWith(QStringLiteral("Soubory \"para.pat\" a \"*.dat\" nebyly vytvořeny současně\n")));
    QVERIFY(!doc.notices.first().warning);
    // Opening by the ".pat" name finds the same pair.
    QCOMPARE(ProtocolDocument::open(dir.filePath(QStringLiteral("para.pat"))).datPath(), datPath);
    // A missing DAT file throws InputError whose message starts with the "Soubor" prefix and ends
    // with the "not found" text, trailing space included.
    try {
        ProtocolDocument::open(dir.filePath(QStringLiteral("chybi.dat")));
        QFAIL("a missing file was opened");
    } catch (const InputError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Soubor : \"")) && e.message().endsWith(QStringLiteral("nebyl nalezen ! ")),
                 qPrintable(e.message()));
    }
}

// The PAT file is edited with Tabl set to 0 and a different liquid table name. Opening must then
// give exactly one warning. Its text names the 1.600 MPa table rather than the 2.500 MPa value
// written here.
void TestProtocolTables::liquidTableWarning()
{
    QTemporaryDir dir;
    const QString datPath = copyProtocolPair(dir, "para");
    IniFile pat(dir.filePath(QStringLiteral("para.pat")));
    pat.writeInt(QStringLiteral("Aplikace-ZD"), QStringLiteral("Tabl"), 0);
    pat.writeString(QStringLiteral("Tabulky-Voda"), QStringLiteral("TlakvodyTB"), QStringLiteral("Voda 2.500 MPa"));
    pat.save();
    const ProtocolDocument doc = ProtocolDocument::open(datPath);
    QCOMPARE(doc.notices.size(), 1);
    QVERIFY(doc.notices.first().warning);
    QCOMPARE(doc.notices.first().text, QStringLiteral("Pozor, tato aplikace byla sestavena s tabulkou kapaliny Voda 1.600 MPa \nNastavte prosím odpovídající kapalinu"));
}

// History starts empty when the file does not exist. A repeat that differs only by surrounding
// spaces is trimmed and not added again, and an empty string is ignored. The line break in the
// last entry becomes two spaces, so "\r\n" cannot split an entry or start a section. The returned
// list matches what is read back from the file.
void TestProtocolTables::historyListsKeepEachEntryOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Etalony.dat"));
    QVERIFY(readHistory(path).isEmpty());
    addToHistory(path, QStringLiteral("kalibrátor & KT-1 & 1/2027"));
    addToHistory(path, QStringLiteral("  kalibrátor & KT-1 & 1/2027 "));
    addToHistory(path, QString());
    const QStringList l = addToHistory(path, QStringLiteral("druhý\r\n[řádek]"));
    QCOMPARE(l, (QStringList{QStringLiteral("kalibrátor & KT-1 & 1/2027"), QStringLiteral("druhý  [řádek]")}));
    QCOMPARE(readHistory(path), l);
}

// Each list is top, left, height, width, clamped against the 1920 and 1080 passed below. Worked
// numbers: top 5000 becomes 1050 (1080 − 30) and left 4000 becomes 1890 (1920 − 30). Negative
// positions go to 0, height 9000 is cut to 1080, and width 5 is raised to 20.
void TestProtocolTables::placementIsPulledBackOntoTheScreen_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("inside stays") << QList<int>{10, 20, 630, 400} << QList<int>{10, 20, 630, 400};
    QTest::newRow("beyond the right and bottom") << QList<int>{5000, 4000, 630, 400} << QList<int>{1050, 1890, 630, 400};
    QTest::newRow("negative position") << QList<int>{-50, -10, 630, 400} << QList<int>{0, 0, 630, 400};
    QTest::newRow("too large and too small") << QList<int>{0, 0, 9000, 5} << QList<int>{0, 0, 1080, 20};
}

void TestProtocolTables::placementIsPulledBackOntoTheScreen()
{
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, expected);
    const ProtocolPlacement p = clampProtocolPlacement({stored[0], stored[1], stored[2], stored[3]}, 1920, 1080);
    QCOMPARE((QList<int>{p.top, p.left, p.height, p.width}), expected);
}

// Runs the tests under a QCoreApplication without a GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestProtocolTables)
#include "tst_protocoltables.moc"
