/*
 * Tests the table subcommand through cli::tableCommand, with Run collecting the status and the
 * text of both streams. A sample dBASE table is made with make-sample in a per-object temporary
 * folder. The slots then check info's field listing, the CSV and XLS exports, and the warnings
 * when an XLS export leaves out rows beyond 65535 or fields beyond 256. Data rows check that bad
 * usage returns status 2 and failing files return status 1, each with a message on the error
 * stream.
 */
#include "cli/TableCommand.h"

#include "archive/PythonReaders.h"
#include "archive/ViewerFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

struct Run {
    int status;
    QString out;
    QString err;
};

Run run(const QStringList &args)
{
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int status = cli::tableCommand(args, o, e);
    return {status, out, err};
}

} // namespace

class TestTableCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init runs before every slot. dir_ belongs to the test object, so files from earlier slots
    // are still there.
    void init() { QVERIFY(dir_.isValid()); }

    void sampleInfoAndExport()
    {
        const QString table = dir_.filePath(QStringLiteral("sample.dbf"));
        Run r = run({QStringLiteral("make-sample"), table, QStringLiteral("--rows"), QStringLiteral("100")});
        QCOMPARE(r.status, 0);
        r = run({QStringLiteral("info"), table});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        // Ten field lines plus the closing "rows=100"; SkipEmptyParts drops the piece after the
        // final newline.
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines.at(0), QStringLiteral("CAS_ELVOR\tdate-time\t8\tDatum a čas"));
        QCOMPARE(lines.at(1), QStringLiteral("Qn1__m3_h_\tfloat\t8\tQn1 (m3/h)"));
        QCOMPARE(lines.at(9), QStringLiteral("Doba_provozu\tstring\t30\tDoba provozu"));
        QCOMPARE(lines.last(), QStringLiteral("rows=100"));

        const QString csv = dir_.filePath(QStringLiteral("out.csv"));
        r = run({QStringLiteral("export"), table, csv, QStringLiteral("--separator"), QStringLiteral("tab")});
        QCOMPARE(r.status, 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> csvLines = f.readAll().split('\n');
        // A header line, 100 data lines and the empty piece after the last newline make 102.
        QCOMPARE(csvLines.size(), 102);
        QVERIFY(csvLines.at(0).startsWith("CAS_ELVOR\tQn1__m3_h_\t"));
        QVERIFY(csvLines.at(1).startsWith("01.01.2024 00:00:00\t"));

        // The mixed-case ".Xls" must still give a sheet that xlrd reads with a header row plus 100
        // data rows.
        const QString xls = dir_.filePath(QStringLiteral("out.Xls"));
        r = run({QStringLiteral("export"), table, xls});
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.isEmpty());
        QString why;
        bool available = false;
        const QJsonObject sheet = testing::readWithXlrd(xls, &why, &available);
        // The xlrd check runs only when the Python reader is available. Otherwise status 0 and an
        // empty error stream must do.
        if (available)
            QCOMPARE(sheet.value(u"nrows").toInt(), 101);
    }

    void xlsExportTellsWhenRowsAreLeftOut()
    {
        const QString table = dir_.filePath(QStringLiteral("big.dbf"));
        // 65536 data rows plus the header row do not fit an XLS sheet. The export still returns 0,
        // writes 65535 rows and warns on the error stream.
        QCOMPARE(run({QStringLiteral("make-sample"), table, QStringLiteral("--rows"), QStringLiteral("65536")}).status, 0);
        const Run r = run({QStringLiteral("export"), table, dir_.filePath(QStringLiteral("big.xls"))});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("rows=65535\n"));
        QVERIFY2(r.err.contains(QStringLiteral("only the first 65535 of 65536 rows")), qPrintable(r.err));
    }

    void xlsExportTellsWhenFieldsAreLeftOut()
    {
        const QString table = dir_.filePath(QStringLiteral("wide.dbf"));
        // 257 fields, one more than the 256 the export keeps.
        testing::writeWideTable(table, 257);
        const Run r = run({QStringLiteral("export"), table, dir_.filePath(QStringLiteral("wide.xls"))});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains(QStringLiteral("only the first 256 of 257 fields")), qPrintable(r.err));
    }

    void badUseAndFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Usage mistakes give status 2. A missing or unreadable table gives status 1, with the
        // table reader's message.
        QTest::newRow("nothing") << QStringList{} << 2 << QStringLiteral("missing subcommand");
        QTest::newRow("unknown subcommand") << QStringList{"drop", "x"} << 2 << QStringLiteral("unknown subcommand");
        QTest::newRow("info without file") << QStringList{"info"} << 2 << QStringLiteral("usage:");
        QTest::newRow("bad separator") << QStringList{"export", "a.dbf", "b.csv", "--separator", "|"} << 2
                                       << QStringLiteral("unknown separator");
        QTest::newRow("rows not a number") << QStringList{"make-sample", "a.dbf", "--rows", "many"} << 2
                                           << QStringLiteral("--rows needs a number");
        QTest::newRow("rows missing") << QStringList{"make-sample", "a.dbf"} << 2 << QStringLiteral("--rows N");
        QTest::newRow("missing table") << QStringList{"info", "/nonexistent/t.dbf"} << 1 << QStringLiteral("nebyla nalezena");
        QTest::newRow("export of a missing table") << QStringList{"export", "/nonexistent/t.dbf", "o.csv"} << 1
                                                   << QStringLiteral("nebyla nalezena");
    }

    void badUseAndFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Run r = run(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void notATableFailsWithItsMessage()
    {
        const QString path = dir_.filePath(QStringLiteral("text.dbf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a table");
        f.close();
        const Run r = run({QStringLiteral("info"), path});
        QCOMPARE(r.status, 1);
        // Arbitrary text under a .dbf name fails with status 1 and the reader's own message.
        QVERIFY2(r.err.contains(QStringLiteral("není platná tabulka dBASE")), qPrintable(r.err));
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestTableCommand)
#include "tst_tablecommand.moc"
