/*
 * Drives elvorctl's board-test command on the simulator and checks what it prints and what it
 * leaves on disk. On disk that means the DBF tables it creates or extends and, for a single table,
 * the INI file that holds that table's view. Output is read as name=value lines through
 * valueAfter, and rowsOf and textOf reopen the written tables read-only after each run. All test
 * functions share one temporary directory, so file names keep data rows apart except where a
 * second run is meant to find the first run's files.
 */
#include "archive/dbf/DbfTable.h"
#include "base/IniFile.h"
#include "support/ElvorctlRun.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

// Opens a new read-only table object on each call, so the count reflects the file as the last
// elvorctl run left it.
qint64 rowsOf(const QString &path)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    return t.rowCount();
}

// Rows are numbered from zero as used here, so the last of N rows is N - 1. The text is trimmed
// because DBF character fields have a fixed width and are padded.
QString textOf(const QString &path, qint64 row, const QString &field)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    t.goToRow(row);
    return t.asString(t.fieldIndex(field)).trimmed();
}

// Returns the rest of the first line that begins with name and '='. For the line
// "sums-table=/t/a_sum.dbf", the name "sums-table" gives "/t/a_sum.dbf", but "table" gives nothing
// because the prefix must start the line. Returns an empty string when no line matches.
QString valueAfter(const QStringList &lines, const QString &name)
{
    for (const QString &l : lines)
        if (l.startsWith(name + u'='))
            return l.mid(name.size() + 1);
    return {};
}

} // namespace

class TestBoardTestCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // dir_ is created once for the object and shared by every test function and data row; init
    // only checks that it exists.
    void init() { QVERIFY(dir_.isValid()); }

    void threeTables_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one row") << 1;
        QTest::newRow("three rows") << 3;
    }
    void threeTables()
    {
        QFETCH(int, rows);
        // The row count is part of the name so the two data rows write separate tables; with one
        // shared name the second row would append to the first row's table.
        const QString path = dir_.filePath(QStringLiteral("deska%1.dbf").arg(rows));
        const ElvorctlRun r = runElvorctlOnSim({"board-test", path, "--kind", "three", "--rows", QString::number(rows)});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(valueAfter(r.out, QStringLiteral("table")), path);
        const QString sums = valueAfter(r.out, QStringLiteral("sums-table"));
        const QString instant = valueAfter(r.out, QStringLiteral("instant-table"));
        // The two extra tables sit beside the main one, with _sum and _ok added to its base name.
        QCOMPARE(sums, dir_.filePath(QStringLiteral("deska%1_sum.dbf").arg(rows)));
        QCOMPARE(instant, dir_.filePath(QStringLiteral("deska%1_ok.dbf").arg(rows)));
        for (const QString &p : {path, sums, instant})
            QCOMPARE(rowsOf(p), rows);
        // The last output line reports the row count, and the line before it shows the last row
        // written.
        QCOMPARE(r.out.last(), QStringLiteral("rows=%1").arg(rows));
        // A row line: the time, then the system variables as the window shows them.
        const QString row = r.out.at(r.out.size() - 2);
        QCOMPARE(row.section(u'\t', 0, 0), textOf(path, rows - 1, QStringLiteral("ELVOR")));
        // Run again: the tables are kept and grow.
        QCOMPARE(runElvorctlOnSim({"board-test", path, "--kind", "three"}).status, 0);
        // Without --rows the run adds one row, so with rows = 3 the table then holds 4.
        QCOMPARE(rowsOf(path), rows + 1);
    }

    void oneTableKeepsItsViewInTheIniFile()
    {
        const QString path = dir_.filePath(QStringLiteral("test.dbf"));
        const ElvorctlRun first = runElvorctlOnSim({"board-test", path, "--kind", "one", "--description", "deska 7",
                                                    "--format", "2", "--alignment", "right", "--hide-all", "--show", "3"});
        QVERIFY2(first.status == 0, qPrintable(first.err));
        QCOMPARE(valueAfter(first.out, QStringLiteral("settings")), dir_.filePath(QStringLiteral("test.ini")));
        QCOMPARE(valueAfter(first.out, QStringLiteral("columns")), QStringLiteral("Popis,ELVOR,SP_2"));
        // Each default given to readInt and readBool differs from the value expected, so a key
        // missing from the file fails the comparison instead of passing by default.
        const IniFile ini(dir_.filePath(QStringLiteral("test.ini")));
        QCOMPARE(ini.readString(QStringLiteral("D"), QStringLiteral("Popis")), QStringLiteral("deska 7"));
        QCOMPARE(ini.readInt(QStringLiteral("D"), QStringLiteral("CBFormat"), 0), 2);
        QCOMPARE(ini.readInt(QStringLiteral("D"), QStringLiteral("CBAlligment"), 0), 1);
        QCOMPARE(ini.readBool(QStringLiteral("visible"), QStringLiteral("A2"), true), false);
        QCOMPARE(ini.readBool(QStringLiteral("visible"), QStringLiteral("A3"), false), true);
        // The row: description, time, values with two decimals.
        const QStringList cells = first.out.at(first.out.size() - 2).split(u'\t');
        QCOMPARE(cells.first(), QStringLiteral("deska 7"));
        QVERIFY2(cells.at(2).contains(QRegularExpression(QStringLiteral("^-?\\d+\\.\\d\\d$"))), qPrintable(cells.at(2)));
        QCOMPARE(textOf(path, 0, QStringLiteral("Popis")), QStringLiteral("deska 7"));

        // Without options the file's description is used and the file is left as it was.
        const QByteArray iniBefore = [&] {
            // The INI bytes are taken before the second run so the test can show that run leaves
            // the file unchanged byte for byte.
            QFile f(dir_.filePath(QStringLiteral("test.ini")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const ElvorctlRun again = runElvorctlOnSim({"board-test", path, "--kind", "one"});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        // The second run appended one row and took its description from the INI file, since no
        // --description was given.
        QCOMPARE(rowsOf(path), 2);
        QCOMPARE(textOf(path, 1, QStringLiteral("Popis")), QStringLiteral("deska 7"));
        QFile f(dir_.filePath(QStringLiteral("test.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), iniBefore);
    }

    void usageErrorsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("no kind") << QStringList{};
        QTest::newRow("unknown kind") << QStringList{"--kind", "two"};
        QTest::newRow("zero rows") << QStringList{"--kind", "one", "--rows", "0"};
        QTest::newRow("period the window lacks") << QStringList{"--kind", "three", "--period", "10"};
        QTest::newRow("description for three tables") << QStringList{"--kind", "three", "--description", "x"};
        QTest::newRow("description too long") << QStringList{"--kind", "one", "--description", QString(26, u'x')};
        QTest::newRow("format beyond 17") << QStringList{"--kind", "one", "--format", "18"};
        QTest::newRow("alignment") << QStringList{"--kind", "one", "--alignment", "middle"};
        QTest::newRow("column beyond the table") << QStringList{"--kind", "one", "--hide", "999"};
        QTest::newRow("column not a number") << QStringList{"--kind", "one", "--show", "SP_1"};
    }
    void usageErrorsWriteNothing()
    {
        QFETCH(QStringList, options);
        // Each data row gets its own fresh directory, so the check that it holds no files sees
        // only what this refused run could have written.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.dbf"));
        const ElvorctlRun r = runElvorctlOnSim(QStringList{"board-test", path} + options);
        QCOMPARE(r.status, 2);
        QVERIFY(!r.err.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestBoardTestCommands)
#include "tst_boardtestcommands.moc"
