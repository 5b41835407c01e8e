/*
 * Tests recording board-test samples from a simulated device into dBASE tables. One form is a main
 * table plus sums and instant tables named after it; the other is a single combined table with INI
 * view settings beside it. BoardTestReader::readNames supplies the names that define the fields,
 * and read supplies the samples, so both calls go to the same device. Rows are counted and field
 * names listed by reopening the files read-only.
 */
#include "archive/BoardTestLog.h"
#include "device/SumsReader.h"
#include "model/Sums.h"
#include "archive/dbf/DbfTable.h"
#include "base/IniFile.h"
#include "support/SimLink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

// Opens the table read-only and lists its field names in order.
QStringList fieldNames(const QString &path)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i)
        out << t.field(i).name;
    return out;
}

qint64 rows(const QString &path)
{
    DbfTable t;
    t.open(path, DbfTable::OpenMode::ReadOnly);
    return t.rowCount();
}

} // namespace

class TestBoardTestLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Checks the file names, the field counts, and that appending one sample adds a row to each of
    // the three tables.
    void threeTablesBesideTheChosenOne()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deska.dbf"));
        BoardTestReader reader(s.commands);
        const BoardTestNames names = reader.readNames(false);
        BoardTestTables tables(path, names);
        // The side tables take the chosen base name plus _sum and _ok, in the same folder.
        QCOMPARE(tables.sumsPath(), dir.filePath(QStringLiteral("deska_sum.dbf")));
        QCOMPARE(tables.instantPath(), dir.filePath(QStringLiteral("deska_ok.dbf")));
        const QStringList main = fieldNames(path);
        // The main table has 31 fields, from ELVOR to Item_29.
        QCOMPARE(main.size(), 31);
        QCOMPARE(main.first(), QStringLiteral("ELVOR"));
        QCOMPARE(main.last(), QStringLiteral("Item_29"));
        // Each side table has one field beyond its names.
        QCOMPARE(fieldNames(tables.sumsPath()).size(), names.sums.size() + 1);
        QCOMPARE(fieldNames(tables.instantPath()).size(), names.instant.size() + 1);
        // Two samples give two rows in every table.
        tables.append(reader.read(false));
        tables.append(reader.read(false));
        for (const QString &p : {path, tables.sumsPath(), tables.instantPath()})
            QCOMPARE(rows(p), 2);
        // An existing table is kept, rows and all.
        BoardTestTables again(path, names);
        // Building on an existing path does not recreate the table.
        QCOMPARE(rows(path), 2);
    }

    // An older device has no extended sums (it answers 17 for that format): the sums come in
    // the best format it has, the same values its sums view shows, instead of ending the test.
    void sumsOfADeviceWithoutExtendedFormat()
    {
        SimLink s(sim::Profile::Elvor20);
        s.bus->addDevice(0, sim::Profile::Elvor20);
        s.open();
        BoardTestReader reader(s.commands);
        const BoardTestSample sample = reader.read(false);
        // The reference values are read in format 2 through the sums reader and compared as
        // doubles.
        const QList<double> expected = sumValuesAsDoubles(readSumValues(s.commands, XSum, 2));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(sample.sums, expected);
    }

    void oneTableFields()
    {
        BoardTestNames n;
        n.system = QStringList{"a", "b"};
        n.sums = QStringList{"s"};
        n.instant = QStringList{"i", "j", "k"};
        n.userSums = QStringList{"u"};
        QStringList names;
        for (const FieldDef &f : BoardTestFile::fieldsFor(n))
            names << f.name;
        // Popis and ELVOR come first, then the SP_, SUMA_, OK_ and USRSUMA_ groups, each numbered
        // from 1.
        QCOMPARE(names, (QStringList{"Popis", "ELVOR", "SP_1", "SP_2", "SUMA_1", "OK_1", "OK_2", "OK_3", "USRSUMA_1"}));
    }

    void oneTableRowAndSettings()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("test.dbf"));
        BoardTestReader reader(s.commands);
        const BoardTestNames names = reader.readNames(true);
        BoardTestFile file(path, names);
        file.append(QStringLiteral("deska 7"), reader.read(true));
        QCOMPARE(rows(path), 1);
        BoardTestFile::ViewSettings v;
        v.description = QStringLiteral("a\nb");
        v.alignment = 2;
        v.format = 3;
        v.visible = {true, true, false, true};
        BoardTestFile::saveSettings(path, v);
        QCOMPARE(BoardTestFile::settingsPath(path), dir.filePath(QStringLiteral("test.ini")));
        // Loading with five expected flags when four were saved: the missing fifth comes back
        // true.
        const BoardTestFile::ViewSettings back = BoardTestFile::loadSettings(path, 5);
        // A line break cannot travel in an INI value.
        QCOMPARE(back.description, QStringLiteral("a b"));
        QCOMPARE(back.alignment, 2);
        QCOMPARE(back.format, 3);
        QCOMPARE(back.visible, (QList<bool>{true, true, false, true, true}));
        const IniFile ini(BoardTestFile::settingsPath(path));
        // Each flag is stored under A plus its zero-based index; flag 2, false, is stored as "0".
        QCOMPARE(ini.readString(QStringLiteral("visible"), QStringLiteral("A2")), QStringLiteral("0"));
    }

    void formats()
    {
        // There are 18 format texts. Format 2 is "0.00", so formatValue rounds 1.23456 to 1.23.
        QCOMPARE(BoardTestFile::formatTexts().size(), 18);
        QCOMPARE(BoardTestFile::formatTexts().at(2), QStringLiteral("0.00"));
        QCOMPARE(BoardTestFile::formatValue(1.23456, 2), QStringLiteral("1.23"));
    }
};

QTEST_GUILESS_MAIN(TestBoardTestLog)
#include "tst_boardtestlog.moc"
