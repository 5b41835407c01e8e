/*
 * Tests TextObject, which splits device text bytes in a given code page into lines and encodes
 * them back with CR LF after each line. It also tests the little-endian field helpers: reads and
 * writes take a byte offset into a record and throw InputError when the field does not lie wholly
 * inside it, leaving the record untouched. Appends grow the array in call order. Floating-point
 * NaN values are written as one fixed bit pattern per width.
 */
#include "base/Errors.h"
#include "model/Bytes.h"
#include "model/TextObject.h"

#include <QTest>
#include <bit>
#include <limits>

using namespace elvor;

class TestTextObject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void codePages_data();
    void codePages();
    void encodeEndsEveryLine();
    void lineBeyondTheLastIsEmpty();

    void readsLittleEndianFields();
    void writesInPlaceAndAppends();
    void notANumberIsWrittenAsTheDeviceNan();
    void fieldsOutsideTheRecordAreRefused_data();
    void fieldsOutsideTheRecordAreRefused();
};

void TestTextObject::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF after every line") << QByteArray("A\r\nB\r\n") << QStringList{"A", "B"};
    QTest::newRow("no break after the last line") << QByteArray("A\r\nB") << QStringList{"A", "B"};
    QTest::newRow("nothing") << QByteArray() << QStringList{};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty line inside") << QByteArray("A\r\n\r\nB") << QStringList{"A", "", "B"};
    QTest::newRow("empty last line") << QByteArray("A\r\n\r\n") << QStringList{"A", ""};
    QTest::newRow("lone LF") << QByteArray("A\nB\n") << QStringList{"A", "B"};
    QTest::newRow("lone CR") << QByteArray("A\rB") << QStringList{"A", "B"};
    // LF followed by CR is not taken as one pair: each starts its own break, so an empty line lies
    // between A and B.
    QTest::newRow("LF CR is two breaks") << QByteArray("A\n\rB") << QStringList{"A", "", "B"};
    // The explicit length 8 keeps the NUL byte in the array; spaces and NUL are line content and
    // are not trimmed.
    QTest::newRow("blanks and NUL are kept") << QByteArray(" A \r\n\0\r\n", 8) << QStringList{" A ", QString(QChar(u'\0'))};
}

void TestTextObject::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const TextObject t = TextObject::decode(bytes, 1250);
    QCOMPARE(t.lines(), lines);
    // Written back and read again, the lines stay the same.
    QCOMPARE(TextObject::decode(t.encode(1250), 1250).lines(), lines);
}

void TestTextObject::codePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    QTest::newRow("1250") << 1250 << QByteArray("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2")
                          << QStringLiteral("Příliš žluťoučký kůň");
    QTest::newRow("1251") << 1251 << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2") << QStringLiteral("Привет");
}

void TestTextObject::codePages()
{
    QFETCH(int, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    const TextObject t = TextObject::decode(bytes + "\r\nx", codePage);
    QCOMPARE(t.lines(), (QStringList{line, "x"}));
    // Encoding adds CR LF after the last line too, so the expected bytes gain a trailing CR LF
    // that the input lacked.
    QCOMPARE(t.encode(codePage), bytes + "\r\nx\r\n");
}

void TestTextObject::encodeEndsEveryLine()
{
    QCOMPARE(TextObject({"Okruh 1", "Kotelna"}).encode(1250), QByteArray("Okruh 1\r\nKotelna\r\n"));
    // An object with no lines encodes to no bytes at all, not to a lone CR LF.
    QCOMPARE(TextObject().encode(1250), QByteArray());
}

void TestTextObject::lineBeyondTheLastIsEmpty()
{
    const TextObject t = TextObject::decode("A\r\nB", 1250);
    QCOMPARE(t.line(1), QStringLiteral("B"));
    // Indexes outside 0..size-1, here 2 and -1, give a null string instead of throwing.
    QCOMPARE(t.line(2), QString());
    QCOMPARE(t.line(-1), QString());
}

void TestTextObject::readsLittleEndianFields()
{
    // Three parts make a 16-byte record: eight counting bytes, the IEEE 754 single 1.0 stored
    // little-endian, and four 0xFF bytes.
    const QByteArray r = QByteArray::fromHex("0102030405060708" "0000803F" "FFFFFFFF");
    QCOMPARE(readU8(r, 7), quint8(0x08));
    // Little-endian: byte 0 (0x01) is the low byte, so 01 02 reads as 0x0201.
    QCOMPARE(readU16(r, 0), quint16(0x0201));
    QCOMPARE(readI16(r, 12), qint16(-1));
    // Offsets need no alignment: bytes 1..4 give 0x05040302.
    QCOMPARE(readU32(r, 1), quint32(0x05040302));
    QCOMPARE(readI32(r, 12), qint32(-1));
    QCOMPARE(readU64(r, 0), quint64(0x0807060504030201ull));
    QCOMPARE(readF32(r, 8), 1.0f);
    QCOMPARE(readF64(QByteArray::fromHex("000000000000F03F"), 0), 1.0);
    // The last field that fits exactly.
    QCOMPARE(readU32(r, 12), quint32(0xFFFFFFFF));
}

void TestTextObject::writesInPlaceAndAppends()
{
    QByteArray r(8, '\0');
    writeU16(r, 0, 0xBEEF);
    writeI32(r, 2, -2);
    writeU8(r, 7, 0x7F);
    // writeU16 at 0 puts ef be, writeI32 at 2 puts -2 as fe ff ff ff, byte 6 keeps its zero and
    // byte 7 gets 7f; the size stays 8.
    QCOMPARE(r.toHex(), QByteArray("efbefeffffff007f"));
    QByteArray built;
    appendU32(built, 0x3458B000);
    appendF32(built, -2.5f);
    appendF64(built, 1.0);
    appendI16(built, -2);
    // Appends go in call order, each field little-endian: 4 + 4 + 8 + 2 = 18 bytes.
    QCOMPARE(built.toHex(), QByteArray("00b05834" "000020c0" "000000000000f03f" "feff"));
}

void TestTextObject::notANumberIsWrittenAsTheDeviceNan()
{
    QByteArray r(4, '\0');
    writeF32(r, 0, std::numeric_limits<float>::quiet_NaN());
    // A quiet NaN is not stored with its own bits but as this fixed four-byte pattern.
    QCOMPARE(r.toHex(), QByteArray("0000c0ff"));
    QByteArray built;
    // Sign and signaling payload are dropped as well: the negated signaling NaN gives the same
    // four bytes as the quiet NaN above.
    appendF32(built, -std::numeric_limits<float>::signaling_NaN());
    appendF64(built, std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(built.toHex(), QByteArray("0000c0ff" "000000000000f8ff"));
    // The fixed pattern still reads back as a NaN.
    QVERIFY(std::isnan(readF32(r, 0)));
}

void TestTextObject::fieldsOutsideTheRecordAreRefused_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("offset");
    QTest::newRow("u32 over the end") << 4 << qint64(1);
    // A zero-size record refuses even offset 0, since the field needs four bytes.
    QTest::newRow("u32 of an empty reply") << 0 << qint64(0);
    QTest::newRow("negative offset") << 8 << qint64(-1);
    // offset + 4 lies beyond the range of qint64, so the row expects a refusal rather than a
    // wrapped sum that lands inside the record.
    QTest::newRow("offset that would wrap") << 8 << std::numeric_limits<qint64>::max() - 1;
}

void TestTextObject::fieldsOutsideTheRecordAreRefused()
{
    QFETCH(int, size);
    QFETCH(qint64, offset);
    QByteArray r(size, '\x55');
    QVERIFY_THROWS_EXCEPTION(InputError, readU32(r, offset));
    QVERIFY_THROWS_EXCEPTION(InputError, writeU32(r, offset, 0));
    QCOMPARE(r, QByteArray(size, '\x55'));   // nothing written, nothing grown
}

QTEST_GUILESS_MAIN(TestTextObject)
#include "tst_textobject.moc"
