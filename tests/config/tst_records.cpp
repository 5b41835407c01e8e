/*
 * Exercises the byte layouts of configuration records: each test decodes hand-built bytes, reads
 * or changes fields and checks encode() at fixed offsets. Serial line settings come in records of
 * 4, 8, 16 or 24 bytes plus separate extra arrays. User menus come in the Xor and Pairs forms,
 * whose walk must stop on damage. Circuit names, current and pulse outputs, A/D settings, archive
 * blocks and error message flags each get their own case. The shared errorOf() helper turns an
 * InputError into its message, so each refusal is checked either as non-empty text or as an exact
 * message.
 */
#include "archive/ArchiveConfig.h"
#include "config/AdConfigRecord.h"
#include "config/CircuitName.h"
#include "config/ErrorMessageFlags.h"
#include "config/OutputRecords.h"
#include "config/SerialLineRecord.h"
#include "config/UserMenuRecord.h"
#include "base/Errors.h"
#include "model/Bytes.h"
#include "base/CodePage.h"

#include <QtTest>

using namespace elvor;

Q_DECLARE_METATYPE(elvor::UserMenuRecord::Form)

namespace {

// Shorthand for the data tables; adjacent string literals passed to it join into one hex string.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

// Runs f and returns the message of any InputError it throws, or an empty string if f returns
// normally; other exception types pass through and fail the test. Callers that check only for a
// non-empty result rely on each refusal carrying a message.
template <typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const InputError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serialLineLayouts_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<int>>("fields");   // speed, address, parity, byte order, pc, mbus, mbus+, modbus
        // The 4-byte form yields zero for the last five fields.
        QTest::newRow("4 bytes") << hex("05070200") << 0 << QList<int>{5, 7, 2, 0, 0, 0, 0, 0};
        // The same 8-byte record serves lines A and C, and the line index picks different values
        // out of the same bytes.
        QTest::newRow("8 bytes line C") << hex("0125020003c40480") << 2 << QList<int>{4, 3, 3, 0, 0, 0, 0, 0};
        QTest::newRow("8 bytes line A") << hex("0125020003c40480") << 0 << QList<int>{5, 1, 0, 0, 1, 0, 0, 0};
        QTest::newRow("16 bytes") << hex("0501320000020001400100000001aaaa") << 0 << QList<int>{5, 1, 2, 3, 0, 0, 256, 64};
        QTest::newRow("24 bytes line B") << hex("0501348000010001" "03020640ffff4000" "0000000000000000") << 1
                                         << QList<int>{3, 2, 2, 0, 1, 64, 0xFFFF, 64};
        QTest::newRow("24 bytes line A") << hex("0501348000010001" "03020640ffff4000" "0000000000000000") << 0
                                         << QList<int>{5, 1, 0, 3, 1, 128, 256, 256};
    }
    void serialLineLayouts()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, line);
        QFETCH(QList<int>, fields);
        const SerialLine l = SerialLineRecord::decode(record).line(line);
        QCOMPARE((QList<int>{l.speed, l.address, l.parity, l.byteOrder, l.pcConnected ? 1 : 0, l.mbus, l.mbusPlus, l.modbus}),
                 fields);
        // Writing back what was read changes nothing but the device's own report bit.
        SerialLineRecord r = SerialLineRecord::decode(record);
        r.setLine(line, l);
        SerialLine back = r.line(line);
        QCOMPARE(back.pcConnected, false);
        // After pcConnected is restored, comparing the whole struct checks that no other field was
        // lost or shifted by the round trip.
        back.pcConnected = l.pcConnected;
        QCOMPARE(back, l);
    }

    void serialLineWrites()
    {
        // 16 bytes, base pointer 0x0100: an M-Bus length of 64 goes out as 0x0140 in word 6.
        SerialLineRecord r16 = SerialLineRecord::decode(hex("05013200000200010001000000010000"));
        SerialLine a = r16.line(0);
        a.mbus = 64;
        a.parity = 1;
        a.byteOrder = 2;
        r16.setLine(0, a);
        // 0x0100 + 64 = 0x0140: the stored word carries the base pointer added to the length.
        QCOMPARE(readU16(r16.encode(), 6), quint16(0x0140));
        QCOMPARE(readU8(r16.encode(), 2), quint8(0x21));
        // 8 bytes: flag byte = speed | parity × 64, the PC bit written as 0.
        SerialLineRecord r8 = SerialLineRecord::decode(hex("0125020003c40480"));
        SerialLine c = r8.line(0);
        c.speed = 7;
        c.parity = 2;
        r8.setLine(0, c);
        // 7 | 2 × 64 = 7 + 128 = 0x87.
        QCOMPARE(readU8(r8.encode(), 1), quint8(0x87));
        // Only byte 1 may change; the rest of the record must come back as read.
        QCOMPARE(r8.encode().mid(2), hex("0125020003c40480").mid(2));
        // The third block of the 24-byte record is the device's and goes back as read.
        const QByteArray r24 = hex("0501348000010001" "03020640ffff4000" "0102030405060708");
        SerialLineRecord r = SerialLineRecord::decode(r24);
        // Rewriting line B with its own values must leave bytes 16 to 23 as read, even though they
        // are not zero.
        r.setLine(1, r.line(1));
        QCOMPARE(r.encode().mid(16), r24.mid(16));
        // Line index 2 is refused for this record, although the 8-byte record accepted it.
        QVERIFY(!errorOf([&] { r.line(2); }).isEmpty());
    }

    void serialLineLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("known");
        // Only the four lengths with a known layout decode; zero and the lengths one short or one
        // long all give the same message.
        for (int n : {0, 3, 4, 5, 8, 12, 16, 23, 24, 25, 255})
            QTest::newRow(qPrintable(QString::number(n))) << n << (n == 4 || n == 8 || n == 16 || n == 24);
    }
    void serialLineLengths()
    {
        QFETCH(int, length);
        QFETCH(bool, known);
        // All-zero content is enough, because only the length is under test.
        const QString e = errorOf([&] { SerialLineRecord::decode(QByteArray(length, '\0')); });
        QCOMPARE(e, known ? QString() : QStringLiteral("Přijata neočekávana délka dat"));
    }

    void serialLineExtras()
    {
        // The two literal pieces join into 11 bytes, and left(10) keeps 10 of them for the middle
        // array.
        SerialLineExtras x = SerialLineExtras::decode(hex("03000102"), hex("000100010001000100040"
                                                                           "4")
                                                          .left(10),
                                                      hex("80404080"));
        QCOMPARE(x.byteOrder(0), 3);
        QCOMPARE(x.mbusPlus(3), 256);
        QCOMPARE(x.uartTotal(), 0x0400);
        QCOMPARE(x.mbus(1), 64);
        x.setMbusPlus(1, 512);
        // 512 is 0x0200, stored low byte first as 00 02 in the second two-byte entry.
        QCOMPARE(x.mbusPlusBytes().mid(2, 2), hex("0002"));
        // Changing one M-Bus+ length does not recompute uartTotal().
        QCOMPARE(x.uartTotal(), 0x0400);
        // A middle array of 9 bytes is refused.
        QVERIFY(!errorOf([] { SerialLineExtras::decode(QByteArray(4, 0), QByteArray(9, 0), QByteArray(4, 0)); }).isEmpty());
    }

    // The worked examples: entries 3, 1, 5 of a menu of 6 entries in both forms.
    void userMenuForms_data()
    {
        QTest::addColumn<UserMenuRecord::Form>("form");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("XOR") << UserMenuRecord::Form::Xor << hex("06060001000100" "05");
        QTest::newRow("pairs") << UserMenuRecord::Form::Pairs << hex("0305" "0503" "00ff" "0100" "00ff" "0001" "00ff");
    }
    void userMenuForms()
    {
        QFETCH(UserMenuRecord::Form, form);
        QFETCH(QByteArray, record);
        UserMenuRecord menu(form, 6);
        menu.setEntries({3, 1, 5});
        // Comparing hex strings gives a readable difference when the layouts disagree.
        QCOMPARE(menu.encode().toHex(), record.toHex());
        const UserMenuRecord read = UserMenuRecord::decode(record, form);
        QCOMPARE(read.entryCount(), 6);
        QCOMPARE(read.entries(), (QList<int>{3, 1, 5}));
        // available() lists the unused entries in ascending order.
        QCOMPARE(read.available(), (QList<int>{2, 4, 6}));
        // An empty menu and a menu holding only the highest entry are the edge cases, and both
        // must survive setEntries().
        menu.setEntries({});
        QCOMPARE(menu.entries(), QList<int>{});
        menu.setEntries({6});
        QCOMPARE(menu.entries(), QList<int>{6});
    }

    // Damaged records end the walk instead of looping or leaving the entries.
    void damagedMenuWalksEnd_data()
    {
        QTest::addColumn<UserMenuRecord::Form>("form");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QList<int>>("entries");
        QTest::addColumn<int>("lastEntry");
        QTest::addColumn<bool>("intact");
        // intact is false whenever the walk stops early, and the entries found before the fault
        // are still returned.
        QTest::newRow("XOR cycle") << UserMenuRecord::Form::Xor << hex("0302020302") << QList<int>{1, 2, 3} << 3 << false;
        QTest::newRow("XOR link beyond N") << UserMenuRecord::Form::Xor << hex("0309000002") << QList<int>{1} << 3 << false;
        QTest::newRow("XOR first link damaged") << UserMenuRecord::Form::Xor << hex("0500000005") << QList<int>{} << 3
                                                << false;
        QTest::newRow("pair cycle") << UserMenuRecord::Form::Pairs << hex("01020200010200ff") << QList<int>{1, 2} << 3
                                    << false;
        // With lastEntry 0 no entry is in range, so the walk yields nothing.
        QTest::newRow("pair beyond N") << UserMenuRecord::Form::Pairs << hex("0909") << QList<int>{} << 0 << false;
        // The record has room for 6 entries but the device lists only 4 pages: entry 5 is
        // beyond the catalogue, so the walk of 3, 1, 5 ends before it.
        QTest::newRow("XOR beyond the catalogue") << UserMenuRecord::Form::Xor << hex("06060001000100" "05")
                                                  << QList<int>{3, 1} << 4 << false;
        QTest::newRow("pair beyond the catalogue")
            << UserMenuRecord::Form::Pairs << hex("0305" "0503" "00ff" "0100" "00ff" "0001" "00ff") << QList<int>{3, 1}
            << 4 << false;
        // With lastEntry 6 the same record is walked to its end and reported intact.
        QTest::newRow("XOR sound") << UserMenuRecord::Form::Xor << hex("06060001000100" "05") << QList<int>{3, 1, 5} << 6
                                   << true;
    }
    void damagedMenuWalksEnd()
    {
        QFETCH(UserMenuRecord::Form, form);
        QFETCH(QByteArray, record);
        QFETCH(QList<int>, entries);
        QFETCH(int, lastEntry);
        QFETCH(bool, intact);
        // walk() is given the highest entry the device offers, which is separate from the count
        // stored in the record.
        const UserMenuRecord::Walk walk = UserMenuRecord::decode(record, form).walk(lastEntry);
        QCOMPARE(walk.entries, entries);
        QCOMPARE(walk.intact, intact);
    }

    void menuRefusals()
    {
        UserMenuRecord menu(UserMenuRecord::Form::Xor, 4);
        // A repeated entry and an entry above the count of 4 are both refused.
        QVERIFY(!errorOf([&] { menu.setEntries({1, 1}); }).isEmpty());
        QVERIFY(!errorOf([&] { menu.setEntries({5}); }).isEmpty());
        // Records too short for their form are refused on decode.
        QVERIFY(!errorOf([] { UserMenuRecord::decode(hex("00"), UserMenuRecord::Form::Xor); }).isEmpty());
        QVERIFY(!errorOf([] { UserMenuRecord::decode(hex("000000"), UserMenuRecord::Form::Pairs); }).isEmpty());
        // Subcodes differ by form: entry 1 is 0x10000000 in the Xor form but 0 in the Pairs form.
        QCOMPARE(UserMenuRecord::subcode(UserMenuRecord::Form::Xor, 1), 0x10000000u);
        QCOMPARE(UserMenuRecord::subcode(UserMenuRecord::Form::Pairs, 1), 0u);
        QCOMPARE(UserMenuRecord::subcode(UserMenuRecord::Form::Pairs, 3), 0x30000000u);
    }

    void circuitNameEscapes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // A backslash followed by an upper-case hex digit becomes the character 16 plus that
        // digit: \5 gives 21, \0 gives 16 and \F gives 31.
        QTest::newRow("\\5 first") << "\\5Kotelna" << QString(QChar(21)) + "Kotelna";
        QTest::newRow("\\0 and \\F") << "a\\0b\\F" << "a" + QString(QChar(16)) + "b" + QString(QChar(31));
        // Lower-case letters, letters past F and a trailing backslash are left as typed.
        QTest::newRow("lower case is text") << "\\a" << "\\a";
        QTest::newRow("G is text") << "\\G" << "\\G";
        QTest::newRow("backslash at the end") << "abc\\" << "abc\\";
    }
    void circuitNameEscapes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(CircuitName::replaceEscapes(typed), sent);
        // The way back, as elvorctl prints a name read from the device.
        QCOMPARE(CircuitName::showEscapes(sent), typed);
    }

    void circuitNameText()
    {
        // With a width of 16, each line is padded with spaces to 16 characters and ends in CR LF
        // before the code page conversion.
        QCOMPARE(CircuitName({QStringLiteral("Kotla"), QStringLiteral("Topení")}).encode(1250, 16),
                 encodeCodePage(QStringLiteral("Kotla           \r\nTopení\r\n"), 1250));
        // A line longer than the width is neither cut nor padded, and an empty line still yields
        // its CR LF.
        QCOMPARE(CircuitName({QString(20, QLatin1Char('x')), QString()}).encode(1250, 16),
                 QByteArray(20, 'x') + "\r\n\r\n");
        // A line break inside a line would add a display line.
        QCOMPARE(CircuitName({QStringLiteral("a\r\nb"), QStringLiteral("c\nd")}).encode(1250), QByteArray("a b\r\nc d\r\n"));
        QCOMPARE(CircuitName::writeSubcode(2), 0x1A000000u);
    }

    void outputLayouts()
    {
        // Each byte holds its own offset, so a single-byte field read back shows where it lies:
        // the variable is at 24 in the newer layout and at 20 in the older.
        QByteArray bytes(28, '\0');
        for (int i = 0; i < 28; ++i)
            bytes[i] = char(i);
        const auto newer = CurrentOutputRecord::decode(bytes, RecordForm::Newer);
        const auto older = CurrentOutputRecord::decode(bytes, RecordForm::Older);
        QCOMPARE(newer.variable(), quint8(24));
        QCOMPARE(older.variable(), quint8(20));
        // Min sits at offset 12 in the newer layout and 8 in the older; the converter value sits
        // at 8 and 24.
        QCOMPARE(readF32(bytes, 12), newer.min());
        QCOMPARE(readF32(bytes, 8), older.min());
        QCOMPARE(readF32(bytes, 8), newer.converterValue());
        QCOMPARE(readF32(bytes, 24), older.converterValue());
        CurrentOutputRecord w = older;
        w.setTangent(-0.008f);
        // In the older layout the tangent is written at offset 16, and the bytes before it are
        // untouched.
        QCOMPARE(readF32(w.encode(), 16), -0.008f);
        QCOMPARE(w.encode().left(16), bytes.left(16));

        PulseOutputRecord pn(RecordForm::Newer);
        pn.setMode(2, true);
        pn.setTimeUnit(1000);
        // setMode(2, true) gives 6 in byte 17 of the newer layout, the byte the mode rows of
        // pulseRecordFromTheChoice compare.
        QCOMPARE(readU8(pn.encode(), 17), quint8(6));
        QCOMPARE(readU32(pn.encode(), 0), 1000u);
        PulseOutputRecord po(RecordForm::Older);
        po.setMode(1, true);
        po.setTimeUnit(100);
        po.setErrWordBitMask(3);
        // The expected 20 bytes hold the mask 3 at the start, mode 1 and the opening flag in bytes
        // 13 and 14, and the time unit 100 (0x64) from byte 16.
        QCOMPARE(po.encode().toHex(), QByteArray("03000000000000000000000000010100" "64000000"));
        QCOMPARE(po.mode(), 1);
        QVERIFY(po.opening());
        // A newer pulse record of 19 bytes and an older current record of 29 bytes are refused,
        // while the 28 bytes above decode in both forms.
        QVERIFY(!errorOf([] { PulseOutputRecord::decode(QByteArray(19, 0), RecordForm::Newer); }).isEmpty());
        QVERIFY(!errorOf([] { CurrentOutputRecord::decode(QByteArray(29, 0), RecordForm::Older); }).isEmpty());
        // Position 1 in the newer form is 0x09000000, and the older form uses subcode 0.
        QCOMPARE(outputSubcode(1, RecordForm::Newer), 0x09000000u);
        QCOMPARE(outputSubcode(0, RecordForm::Older), 0u);
    }

    void adConfigRecord()
    {
        // 4 + 3 × 20 + 7 = 71 bytes: the 7 bytes after three full 20-byte inputs are too few for a
        // fourth, so inputCount() is 3.
        AdConfigRecord r = AdConfigRecord::decode(QByteArray(4 + 3 * 20 + 7, '\0'));
        QCOMPARE(r.inputCount(), 3);
        r.setOffset(2, 1.5f);
        r.setGain(0, 30.0f);
        QCOMPARE(readF32(r.encode(), AdConfigRecord::offsetAt(2)), 1.5f);
        // offsetAt() and gainAt() give byte positions in the encoded record, as used with readF32
        // just above.
        QCOMPARE(AdConfigRecord::offsetAt(1), 36);
        QCOMPARE(AdConfigRecord::gainAt(0), 20);
        QCOMPARE(r.encode().size(), 4 + 60 + 7);   // the partial input goes back as read
        // Index 3 equals the input count and is refused.
        QVERIFY(!errorOf([&] { r.offset(3); }).isEmpty());
        // A 3-byte record is refused on decode.
        QVERIFY(!errorOf([] { AdConfigRecord::decode(QByteArray(3, 0)); }).isEmpty());
    }

    void archiveConfig()
    {
        // 168 bytes is the shortest length decode accepts here, since 167 is refused below.
        QByteArray bytes(168, '\0');
        ArchiveBlock b;
        b.setRecordCount(4096);
        b.setVariableCount(5);
        ArchiveCondition a;
        a.flags = 3;
        a.relop = 5;
        a.leftGroup = 4;
        a.constantBits = 0x40A00000;
        b.setCondition(0, a);
        ArchiveConfig c = ArchiveConfig::decode(bytes);
        c.setBlock(1, b);
        // Block 1's fields are found at 40 plus their offset within the block: the record count at
        // +32, the variable count at +7 and condition 0's constant at +12.
        QCOMPARE(readU32(c.encode(), 40 + 32), 4096u);
        QCOMPARE(readU8(c.encode(), 40 + 7), quint8(5));
        QCOMPARE(readU32(c.encode(), 40 + 12), 0x40A00000u);
        // The condition read back must equal all the fields set, including flags and relop, which
        // are not checked by offset.
        QCOMPARE(c.block(1).condition(0), a);
        // usedSpace() is 4096 × 30 = 122880 for the one block in use.
        QCOMPARE(c.usedSpace(), 4096 * 30);
        QCOMPARE(c.totalVariables(), 5);
        QCOMPARE(c.variableListBytes(), 248);   // format version 0: the fixed list
        bytes = c.encode();
        // Setting the last byte to 2 changes variableListBytes() from the fixed 248 to 10.
        bytes[167] = char(2);
        QCOMPARE(ArchiveConfig::decode(bytes).variableListBytes(), 10);
        QCOMPARE(errorOf([] { ArchiveConfig::decode(QByteArray(167, 0)); }),
                 QStringLiteral("Nepodařilo se načíst hlavní konfiguraci archivace!"));
        QVERIFY(!errorOf([&] { c.block(4); }).isEmpty());
        // padArchiveNames fills a shorter list up to five names with empty strings.
        QCOMPARE(padArchiveNames({QStringLiteral("a")}), (QStringList{"a", "", "", "", ""}));
    }

    void errorMessageFlags()
    {
        ErrorMessageFlags f = ErrorMessageFlags::decode(hex("0705"));
        // Entry 1 starts with Flashing set and Held clear, and setting Held changes only the
        // second byte.
        QVERIFY(f.has(1, ErrorMessageFlags::Flashing));
        QVERIFY(!f.has(1, ErrorMessageFlags::Held));
        f.set(1, ErrorMessageFlags::Held, true);
        QCOMPARE(f.encode(), hex("0707"));
        // The first two of the 4 bytes, read low byte first, give 0x6001; an input of only 2 bytes
        // is refused with the exact message below.
        QCOMPARE(ErrorMessageFlags::decodeReadOnlyMask(hex("01600000")), 0x6001u);
        QCOMPARE(errorOf([] { ErrorMessageFlags::decodeReadOnlyMask(hex("0160")); }), QStringLiteral("Nelze nacist RO priznaky"));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
