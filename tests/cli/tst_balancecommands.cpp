/*
 * Runs elvorctl balance against the simulated device and checks the tab-separated table it prints.
 * The cases cover the sums and increase views, the fallback message for an unsupported number
 * format, a period without records, CSV export named after the page, and usage errors. words()
 * splits a command line into arguments. The date-carrying cases pass lists directly instead, since
 * their times contain a space.
 */
#include "support/ElvorctlRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestBalanceCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sumsView();
    void increaseView();
    void formatFallbackIsSaid();
    void periodWithoutRecords();
    void exportUnderThePageWord();
    void usageErrors_data();
    void usageErrors();
};

void TestBalanceCommands::sumsView()
{
    // The hours page gives 50 data rows. Its header has the time column, a column named by a
    // single blank, and 8 value columns.
    const ElvorctlRun r = runElvorctlOnSim(words("balance --page hours"));
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.out.size(), 1 + 50);
    const QStringList header = r.out.first().split(u'\t');
    QCOMPARE(header.mid(0, 2), (QStringList{"Datum a čas", " "}));
    QCOMPARE(header.size(), 2 + 8);
    const QStringList row = r.out.at(1).split(u'\t');
    QCOMPARE(row.size(), header.size());
    // In data rows the second column is empty, while the first value column is filled.
    QVERIFY(row.at(1).isEmpty());
    QVERIFY(!row.at(2).isEmpty());
}

void TestBalanceCommands::increaseView()
{
    // --delta shows increases, each row spanning from one time to the next, so the first row's end
    // equals the second row's start.
    const ElvorctlRun r = runElvorctlOnSim(words("balance --page quarters --delta --format 2"));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.first().split(u'\t').mid(0, 2), (QStringList{"OD....... ", "....... DO"}));
    const QStringList first = r.out.at(1).split(u'\t');
    const QStringList second = r.out.at(2).split(u'\t');
    QCOMPARE(first.at(1), second.at(0));
    // The last row has only its start time, and every other cell is empty.
    const QStringList last = r.out.constLast().split(u'\t');
    QVERIFY(!last.at(0).isEmpty());
    for (const QString &cell : last.mid(1))
        QVERIFY(cell.isEmpty());
}

void TestBalanceCommands::formatFallbackIsSaid()
{
    // Format 3 on elvor20 falls back, with a message naming Double on stderr; the run still
    // succeeds with 31 day rows.
    const ElvorctlRun r = runElvorctlOnSim(words("--profile elvor20 balance --page days --format 3"));
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains(QStringLiteral("Double")), qPrintable(r.err));
    QCOMPARE(r.out.size(), 1 + 31);
}

void TestBalanceCommands::periodWithoutRecords()
{
    const ElvorctlRun r = runElvorctlOnSim(
        {QStringLiteral("balance"), QStringLiteral("--page"), QStringLiteral("days"), QStringLiteral("--from"),
         QStringLiteral("1.1.2001 0:00:00"), QStringLiteral("--to"), QStringLiteral("31.12.2001 23:59:59")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.size(), 2);   // the header and one empty row
    // Joining the cells with nothing between them gives an empty string only if every cell is
    // empty.
    QVERIFY(r.out.at(1).split(u'\t').join(QString()).isEmpty());
}

void TestBalanceCommands::exportUnderThePageWord()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("data.csv"));
    const ElvorctlRun r = runElvorctlOnSim({QStringLiteral("balance"), QStringLiteral("--page"), QStringLiteral("days"),
                                            QStringLiteral("--csv"), chosen});
    QCOMPARE(r.status, 0);
    // The page's word is added before the extension, so data.csv becomes datadny.csv, and that
    // path is printed after file=.
    QCOMPARE(r.out, QStringList{QStringLiteral("file=") + dir.filePath(QStringLiteral("datadny.csv"))});
    QFile f(dir.filePath(QStringLiteral("datadny.csv")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // CSV lines end with CRLF: one header line plus 40 rows.
    QCOMPARE(f.readAll().count("\r\n"), 1 + 40);
}

void TestBalanceCommands::usageErrors_data()
{
    QTest::addColumn<QString>("args");
    QTest::newRow("no page") << "balance";
    QTest::newRow("unknown page") << "balance --page weeks";
    QTest::newRow("format out of range") << "balance --page days --format 7";
    QTest::newRow("malformed time") << "balance --page days --from 31.2.2024";
    QTest::newRow("csv named xls") << "balance --page days --csv a.xls";
    QTest::newRow("xls named csv") << "balance --page days --xls a.csv";
    QTest::newRow("both files") << "balance --page days --csv a.csv --xls a.xls";
    QTest::newRow("unknown separator") << "balance --page days --separator x";
    // A page named without --page is a stray word.
    QTest::newRow("stray word") << "balance days";
}

void TestBalanceCommands::usageErrors()
{
    QFETCH(QString, args);
    const ElvorctlRun r = runElvorctlOnSim(args.split(u' '));
    QCOMPARE(r.status, 2);
    QVERIFY(!r.err.isEmpty());
    // A usage error prints nothing on stdout.
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestBalanceCommands)
#include "tst_balancecommands.moc"
