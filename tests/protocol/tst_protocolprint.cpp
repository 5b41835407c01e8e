/*
 * Checks the protocol printer. assembleProtocol output for four sample documents is compared line
 * by line with golden files. The single formatters are checked on small ReportGrid tables built in
 * the test: the text formatters take a grid and a column width and return lines framed by = rules.
 * finishHtmlLine, csvGrid and defaultPrintName are checked on single lines and names. kBuilt fixes
 * the build time printed into each protocol, so the output is repeatable.
 */
#include "base/IniFile.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolPrint.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace elvor;

namespace {

// ELVOR_TEST_DATA is a string literal macro, joined with the suffix at compile time.
const QString kData = QStringLiteral(ELVOR_TEST_DATA "/protocol/");
// A fixed time for PrintOptions::now. switchesLeaveOutTables expects it in the last line.
const QDateTime kBuilt(QDate(2024, 3, 5), QTime(10, 0, 0));

// Reads a golden file as UTF-8, turns CRLF into LF and splits it into lines, dropping the empty
// piece after a final newline, so a\r\nb\r\n gives a and b. A missing file stops the run with
// qFatal.
QStringList goldenLines(const QString &name)
{
    QFile f(kData + QStringLiteral("print/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("golden file %s missing", qPrintable(name));
    QString t = QString::fromUtf8(f.readAll());
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList l = t.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// Builds a grid from one string per row, with cells split at |. Cells past columns are dropped, an
// empty string sets only an empty first cell, and || sets three empty cells.
ReportGrid grid(int columns, const QStringList &rows)
{
    ReportGrid g(columns, int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split(QLatin1Char('|'));
        for (int c = 0; c < cells.size() && c < columns; ++c)
            g.set(c, r, cells[c]);
    }
    return g;
}

} // namespace

class TestProtocolPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesTheGoldenFiles_data();
    void matchesTheGoldenFiles();
    void protocolTableRules();
    void sumsSummaryRules_data();
    void sumsSummaryRules();
    void maximaSummaryRules();
    void outputsSkipRowThreeAndAlignNames();
    void htmlLineReplacements_data();
    void htmlLineReplacements();
    void csvKeepsCellsApart_data();
    void csvKeepsCellsApart();
    void switchesLeaveOutTables();
    void defaultFileNames_data();
    void defaultFileNames();
};

void TestProtocolPrint::matchesTheGoldenFiles_data()
{
    QTest::addColumn<QString>("pat");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("separator");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("tabSums");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("minmax");
    QTest::addColumn<bool>("withMit");
    QTest::addColumn<QList<int>>("off");
    QTest::addColumn<QString>("golden");
    QTest::newRow("steam, text, summaries") << "para.pat" << 0 << 1 << 9 << 16 << false << false << true << QList<int>{} << "para.txt";
    QTest::newRow("water, html with frames") << "voda.pat" << 1 << 1 << 9 << 16 << true << false << true << QList<int>{} << "voda.htm";
    QTest::newRow("gas, csv, MinMax, no summaries") << "plyn.pat" << 2 << 0 << 9 << 16 << false << true << false << QList<int>{44, 45} << "plyn.csv";
    QTest::newRow("cascade, narrow text") << "kaskada.pat" << 0 << 1 << 7 << 12 << false << false << true << QList<int>{} << "kaskada.txt";
}

// The ints become PrintFormat and separator values, and off clears single print switches.
void TestProtocolPrint::matchesTheGoldenFiles()
{
    QFETCH(QString, pat);
    QFETCH(int, format);
    QFETCH(int, separator);
    QFETCH(int, tab);
    QFETCH(int, tabSums);
    QFETCH(bool, frame);
    QFETCH(bool, minmax);
    QFETCH(bool, withMit);
    QFETCH(QList<int>, off);
    QFETCH(QString, golden);
    const ProtocolDocument doc = ProtocolDocument::open(kData + pat);
    PrintOptions o;
    o.format = PrintFormat(format);
    o.separator = separator;
    o.tab = tab;
    o.tabSums = tabSums;
    o.frame = frame;
    o.mode = minmax ? CheckMode::MinMax : CheckMode::Normal;
    if (withMit)
        o.mitFile = kData + QStringLiteral("print/Sumy_820_20513.mit");
    for (int k : off)
        o.switches.clearBit(k);
    o.now = kBuilt;
    const QStringList got = assembleProtocol(doc, o);
    const QStringList expected = goldenLines(golden);
    // Lines are compared one by one first, so a failure names the first differing line, and only
    // then are the counts compared.
    for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
        QCOMPARE(got[i], expected[i]);
    QCOMPARE(got.size(), expected.size());
}

void TestProtocolPrint::protocolTableRules()
{
    // Head rows without bars, rows from 6 with bars, blank lines dropped, rules after rows 5, 7
    // and the last; a text longer than the column stays whole.
    const ReportGrid g = grid(3, {"a|b|c", "||", "", "", "", "", "h1|h2|h3", "x|y|z", "1|longer text|3"});
    // Width 4 right-aligns every cell in 4 characters. Each bar-framed column takes 5 characters,
    // plus the closing bar, giving the rule length 16. Rows 1 to 5 hold no text and are dropped.
    const QStringList l = txtProtocolTable(g, 4);
    const QString rule(3 * 5 + 1, QLatin1Char('='));
    QCOMPARE(l, (QStringList{"   a   b   c", rule, "|  h1|  h2|  h3|", "|   x|   y|   z|", rule, "|   1|longer text|   3|", rule}));
}

void TestProtocolPrint::sumsSummaryRules_data()
{
    QTest::addColumn<int>("w");
    QTest::newRow("16") << 16;
    QTest::newRow("5") << 5;
}

void TestProtocolPrint::sumsSummaryRules()
{
    QFETCH(int, w);
    const IniFile mit(kData + QStringLiteral("print/Sumy_820_20513.mit"));
    // The .mit file yields a 7-column sums grid.
    const ReportGrid g = sumsSummaryGrid(mit);
    QCOMPARE(g.columns(), 7);
    const QStringList l = txtSumsSummary(g, w);
    // The rule length for width w is 7 + 5 * w + 11: 98 for 16 and 43 for 5. At width 5 the
    // numbers are wider than the column, and rightJustified does not cut them, so they stay whole.
    const QString rule(7 + 5 * w + 11, QLatin1Char('='));
    // A rule before the heading, before the measurement's head and after the last row.
    QCOMPARE(l.count(rule), 3);
    QCOMPARE(l.first(), rule);
    QCOMPARE(l.last(), rule);
    // The head row is found by pattern because its padding depends on w.
    const qsizetype head = l.indexOf(QRegularExpression(QStringLiteral("^\\| *Měření:\\|.*")));
    QVERIFY(head > 0);
    QCOMPARE(l.at(head - 1), rule);
    // Counted sums are marked "M", the others "-".
    QVERIFY(l.contains(QStringLiteral("|      Q1| M|") + QStringLiteral("1234.567").rightJustified(w) + QLatin1Char('|')
                       + QStringLiteral("1235.392").rightJustified(w) + QLatin1Char('|') + QStringLiteral("0.825").rightJustified(w)
                       + QLatin1Char('|') + QStringLiteral("0.825").rightJustified(w) + QLatin1Char('|')
                       + QStringLiteral("0.00000").rightJustified(w) + QLatin1Char('|')));
    QVERIFY(l.filter(QStringLiteral("|      M1| -|")).size() == 1);
    QVERIFY(l.filter(QStringLiteral("|Prov.čas|")).size() == 1);
}

void TestProtocolPrint::maximaSummaryRules()
{
    const IniFile mit(kData + QStringLiteral("print/Sumy_820_20513.mit"));
    // The rule for width 9 is 4 + 3 * 9 + 9 = 40.
    const QStringList l = txtMaximaSummary(maximaSummaryGrid(mit), 9);
    const QString rule(4 + 3 * 9 + 9, QLatin1Char('='));
    QCOMPARE(l.at(0), rule);
    QCOMPARE(l.at(2), rule);   // before row 1 too
    QCOMPARE(l.last(), rule);
    QCOMPARE(l.at(3), QStringLiteral("|     Qm1|     12.5|     12.4|  0.80645|"));
    // -100.00000 is ten characters, wider than the 9-character column, and is printed whole.
    QVERIFY(l.contains(QStringLiteral("|     Qm1|       14|        0|-100.00000|")));
}

void TestProtocolPrint::outputsSkipRowThreeAndAlignNames()
{
    // A 12-column, 5-row grid. The name column is right-aligned and the unit column left-aligned.
    ReportGrid g(12, 5);
    g.set(0, 0, QStringLiteral("Qm"));
    g.set(2, 0, QStringLiteral("t/h"));
    g.set(0, 3, QStringLiteral("never shown"));
    g.set(0, 4, QStringLiteral("4"));
    const QStringList l = txtOutputs(g, 5);
    // 12 columns of width 5, each with a bar, plus the closing bar, gives 73.
    const QString rule(12 * 6 + 1, QLatin1Char('='));
    QCOMPARE(l.size(), 7);   // rule, rows 0..2, rule, row 4, rule
    QCOMPARE(l.at(0), rule);
    QVERIFY(l.at(1).startsWith(QStringLiteral("|   Qm|     |t/h  |")));
    QCOMPARE(l.at(4), rule);
    QVERIFY(l.at(5).startsWith(QStringLiteral("|    4|")));
    QVERIFY(!l.join(QString()).contains(QStringLiteral("never shown")));
}

void TestProtocolPrint::htmlLineReplacements_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("finished");
    // Named entities are rewritten as numeric character references.
    QTest::newRow("entities") << "&igrave;&Egrave;&oslash;&Ugrave;" << "&#283;&#268;&#345;&#366;";
    // Code-page letters become numeric character references.
    QTest::newRow("code-page letters") << "šžŠŽ" << "&#154;&#158;&#138;&#142;";
    // Every font size=2 becomes size=3.
    QTest::newRow("font size") << "<font size=2>a</font><font size=2>" << "<font size=3>a</font><font size=3>";
    // Only the first table's bgcolor is changed.
    QTest::newRow("first table colour only") << "<table bgcolor=#C0C0C0><table bgcolor=#123456>"
                                             << "<table bgcolor=#FFFFFF><table bgcolor=#123456>";
    QTest::newRow("plain") << "<b>Sumy:</b>" << "<b>Sumy:</b>";
}

void TestProtocolPrint::htmlLineReplacements()
{
    QFETCH(QString, line);
    QFETCH(QString, finished);
    QCOMPARE(finishHtmlLine(line), finished);
}

void TestProtocolPrint::csvKeepsCellsApart_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("line");
    // Quoting depends on the separator: with ; the cell x;y is quoted, with , the cell 1,5 is
    // quoted, and with a tab neither is. A cell holding a quote is always quoted, with the quote
    // doubled.
    QTest::newRow("semicolon") << QChar(';') << "a;\"x;y\";\"q\"\"\";1,5";
    QTest::newRow("comma") << QChar(',') << "a,x;y,\"q\"\"\",\"1,5\"";
    QTest::newRow("tab") << QChar('\t') << "a\tx;y\t\"q\"\"\"\t1,5";
}

void TestProtocolPrint::csvKeepsCellsApart()
{
    QFETCH(QChar, separator);
    QFETCH(QString, line);
    ReportGrid g(4, 1);
    g.set(0, 0, QStringLiteral("a"));
    g.set(1, 0, QStringLiteral("x;y"));
    g.set(2, 0, QStringLiteral("q\""));
    g.set(3, 0, QStringLiteral("1,5"));
    QCOMPARE(csvGrid(g, separator).first(), line);
}

void TestProtocolPrint::switchesLeaveOutTables()
{
    // Default options print every table, and clearing every switch removes them.
    const ProtocolDocument doc = ProtocolDocument::open(kData + QStringLiteral("para.pat"));
    PrintOptions o;
    o.now = kBuilt;
    const QStringList all = assembleProtocol(doc, o);
    for (int k = 0; k < PrintSwitchCount; ++k)
        o.switches.clearBit(k);
    const QStringList none = assembleProtocol(doc, o);
    QVERIFY(none.size() < all.size());
    QVERIFY(!none.join(QLatin1Char('\n')).contains(QStringLiteral("Qm [t/h]")));
    QVERIFY(!none.join(QLatin1Char('\n')).contains(QStringLiteral("Závěr : ")));
    // One circuit: no per-circuit heading.
    QVERIFY(!all.join(QLatin1Char('\n')).contains(QStringLiteral("Naměřené hodnoty")));
    // With every switch off, the output still opens with the Zadaní: heading and closes with the
    // build line from kBuilt.
    QCOMPARE(none.first(), QStringLiteral("Zadaní:"));
    QCOMPARE(none.last(), QStringLiteral("Sestavení : 5.3.2024 - 10:00:00"));
}

void TestProtocolPrint::defaultFileNames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    // The directory comes from the previous print file and the base name from the document,
    // followed by _d and the date as year, month and day digits. txt stays lower case, while HTM
    // and CSV are upper case.
    QTest::newRow("txt") << 0 << "/data/last/para_d20240305.txt";
    QTest::newRow("html") << 1 << "/data/last/para_d20240305.HTM";
    QTest::newRow("csv") << 2 << "/data/last/para_d20240305.CSV";
}

void TestProtocolPrint::defaultFileNames()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QCOMPARE(defaultPrintName(QStringLiteral("/data/last/old.txt"), QStringLiteral("/work/para.pat"), PrintFormat(format),
                              QDate(2024, 3, 5)),
             name);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestProtocolPrint)
#include "tst_protocolprint.moc"
