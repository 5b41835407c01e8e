/*
 * Runs elvorctl archive read and erase against the simulated device, writing DBF tables into a
 * temporary directory, and checks the key=value lines it prints. valuesOf gathers every value of
 * one key in output order, and contents reads a file's bytes for before-and-after comparison. The
 * cases cover every block, a repeated read, a table of another structure with and without --yes,
 * usage errors with status 2, an empty day and erase.
 */
#include "archive/dbf/DbfTable.h"
#include "support/ElvorctlRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

// Returns the text after "name=" for each line that starts with it, in output order. A key that
// never appears gives an empty list.
QStringList valuesOf(const QStringList &lines, const QString &name)
{
    QStringList v;
    for (const QString &l : lines)
        if (l.startsWith(name + u'='))
            v << l.mid(name.size() + 1);
    return v;
}

// A file that cannot be opened gives an empty array.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestArchiveReadCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryBlock()
    {
        QTemporaryDir dir;
        const ElvorctlRun r = runElvorctlOnSim({"archive", "read", "--block", "all", "--dir", dir.path()});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Blocks are reported in order 1 to 4, each with one table.
        QCOMPARE(valuesOf(r.out, "block"), (QStringList{"1", "2", "3", "4"}));
        const QStringList tables = valuesOf(r.out, "table");
        QCOMPARE(tables.size(), 4);
        QCOMPARE(QFileInfo(tables[0]).fileName(), QStringLiteral("vs_15min.dbf"));
        for (const QString &added : valuesOf(r.out, "rows-added"))
            QVERIFY(added.toInt() > 0);
        // Blocks 1 and 4 archive the status word.
        QCOMPARE(valuesOf(r.out, "status-table").size(), 2);
        QCOMPARE(valuesOf(r.out, "status-events").size(), 4);
        // The output starts with block=1, directly followed by its table line.
        QCOMPARE(r.out.first(), QStringLiteral("block=1"));
        QCOMPARE(r.out.at(1).left(6), QStringLiteral("table="));
    }

    void aSecondReadAddsNothing()
    {
        QTemporaryDir dir;
        // The same directory and --period all are used both times, so the second run finds every
        // record already in the table.
        const QStringList args{"archive", "read", "--block", "3", "--dir", dir.path(), "--period", "all"};
        ElvorctlRun r = runElvorctlOnSim(args);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(valuesOf(r.out, "rows-added").first().toInt() > 0);
        r = runElvorctlOnSim(args);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(valuesOf(r.out, "rows-added"), QStringList{"0"});
        // The second run prints no status-table line at all.
        QCOMPARE(valuesOf(r.out, "status-table"), QStringList());
    }

    void aTableOfAnotherStructureIsKeptUnlessYes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vs_den.dbf"));
        // vs_den.dbf is created with a single float field x, a structure unlike the table block 3
        // writes.
        DbfTable::create(path, {FieldDef::floatField(QStringLiteral("x"))});
        const QByteArray before = contents(path);
        ElvorctlRun r = runElvorctlOnSim({"archive", "read", "--block", "3", "--dir", dir.path()});
        // Status 3 refuses the read, and the file must be byte-identical afterwards.
        QCOMPARE(r.status, 3);
        QVERIFY(r.err.contains(QStringLiteral("Archivaci nelze načíst!")));
        QCOMPARE(contents(path), before);
        // With --yes, the same read goes ahead and adds rows.
        r = runElvorctlOnSim({"archive", "read", "--block", "3", "--dir", dir.path(), "--yes"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(valuesOf(r.out, "rows-added").first().toInt() > 0);
    }

    // Each row is a command line that must be a usage error. The rows cover missing options, block
    // 5, an incomplete or bad period or date, erase without --yes or of all blocks, and an unknown
    // verb.
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no dir") << QStringList{"archive", "read", "--block", "1"};
        QTest::newRow("no block") << QStringList{"archive", "read", "--dir", "."};
        QTest::newRow("block 5") << QStringList{"archive", "read", "--block", "5", "--dir", "."};
        QTest::newRow("custom without to") << QStringList{"archive", "read", "--block", "1", "--dir", ".", "--period",
                                                          "custom", "--from", "1.1.2026 0:00:00"};
        QTest::newRow("bad period") << QStringList{"archive", "read", "--block", "1", "--dir", ".", "--period", "hour"};
        // 31.2.2026 is not a real date.
        QTest::newRow("bad date") << QStringList{"archive", "read", "--block", "1", "--dir", ".", "--period", "day",
                                                 "--date", "31.2.2026"};
        QTest::newRow("erase without yes") << QStringList{"archive", "erase", "--block", "2"};
        QTest::newRow("erase all") << QStringList{"archive", "erase", "--block", "all", "--yes"};
        QTest::newRow("unknown verb") << QStringList{"archive", "copy"};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const ElvorctlRun r = runElvorctlOnSim(args);
        QCOMPARE(r.status, 2);
        QVERIFY(!r.err.isEmpty());
    }

    // A day with no records still succeeds and reports zero rows added.
    void periodDayWithNoRecordsAddsNothing()
    {
        QTemporaryDir dir;
        const ElvorctlRun r = runElvorctlOnSim(
            {"archive", "read", "--block", "2", "--dir", dir.path(), "--period", "day", "--date", "1.1.2001"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(valuesOf(r.out, "rows-added"), QStringList{"0"});
    }

    void erase()
    {
        // erase takes a single block plus --yes, and prints only erased= followed by that block.
        const ElvorctlRun r = runElvorctlOnSim({"archive", "erase", "--block", "3", "--yes"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringList{"erased=3"});
    }
};

QTEST_GUILESS_MAIN(TestArchiveReadCommands)
#include "tst_archivereadcommands.moc"
