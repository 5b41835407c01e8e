/*
 * Tests the export of DBF tables and string grids to CSV and to a BIFF worksheet. Tables are
 * written into a shared temporary directory with writeTable, reopened and passed to
 * exportTableToCsv, exportTableToXls or exportTable, which picks the form by file extension. Grids
 * go through exportGridToCsv, exportGridToXls or exportGrid. CSV output is compared byte for byte,
 * while worksheet contents are read back through the xlrd Python library when it is available and
 * skipped otherwise. failsUnderFileSizeLimitKeepingOld lowers the file size limit so that writes
 * fail part-way, then checks that an old file survives.
 */
#include "archive/PythonReaders.h"
#include "archive/TableExport.h"
#include "archive/ViewerFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace elvor;

namespace {

// Returns the whole file; the open result is not checked, so a file that cannot be opened reads as
// empty bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Time, float, integer, string: one row of given values.
struct Row {
    // A default QDateTime is a null time, which the exports write as an empty field or an empty
    // cell.
    QDateTime t;
    double f;
    qint32 i;
    QString s;
};

// Creates a table whose columns 0 to 3 match Row's fields: time, float, integer and a
// 254-character text. It then appends and posts one record per row. A longer text comes back cut
// to 254 characters, as xlsCellsReadBackThroughXlrd shows.
void writeTable(const QString &path, const QVector<Row> &rows)
{
    DbfTable::create(path, {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("Q")),
                            FieldDef::integerField(QStringLiteral("N")), FieldDef::stringField(QStringLiteral("Text"), 254)});
    DbfTable t;
    t.open(path);
    for (const Row &r : rows) {
        t.append();
        t.setDateTime(0, r.t);
        t.setFloat(1, r.f);
        t.setInteger(2, r.i);
        t.setString(3, r.s);
        t.post();
    }
}

// Gives UTC times on 9 March 2024, the date that appears as 09.03.2024 in the expected lines.
QDateTime at(int h, int m, int s) { return QDateTime(QDate(2024, 3, 9), QTime(h, m, s), Qt::UTC); }

} // namespace

// Lets Row be used as a QTest data column.
Q_DECLARE_METATYPE(Row)

class TestTableExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // dir_ is made once for the whole test object, so tests reuse file names such as t.dbf in the
    // same directory.
    void init() { QVERIFY(dir_.isValid()); }

    // Each row gives a separator, one record and the exact CSV line expected after the header.
    // Every field, the last one included, is followed by the separator, and each line ends in CR
    // LF. In table text the first comma becomes a point, and a value holding the separator, a
    // quote or a line break is quoted, with inner quotes doubled.
    void csvLinesFollowTheFieldTexts_data()
    {
        QTest::addColumn<char>("separator");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QByteArray>("line");
        const Row plain{at(7, 5, 9), 1.5, -42, QStringLiteral("abc")};
        QTest::newRow("semicolon") << ';' << plain << QByteArray("09.03.2024 07:05:09;1.5;-42;abc;\r\n");
        QTest::newRow("tab") << '\t' << plain << QByteArray("09.03.2024 07:05:09\t1.5\t-42\tabc\t\r\n");
        QTest::newRow("first comma of a text becomes a point")
            << ';' << Row{at(0, 0, 0), 0, 0, QStringLiteral("1,5 a,b")} << QByteArray("09.03.2024 00:00:00;0;0;1.5 a,b;\r\n");
        // With a comma separator the first comma still becomes a point, but the second comma
        // remains and forces the text to be quoted.
        QTest::newRow("comma separator: the second comma is quoted")
            << ',' << Row{at(0, 0, 0), 0, 0, QStringLiteral("1,5 a,b")} << QByteArray("09.03.2024 00:00:00,0,0,\"1.5 a,b\",\r\n");
        QTest::newRow("quote is doubled") << ';' << Row{at(0, 0, 0), 0, 0, QStringLiteral("say \"hi\"")}
                                          << QByteArray("09.03.2024 00:00:00;0;0;\"say \"\"hi\"\"\";\r\n");
        QTest::newRow("separator inside a text") << ';' << Row{at(0, 0, 0), 0, 0, QStringLiteral("a;b")}
                                                 << QByteArray("09.03.2024 00:00:00;0;0;\"a;b\";\r\n");
        QTest::newRow("line break inside a text") << ';' << Row{at(0, 0, 0), 0, 0, QStringLiteral("a\r\nb")}
                                                  << QByteArray("09.03.2024 00:00:00;0;0;\"a\r\nb\";\r\n");
        // A null time gives an empty field, and the small float is written as it is, in exponent
        // form.
        QTest::newRow("null time, marker float, NaN")
            << ';' << Row{QDateTime(), -1.2345678e-37, 0, QString()} << QByteArray(";-1.2345678e-37;0;;\r\n");
        // NaN is written as NAN, and 2147483647, the largest qint32, is written in full. The
        // literal is split so that \x9a does not swallow the following e as another hex digit.
        QTest::newRow("not a number") << ';' << Row{QDateTime(), std::nan(""), 2147483647, QStringLiteral("Zrušení chyby")}
                                      << QByteArray(";NAN;2147483647;Zru\x9a" "en\xed chyby;\r\n");
        // A float widened to double keeps its binary error and is written with 15 significant
        // digits.
        QTest::newRow("float from a 32-bit value") << ';' << Row{QDateTime(), double(1.1f), 0, QString()}
                                                   << QByteArray(";1.10000002384186;0;;\r\n");
    }

    // Writes the row into t.dbf, exports it and compares the whole file: a header of field names,
    // each followed by the separator, then the row's line.
    void csvLinesFollowTheFieldTexts()
    {
        QFETCH(char, separator);
        QFETCH(Row, row);
        QFETCH(QByteArray, line);
        const QString table = dir_.filePath(QStringLiteral("t.dbf"));
        const QString csv = dir_.filePath(QStringLiteral("t.csv"));
        writeTable(table, {row});
        DbfTable t;
        t.open(table, DbfTable::OpenMode::ReadOnly);
        const ExportResult r = exportTableToCsv(t, csv, separator);
        QCOMPARE(r.rowsWritten, 1);
        QVERIFY(!r.truncated);
        const QByteArray s(1, separator);
        const QByteArray header = "CAS_ELVOR" + s + "Q" + s + "N" + s + "Text" + s + "\r\n";
        QCOMPARE(readFile(csv), header + line);
    }

    // Field names are written as they are (no comma becomes a point); one that holds the
    // separator or a quote is quoted like a value.
    void csvHeaderKeepsEveryFieldName_data()
    {
        QTest::addColumn<char>("separator");
        QTest::addColumn<QByteArray>("header");
        // With a comma separator only names holding a comma or a quote are quoted, so Tlak;kPa
        // stays plain; with a semicolon it is the one that needs quotes.
        QTest::newRow("comma") << ',' << QByteArray("\"Qn1,m3\",Tlak;kPa,\"a\"\"b\",\r\n");
        QTest::newRow("semicolon") << ';' << QByteArray("Qn1,m3;\"Tlak;kPa\";\"a\"\"b\";\r\n");
        QTest::newRow("tab") << '\t' << QByteArray("Qn1,m3\tTlak;kPa\t\"a\"\"b\"\t\r\n");
    }

    // The table has no records, so the exported file holds only the header line.
    void csvHeaderKeepsEveryFieldName()
    {
        QFETCH(char, separator);
        QFETCH(QByteArray, header);
        const QString table = dir_.filePath(QStringLiteral("names.dbf"));
        const QString csv = dir_.filePath(QStringLiteral("names.csv"));
        DbfTable::create(table, {FieldDef::floatField(QStringLiteral("Qn1,m3")), FieldDef::floatField(QStringLiteral("Tlak;kPa")),
                                 FieldDef::floatField(QStringLiteral("a\"b"))});
        DbfTable t;
        t.open(table, DbfTable::OpenMode::ReadOnly);
        exportTableToCsv(t, csv, separator);
        QCOMPARE(readFile(csv), header);
    }

    // Deletes the second record through the same writable handle, then exports; goToRow counts
    // from zero, so row 1 is b. Deleted records are left out of the export.
    void csvOfATableWithDeletedRowsHasTheRemainingRows()
    {
        const QString table = dir_.filePath(QStringLiteral("t.dbf"));
        writeTable(table, {{at(1, 0, 0), 1, 1, "a"}, {at(2, 0, 0), 2, 2, "b"}, {at(3, 0, 0), 3, 3, "c"}});
        DbfTable t;
        t.open(table);
        t.goToRow(1);
        t.deleteRow();
        const QString csv = dir_.filePath(QStringLiteral("t.csv"));
        exportTableToCsv(t, csv, ';');
        const QList<QByteArray> lines = readFile(csv).split('\n');
        QCOMPARE(lines.size(), 4);   // header, two rows, the empty rest after the last CR LF
        QVERIFY(lines.at(1).contains(";1;a;"));
        QVERIFY(lines.at(2).contains(";3;c;"));
    }

    // A destination inside a directory that does not exist makes the export throw TableError.
    void failedExportLeavesNoFileBehind()
    {
        const QString table = dir_.filePath(QStringLiteral("t.dbf"));
        writeTable(table, {{at(1, 0, 0), 1, 1, "a"}});
        DbfTable t;
        t.open(table, DbfTable::OpenMode::ReadOnly);
        const QString missingDir = dir_.filePath(QStringLiteral("no/such/dir/t.csv"));
        QVERIFY_THROWS_EXCEPTION(TableError, exportTableToCsv(t, missingDir, ';'));
        // An existing export is replaced only by a complete one: a write that fails half-way
        // (a file size limit stands in for a full disk) keeps the old file and leaves no other.
        const QString csv = dir_.filePath(QStringLiteral("keep.csv"));
        QVERIFY(failsUnderFileSizeLimitKeepingOld(csv, [&] { exportTableToCsv(t, csv, ';'); }));
    }

    // Four records cover a plain row, a null time with a 300-character text, NaN with non-ASCII
    // text, and a huge float. The worksheet is read back with xlrd and compared cell by cell.
    void xlsCellsReadBackThroughXlrd()
    {
        const QString table = dir_.filePath(QStringLiteral("t.dbf"));
        writeTable(table, {{at(7, 5, 9), 1.5, 70000, QStringLiteral("Vznik chyby")},
                           {QDateTime(), -2.25, 65535, QString(300, u'x')},
                           {at(0, 0, 0), std::nan(""), -1, QStringLiteral("ěš")},
                           {at(0, 0, 1), 1e300, 0, QString()}});
        DbfTable t;
        t.open(table, DbfTable::OpenMode::ReadOnly);
        const QString xls = dir_.filePath(QStringLiteral("T.XLS"));
        const ExportResult result = exportTable(t, xls, ';');   // the extension picks Excel in any case
        QCOMPARE(result.rowsWritten, 4);
        QVERIFY(!result.truncated);
        QVERIFY(readFile(xls).startsWith(QByteArray::fromHex("09080600000010000000" "42000200e204")));
        QString why;
        bool available = false;
        // why receives the reason when reading fails; available is false when xlrd itself cannot
        // be used, which skips the test instead of failing it.
        const QJsonObject sheet = testing::readWithXlrd(xls, &why, &available);
        if (!available)
            QSKIP(qPrintable(QStringLiteral("xlrd check skipped: ") + why));
        QVERIFY2(!sheet.isEmpty(), qPrintable(why));
        const QJsonArray cells = sheet.value(u"cells").toArray();
        // One header row plus four records.
        QCOMPARE(cells.size(), 5);
        // Each cell is a [type, value] pair: text and number read the value, and cell(r, c).at(0)
        // reads the type.
        auto cell = [&cells](int row, int c) { return cells.at(row).toArray().at(c).toArray(); };
        auto text = [&](int row, int c) { return cell(row, c).at(1).toString(); };
        auto number = [&](int row, int c) { return cell(row, c).at(1).toDouble(); };
        QCOMPARE(text(0, 0), QStringLiteral("CAS_ELVOR"));
        QCOMPARE(text(0, 3), QStringLiteral("Text"));
        QCOMPARE(text(1, 0), QStringLiteral("09.03.2024 07:05:09"));
        QCOMPARE(number(1, 1), 1.5);
        QCOMPARE(number(1, 2), 70000.0);   // its true value, not the low 16 bits (4464)
        QCOMPARE(text(1, 3), QStringLiteral("Vznik chyby"));
        QCOMPARE(cell(2, 0).at(0).toInt(), 0);   // null time: empty cell
        QCOMPARE(number(2, 2), 65535.0);
        // The 300-character text comes back with 254 characters, the width of the table's text
        // field.
        QCOMPARE(text(2, 3), QString(254, u'x'));
        // NaN is stored as the text NAN, not as a number cell.
        QCOMPARE(text(3, 1), QStringLiteral("NAN"));
        QCOMPARE(number(3, 2), -1.0);
        QCOMPARE(text(3, 3), QStringLiteral("ěš"));
        QCOMPARE(number(4, 1), 1e300);
    }

    // Writes 70000 records in an inner scope, so the writable handle is destroyed before the table
    // is reopened read-only.
    void xlsOfMoreThan65535RowsSaysItIsCut()
    {
        const QString table = dir_.filePath(QStringLiteral("big.dbf"));
        DbfTable::create(table, {FieldDef::integerField(QStringLiteral("N"))});
        {
            DbfTable t;
            t.open(table);
            for (int i = 1; i <= 70000; ++i) {
                t.append();
                t.setInteger(0, i);
                t.post();
            }
        }
        DbfTable t;
        t.open(table, DbfTable::OpenMode::ReadOnly);
        const QString xls = dir_.filePath(QStringLiteral("big.xls"));
        // exportTableToXls stops after 65535 records and reports the cut through truncated, while
        // rowsInTable still gives the full count.
        const ExportResult r = exportTableToXls(t, xls);
        QCOMPARE(r.rowsInTable, 70000);
        QCOMPARE(r.rowsWritten, 65535);
        QVERIFY(r.truncated);
        // The expected size works out to 10 + 6 + 12 + 13 + 851955 + 4 = 852000 bytes.
        const QByteArray bytes = readFile(xls);
        // header + BOF/CODEPAGE/DIMENSIONS + 65535 integer cells (13 bytes) + EOF
        QCOMPARE(bytes.size(), 10 + 6 + 12 + (4 + 8 + 1) + 65535 * 13 + 4);
        // The file ends with the four-byte EOF record counted in the size above, right after the
        // last cell.
        QVERIFY(bytes.endsWith(QByteArray::fromHex("0a000000")));
        // The last written cell: row 65535 holds 65535.
        QCOMPARE(bytes.mid(bytes.size() - 4 - 13, 13), QByteArray::fromHex("02000900ffff0000000000ffff"));
    }

    void xlsOfMoreThan256FieldsKeepsTheFirst256()
    {
        // A worksheet has 256 columns; a cell beyond them made the whole file unreadable.
        const QString table = dir_.filePath(QStringLiteral("wide.dbf"));
        // Builds a table with 300 fields; the checks below expect field 256 to be named N256 and
        // to hold 256 in the first record.
        testing::writeWideTable(table, 300);
        DbfTable t;
        t.open(table, DbfTable::OpenMode::ReadOnly);
        const QString xls = dir_.filePath(QStringLiteral("wide.xls"));
        const ExportResult r = exportTableToXls(t, xls);
        // Columns are cut separately from rows: columnsTruncated is set, while truncated, the row
        // flag, stays false.
        QCOMPARE(r.columnsInTable, 300);
        QCOMPARE(r.columnsWritten, 256);
        QVERIFY(r.columnsTruncated);
        QVERIFY(!r.truncated);
        QString why;
        bool available = false;
        const QJsonObject sheet = testing::readWithXlrd(xls, &why, &available);
        if (!available)
            QSKIP(qPrintable(QStringLiteral("xlrd check skipped: ") + why));
        QVERIFY2(!sheet.isEmpty(), qPrintable(why));
        QCOMPARE(sheet.value(u"ncols").toInt(), 256);
        const QJsonArray cells = sheet.value(u"cells").toArray();
        // Column index 255 is the 256th column, the last one kept.
        QCOMPARE(cells.at(0).toArray().at(255).toArray().at(1).toString(), QStringLiteral("N256"));
        QCOMPARE(cells.at(1).toArray().at(255).toArray().at(1).toDouble(), 256.0);
    }

    // A grid row of 260 cells is cut to 256 columns.
    void gridOfMoreThan256ColumnsKeepsTheFirst256()
    {
        const QString xls = dir_.filePath(QStringLiteral("widegrid.xls"));
        QStringList row;
        for (int i = 0; i < 260; ++i)
            row.append(QString::number(i));
        QVERIFY(exportGridToXls({row}, xls));   // something was left out
        QString why;
        bool available = false;
        const QJsonObject sheet = testing::readWithXlrd(xls, &why, &available);
        if (!available)
            QSKIP(qPrintable(QStringLiteral("xlrd check skipped: ") + why));
        QVERIFY2(!sheet.isEmpty(), qPrintable(why));
        QCOMPARE(sheet.value(u"ncols").toInt(), 256);
    }

    // Grid cells are written as text labels without the code page record, and their commas stay as
    // they are. The return is false even though the 300-character text is cut to 255, so a
    // shortened label does not count as something left out.
    void gridExportWritesLabelsOnly()
    {
        const QString xls = dir_.filePath(QStringLiteral("grid.xls"));
        QVERIFY(!exportGridToXls({{QStringLiteral("Bilance"), QStringLiteral("Teplo")}, {QStringLiteral("1,5"), QString(300, u'x')}}, xls));
        const QByteArray bytes = readFile(xls);
        QVERIFY(!bytes.contains(QByteArray::fromHex("42000200")));   // no code page record
        QString why;
        bool available = false;
        const QJsonObject sheet = testing::readWithXlrd(xls, &why, &available);
        if (!available)
            QSKIP(qPrintable(QStringLiteral("xlrd check skipped: ") + why));
        QCOMPARE(sheet.value(u"nrows").toInt(), 2);
        const QJsonArray row1 = sheet.value(u"cells").toArray().at(1).toArray();
        QCOMPARE(row1.at(0).toArray().at(1).toString(), QStringLiteral("1,5"));
        // A label holds at most 255 characters: longer texts are cut there, not at length mod 256.
        QCOMPARE(row1.at(1).toArray().at(1).toString(), QString(255, u'x'));
    }

    // Grid CSV follows the table rules for quoting and for the trailing separator, but its commas
    // are not turned into points.
    void gridCsvKeepsColumnsWhateverTheTexts_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain, semicolon") << QStringList{QStringLiteral("13.12.2026 10:00:00"), QStringLiteral("Zapnutí")} << ';'
                                          << QByteArray("13.12.2026 10:00:00;Zapnut\xED;\r\n");
        QTest::newRow("comma stays a comma") << QStringList{QStringLiteral("1,5"), QStringLiteral("a")} << ';'
                                             << QByteArray("1,5;a;\r\n");
        QTest::newRow("the separator inside is quoted") << QStringList{QStringLiteral("1,5"), QStringLiteral("a")} << ','
                                                        << QByteArray("\"1,5\",a,\r\n");
        QTest::newRow("quotes doubled") << QStringList{QStringLiteral("say \"x\"")} << '\t'
                                        << QByteArray("\"say \"\"x\"\"\"\t\r\n");
        QTest::newRow("line break quoted") << QStringList{QStringLiteral("a\r\nb"), QString()} << ';'
                                           << QByteArray("\"a\r\nb\";;\r\n");
    }
    void gridCsvKeepsColumnsWhateverTheTexts()
    {
        QFETCH(QStringList, cells);
        QFETCH(char, separator);
        QFETCH(QByteArray, line);
        const QString csv = dir_.filePath(QStringLiteral("grid.csv"));
        // The grid's first row serves as the header line; its non-ASCII letters take one byte each
        // in the expected output.
        exportGridToCsv({{QStringLiteral("Čas"), QStringLiteral("Událost")}, cells}, csv, separator);
        // The literal is split after \xC8 so that the following a is not read as another hex
        // digit.
        const QByteArray header = QByteArray("\xC8") + "as" + separator + "Ud\xE1lost" + separator + "\r\n";
        QCOMPARE(readFile(csv), header + line);
    }

    // An xls extension in either letter case selects a worksheet; csv, or no extension at all,
    // gives CSV.
    void gridExportChoosesTheFormByTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("worksheet");
        QTest::newRow("xls") << QStringLiteral("log.xls") << true;
        QTest::newRow("XLS in capitals") << QStringLiteral("LOG.XLS") << true;
        QTest::newRow("csv") << QStringLiteral("log.csv") << false;
        QTest::newRow("no extension") << QStringLiteral("log") << false;
    }
    void gridExportChoosesTheFormByTheName()
    {
        QFETCH(QString, name);
        QFETCH(bool, worksheet);
        const QString path = dir_.filePath(name);
        exportGrid({{QStringLiteral("a"), QStringLiteral("b")}}, path, ';');
        // A BIFF stream starts with its BOF record.
        QCOMPARE(readFile(path).startsWith(QByteArray::fromHex("0908")), worksheet);
    }

    // Grid CSV keeps the same guarantees: a missing directory throws, and 200 characters of cells
    // exceed the 40-byte limit, so the write fails part-way over an existing file.
    void failedGridExportKeepsTheOldFile()
    {
        QVERIFY_THROWS_EXCEPTION(TableError, exportGridToCsv({{QStringLiteral("a")}}, dir_.filePath(QStringLiteral("no/dir/x.csv")), ';'));
        const QString csv = dir_.filePath(QStringLiteral("keep-grid.csv"));
        QVERIFY(failsUnderFileSizeLimitKeepingOld(csv, [&] { exportGridToCsv({{QString(100, u'x')}, {QString(100, u'y')}}, csv, ';'); }));
    }

    // Indexes 0 to 2 give semicolon, comma and tab; 7, outside that range, gives a semicolon.
    void separatorIndexes()
    {
        QCOMPARE(csvSeparator(0), ';');
        QCOMPARE(csvSeparator(1), ',');
        QCOMPARE(csvSeparator(2), '\t');
        QCOMPARE(csvSeparator(7), ';');
    }

private:
    // Writes "old" into path, then runs write with a file size limit of 40 bytes (standing in
    // for a full disk): true when write threw TableError and left the old file and no other.
    bool failsUnderFileSizeLimitKeepingOld(const QString &path, const std::function<void()> &write)
    {
        // Writes the old file before the limit is lowered. The file count taken next includes it,
        // so any extra file the failed export leaves would raise the count.
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly))
            return false;
        old.write("old");
        old.close();
        const qsizetype filesBefore = QDir(dir_.path()).entryList(QDir::Files).size();
        // Saves the current limits so they can be set back after the write.
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process, so the exporter sees the failure.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved;
        // Only the soft limit is lowered; the hard limit stays as it was, so the saved limits can
        // be restored afterwards.
        limit.rlim_cur = 40;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
        bool threw = false;
        // Only TableError counts as the expected failure.
        try {
            write();
        } catch (const TableError &) {
            threw = true;
        }
        // Restores the limit and the previous SIGXFSZ handler before the checks, so later tests
        // write without a size limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        return threw && QDir(dir_.path()).entryList(QDir::Files).size() == filesBefore
            && readFile(path) == QByteArray("old");
    }

    // One temporary directory serves the whole test object; QTemporaryDir removes it together with
    // its contents when it is destroyed.
    QTemporaryDir dir_;
};

// Runs the tests without creating a GUI application object; the moc include supplies the Q_OBJECT
// code for the class defined in this file.
QTEST_GUILESS_MAIN(TestTableExport)
#include "tst_tableexport.moc"
