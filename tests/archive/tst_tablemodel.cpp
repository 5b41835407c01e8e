#include "archive/SampleTable.h"
#include "archive/TableMaintenance.h"
#include "archive/TableModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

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
        QFile::remove(dir_.filePath(QStringLiteral("t.lbg")));
        model.openTable(path);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qn1__m3_h_"));
        QCOMPARE(TableModel::columnWidth(FieldType::String), 140);
        QCOMPARE(TableModel::columnWidth(FieldType::Integer), 90);
        QCOMPARE(TableModel::columnWidth(FieldType::Float), 120);
    }

    void floatColumnsTakeFormatAndAlignment_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<char>("point");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << QStringLiteral("default") << '.' << QStringLiteral("0.333333333333333");
        QTest::newRow("default, decimal comma") << QString() << ',' << QStringLiteral("0,333333333333333");
        QTest::newRow("0.0") << QStringLiteral("0.0") << '.' << QStringLiteral("0.3");
        QTest::newRow("0.00000") << QStringLiteral("0.00000") << ',' << QStringLiteral("0,33333");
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
        model.setFloatFormat(format);
        QCOMPARE(model.data(model.index(0, 1)).toString(), text);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("09.03.2024 07:05:03"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("0"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("r0"));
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
        writeSampleCollectionTable(path, 20000);
        TableModel model;
        model.openTable(path);
        QCOMPARE(model.rowCount(), 20000);
        QCOMPARE(model.columnCount(), 10);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qn1 (m3/h)"));
        // Far apart rows in any order, the same row again after the cache moved on.
        for (int row : {19999, 0, 12345, 256, 255, 19999, 7}) {
            const SampleRow expected = sampleRow(row);
            QCOMPARE(model.timeAt(row), expected.time);
            QCOMPARE(model.numberAt(row, 5), expected.values[4]);
            QCOMPARE(model.data(model.index(row, 9)).toString(), expected.operatingTime);
        }
        QVERIFY(!model.data(model.index(20000, 0)).isValid());
    }

    void refreshShowsAppendedRows()
    {
        const QString path = dir_.filePath(QStringLiteral("t.dbf"));
        writeTimes(path, {at(1, 0, 0, 0), at(1, 0, 0, 1)});
        TableModel model;
        model.openTable(path);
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

    void deletionByPeriodIncludesBothBounds_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QList<qint32>>("left");
        QTest::newRow("bounds inclusive") << at(2, 0, 0, 0) << at(3, 23, 59, 59, 999) << QList<qint32>{0, 4, 5};
        QTest::newRow("a millisecond inside each bound")
            << at(2, 0, 0, 0, 1) << at(3, 23, 59, 59, 998) << QList<qint32>{0, 1, 3, 4, 5};
        QTest::newRow("start equals end: that instant") << at(3, 12, 0, 0) << at(3, 12, 0, 0) << QList<qint32>{0, 1, 3, 4, 5};
        QTest::newRow("end before start: nothing") << at(4, 0, 0, 0) << at(1, 0, 0, 0) << QList<qint32>{0, 1, 2, 3, 4, 5};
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
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestTableModel)
#include "tst_tablemodel.moc"
