/*
 * Tests DbfHeader: building a header from field definitions, encoding it and parsing it back, for
 * tables this program writes and for tables from other dBASE-family programs. define checks the
 * fields and the index before any bytes exist. encode writes the 32-byte prefix, 32-byte
 * descriptors with names cut to 10 characters, the end mark, and a block of this program holding
 * full names and the index. parse reads either kind and falls back to the descriptors when that
 * block is damaged. Every refusal is a TableError that names the file and gives the reason.
 */
#include "archive/dbf/DbfHeader.h"
#include "archive/dbf/TableError.h"

#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

using namespace elvor;

namespace {

const QString kPath = QStringLiteral("/data/t.dbf");
const QDate kDate(2024, 3, 5);

// Hex text in which spaces only separate bytes, for readable expected values.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A field descriptor of 32 bytes as other programs write them (dBASE III layout).
QByteArray descriptor(const QByteArray &name, char code, int length, int decimals = 0)
{
    // Name bytes past 11 are dropped; the code goes at byte 11, the length at 16, the decimals at
    // 17, and the rest stays zero.
    QByteArray d(32, '\0');
    std::memcpy(d.data(), name.constData(), size_t(std::min<qsizetype>(name.size(), 11)));
    d[11] = code;
    d[16] = char(length);
    d[17] = char(decimals);
    return d;
}

// A header of another program: version, descriptors, the end mark; lengths as given (0: the
// true ones).
QByteArray foreignHeader(int version, const QList<QByteArray> &descriptors, int recordLength, int headerLength = 0)
{
    // The row count is fixed at 3 at offset 4. Header length (offset 8) and record length (offset
    // 10) are little-endian 16-bit words.
    QByteArray h(32, '\0');
    h[0] = char(version);
    qToLittleEndian<quint32>(3, h.data() + 4);
    for (const QByteArray &d : descriptors)
        h += d;
    h += '\r';
    qToLittleEndian<quint16>(quint16(headerLength ? headerLength : int(h.size())), h.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), h.data() + 10);
    h[29] = char(0xC8);
    return h;
}

// The call raises a TableError whose message names the file and gives the reason.
void verifyRefused(const std::function<void()> &call, const QString &why)
{
    // A call that returns fails the test; exceptions other than TableError are not caught here.
    try {
        call();
        QFAIL("accepted");
    } catch (const TableError &e) {
        QVERIFY2(e.message().contains(kPath) && e.message().contains(why), qPrintable(e.message()));
    }
}

// Six fields of four types. The two Teplota_prutok names share their first 10 characters, which
// forces distinct shortened names.
QVector<FieldDef> typedFields()
{
    return {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("Qn1__m3_h_")),
            FieldDef::integerField(QStringLiteral("KEY")), FieldDef::stringField(QStringLiteral("ERRMESSAGE"), 68),
            FieldDef::floatField(QStringLiteral("Teplota_prutok_1")), FieldDef::floatField(QStringLiteral("Teplota_prutok_2"))};
}

// Always code page 1250 with the fixed kDate and kPath.
QByteArray encoded(const QVector<FieldDef> &fields, const std::optional<IndexDef> &index = std::nullopt)
{
    return DbfHeader::define(fields, index, 1250, kDate, kPath).encode();
}

} // namespace

class TestDbfHeader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Byte-exact check of a small header with a float, a 5-character string and a primary index,
    // so any change of layout shows up as a hex difference.
    void newTableHeaderHasTheKnownBytes()
    {
        const QByteArray bytes = encoded({FieldDef::floatField(QStringLiteral("A")), FieldDef::stringField(QStringLiteral("NAZEV"), 5)},
                                         IndexDef{QStringLiteral("IKEY"), QStringLiteral("NAZEV"), true});
        const QByteArray expected =
            hex("30 7c 03 05  00000000  7e01  0e00  0000000000000000000000000000000000  c8 0000")
            + hex("41 00000000000000000000 4f 01000000 08 00 0000000000000000000000000000")
            + hex("4e415a4556 000000000000 43 09000000 05 00 0000000000000000000000000000")
            + hex("0d") + QByteArray(263, '\0')
            // our block: magic, version, flags, index field, index name, primary, full names
            + hex("454c5658 01 00 0100 04 494b4559 01 01 41 05 4e415a4556");
        // Compared as spaced hex so a failure shows which byte differs.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    void rowCountUpdateHasTheKnownBytes()
    {
        // The update for kDate and 1000 rows is compared with fixed bytes.
        QCOMPARE(DbfHeader::encodeUpdate(kDate, 1000), hex("7c 03 05 e8030000"));
    }

    void headerReadsBackAsWritten_data()
    {
        QTest::addColumn<QVector<FieldDef>>("fields");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<std::optional<IndexDef>>("index");
        // The rows cover no index, a primary index, an unnamed plain index, and non-Latin names in
        // code page 1251 with a 254-character string.
        QTest::newRow("every type, long names") << typedFields() << 1250 << std::optional<IndexDef>();
        QTest::newRow("primary index") << typedFields() << 1250 << std::optional(IndexDef{QStringLiteral("IKEY"), QStringLiteral("KEY"), true});
        QTest::newRow("plain index without a name") << typedFields() << 1250 << std::optional(IndexDef{QString(), QStringLiteral("KEY"), false});
        QTest::newRow("Cyrillic names, code page 1251")
            << QVector<FieldDef>{FieldDef::floatField(QStringLiteral("Расход")), FieldDef::stringField(QStringLiteral("Примечание_длинное"), 254)}
            << 1251 << std::optional<IndexDef>();
    }

    void headerReadsBackAsWritten()
    {
        QFETCH(QVector<FieldDef>, fields);
        QFETCH(int, codePage);
        QFETCH(std::optional<IndexDef>, index);
        const DbfHeader written = DbfHeader::define(fields, index, codePage, kDate, kPath);
        const QByteArray bytes = written.encode();
        // encode's length equals headerLength, and declaredLength reads the same value back from
        // the bytes.
        QCOMPARE(bytes.size(), written.headerLength);
        QCOMPARE(DbfHeader::declaredLength(bytes), written.headerLength);
        // The 100 trailing bytes stand for rows; parse must stop at the header length.
        const DbfHeader read = DbfHeader::parse(bytes + QByteArray(100, ' '), kPath);   // rows may follow
        QCOMPARE(read.fields.size(), fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(read.fields.at(i).name, fields.at(i).name);
            QCOMPARE(read.fields.at(i).type, fields.at(i).type);
        }
        QCOMPARE(read.index, index);
        // The whole header must match, and re-encoding must give the same bytes.
        QVERIFY(read == written);
        QCOMPARE(read.encode(), bytes);
    }

    void shortenedNamesStayDistinct()
    {
        // Other readers see only the descriptors' 10 characters.
        const QByteArray bytes = encoded(typedFields());
        // Descriptor i starts at 32 + 32 × i with an 11-byte NUL-padded name. The second Teplota
        // name gets a ~1 suffix so that readers seeing only descriptors can tell the two apart.
        QCOMPARE(bytes.mid(32 + 4 * 32, 11), QByteArray("Teplota_pr\0", 11));
        QCOMPARE(bytes.mid(32 + 5 * 32, 11), QByteArray("Teplota_~1\0", 11));
        QCOMPARE(bytes.mid(32 + 3 * 32, 11), QByteArray("ERRMESSAGE\0", 11));
    }

    void definitionIsRefused_data()
    {
        QTest::addColumn<QVector<FieldDef>>("fields");
        QTest::addColumn<std::optional<IndexDef>>("index");
        QTest::addColumn<QString>("why");
        QVector<FieldDef> many;
        // 2000 descriptors alone take 64 000 bytes; with the prefix, the end mark and the names in
        // the block, the header passes 65 535.
        for (int i = 0; i < 2000; ++i)
            many.append(FieldDef::floatField(QStringLiteral("F%1").arg(i)));
        const std::optional<IndexDef> none;
        QTest::newRow("no fields") << QVector<FieldDef>{} << none << QStringLiteral("žádná pole");
        QTest::newRow("blank name") << QVector<FieldDef>{FieldDef::floatField(QStringLiteral(" "))} << none << QStringLiteral("pole 1 nemá jméno");
        // Names are compared without regard to case.
        QTest::newRow("name twice, other case")
            << QVector<FieldDef>{FieldDef::floatField(QStringLiteral("Q")), FieldDef::integerField(QStringLiteral("q"))} << none
            << QStringLiteral("pole \"q\" je dvakrát");
        QTest::newRow("string of 255") << QVector<FieldDef>{FieldDef::stringField(QStringLiteral("S"), 255)} << none
                                       << QStringLiteral("délka pole \"S\" musí být 1 až 254");
        // A Date field can be read, as fieldTypeFollowsCodeAndVersion shows, but define refuses to
        // create one.
        QTest::newRow("date field") << QVector<FieldDef>{{QStringLiteral("D"), FieldType::Date, 8}} << none
                                    << QStringLiteral("typ pole \"D\" nelze vytvořit");
        QTest::newRow("name over 255 bytes") << QVector<FieldDef>{FieldDef::floatField(QString(128, u'č'))} << none
                                             << QStringLiteral("je dlouhé");
        QTest::newRow("index on a missing field") << QVector<FieldDef>{FieldDef::floatField(QStringLiteral("A"))}
                                                  << std::optional(IndexDef{QStringLiteral("IKEY"), QStringLiteral("KEY"), true})
                                                  << QStringLiteral("index \"IKEY\": pole \"KEY\" neexistuje");
        QTest::newRow("header over 64 KiB") << many << none << QStringLiteral("příliš mnoho polí");
    }

    void definitionIsRefused()
    {
        QFETCH(QVector<FieldDef>, fields);
        QFETCH(std::optional<IndexDef>, index);
        QFETCH(QString, why);
        verifyRefused([&] { DbfHeader::define(fields, index, 1250, kDate, kPath); }, why);
    }

    void malformedHeaderIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray good = encoded(typedFields());
        const QByteArray c10 = descriptor("NAZEV", 'C', 10);
        // Copy of the good header with one little-endian 16-bit word replaced.
        auto withWord = [&good](int offset, int value) {
            QByteArray b = good;
            qToLittleEndian<quint16>(quint16(value), b.data() + offset);
            return b;
        };
        QTest::newRow("cut inside the first 32 bytes") << good.left(31) << QStringLiteral("hlavička je zkrácená");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("hlavička je zkrácená");
        // A header length of 32 leaves no room for any descriptor.
        QTest::newRow("header length within the first 32 bytes") << withWord(8, 32) << QStringLiteral("chybná délka hlavičky nebo záznamu");
        // A record length of 1 is refused with the same message as a bad header length.
        QTest::newRow("record length 1") << withWord(10, 1) << QStringLiteral("chybná délka hlavičky nebo záznamu");
        // The declared length is kept while the buffer ends one byte short of it.
        QTest::newRow("header length beyond the file") << good.left(good.size() - 1) << QStringLiteral("soubor je kratší než jeho hlavička");
        // The buffer holds 32 + 64 + 1 = 97 bytes but claims 129, room for three descriptors.
        QTest::newRow("header length beyond 2 descriptors, file ends there")
            << foreignHeader(0x03, {c10, c10}, 21, 32 + 3 * 32 + 1) << QStringLiteral("soubor je kratší než jeho hlavička");
        // 32 + 32 + 20 = 84 ends 20 bytes into the second descriptor; the 200 spaces keep the file
        // itself long enough.
        QTest::newRow("descriptor cut by the header length")
            << foreignHeader(0x03, {c10, c10}, 21, 32 + 32 + 20) + QByteArray(200, ' ') << QStringLiteral("popis pole 2 je zkrácený");
        QTest::newRow("no field descriptors") << foreignHeader(0x03, {}, 2) << QStringLiteral("tabulka nemá žádná pole");
        QTest::newRow("field of length 0") << foreignHeader(0x03, {c10, descriptor("X", 'N', 0)}, 11) << QStringLiteral("pole 2 má nulovou délku");
        QTest::newRow("integer field of width 7") << foreignHeader(0x03, {descriptor("N", 'I', 7)}, 8) << QStringLiteral("pole \"N\" typu I má délku 7");
        QTest::newRow("date-time field of width 4") << foreignHeader(0x30, {descriptor("T", 'T', 4)}, 5) << QStringLiteral("typu T má délku 4");
        // Two 10-byte fields and the leading deletion byte need 21 bytes, but the record declares
        // 20.
        QTest::newRow("fields longer than the record") << foreignHeader(0x03, {c10, c10}, 20) << QStringLiteral("pole jsou delší než záznam");
    }

    void malformedHeaderIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        verifyRefused([&] { DbfHeader::parse(bytes, kPath); }, why);
    }

    void fieldTypeFollowsCodeAndVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("length");
        QTest::newRow("C") << 0x03 << descriptor("S", 'C', 12) << FieldType::String << 12;
        // Lengths over 255 are split: 300 puts 44 in the length byte and 1 in the decimals byte.
        QTest::newRow("C of 300 characters: high byte in the decimals") << 0x03 << descriptor("S", 'C', 300 & 0xFF, 300 >> 8)
                                                                         << FieldType::String << 300;
        QTest::newRow("N") << 0x03 << descriptor("N", 'N', 10, 3) << FieldType::Numeric << 10;
        QTest::newRow("F") << 0x03 << descriptor("F", 'F', 12, 4) << FieldType::Numeric << 12;
        QTest::newRow("D") << 0x03 << descriptor("D", 'D', 8) << FieldType::Date << 8;
        QTest::newRow("L") << 0x03 << descriptor("L", 'L', 1) << FieldType::Logical << 1;
        QTest::newRow("I") << 0x30 << descriptor("I", 'I', 4) << FieldType::Integer << 4;
        QTest::newRow("+") << 0x30 << descriptor("A", '+', 4) << FieldType::Integer << 4;
        QTest::newRow("T") << 0x30 << descriptor("T", 'T', 8) << FieldType::DateTime << 8;
        QTest::newRow("Y") << 0x30 << descriptor("Y", 'Y', 8) << FieldType::Currency << 8;
        QTest::newRow("O") << 0x03 << descriptor("O", 'O', 8) << FieldType::Float << 8;
        // B depends on the version: an 8-byte double under 0x30, a memo under 0x03.
        QTest::newRow("B of version 0x30: double") << 0x30 << descriptor("B", 'B', 8) << FieldType::Float << 8;
        QTest::newRow("B of dBASE III: memo") << 0x03 << descriptor("B", 'B', 10) << FieldType::Memo << 10;
        QTest::newRow("M") << 0x03 << descriptor("M", 'M', 10) << FieldType::Memo << 10;
        QTest::newRow("unknown code") << 0x03 << descriptor("Q", 'Q', 3) << FieldType::Unknown << 3;
        // O is a Float only at width 8; at any other width it is Unknown.
        QTest::newRow("O of another width") << 0x03 << descriptor("O", 'O', 4) << FieldType::Unknown << 4;
    }

    void fieldTypeFollowsCodeAndVersion()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, descriptor);
        QFETCH(FieldType, type);
        QFETCH(int, length);
        // A record length of 1 + length allows for the deletion byte that comes first, so the
        // field starts at offset 1.
        const DbfHeader h = DbfHeader::parse(foreignHeader(version, {descriptor}, 1 + length), kPath);
        QCOMPARE(h.fields.size(), 1);
        QCOMPARE(h.fields.at(0).type, type);
        QCOMPARE(h.fields.at(0).length, length);
        QCOMPARE(h.fields.at(0).offset, 1);
        // -1 means no block of this program was found.
        QCOMPARE(h.extensionOffset, -1);
        QVERIFY(h.hasDeleted);   // unknown for tables of other programs
        // The row count comes from offset 4, as foreignHeader wrote it.
        QCOMPARE(h.rowCount, 3);
    }

    void level7DescriptorsAreRead()
    {
        // 48-byte descriptors after a 68-byte prefix; its own integer forms are not read.
        QByteArray h(68, '\0');
        h[0] = 0x04;
        QByteArray c(48, '\0');
        std::memcpy(c.data(), "Dlouhe_jmeno_pole", 17);
        c[32] = 'C';
        // In each 48-byte descriptor the name is at 0, the type at 32 and the length at 33.
        c[33] = 20;
        QByteArray i(48, '\0');
        i[0] = 'N';
        i[32] = 'I';
        i[33] = 4;
        h += c + i + '\r';
        qToLittleEndian<quint16>(quint16(h.size()), h.data() + 8);
        // 25 = 1 deletion byte + 20 + 4.
        qToLittleEndian<quint16>(25, h.data() + 10);
        const DbfHeader read = DbfHeader::parse(h, kPath);
        QCOMPARE(read.fields.size(), 2);
        QCOMPARE(read.fields.at(0).name, QStringLiteral("Dlouhe_jmeno_pole"));
        QCOMPARE(read.fields.at(0).type, FieldType::String);
        QCOMPARE(read.fields.at(1).type, FieldType::Unknown);
        // The Unknown field still takes its place: the second field starts at 1 + 20 = 21.
        QCOMPARE(read.fields.at(1).offset, 21);
    }

    void damagedBlockFallsBackToTheDescriptors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const DbfHeader written = DbfHeader::define(typedFields(), IndexDef{QString(), QStringLiteral("KEY"), true}, 1250, kDate, kPath);
        const QByteArray good = written.encode();
        // Changes one byte of the block, counted from the block's start.
        auto damaged = [&](int at, int value) {   // at: from the start of our block
            QByteArray b = good;
            b[written.extensionOffset + at] = char(value);
            return b;
        };
        QTest::newRow("other magic") << damaged(0, 'X');
        QTest::newRow("other version") << damaged(4, 2);
        // Index field 6 lies past the six fields.
        QTest::newRow("index field beyond the fields") << damaged(6, 6);
        // With an unnamed index the names start at 10. CAS_ELVOR takes a length byte and 9 bytes,
        // so the second name's length byte sits at 20.
        QTest::newRow("a name of length 0") << damaged(10 + 1 + 9, 0);   // the second, after "CAS_ELVOR"
        // An index-name length of 250 runs past the end of the header.
        QTest::newRow("index name running past the header") << damaged(8, 250);
        // The header length leaves out the end of the last name: fewer names than fields.
        QByteArray shortened = good;
        // A header length 5 bytes short cuts off the tail of the last name.
        qToLittleEndian<quint16>(quint16(good.size() - 5), shortened.data() + 8);
        QTest::newRow("fewer names than fields") << shortened;
    }

    void damagedBlockFallsBackToTheDescriptors()
    {
        QFETCH(QByteArray, bytes);
        const DbfHeader read = DbfHeader::parse(bytes, kPath);
        QCOMPARE(read.fields.size(), typedFields().size());
        // In the fallback the names are the descriptors' shortened forms.
        QCOMPARE(read.fields.at(4).name, QStringLiteral("Teplota_pr"));
        QCOMPARE(read.fields.at(5).name, QStringLiteral("Teplota_~1"));
        QVERIFY(!read.index);
        QCOMPARE(read.extensionOffset, -1);
        // Without the block, hasDeleted is assumed set, as it is for tables of other programs.
        QVERIFY(read.hasDeleted);
    }
};

QTEST_GUILESS_MAIN(TestDbfHeader)
#include "tst_dbfheader.moc"
