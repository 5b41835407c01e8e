/*
 * Exercises DbfTable on real files in a temporary folder: creating and opening tables, moving
 * between rows, typed getters and setters, deleting rows, a unique ascending index, refresh
 * between handles, and tables written by other programs, in DOS code pages or in Paradox format.
 * Many cases cross-check the engine with dbfread through testing::readWithDbfread, and they skip
 * that check when it reports the reader unavailable. Started with --append-child, the same binary
 * appends rows until it is killed, which lets a crash in the middle of writing be tested. Helpers
 * write six typed rows with values at their limits and build dBASE III files byte by byte. Damaged
 * copies must either fail to open with a TableError naming the path, or yield only intact rows.
 */
#include "archive/PythonReaders.h"
#include "archive/dbf/DbfTable.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/resource.h>

using namespace elvor;

namespace {

// One row of every field type the system creates, with the values at their limits.
struct TypedRow {
    // f goes into field 1, and doubled and negated into fields 4 and 5; i goes into field 2 and s
    // into the 20-character field 3.
    double f;
    qint32 i;
    QString s;
    QDateTime t;   // invalid: null
};

QVector<FieldDef> typedFields()
{
    // Fields 0 to 5 are used by index in writeTypedTable and in the checks. dbfread sees the names
    // cut to 10 characters, "err_word__", "Teplota_pr" and "Teplota_~1", while the engine's field
    // names keep the full text.
    return {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("Qn1__m3_h_")),
            FieldDef::integerField(QStringLiteral("err_word__4B_")), FieldDef::stringField(QStringLiteral("ERRMESSAGE"), 20),
            // Names longer than a descriptor holds, the same in their first 10 characters.
            FieldDef::floatField(QStringLiteral("Teplota_prutok_1")), FieldDef::floatField(QStringLiteral("Teplota_prutok_2"))};
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

const QVector<TypedRow> &typedRows()
{
    // Row 0 is zero, empty and null. The others cover the qint32 minimum and maximum, the double
    // maximum, NaN, a float widened to double, a time with 999 ms, and texts with accented
    // letters, a comma, a semicolon and a quote.
    static const QVector<TypedRow> rows{
        {0.0, 0, QString(), QDateTime()},
        {-1.2345678e-37, std::numeric_limits<qint32>::min(), QStringLiteral("Vznik chyby"), utc(2000, 1, 1, 0, 0, 0, 0)},
        {double(1.1f), std::numeric_limits<qint32>::max(), QStringLiteral("Zrušení chyby"), utc(2063, 12, 31, 23, 59, 59, 999)},
        {std::numeric_limits<double>::max(), 70000, QStringLiteral("ěščřžýáíé ĚŠČŘŽÝÁÍ"), utc(1999, 12, 31, 12, 34, 56, 789)},
        {1.0 / 3.0, -1, QStringLiteral("přesně dvacet znaků"), utc(2024, 2, 29, 6, 0, 0, 1)},
        {std::nan(""), 65535, QStringLiteral("a,b;c\"d"), utc(2038, 1, 19, 3, 14, 8, 0)},
    };
    return rows;
}

void writeTypedTable(const QString &path)
{
    // create writes an empty table, and a separate handle then fills it. Each row goes through
    // append, the setters by field index, and post.
    DbfTable::create(path, typedFields());
    DbfTable t;
    t.open(path);
    for (const TypedRow &r : typedRows()) {
        t.append();
        t.setDateTime(0, r.t);
        t.setFloat(1, r.f);
        t.setInteger(2, r.i);
        t.setString(3, r.s);
        // Worked number: for row 3 the double maximum times 2 overflows to infinity, so field 4
        // stores an infinity and pyRepr renders it as "inf".
        t.setFloat(4, r.f * 2);
        t.setFloat(5, -r.f);
        t.post();
    }
}

// Renders a double as Python's repr would, so it can be compared with the text dbfread dumps. NaN
// and the infinities get Python's spellings.
QString pyRepr(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Python's repr is the shortest text that reads back as the same double.
    QString s = QString::number(v, 'g', 17);
    // Tries 1 to 17 significant digits and keeps the first text that reads back equal. For 1.0 /
    // 3.0 it stops at 16 digits, 0.3333333333333333.
    for (int p = 1; p <= 17; ++p) {
        const QString c = QString::number(v, 'g', p);
        if (c.toDouble() == v) {
            s = c;
            break;
        }
    }
    // Qt's exponent is rewritten in Python's way: the sign is always present, and there are at
    // least two digits with no leading zeros beyond them.
    if (s.contains(u'e')) {
        // Python: 1.7976931348623157e+308, -1.2345678e-37
        const qsizetype e = s.indexOf(u'e');
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const QChar sign = exp.startsWith(u'-') ? u'-' : u'+';
        exp.remove(0, exp.startsWith(u'-') || exp.startsWith(u'+') ? 1 : 0);
        while (exp.size() > 2 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        if (exp.size() < 2)
            exp.prepend(u'0');
        return mant + u'e' + sign + exp;
    }
    // Python shows an integral float with ".0", so 0 becomes "0.0".
    if (!s.contains(u'.'))
        s += QStringLiteral(".0");
    return s;
}

// Row values written by the appending child process: row i is fully determined by i.
void fillChildRow(DbfTable &t, qint64 i)
{
    // Every value follows from i alone, so the parent can check any number of rows without
    // learning what was written. Row 10 holds 00:00:10, 5.0, 10 and "row 10".
    t.setDateTime(0, utc(2024, 1, 1, 0, 0, 0, 0).addSecs(i));
    t.setFloat(1, double(i) * 0.5);
    t.setInteger(2, qint32(i));
    t.setString(3, QStringLiteral("row %1").arg(i));
}

int appendChild(const QString &path)
{
    // Appends until killed, telling the parent after every posted row.
    DbfTable t;
    t.open(path);
    for (qint64 i = 0;; ++i) {
        t.append();
        fillChildRow(t, i);
        t.post();
        // The count is printed only after post returns, so each reported number is a fully posted
        // row. fflush sends it at once instead of leaving it in stdout's buffer at the kill.
        std::printf("%lld\n", static_cast<long long>(i + 1));
        std::fflush(stdout);
    }
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A dBASE III table as other programs write it: C, N (integer and decimals), F, D, L.
QByteArray foreignDbase3()
{
    struct F { const char *name; char type; int len; int dec; };
    const F fields[] = {{"NAZEV", 'C', 12, 0}, {"POCET", 'N', 6, 0}, {"CENA", 'N', 10, 3}, {"KOEF", 'F', 12, 4},
                        {"DATUM", 'D', 8, 0}, {"PLATNY", 'L', 1, 0}};
    const int n = int(std::size(fields));
    // Worked number: the flag byte plus 12 + 6 + 10 + 12 + 8 + 1 gives a 50-byte record.
    int recordLength = 1;
    for (const F &f : fields)
        recordLength += f.len;
    // The second row is all blanks with '?' in the logical field, the third has '*' in its flag
    // and must stay hidden, and the fourth ends with a lower-case 'n'.
    const QList<QByteArray> rows{
        QByteArray(" ") + "Měřidlo 1   " + "    42" + "   -12.500" + "      0.1250" + "20240229" + "T",
        QByteArray(" ") + "            " + "      " + "          " + "            " + "        " + "?",
        QByteArray("*") + "smazany     " + "     1" + "     1.000" + "      1.0000" + "20000101" + "F",
        QByteArray(" ") + "posledni    " + "    -7" + "  1234.567" + "     -2.5000" + "19991231" + "n",
    };
    // In the 32-byte header, byte 0 holds 0x03, bytes 4 to 7 the row count, 8 and 9 the header
    // length, 10 and 11 the record length, and byte 29 the mark 0xC8, which the DOS test pairs
    // with code page 1250.
    QByteArray h(32, '\0');
    h[0] = 0x03;
    h[1] = 124; h[2] = 5; h[3] = 6;
    qToLittleEndian<quint32>(quint32(rows.size()), h.data() + 4);
    // Worked number: 32 + 32 × 6 + 1 = 225 covers the main header, six 32-byte descriptors and the
    // '\r' that ends them.
    qToLittleEndian<quint16>(quint16(32 + 32 * n + 1), h.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), h.data() + 10);
    h[29] = char(0xC8);
    for (const F &f : fields) {
        // Each descriptor holds the name from byte 0, zero-padded, the type at byte 11, the length
        // at 16 and the decimals at 17.
        QByteArray d(32, '\0');
        memcpy(d.data(), f.name, strlen(f.name));
        d[11] = f.type;
        d[16] = char(f.len);
        d[17] = char(f.dec);
        h += d;
    }
    h += '\r';
    for (QByteArray r : rows) {
        // "Měřidlo" in code page 1250
        r.replace("Měřidlo", QByteArray("M\xec\xf8idlo"));
        r.append(QByteArray(recordLength - r.size(), ' '));
        h += r;
    }
    // 0x1A follows the last record as the end mark.
    h += char(0x1A);
    return h;
}

} // namespace

class TestDbfTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // dir_ belongs to the test object, so all test functions share one folder and reuse fixed file
    // names; create and writeFile replace earlier contents.
    void init() { QVERIFY(dir_.isValid()); }

    void engineReadsBackEveryTypeExactly()
    {
        const QString path = dir_.filePath(QStringLiteral("typed.dbf"));
        writeTypedTable(path);
        DbfTable t;
        t.open(path, DbfTable::OpenMode::ReadOnly);
        QCOMPARE(t.fieldCount(), typedFields().size());
        for (int i = 0; i < t.fieldCount(); ++i)
            QCOMPARE(t.field(i).name, typedFields().at(i).name);   // long names survive
        QCOMPARE(t.field(0).type, FieldType::DateTime);
        QCOMPARE(t.field(3).length, 20);
        // A freshly opened table stands on its first row, so the loop reads without calling
        // first().
        QCOMPARE(t.rowCount(), typedRows().size());
        for (const TypedRow &r : typedRows()) {
            QVERIFY(!t.eof());
            QCOMPARE(t.isNull(0), !r.t.isValid());
            QCOMPARE(t.asDateTime(0), r.t);
            if (std::isnan(r.f))
                QVERIFY(std::isnan(t.asFloat(1)));
            else
                QCOMPARE(t.asFloat(1), r.f);   // bit-exact: no text round trip
            QCOMPARE(t.asInteger(2), r.i);
            QCOMPARE(t.asString(3), r.s);
            t.next();
        }
        QVERIFY(t.eof());
        QCOMPARE(t.fieldIndex(QStringLiteral("ERR_WORD__4B_")), 2);   // names ignore letter case
        QCOMPARE(t.fieldIndex(QStringLiteral("missing")), -1);
        // For an unknown name fieldIndex answers -1, but fieldByName throws.
        QVERIFY_THROWS_EXCEPTION(TableError, t.fieldByName(QStringLiteral("missing")));
    }

    void dbfreadReadsEveryTypeExactly()
    {
        const QString path = dir_.filePath(QStringLiteral("typed.dbf"));
        writeTypedTable(path);
        QString why;
        bool available = false;
        // readWithDbfread fills why and available. When available is false the reader could not
        // run and the check is skipped; an empty dump despite that is a failure, with why as the
        // message.
        const QJsonObject dump = testing::readWithDbfread(path, &why, &available);
        if (!available)
            QSKIP(qPrintable(QStringLiteral("dbfread check skipped: ") + why));
        QVERIFY2(!dump.isEmpty(), qPrintable(why));
        const QJsonArray fields = dump.value(u"fields").toArray();
        const QStringList expectedNames{QStringLiteral("CAS_ELVOR"), QStringLiteral("Qn1__m3_h_"), QStringLiteral("err_word__"),
                                        QStringLiteral("ERRMESSAGE"), QStringLiteral("Teplota_pr"), QStringLiteral("Teplota_~1")};
        const QStringList expectedTypes{QStringLiteral("T"), QStringLiteral("O"), QStringLiteral("I"), QStringLiteral("C"),
                                        QStringLiteral("O"), QStringLiteral("O")};
        QCOMPARE(fields.size(), expectedNames.size());
        for (int i = 0; i < fields.size(); ++i) {
            // Each entry of "fields" is a [name, type] pair.
            QCOMPARE(fields.at(i).toArray().at(0).toString(), expectedNames.at(i));
            QCOMPARE(fields.at(i).toArray().at(1).toString(), expectedTypes.at(i));
        }
        const QJsonArray rows = dump.value(u"rows").toArray();
        QCOMPARE(rows.size(), typedRows().size());
        for (int r = 0; r < rows.size(); ++r) {
            const TypedRow &e = typedRows().at(r);
            const QJsonArray row = rows.at(r).toArray();
            // A null date-time is JSON null; valid ones are compared as ISO text with
            // milliseconds.
            if (e.t.isValid())
                QCOMPARE(row.at(0).toObject().value(u"t").toString(), e.t.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"));
            else
                QVERIFY(row.at(0).isNull());
            // Floats are compared as Python repr text, so the check is exact to the bit and NaN
            // matches "nan".
            QCOMPARE(row.at(1).toObject().value(u"f").toString(), pyRepr(e.f));
            QCOMPARE(row.at(2).toObject().value(u"i").toInteger(), qint64(e.i));
            QCOMPARE(row.at(3).toObject().value(u"s").toString(), e.s);
            QCOMPARE(row.at(4).toObject().value(u"f").toString(), pyRepr(e.f * 2));
        }
    }

    void deletedRowGivesWayToTheFollowingRow()
    {
        const QString path = dir_.filePath(QStringLiteral("del.dbf"));
        writeTypedTable(path);
        DbfTable t;
        t.open(path);
        // Row numbers count from 0, so this deletes the second row.
        t.goToRow(1);
        t.deleteRow();
        QCOMPARE(t.rowNumber(), 1);
        QCOMPARE(t.asInteger(2), typedRows().at(2).i);   // the following row is current
        t.last();
        t.deleteRow();   // the last row: the new last row is current, end reached
        QVERIFY(t.eof());
        QCOMPARE(t.asInteger(2), typedRows().at(4).i);
        // Worked number: 6 rows minus the 2 deleted leave 4.
        QCOMPARE(t.rowCount(), typedRows().size() - 2);

        // A reopened handle and dbfread see the same rows.
        DbfTable again;
        again.open(path, DbfTable::OpenMode::ReadOnly);
        QList<qint32> seen;
        for (again.first(); !again.eof(); again.next())
            seen.append(again.asInteger(2));
        // Rows 1 and 5 are gone, and the rest keep storage order.
        QCOMPARE(seen, (QList<qint32>{typedRows().at(0).i, typedRows().at(2).i, typedRows().at(3).i, typedRows().at(4).i}));
        QString why;
        bool available = false;
        const QJsonObject dump = testing::readWithDbfread(path, &why, &available);
        if (available)
            QCOMPARE(dump.value(u"rows").toArray().size(), 4);

        // Appending after deletions keeps the deleted rows away.
        t.append();
        t.setInteger(2, 4242);
        t.post();
        // The 4 remaining rows plus the appended one make 5.
        QCOMPARE(t.rowCount(), 5);
        t.last();
        QCOMPARE(t.asInteger(2), 4242);
    }

    void rowMarkedDeletedByAnotherProgramStaysHidden()
    {
        // Another program marks rows with '*' and leaves our header's flag alone.
        const QString path = dir_.filePath(QStringLiteral("foreignmark.dbf"));
        writeTypedTable(path);
        // hasDeleted is false, so a reader cannot learn of the marks from the header.
        const DbfHeader header = DbfHeader::parse(readFile(path), path);
        QVERIFY(!header.hasDeleted);
        // Worked number: the flag byte of physical row p is at headerLength + p × recordLength,
        // the first byte of that record.
        const auto markDeleted = [&](qint64 physical) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(header.headerLength + physical * header.recordLength));
            QCOMPARE(f.write("*", 1), 1);
        };
        const auto seen = [](DbfTable &t) {
            QList<qint32> values;
            for (t.first(); !t.eof(); t.next())
                values.append(t.asInteger(2));
            return values;
        };

        // A table that has no mark when it is opened, then rows appended and one of them marked.
        DbfTable viewer;
        viewer.open(path, DbfTable::OpenMode::ReadOnly);
        QCOMPARE(viewer.rowCount(), typedRows().size());
        DbfTable writer;
        writer.open(path);
        for (qint32 v : {101, 102}) {
            writer.append();
            writer.setInteger(2, v);
            writer.post();
        }
        // Physical row 6 is the first appended row, 101. After refresh the viewer counts 6 + 2 − 1
        // = 7 rows and ends on 102.
        markDeleted(typedRows().size());
        viewer.refresh();
        QCOMPARE(viewer.rowCount(), typedRows().size() + 1);
        viewer.last();
        QCOMPARE(viewer.asInteger(2), 102);

        // Opened again with an old row marked: neither row is shown, not even in bulk reads.
        markDeleted(1);
        DbfTable again;
        again.open(path, DbfTable::OpenMode::ReadOnly);
        QList<qint32> expected;
        for (int i = 0; i < typedRows().size(); ++i)
            if (i != 1)
                expected.append(typedRows().at(i).i);
        expected.append(102);
        QCOMPARE(seen(again), expected);
        QByteArray records;
        // readRecords copies up to 100 records from row 0 into one buffer, recordLength bytes
        // each, and returns how many it copied. The flag byte of every copied record must not be
        // '*'.
        QCOMPARE(again.readRecords(0, 100, records), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY(records.at(qsizetype(i) * again.recordLength()) != '*');
    }

    void indexOrdersAscendingAndRefusesADuplicateKey()
    {
        const QString path = dir_.filePath(QStringLiteral("temp20.dbf"));
        // The index IKEY covers KEY; the duplicate below shows that it refuses a second equal key.
        DbfTable::create(path, {FieldDef::floatField(QStringLiteral("V")), FieldDef::integerField(QStringLiteral("KEY"))},
                         IndexDef{QStringLiteral("IKEY"), QStringLiteral("KEY"), true});
        DbfTable t;
        t.open(path);
        QCOMPARE(t.indexDef()->name, QStringLiteral("IKEY"));
        for (qint32 key : {5, -3, 900000, 0, 7}) {
            t.append();
            t.setInteger(1, key);
            t.setFloat(0, key * 1.5);
            t.post();
        }
        // Key 7 already exists, so post throws, and cancel drops the pending row, which keeps the
        // count at 5.
        t.append();
        t.setInteger(1, 7);
        QVERIFY_THROWS_EXCEPTION(TableError, t.post());
        t.cancel();
        QCOMPARE(t.rowCount(), 5);

        t.setIndex(QStringLiteral("IKEY"));
        QList<qint32> keys;
        for (t.first(); !t.eof(); t.next())
            keys.append(t.asInteger(1));
        QCOMPARE(keys, (QList<qint32>{-3, 0, 5, 7, 900000}));
        // A row appended under the index takes its place in the order.
        t.append();
        t.setInteger(1, 6);
        t.post();
        // Worked number: with 6 added the order is -3, 0, 5, 6, 7, 900000, so the new row stands
        // at number 3, counting from 0.
        QCOMPARE(t.rowNumber(), 3);
        // The bookmark brings back the same row after the move to the first row.
        const DbfTable::Bookmark mark = t.bookmark();
        t.first();
        t.goToBookmark(mark);
        QCOMPARE(t.asInteger(1), 6);
        // An empty name leaves the index, and rows return to the order they were stored in.
        t.setIndex(QString());
        t.last();
        QCOMPARE(t.asInteger(1), 6);   // storage order again

        // An unknown index name throws TableError.
        QVERIFY_THROWS_EXCEPTION(TableError, t.setIndex(QStringLiteral("NOSUCH")));
    }

    void refreshShowsRowsAppendedByAnotherHandle()
    {
        const QString path = dir_.filePath(QStringLiteral("shared.dbf"));
        writeTypedTable(path);
        DbfTable viewer;
        viewer.open(path, DbfTable::OpenMode::ReadOnly);
        viewer.goToRow(2);
        DbfTable writer;
        writer.open(path);
        writer.append();
        writer.setInteger(2, 777);
        writer.post();
        // Until refresh the viewer keeps the row count it read when it opened.
        QCOMPARE(viewer.rowCount(), typedRows().size());
        viewer.refresh();
        QCOMPARE(viewer.rowCount(), typedRows().size() + 1);
        QCOMPARE(viewer.rowNumber(), 2);   // the current row stays
        viewer.last();
        QCOMPARE(viewer.asInteger(2), 777);

        // Two writers: the second one's rows come after the first one's.
        DbfTable other;
        // This handle opens after writer's first row was posted, and its row must still come after
        // writer's next one.
        other.open(path);
        writer.append();
        writer.setInteger(2, 1);
        writer.post();
        other.append();
        other.setInteger(2, 2);
        other.post();
        viewer.refresh();
        viewer.last();
        QCOMPARE(viewer.asInteger(2), 2);
        viewer.prior();
        QCOMPARE(viewer.asInteger(2), 1);
    }

    void killedAppenderLosesAtMostTheRowBeingAppended()
    {
        const QString path = dir_.filePath(QStringLiteral("crash.dbf"));
        DbfTable::create(path, {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("V")),
                                FieldDef::integerField(QStringLiteral("N")), FieldDef::stringField(QStringLiteral("S"), 30)});
        QProcess child;
        // Runs this same executable with --append-child, which main sends to appendChild before
        // any QCoreApplication exists.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--append-child"), path});
        QVERIFY(child.waitForStarted(30000));
        qint64 reported = 0;
        QByteArray pending;
        // The loop reads until 3000 posted rows are reported. pending holds output across reads;
        // only text up to the last '\n' is parsed, its last line carries the latest count, and any
        // partial line waits for the next read.
        while (reported < 3000) {
            QVERIFY2(child.waitForReadyRead(60000), "the appending child stopped reporting");
            pending += child.readAllStandardOutput();
            const qsizetype nl = pending.lastIndexOf('\n');
            if (nl >= 0) {
                const QList<QByteArray> lines = pending.left(nl).split('\n');
                reported = lines.last().toLongLong();
                pending.remove(0, nl + 1);
            }
        }
        // kill stops the child without warning, possibly in the middle of writing a row.
        child.kill();
        QVERIFY(child.waitForFinished(30000));

        DbfTable t;
        t.open(path, DbfTable::OpenMode::ReadOnly);
        const qint64 rows = t.rowCount();
        // The file may hold more rows than were reported, because the child can post rows after
        // its last report was read.
        QVERIFY2(rows >= reported, qPrintable(QStringLiteral("%1 rows, %2 posted").arg(rows).arg(reported)));
        qint64 i = 0;
        // Every row must hold fillChildRow's values for its position, so no row is torn or out of
        // place.
        for (t.first(); !t.eof(); t.next(), ++i) {
            QCOMPARE(t.asInteger(2), qint32(i));
            QCOMPARE(t.asFloat(1), double(i) * 0.5);
            QCOMPARE(t.asString(3), QStringLiteral("row %1").arg(i));
            QCOMPARE(t.asDateTime(0), utc(2024, 1, 1, 0, 0, 0, 0).addSecs(i));
        }
        QCOMPARE(i, rows);

        QString why;
        bool available = false;
        const QJsonObject dump = testing::readWithDbfread(path, &why, &available);
        if (!available)
            QSKIP(qPrintable(QStringLiteral("dbfread check skipped: ") + why));
        const QJsonArray dumped = dump.value(u"rows").toArray();
        // dbfread reads up to the end mark: it may also show the one row written but not yet
        // counted when the child was killed.
        QVERIFY2(dumped.size() == rows || dumped.size() == rows + 1, qPrintable(QString::number(dumped.size())));
        for (qsizetype r = 0; r < dumped.size(); ++r)
            QCOMPARE(dumped.at(r).toArray().at(2).toObject().value(u"i").toInteger(), r);

        // Appending again puts the next row right after the counted ones.
        DbfTable writer;
        writer.open(path);
        writer.append();
        // The new row gets index rows, and dbfread's count of rows + 1 shows that it took the
        // place of any uncounted row.
        fillChildRow(writer, rows);
        writer.post();
        const QJsonObject after = testing::readWithDbfread(path, &why, &available);
        QCOMPARE(after.value(u"rows").toArray().size(), rows + 1);
    }

    void writeErrorRaisesAndKeepsPostedRows()
    {
        const QString path = dir_.filePath(QStringLiteral("full.dbf"));
        writeTypedTable(path);
        const qint64 size = QFileInfo(path).size();
        DbfTable t;
        t.open(path);
        const int recordLength = t.recordLength();

        // A file size limit stands in for a full disk: the third row does not fit.
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error instead, and the table must turn that error
        // into a TableError.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old;
        // Worked number: the limit leaves room for the current size plus two and a half records,
        // so two rows fit and the third needs a full record more.
        limit.rlim_cur = rlim_t(size + 2 * recordLength + recordLength / 2);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        int posted = 0;
        bool raised = false;
        try {
            for (int i = 0; i < 5; ++i) {
                t.append();
                t.setInteger(2, 100 + i);
                t.post();
                ++posted;
            }
        } catch (const TableError &e) {
            raised = true;
            QVERIFY(!e.message().isEmpty());
        }
        // The limit and the signal are restored before any check, because a failing check returns
        // from the function and would leave them in force.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        QVERIFY(raised);
        QCOMPARE(posted, 2);

        DbfTable check;
        check.open(path, DbfTable::OpenMode::ReadOnly);
        // The six typed rows plus the two posted ones; 101 is the last one posted.
        QCOMPARE(check.rowCount(), typedRows().size() + 2);
        check.last();
        QCOMPARE(check.asInteger(2), 101);
        QString why;
        bool available = false;
        const QJsonObject dump = testing::readWithDbfread(path, &why, &available);
        if (available)
            QCOMPARE(dump.value(u"rows").toArray().size(), typedRows().size() + 2);
    }

    void malformedTableOpensWithErrorOrIntactRows_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("expectedRows");   // -1: opening fails with a TableError
        QTest::newRow("header cut short") << 0 << -1;
        QTest::newRow("file ends inside the field descriptors") << 1 << -1;
        QTest::newRow("header counts more rows than the file holds") << 2 << 6;
        QTest::newRow("file ends inside a row") << 3 << 4;
        QTest::newRow("integer field of width 7") << 4 << -1;
        QTest::newRow("fields longer than the record") << 5 << -1;
        QTest::newRow("no field descriptors") << 6 << -1;
        QTest::newRow("row written but not counted") << 7 << 6;
        QTest::newRow("zero record length") << 8 << -1;
        QTest::newRow("empty file") << 9 << -1;
    }

    void malformedTableOpensWithErrorOrIntactRows()
    {
        QFETCH(int, damage);
        QFETCH(int, expectedRows);
        const QString path = dir_.filePath(QStringLiteral("bad.dbf"));
        writeTypedTable(path);
        QByteArray bytes = readFile(path);
        QVERIFY(bytes.size() > 32);
        // The header and record lengths are read from the intact file, little-endian at bytes 8
        // and 10, to place the damage.
        const int headerLength = quint8(bytes.at(8)) | quint8(bytes.at(9)) << 8;
        const int recordLength = quint8(bytes.at(10)) | quint8(bytes.at(11)) << 8;
        switch (damage) {
        // 20 bytes are shorter than the 32-byte header, and 32 + 40 ends inside the second field
        // descriptor.
        case 0: bytes.truncate(20); break;
        case 1: bytes.truncate(32 + 40); break;
        // The header counts 1000 rows, but only the 6 that are present are read.
        case 2: qToLittleEndian<quint32>(1000, bytes.data() + 4); break;
        // The cut falls in the middle of the fifth record, which leaves 4 whole rows.
        case 3: bytes.truncate(headerLength + 4 * recordLength + recordLength / 2); break;
        // Byte 16 of the third descriptor is the length of the Integer field.
        case 4: bytes[32 + 2 * 32 + 16] = 7; break;
        // The record length becomes 5 bytes shorter than its fields need.
        case 5: qToLittleEndian<quint16>(quint16(recordLength - 5), bytes.data() + 10); break;
        // 0x0D where the first descriptor begins ends the descriptor list before any field.
        case 6: bytes[32] = 0x0D; break;
        case 7:
            // Drops the last byte and appends a copy of the first record plus 0x1A. The header
            // does not count the extra row, so 6 rows are read.
            bytes.chop(1);
            bytes += bytes.mid(headerLength, recordLength) + char(0x1A);
            break;
        case 8: qToLittleEndian<quint16>(0, bytes.data() + 10); break;
        case 9: bytes.clear(); break;
        }
        writeFile(path, bytes);
        DbfTable t;
        if (expectedRows < 0) {
            try {
                t.open(path, DbfTable::OpenMode::ReadOnly);
                QFAIL("a malformed table opened");
            } catch (const TableError &e) {
                // The error names the table's path.
                QVERIFY(e.message().contains(path));
            }
            // A failed open leaves the handle closed.
            QVERIFY(!t.isOpen());
            return;
        }
        t.open(path, DbfTable::OpenMode::ReadOnly);
        QCOMPARE(t.rowCount(), expectedRows);
        qint64 i = 0;
        for (t.first(); !t.eof(); t.next(), ++i)
            QCOMPARE(t.asInteger(2), typedRows().at(i).i);
        QCOMPARE(i, expectedRows);
    }

    void damagedHeadersNeverCrashTheReader()
    {
        // Random damage to the header and field descriptors (seeded, so a failure repeats):
        // every table either opens and reads, or raises a TableError.
        const QString good = dir_.filePath(QStringLiteral("good.dbf"));
        writeTypedTable(good);
        const QByteArray original = readFile(good);
        QVERIFY(original.size() > 32);
        const int headerLength = quint8(original.at(8)) | quint8(original.at(9)) << 8;
        // Seed 7 makes every run damage the same bytes.
        QRandomGenerator rng(7);
        const QString path = dir_.filePath(QStringLiteral("damaged.dbf"));
        int opened = 0;
        for (int round = 0; round < 1500; ++round) {
            QByteArray bytes = original;
            // Overwrites 1 to 4 random bytes within the header length with random values, and
            // every tenth round also cuts the file at a random length.
            const int flips = 1 + int(rng.bounded(4));
            for (int k = 0; k < flips; ++k)
                bytes[int(rng.bounded(headerLength))] = char(rng.bounded(256));
            if (round % 10 == 0)
                bytes.truncate(int(rng.bounded(int(bytes.size()))));
            writeFile(path, bytes);
            try {
                DbfTable t;
                t.open(path, DbfTable::OpenMode::ReadOnly);
                // Reading every field of every row and one bulk read must either succeed or raise
                // TableError; a crash ends the whole run.
                for (t.first(); !t.eof(); t.next())
                    for (int f = 0; f < t.fieldCount(); ++f) {
                        t.asString(f);
                        t.value(f);
                    }
                QByteArray records;
                t.readRecords(0, 100, records);
                ++opened;
            } catch (const TableError &) {
            }
        }
        // At least one damaged table must open, so the loop does more than check refusals.
        QVERIFY(opened > 0);
    }

    void tableOfAnotherProgramReadsCommonTypes()
    {
        const QString path = dir_.filePath(QStringLiteral("foreign.dbf"));
        writeFile(path, foreignDbase3());
        DbfTable t;
        t.open(path, DbfTable::OpenMode::ReadOnly);
        QCOMPARE(t.fieldCount(), 6);
        QCOMPARE(t.field(1).type, FieldType::Numeric);
        QCOMPARE(t.field(4).type, FieldType::Date);
        QCOMPARE(t.field(5).type, FieldType::Logical);
        QCOMPARE(t.rowCount(), 3);   // the row marked deleted is not shown
        // Trailing spaces are trimmed, and the text is read in the code page of the 0xC8 mark.
        QCOMPARE(t.asString(0), QStringLiteral("Měřidlo 1"));
        QCOMPARE(t.asInteger(1), 42);
        // Numeric text such as "-12.500" and "0.1250" reads as exact doubles.
        QCOMPARE(t.asFloat(2), -12.5);
        QCOMPARE(t.asFloat(3), 0.125);
        QCOMPARE(t.asDateTime(4).date(), QDate(2024, 2, 29));
        QCOMPARE(t.value(5), QVariant(true));
        t.next();
        // The second shown row is the blank one: its N, D and '?' L fields are null.
        QVERIFY(t.isNull(1));
        QVERIFY(t.isNull(4));
        QVERIFY(t.isNull(5));
        t.next();
        // The row marked '*' is skipped, so "posledni" comes next.
        QCOMPARE(t.asString(0), QStringLiteral("posledni"));
        QCOMPARE(t.asFloat(2), 1234.567);
        QCOMPARE(t.asFloat(3), -2.5);
        // The lower-case 'n' reads as false.
        QCOMPARE(t.value(5), QVariant(false));
        t.next();
        QVERIFY(t.eof());
    }

    // Tables of DOS programs carry their code page in byte 29; their texts are read in it and
    // what is written into them goes back in it.
    void dosCodePageTablesReadByTheirMark_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePage");
        QTest::newRow("0x64 852") << 0x64 << QByteArray("M\xd8\xfdidlo \x9f" "erpadla") << QStringLiteral("Měřidlo čerpadla") << 852;
        QTest::newRow("0x01 437") << 0x01 << QByteArray("Gr\x94\xe1" "e M\x81ller") << QStringLiteral("Größe Müller") << 437;
        QTest::newRow("0x02 850") << 0x02 << QByteArray("\xa5" "and\xa3 \x9bre") << QStringLiteral("Ñandú øre") << 850;
        QTest::newRow("0x65 866") << 0x65 << QByteArray("\x91\xe7\xf1\xe2\xe7\xa8\xaa \xa3\xa0\xa7\xa0") << QStringLiteral("Счётчик газа") << 866;
        QTest::newRow("0xC8 1250") << 0xC8 << QByteArray("M\xec\xf8idlo \xe8" "erpadla") << QStringLiteral("Měřidlo čerpadla") << 1250;
    }

    void dosCodePageTablesReadByTheirMark()
    {
        QFETCH(int, mark);
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(int, codePage);
        // dBASE III: one character field of 20, one row.
        QByteArray h(32, '\0');
        h[0] = 0x03;
        h[1] = 124; h[2] = 5; h[3] = 6;
        qToLittleEndian<quint32>(1, h.data() + 4);
        // Worked number: the header length is 32 + 32 + 1 = 65, and the record length is 21, the
        // flag byte plus the 20-character field.
        qToLittleEndian<quint16>(quint16(32 + 32 + 1), h.data() + 8);
        qToLittleEndian<quint16>(21, h.data() + 10);
        // Byte 29 carries the mark that selects the row's code page.
        h[29] = char(mark);
        QByteArray d(32, '\0');
        memcpy(d.data(), "NAZEV", 5);
        d[11] = 'C';
        d[16] = 20;
        // The single descriptor is followed by '\r', then one row with a blank flag and the stored
        // bytes padded to 20, then the end mark.
        h += d + '\r' + ' ' + stored + QByteArray(20 - stored.size(), ' ') + char(0x1A);
        const QString path = dir_.filePath(QStringLiteral("dos.dbf"));
        writeFile(path, h);
        DbfTable t;
        // The table is opened for writing so that setString must encode in the same code page as
        // the reading.
        t.open(path);
        QCOMPARE(t.codePage(), codePage);
        QCOMPARE(t.asString(0), text);
        t.append();
        t.setString(0, text);
        t.post();
        t.close();
        // Worked number: the appended row starts at 65 + 21 = 86, and + 1 skips its flag byte, so
        // its text must come back as the same bytes.
        QCOMPARE(readFile(path).mid(65 + 21 + 1, stored.size()), stored);
    }

    void paradoxTableReadsReadOnly()
    {
        const QString path = QStringLiteral(ELVOR_TEST_DATA "/paradox/tabulka.db");
        DbfTable t;
        // The Paradox table opens with the default mode but comes out read-only, so append throws.
        t.open(path);
        QVERIFY(t.isReadOnly());
        QCOMPARE(t.fieldCount(), 4);
        QCOMPARE(t.field(0).name, QStringLiteral("Nazev"));
        QCOMPARE(t.rowCount(), 3);
        int r = 0;
        // Row r holds "radek r", 10r − 5, r × 0.25 and 1 + r March 2024.
        for (t.first(); !t.eof(); t.next(), ++r) {
            QCOMPARE(t.asString(0), QStringLiteral("radek %1").arg(r));
            QCOMPARE(t.asInteger(1), 10 * r - 5);
            QCOMPARE(t.asFloat(2), r * 0.25);
            QCOMPARE(t.asDateTime(3).date(), QDate(2024, 3, 1 + r));
        }
        QCOMPARE(r, 3);
        QVERIFY_THROWS_EXCEPTION(TableError, t.append());
    }

    void createRefusesBadDefinitions_data()
    {
        QTest::addColumn<QVector<FieldDef>>("fields");
        // Refused definitions: no fields, a name repeated in another letter case, string widths 0
        // and 255, and an empty name.
        QTest::newRow("no fields") << QVector<FieldDef>{};
        QTest::newRow("same name twice, other case") << QVector<FieldDef>{FieldDef::floatField(QStringLiteral("A")), FieldDef::floatField(QStringLiteral("a"))};
        QTest::newRow("string of 0 characters") << QVector<FieldDef>{FieldDef::stringField(QStringLiteral("S"), 0)};
        QTest::newRow("string of 255 characters") << QVector<FieldDef>{FieldDef::stringField(QStringLiteral("S"), 255)};
        QTest::newRow("empty name") << QVector<FieldDef>{FieldDef::floatField(QString())};
    }

    void createRefusesBadDefinitions()
    {
        QFETCH(QVector<FieldDef>, fields);
        const QString path = dir_.filePath(QStringLiteral("refused.dbf"));
        QVERIFY_THROWS_EXCEPTION(TableError, DbfTable::create(path, fields));
        // The refusal comes before any file exists at the path.
        QVERIFY(!QFile::exists(path));
    }

    void createReplacesAnExistingTable()
    {
        const QString path = dir_.filePath(QStringLiteral("again.dbf"));
        writeTypedTable(path);
        // create over an existing path leaves an empty table with one field in its place.
        DbfTable::create(path, {FieldDef::integerField(QStringLiteral("ONLY"))});
        DbfTable t;
        t.open(path);
        QCOMPARE(t.fieldCount(), 1);
        QCOMPARE(t.rowCount(), 0);
        // An empty table is at bof and eof at once.
        QVERIFY(t.eof() && t.bof());
        DbfTable::deleteTable(path);
        QVERIFY(!QFile::exists(path));
        // Once deleteTable has removed the file, opening it throws.
        QVERIFY_THROWS_EXCEPTION(TableError, t.open(path));
    }

private:
    QTemporaryDir dir_;
};

int main(int argc, char *argv[])
{
    // The child mode is checked first, before QCoreApplication and Qt Test take the arguments, and
    // appendChild then loops until the process is killed.
    if (argc == 3 && qstrcmp(argv[1], "--append-child") == 0)
        return appendChild(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestDbfTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbftable.moc"
