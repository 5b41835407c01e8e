/*
 * Tests the Paradox reading behind DbfTable::open. Good fixtures must export to the CSV files kept
 * beside them and give typed values for every field type. Copies of typy.db damaged byte by byte
 * must be refused with a TableError that names the file and a reason text. The layout constants
 * and little-endian helpers locate the header fields, block links and row counts that the damage
 * rows change, and the first test checks that typy.db still has that layout. Damaged copies and
 * CSV output go to a temporary folder.
 */
#include "archive/TableExport.h"
#include "archive/dbf/DbfTable.h"

#include "base/TextRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace elvor;

namespace {

QString fixture(const char *name)
{
    // ELVOR_TEST_DATA must be a string literal, since it is joined to "/paradox/" inside
    // QStringLiteral.
    return QStringLiteral(ELVOR_TEST_DATA "/paradox/") + QLatin1String(name);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which the damage data checks with good.isEmpty().
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The layout of typy.db, the fixture the damage is done to: 13 fields, records of 99 bytes,
// blocks of 3 KiB (30 records at most) after a 2 KiB header, 30 rows in block 1 and 30 in block 2.
constexpr int kHeaderSize = 0x800;
constexpr int kBlockSize = 0xC00;
constexpr int kFieldInfo = 0x78;

// Header and block fields are read and written as little-endian.
int u16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
void setU16(QByteArray &b, int at, int v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
void setU32(QByteArray &b, int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
// Blocks are numbered from 1 and follow the header, so block 1 starts at 0x800 and block 2 at
// 0x1400.
int blockAt(int block) { return kHeaderSize + (block - 1) * kBlockSize; }

// The start of a reason's text, before its first number.
QString reasonStart(const char *key)
{
    // The registered text is cut at its first '%', so a message with its numbers filled in still
    // contains this start.
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key)).section(u'%', 0, 0);
}

QString csvOf(const DbfTable &table, const QString &path)
{
    // Exported with ';' as the separator and read back as Latin-1, so the compare is byte for
    // byte.
    exportTableToCsv(table, path, ';');
    return QString::fromLatin1(readFile(path));
}

} // namespace

class TestParadoxReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(dir_.isValid()); }

    void fixtureLayoutIsTheOneTheDamageAssumes()
    {
        const QByteArray b = readFile(fixture("typy.db"));
        QCOMPARE(b.size(), kHeaderSize + 2 * kBlockSize);
        // Offset 0 holds the record size, 2 the header size, 5 the block size in KiB (3 here) and
        // 0x0E the first block.
        QCOMPARE(u16(b, 0), 99);
        QCOMPARE(u16(b, 2), kHeaderSize);
        QCOMPARE(int(b[5]) * 0x400, kBlockSize);
        QCOMPARE(u16(b, 0x0E), 1);                 // first block
        // Each block starts with the number of the next block, and 0 ends the chain.
        QCOMPARE(u16(b, blockAt(1)), 2);           // block 1 goes on to block 2
        QCOMPARE(u16(b, blockAt(2)), 0);           // which ends the chain
        // Offset 4 of a block holds the last record's offset: 29 * 99 = 2871, and 2871 / 99 + 1
        // gives 30 rows.
        QCOMPARE(u16(b, blockAt(1) + 4), 29 * 99); // 30 rows each
    }

    // The fixtures were written by another Paradox writer; the CSV files beside them hold
    // what the engine read from them with the reader it had before, except that blank long,
    // auto-increment and time fields (row 8 of typy.db) now read as 0 and empty instead of
    // -2147483648 and a time in January 1900.
    void tablesReadAsTheyAlwaysHave_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every type, two blocks, blanks, extremes, code page 1250")
            << fixture("typy.db") << fixture("typy.csv");
        QTest::newRow("code page 1251") << fixture("azbuka.db") << fixture("azbuka.csv");
        QTest::newRow("BCD with 0 to 32 decimals, signs, blanks") << fixture("bcd.db") << fixture("bcd.csv");
    }

    void tablesReadAsTheyAlwaysHave()
    {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        DbfTable t;
        t.open(table);
        // Paradox tables always open read-only.
        QVERIFY(t.isReadOnly());
        QCOMPARE(csvOf(t, dir_.filePath(QStringLiteral("out.csv"))), QString::fromLatin1(readFile(expected)));
    }

    void typedValuesOfEveryFieldType()
    {
        DbfTable t;
        t.open(fixture("typy.db"));
        QCOMPARE(t.rowCount(), 60);
        QCOMPARE(t.codePage(), 1250);
        const QList<FieldType> types{FieldType::String, FieldType::Integer, FieldType::Integer, FieldType::Integer,
                                     FieldType::Float, FieldType::Float, FieldType::Float, FieldType::Date,
                                     FieldType::DateTime, FieldType::DateTime, FieldType::Logical, FieldType::Memo,
                                     FieldType::Memo};
        QCOMPARE(t.fieldCount(), types.size());
        for (int f = 0; f < t.fieldCount(); ++f)
            QCOMPARE(t.field(f).type, types.at(f));
        // Row 3 holds the extremes: the largest short and long integers, 1e300 and a date in 2101.
        t.goToRow(3);
        QCOMPARE(t.asString(0), QStringLiteral("Příliš žluťoučký kůň"));
        QCOMPARE(t.asInteger(1), 32767);
        QCOMPARE(t.asInteger(2), 2147483647);
        QCOMPARE(t.asInteger(3), 4);
        QCOMPARE(t.asFloat(4), (3 - 30) * 12.3456);
        QCOMPARE(t.asFloat(5), 1e300);
        QCOMPARE(t.asFloat(6), -0.01);
        QCOMPARE(t.asDateTime(7).date(), QDate(2101, 1, 1));
        QCOMPARE(t.asDateTime(8).time(), QTime(3, 6, 9, 369));
        // The timestamp field reads back as a UTC date-time.
        QCOMPARE(t.asDateTime(9), QDateTime(QDate(2000, 4, 21), QTime(12, 0, 3, 702), Qt::UTC));
        QCOMPARE(t.value(10), QVariant(false));
        QVERIFY(t.isNull(11));
        t.goToRow(7);   // every field blank
        // Blank integer fields read 0, while blank date, time, timestamp and logical fields read
        // as null.
        for (int f : {1, 2, 3})
            QCOMPARE(t.asInteger(f), 0);
        for (int f : {7, 8, 9, 10})
            QVERIFY(t.isNull(f));
    }

    void emptyTableHasItsFieldsAndNoRows()
    {
        DbfTable t;
        t.open(fixture("prazdna.db"));
        QCOMPARE(t.fieldCount(), 2);
        QCOMPARE(t.field(1).name, QStringLiteral("Cislo"));
        QCOMPARE(t.rowCount(), 0);
        // With no rows, the table is at both ends at once.
        QVERIFY(t.eof() && t.bof());
    }

    void rowsFollowTheBlockChainNotTheFileOrder()
    {
        // The same rows with the two blocks swapped in the file: the chain starts at block 2.
        QByteArray b = readFile(fixture("typy.db"));
        const QByteArray first = b.mid(blockAt(1), kBlockSize);
        const QByteArray second = b.mid(blockAt(2), kBlockSize);
        b.replace(blockAt(1), kBlockSize, second);
        b.replace(blockAt(2), kBlockSize, first);
        // The header now starts at block 2, the former block 1, which links to block 1, the former
        // block 2, which ends the chain. The rows keep their order only if the reader follows the
        // links rather than the file order.
        setU16(b, 0x0E, 2);
        setU16(b, blockAt(2), 1);
        setU16(b, blockAt(1), 0);
        const QString path = dir_.filePath(QStringLiteral("swapped.db"));
        QVERIFY(writeFile(path, b));
        DbfTable swapped;
        swapped.open(path);
        DbfTable original;
        original.open(fixture("typy.db"));
        QCOMPARE(csvOf(swapped, dir_.filePath(QStringLiteral("a.csv"))), csvOf(original, dir_.filePath(QStringLiteral("b.csv"))));
    }

    void damagedTableIsRefusedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = readFile(fixture("typy.db"));
        QVERIFY(!good.isEmpty());
        // Each row damages its own copy of the good bytes and expects the leading text of the
        // reason.
        const auto row = [&](const char *name, const char *key, const std::function<void(QByteArray &)> &damage) {
            QByteArray b = good;
            damage(b);
            QTest::newRow(name) << b << reasonStart(key);
        };
        // Records in a block were read with the header's size into a buffer of the fields'.
        row("record size in the header larger than the fields", "ParadoxDelkaZaznamu", [](QByteArray &b) { setU16(b, 0, 99 + 40); });
        row("record size in the header smaller than the fields", "ParadoxDelkaZaznamu", [](QByteArray &b) { setU16(b, 0, 50); });
        row("record size beyond a block", "ParadoxDelkaZaznamu", [](QByteArray &b) { setU16(b, 0, 0xFFFF); });
        // 1.7 billion rows once meant an allocation of tens of gigabytes.
        row("row count far beyond the file size", "ParadoxPrilisMnohoZaznamu", [](QByteArray &b) { setU32(b, 6, 1700000000); });
        row("negative row count", "ParadoxPrilisMnohoZaznamu", [](QByteArray &b) { setU32(b, 6, 0xFFFFFFFF); });
        // Block 1 holding 20 rows, not 30: the chain ends 10 rows short of the count.
        row("more rows than the blocks hold", "ParadoxChybiZaznamy", [](QByteArray &b) { setU16(b, blockAt(1) + 4, 19 * 99); });
        // A chain back to a visited block once kept the reader walking for ever.
        row("block chain that loops", "ParadoxSmyckaBloku", [](QByteArray &b) {
            // Block 1 now ends 10 rows short and block 2 leads back to it, so the walk returns to
            // block 1 still wanting rows.
            setU16(b, blockAt(1) + 4, 19 * 99);
            setU16(b, blockAt(2), 1);
        });
        row("block that names itself as the next", "ParadoxSmyckaBloku", [](QByteArray &b) {
            // A count of 40 needs a second block, but block 1 names itself as that block.
            setU32(b, 6, 40);
            setU16(b, blockAt(1), 1);
        });
        // Only blocks 1 and 2 exist in the file.
        row("chain to a block beyond the file", "ParadoxBlokChybi", [](QByteArray &b) { setU16(b, blockAt(1), 9); });
        row("first block beyond the file", "ParadoxBlokChybi", [](QByteArray &b) { setU16(b, 0x0E, 3); });
        // The file is cut 500 bytes into block 2, so the count of 60 rows no longer fits and is
        // reported as too many rows.
        row("truncated file", "ParadoxPrilisMnohoZaznamu", [](QByteArray &b) { b.truncate(blockAt(2) + 500); });
        row("file cut inside the header", "ParadoxKratkaHlavicka", [](QByteArray &b) { b.truncate(0x300); });
        row("file shorter than the fixed header", "ParadoxKratkaHlavicka", [](QByteArray &b) { b.truncate(0x40); });
        row("empty file", "ParadoxKratkaHlavicka", [](QByteArray &b) { b.clear(); });
        row("block claims more rows than it holds", "ParadoxPlnyBlok", [](QByteArray &b) { setU16(b, blockAt(1) + 4, 32000); });
        // Field entries at 0x78 take two bytes each, and these rows use the second byte as the
        // size: field 0 at +1, field 1 at +3, field 6 at +13.
        row("short field of three bytes", "ParadoxChybnePole", [](QByteArray &b) { b[kFieldInfo + 3] = 3; });
        row("BCD field with 40 decimals", "ParadoxChybnePole", [](QByteArray &b) { b[kFieldInfo + 13] = 40; });
        row("alpha field of no bytes", "ParadoxChybnePole", [](QByteArray &b) { b[kFieldInfo + 1] = 0; });
        row("field names run past the header", "ParadoxJmenaPoli", [](QByteArray &b) {
            // Every zero byte from 0x1CF to the end of the header becomes 'x', so no name ends
            // before the header does.
            for (int i = 0x1CF; i < kHeaderSize; ++i)
                if (b[i] == 0)
                    b[i] = 'x';
        });
        // The u16 at 0x21 is the field count, and both 0 and 2000 are refused.
        row("no fields", "ParadoxPocetPoli", [](QByteArray &b) { setU16(b, 0x21, 0); });
        row("field list beyond the header", "ParadoxPocetPoli", [](QByteArray &b) { setU16(b, 0x21, 2000); });
        // Byte 4 is the file type. The values 40 at 0x39 and 5 at offset 5 are refused, and a
        // nonzero u32 at 0x5C marks the table as encrypted.
        row("index file", "ParadoxNeniTabulka", [](QByteArray &b) { b[4] = 1; });
        row("unknown version", "ParadoxNeniTabulka", [](QByteArray &b) { b[0x39] = 40; });
        row("unknown block size", "ParadoxVelikostBloku", [](QByteArray &b) { b[5] = 5; });
        row("encrypted table", "ParadoxSifrovana", [](QByteArray &b) { setU32(b, 0x5C, 0x12345678); });
    }

    void damagedTableIsRefusedWithItsReason()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QVERIFY(!reason.isEmpty());
        const QString path = dir_.filePath(QStringLiteral("damaged.db"));
        QVERIFY(writeFile(path, bytes));
        DbfTable t;
        try {
            // open must throw; reaching QFAIL means the damaged file was accepted.
            t.open(path);
            QFAIL("a damaged table opened");
        } catch (const TableError &e) {
            // The message must name the file path and contain the start of the reason text.
            QVERIFY2(e.message().contains(path) && e.message().contains(reason), qPrintable(e.message()));
        }
        // A refused table is left closed.
        QVERIFY(!t.isOpen());
    }

private:
    QTemporaryDir dir_;
};

int main(int argc, char *argv[])
{
    // The test object runs under its own QCoreApplication, with qExec in place of
    // QTEST_GUILESS_MAIN.
    QCoreApplication app(argc, argv);
    TestParadoxReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paradoxreader.moc"
