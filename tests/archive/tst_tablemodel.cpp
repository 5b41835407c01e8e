/*
 * Tests TableModel over archive tables: column titles from the label file, cell text and
 * alignment, reading large tables on demand, refresh after rows are appended, the edit cycle of
 * startEdit, setData or setEditText, then postEdit or cancelEdit, and deletion of rows by period.
 * writeTimes builds a four-field table whose STATUS integer equals the row index, so remaining can
 * show which rows are left after an operation. Tests share one QTemporaryDir member and reuse file
 * names, and each writeTimes call creates the table again through createLabelledTable.
 */
#include "archive/SampleTable.h"
#include "archive/TableMaintenance.h"
#include "archive/TableModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace elvor;

namespace {

// UTC times within one month; the optional milliseconds let tests place rows exactly on or beside
// a bound.
QDateTime at(int day, int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s, ms), Qt::UTC);
}

// CAS_ELVOR, a float, an integer, a string; one row per time.
void writeTimes(const QString &path, const QList<QDateTime> &times)
{
    createLabelledTable(path,
                        {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("Qn1__m3_h_")),
                         FieldDef::integerField(QStringLiteral("STATUS")), FieldDef::stringField(QStringLiteral("POZN"), 10)},
                        {{QStringLiteral("CAS_ELVOR"), QStringLiteral("ignored for field 0")},
                         {QStringLiteral("Qn1__m3_h_"), QStringLiteral("Qn1 (m3/h)")}});
    // Row i gets float 1/3 + i, STATUS i and text "r<i>", so every row can be identified.
    DbfTable t;
    t.open(path);
    int i = 0;
    for (const QDateTime &time : times) {
        t.append();
        t.setDateTime(0, time);
        t.setFloat(1, 1.0 / 3.0 + i);
        t.setInteger(2, i);
        t.setString(3, QStringLiteral("r%1").arg(i));
        t.post();
        ++i;
    }
}

// A missing file reads as an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first 32 bytes are the fixed dBase header: version, last update date, record count and
// sizes.
QByteArray readHead(const QString &path)
{
    return readAll(path).left(32);
}

// STATUS values of the rows still in the file, read-only and in file order; rows deleted by
// another writer do not appear.
QList<qint32> remaining(const QString &path)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    QList<qint32> out;
    for (t.first(); !t.eof(); t.next())
        out.append(t.asInteger(2));
    return out;
}

} // namespace

class TestTableModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fails each test early if the shared temporary directory could not be created.
    void init() { QVERIFY(dir_.isValid()); }

    void titlesComeFromTheLabelFile()
    {
        const QString path = dir_.filePath(QStringLiteral("t.dbf"));
        writeTimes(path, {at(1, 0, 0, 0)});
        TableModel model;
        model.openTable(path);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datum a čas"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qn1 (m3/h)"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("STATUS"));   // no key: the name
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(model.timeField(), 0);
        // Without the .lbg, reopening makes titles fall back to field names.
        QFile::remove(dir_.filePath(QStringLiteral("t.lbg")));
        model.openTable(path);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qn1__m3_h_"));
        // Widths depend only on the field type, so the view can size columns before reading data.
        QCOMPARE(TableModel::columnWidth(FieldType::String), 140);
        QCOMPARE(TableModel::columnWidth(FieldType::Integer), 90);
        QCOMPARE(TableModel::columnWidth(FieldType::Float), 120);
    }

    void floatColumnsTakeFormatAndAlignment_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<char>("point");
        QTest::addColumn<QString>("text");
        // Both "default" and an empty format show 15 significant digits, with the decimal point
        // taken from TextForm.
        QTest::newRow("default") << QStringLiteral("default") << '.' << QStringLiteral("0.333333333333333");
        QTest::newRow("default, decimal comma") << QString() << ',' << QStringLiteral("0,333333333333333");
        QTest::newRow("0.0") << QStringLiteral("0.0") << '.' << QStringLiteral("0.3");
        QTest::newRow("0.00000") << QStringLiteral("0.00000") << ',' << QStringLiteral("0,33333");
        // Seventeen decimals show the stored binary value of 1/3, ending in 1.
        QTest::newRow("17 decimals") << QStringLiteral("0.00000000000000000") << '.' << QStringLiteral("0.33333333333333331");
    }

    void floatColumnsTakeFormatAndAlignment()
    {
        QFETCH(QString, format);
        QFETCH(char, point);
        QFETCH(QString, text);
        const QString path = dir_.filePath(QStringLiteral("t.dbf"));
        writeTimes(path, {at(9, 7, 5, 3)});
        TableModel model;
        TextForm form;
        form.decimalPoint = point;
        model.setTextForm(form);
        model.openTable(path);
        // The format is set after opening and must still apply to cells read afterwards.
        model.setFloatFormat(format);
        QCOMPARE(model.data(model.index(0, 1)).toString(), text);
        // Date-times are shown as day.month.year hours:minutes:seconds with leading zeros.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("09.03.2024 07:05:03"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("0"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("r0"));
        // Alignment is compared only on the horizontal mask, as the role may also carry a vertical
        // flag.
        for (int a : {TableModel::AlignLeft, TableModel::AlignRight, TableModel::AlignCenter}) {
            model.setFloatAlignment(a);
            const auto align = Qt::Alignment(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt());
            const Qt::Alignment expected = a == TableModel::AlignLeft ? Qt::AlignLeft : a == TableModel::AlignRight ? Qt::AlignRight : Qt::AlignHCenter;
            QCOMPARE(align & Qt::AlignHorizontal_Mask, expected);
            // Other field types keep their alignment.
            QCOMPARE(Qt::Alignment(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        }
    }

    void largeTableRowsAreReadOnDemand()
    {
        const QString path = dir_.filePath(QStringLiteral("sample.dbf"));
        // 20000 rows is many times larger than one cached block, so far-apart rows force new
        // reads.
        writeSampleCollectionTable(path, 20000);
        TableModel model;
        model.openTable(path);
        QCOMPARE(model.rowCount(), 20000);
        QCOMPARE(model.columnCount(), 10);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qn1 (m3/h)"));
        // Far apart rows in any order, the same row again after the cache moved on.
        for (int row : {19999, 0, 12345, 256, 255, 19999, 7}) {
            // sampleRow recomputes the values written for that row; numberAt column 5 matches
            // values[4].
            const SampleRow expected = sampleRow(row);
            QCOMPARE(model.timeAt(row), expected.time);
            QCOMPARE(model.numberAt(row, 5), expected.values[4]);
            QCOMPARE(model.data(model.index(row, 9)).toString(), expected.operatingTime);
        }
        // A row past the end gives an invalid QVariant rather than stale cached data.
        QVERIFY(!model.data(model.index(20000, 0)).isValid());
    }

    void refreshShowsAppendedRows()
    {
        const QString path = dir_.filePath(QStringLiteral("t.dbf"));
        writeTimes(path, {at(1, 0, 0, 0), at(1, 0, 0, 1)});
        TableModel model;
        model.openTable(path);
        // rowsInserted carries parent, first and last; the appended row must start at index 2.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        {
            DbfTable writer;
            writer.open(path);
            writer.append();
            writer.setInteger(2, 99);
            writer.post();
        }
        model.data(model.index(1, 2));   // cached before the refresh
        model.refresh();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("99"));
    }

    void editedRowReachesTheFileOnlyWhenPosted()
    {
        const QString path = dir_.filePath(QStringLiteral("edit.dbf"));
        writeTimes(path, {at(1, 0, 0, 0), at(1, 0, 0, 1), at(1, 0, 0, 2)});
        {
            QFile f(path);   // last changed on 1 January 2001
            // Overwrites the last-update date bytes of the header so the check below can see
            // postEdit renew them.
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(1) && f.write("\x65\x01\x01", 3) == 3);
        }
        const QByteArray headerBefore = readHead(path);
        TableModel model;
        model.openTable(path);
        // No cell is editable until startEdit chooses a row.
        QVERIFY(!(model.flags(model.index(1, 2)) & Qt::ItemIsEditable));
        model.startEdit(1);
        QVERIFY(model.flags(model.index(1, 2)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));   // only the edited row

        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("42")));
        QVERIFY(model.setData(model.index(1, 3), QStringLiteral("nové")));
        // Date text in the displayed day.month.year form is parsed back into the time field.
        QVERIFY(model.setData(model.index(1, 0), QStringLiteral("2.3.2024 10:20:30")));
        // The float given back as the grid shows it for editing (15 digits) keeps its 17.
        QVERIFY(model.setData(model.index(1, 1), model.data(model.index(1, 1), Qt::EditRole)));
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("42"));   // shown at once
        QCOMPARE(remaining(path), (QList<qint32>{0, 1, 2}));                       // not yet in the file

        // Rows appended meanwhile by the data collection stay counted.
        {
            DbfTable writer;
            writer.open(path);
            writer.append();
            writer.setInteger(2, 3);
            writer.post();
        }
        // postEdit writes the row and updates the header without losing the row appended
        // meanwhile.
        model.postEdit();
        QVERIFY(!model.isEditing());
        QCOMPARE(remaining(path), (QList<qint32>{0, 42, 2, 3}));
        DbfTable t;
        t.open(path, DbfTable::OpenMode::ReadOnly);
        t.goToRow(1);
        // Exact equality shows the 15-digit edit text did not replace the stored 17-digit value.
        QCOMPARE(t.asFloat(1), 1.0 / 3.0 + 1);
        QCOMPARE(t.asString(3), QStringLiteral("nové"));
        QCOMPARE(t.asDateTime(0), at(2, 10, 20, 30));
        const QByteArray header = readHead(path);
        // The record count at header offset 4 is 4, the appended row included.
        QCOMPARE(qFromLittleEndian<quint32>(header.constData() + 4), 4u);
        const QDate today = QDate::currentDate();
        // The update date is today, with the year stored as years since 1900.
        const char date[] = {char(today.year() - 1900), char(today.month()), char(today.day())};
        QCOMPARE(header.mid(1, 3), QByteArray(date, 3));
        // Everything after the count and date is unchanged.
        QCOMPARE(header.mid(8), headerBefore.mid(8));
    }

    void refusedValueIsToldAndChangesNothing()
    {
        const QString path = dir_.filePath(QStringLiteral("refused.dbf"));
        writeTimes(path, {at(1, 0, 0, 0), at(1, 0, 0, 1)});
        TableModel model;
        model.openTable(path);
        model.startEdit(0);
        QSignalSpy refused(&model, &TableModel::editRefused);
        // "1.5" is not an integer, so setData returns false and emits editRefused once with a
        // message naming STATUS.
        QVERIFY(!model.setData(model.index(0, 2), QStringLiteral("1.5")));
        QCOMPARE(refused.size(), 1);
        QVERIFY(refused.first().first().toString().contains(u"STATUS"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("0"));
        // setEditText reports an impossible date by throwing, and the edit stays open.
        QVERIFY_THROWS_EXCEPTION(TableError, model.setEditText(0, QStringLiteral("31.2.2024")));
        QVERIFY(model.isEditing());
        model.postEdit();
        QCOMPARE(remaining(path), (QList<qint32>{0, 1}));
    }

    void rowDeletedMeanwhileIsNotOverwritten()
    {
        const QString path = dir_.filePath(QStringLiteral("gone.dbf"));
        writeTimes(path, {at(1, 0, 0, 0), at(1, 0, 0, 1), at(1, 0, 0, 2)});
        TableModel model;
        model.openTable(path);
        model.startEdit(1);
        // Field 2 is STATUS; the edit targets row 1, which another writer then deletes.
        model.setEditText(2, QStringLiteral("7"));
        {
            DbfTable other;
            other.open(path);
            other.goToRow(1);
            other.deleteRow();
        }
        // postEdit throws instead of writing over the row that now sits at that position.
        QVERIFY_THROWS_EXCEPTION(TableError, model.postEdit());
        QVERIFY(model.isEditing());   // the user sees the change and can cancel it
        QCOMPARE(remaining(path), (QList<qint32>{0, 2}));
        model.cancelEdit();
        QVERIFY(!model.isEditing());
    }

    // Cancelling must restore the shown value and leave every byte of the file unchanged.
    void cancelledEditLeavesRowAndFileAsTheyWere()
    {
        const QString path = dir_.filePath(QStringLiteral("cancel.dbf"));
        writeTimes(path, {at(1, 0, 0, 0), at(1, 0, 0, 1)});
        const QByteArray before = readAll(path);
        TableModel model;
        model.openTable(path);
        model.startEdit(1);
        model.setEditText(2, QStringLiteral("55"));
        model.cancelEdit();
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("1"));
        QVERIFY(!(model.flags(model.index(1, 2)) & Qt::ItemIsEditable));
        QCOMPARE(readAll(path), before);
    }

    void paradoxTableCannotBeEdited()
    {
        TableModel model;
        // The .db table opens for viewing, but editing is refused.
        model.openTable(QStringLiteral(ELVOR_TEST_DATA "/paradox/tabulka.db"));
        QVERIFY_THROWS_EXCEPTION(TableError, model.startEdit(0));
        QVERIFY(!model.isEditing());
    }

    void deletionByPeriodIncludesBothBounds_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QList<qint32>>("left");
        // Rows hold times at 23:59:59.999 on day 1, 00:00 on day 2, 12:00 and 23:59:59.999 on day
        // 3, none, then 00:00 on day 4; bounds exactly on rows 1 and 3 delete rows 1 to 3.
        QTest::newRow("bounds inclusive") << at(2, 0, 0, 0) << at(3, 23, 59, 59, 999) << QList<qint32>{0, 4, 5};
        QTest::newRow("a millisecond inside each bound")
            << at(2, 0, 0, 0, 1) << at(3, 23, 59, 59, 998) << QList<qint32>{0, 1, 3, 4, 5};
        // Equal bounds delete only the row at that instant, row 2.
        QTest::newRow("start equals end: that instant") << at(3, 12, 0, 0) << at(3, 12, 0, 0) << QList<qint32>{0, 1, 3, 4, 5};
        QTest::newRow("end before start: nothing") << at(4, 0, 0, 0) << at(1, 0, 0, 0) << QList<qint32>{0, 1, 2, 3, 4, 5};
        // A period covering every time leaves only row 4, which has no time.
        QTest::newRow("everything with a time") << at(1, 0, 0, 0) << at(31, 0, 0, 0) << QList<qint32>{4};
    }

    void deletionByPeriodIncludesBothBounds()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QList<qint32>, left);
        const QString path = dir_.filePath(QStringLiteral("t.dbf"));
        // Row 4 has no time: a period never deletes it.
        writeTimes(path, {at(1, 23, 59, 59, 999), at(2, 0, 0, 0), at(3, 12, 0, 0), at(3, 23, 59, 59, 999), QDateTime(),
                          at(4, 0, 0, 0)});
        TableModel model;
        model.openTable(path);
        qint64 lastDone = -1;
        // The progress callback receives rows done; its last value 6 shows every row was examined.
        const qint64 deleted = model.deletePeriod(start, end, [&lastDone](qint64 done, qint64) { lastDone = done; });
        QCOMPARE(deleted, 6 - left.size());
        QCOMPARE(lastDone, 6);
        QCOMPARE(model.rowCount(), int(left.size()));
        QCOMPARE(remaining(path), left);
    }

    void periodWithLocalTimesComparesWallClock()
    {
        // Bounds from the period dialog are local times; the table holds wall-clock times.
        const QString path = dir_.filePath(QStringLiteral("t.dbf"));
        writeTimes(path, {at(2, 10, 0, 0), at(2, 11, 0, 0)});
        DbfTable t;
        t.open(path);
        // The bounds carry no zone, yet 11:00 matches the row stored as 11:00 UTC, so comparison
        // is on the clock time alone.
        const qint64 n = deleteRowsInPeriod(t, QDateTime(QDate(2024, 3, 2), QTime(11, 0)), QDateTime(QDate(2024, 3, 2), QTime(11, 0)));
        QCOMPARE(n, 1);
        QCOMPARE(remaining(path), QList<qint32>{0});
    }

    void wholeTablePeriodDeletesTheFile()
    {
        const QString path = dir_.filePath(QStringLiteral("t.dbf"));
        writeTimes(path, {at(1, 0, 0, 0)});
        TableModel model;
        model.openTable(path);
        // Two null bounds mean the whole table, and deletePeriod then removes the file and closes
        // the model.
        QVERIFY(isWholeTablePeriod(QDateTime(), QDateTime()));
        model.deletePeriod(QDateTime(), QDateTime());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!model.isOpen());
        QCOMPARE(model.rowCount(), 0);
    }

    void tableWithoutTimeCannotBeMaintained()
    {
        const QString path = dir_.filePath(QStringLiteral("nt.dbf"));
        DbfTable::create(path, {FieldDef::floatField(QStringLiteral("A")), FieldDef::integerField(QStringLiteral("B"))});
        DbfTable t;
        t.open(path);
        // With no date-time field the time field index is -1, and deletion by period throws
        // TableError.
        QCOMPARE(timeFieldOf(t), -1);
        QVERIFY_THROWS_EXCEPTION(TableError, deleteRowsInPeriod(t, at(1, 0, 0, 0), at(2, 0, 0, 0)));
        // Without CAS_ELVOR in field 0 the last date-time field is the time field.
        const QString other = dir_.filePath(QStringLiteral("two.dbf"));
        DbfTable::create(other, {FieldDef::dateTimeField(QStringLiteral("A")), FieldDef::floatField(QStringLiteral("B")),
                                 FieldDef::dateTimeField(QStringLiteral("C"))});
        DbfTable o;
        o.open(other);
        QCOMPARE(timeFieldOf(o), 2);
    }

private:
    // Shared by every test; files with the same name are created again by each test that uses
    // them.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestTableModel)
#include "tst_tablemodel.moc"
