/*
 * Checks the simulated device's configuration and archive objects by calling the ObjectStore that
 * installConfigObjects fills, with no frames or passwords in between. Device bundles a store, a
 * SimClock frozen at construction and a Profile. Its read and write follow the engine's order of
 * checks: an unknown object gives -1, a notPresent code is returned as it is, and a DeviceReturn
 * thrown by a handler becomes its code. Otherwise the handler or the stored bytes answer. The
 * data-driven slots compare record lengths, read-back after writes, refusals that leave a record
 * unchanged, and fields the device keeps whatever the PC sends. The archive tests move the clock
 * between reads, so every slot builds its own Device and shares no state with the others.
 */
#include "base/CodePage.h"
#include "sim/ObjectStore.h"
#include "sim/SimClock.h"
#include "sim/content/ArchiveContent.h"
#include "sim/content/ConfigContent.h"
#include "sim/content/SimContent.h"

#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace elvor::sim;

namespace {

// What the engine does with an object, reduced to what these tests need: not-present codes,
// handlers, refusals. Passwords and framing are the engine's and not exercised here.
struct Reply {
    // The answer of a read; it stays empty whenever rc is not 0.
    QByteArray bytes;
    int rc = 0;   // 0 answered, -1 no such object, otherwise the device's return code
};

// Codes the content's handlers throw as DeviceReturn; the refusal rows compare against exactly
// these values.
constexpr int WrongLength = 20, InvalidValue = 21, NotAllowed = 22;

// One simulated device per test. Members are built in declaration order, so store and clock exist
// before the constructor body installs objects into them.
struct Device {
    ObjectStore store;
    SimClock clock;
    // Kept so installConfigObjects gets the same profile the Device was built for.
    Profile profile;

    // The default moment, 2025-03-10 12:07:00, is what the archive timing rows count from: the
    // next quarter-hour is at 12:15 and the next full hour at 13:00.
    explicit Device(Profile p, const QDateTime &at = QDateTime(QDate(2025, 3, 10), QTime(12, 7, 0)))
        : profile(p)
    {
        // Frozen before the objects are installed, so anything the content takes from the clock
        // during installation sees this moment and not the wall clock.
        clock.freeze(at);
        // Installs every object of the profile at once; the tests reach them only through
        // store.find, so any object a row names must be installed here.
        installConfigObjects(store, profile, clock);
    }

    // stream and params go through ReadArgs unchanged; the archive tests use params as the from/to
    // times and the text reads use stream.
    Reply read(quint8 code, quint32 subcode, bool stream = false, const QByteArray &params = {})
    {
        SimObject *o = store.find(code, subcode);
        // No object under this Code and Subcode at all; kept apart from the device codes so a row
        // can expect either one.
        if (!o)
            return {{}, -1};
        // A nonzero notPresent is the code the device answers for an object the profile leaves
        // out; zero means the object is there.
        if (o->notPresent)
            return {{}, o->notPresent};
        // Handlers refuse by throwing DeviceReturn; catching it here turns the refusal into rc, as
        // the engine would turn it into an error reply.
        try {
            ReadArgs a;
            a.subcode = subcode;
            a.params = params;
            a.stream = stream;
            // An object without a read handler answers its stored bytes unchanged.
            return {o->read ? o->read(a) : o->bytes, 0};
        } catch (const DeviceReturn &r) {
            return {{}, r.code};
        }
    }
    // Drops every error: any nonzero rc gives an empty array, so an empty result cannot tell a
    // refusal from an empty object. Slots that need the difference call read.
    QByteArray bytes(quint8 code, quint32 subcode, bool stream = false)
    {
        const Reply r = read(code, subcode, stream);
        return r.rc == 0 ? r.bytes : QByteArray();
    }
    // Reads with the stream bit set and splits the code-page-1250 text at CRLF. An empty answer
    // gives an empty list, not the single empty string that splitting "" would give, so size()
    // counts real lines.
    QStringList text(quint8 code, quint32 subcode)
    {
        const QByteArray b = bytes(code, subcode, true);
        return b.isEmpty() ? QStringList() : elvor::decodeCodePage(b, 1250).split(QStringLiteral("\r\n"));
    }
    // Returns 0 when the write is taken, -1 for an unknown object, the notPresent code, -2 for an
    // object that takes no writes, or the code a handler throws.
    int write(quint8 code, quint32 subcode, const QByteArray &data)
    {
        SimObject *o = store.find(code, subcode);
        if (!o)
            return -1;
        if (o->notPresent)
            return o->notPresent;
        try {
            // A write handler comes before the writable flag, so objects with a handler can check
            // the data and keep fields of their own.
            if (o->write)
                o->write(WriteArgs{subcode, data});
            else if (o->writable)
                o->bytes = data;
            else
                return -2;
        } catch (const DeviceReturn &r) {
            return r.code;
        }
        return 0;
    }
};

// Out of range gives 0 (and a failed comparison) rather than a read past the record.
quint32 u32At(const QByteArray &b, int offset)
{
    // A 10-byte record read at offset 8 gives 0, because 8 + 4 exceeds 10.
    return offset >= 0 && offset + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + offset) : 0;
}
quint16 u16At(const QByteArray &b, int offset)
{
    return offset >= 0 && offset + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + offset) : 0;
}
// The four little-endian bytes are copied into a float with memcpy rather than read through a cast
// pointer.
float f32At(const QByteArray &b, int offset)
{
    const quint32 bits = u32At(b, offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
// Writes v low byte first into a fresh 4-byte array.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The packed time read from its documented bit fields, independently of the content's helper.
QDateTime pkDateTime(quint32 v)
{
    // Bits 26 and up hold the year after 2000, 22..25 the month, 17..21 the day, 12..16 the hour,
    // 6..11 the minute and 0..5 the second. So (25 << 26) | (3 << 22) | (10 << 17) | (12 << 12) |
    // (7 << 6) reads as 2025-03-10 12:07:00.
    return QDateTime(QDate(2000 + int(v >> 26), int((v >> 22) & 15), int((v >> 17) & 31)),
                     QTime(int((v >> 12) & 31), int((v >> 6) & 63), int(v & 63)));
}

} // namespace

// Lets Profile serve as a QTest data column and be taken out again with QFETCH.
Q_DECLARE_METATYPE(elvor::sim::Profile)

class TstConfigContent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot fills the rows QtTest then runs its partner slot with, once per row.
    void objectShapes_data();
    void objectShapes();
    void writtenRecordReadsBack_data();
    void writtenRecordReadsBack();
    void badWritesAreRefusedAndChangeNothing_data();
    void badWritesAreRefusedAndChangeNothing();
    void deviceReportedFieldsSurviveAWrite_data();
    void deviceReportedFieldsSurviveAWrite();
    void settingsRecordIsStoredAsSent_data();
    void settingsRecordIsStoredAsSent();
    void settingsRecordMatchesItsTextLists_data();
    void settingsRecordMatchesItsTextLists();
    void serialLineGenerationsHaveTheirLayouts_data();
    void serialLineGenerationsHaveTheirLayouts();
    void calibrationForcingLeavesOutputConfigurationAlone_data();
    void calibrationForcingLeavesOutputConfigurationAlone();
    void menusComeInTheProfilesForm_data();
    void menusComeInTheProfilesForm();
    void menuSizeFollowsTheOperatingPages_data();
    void menuSizeFollowsTheOperatingPages();
    void gasChangesAreListedAndCanBeEmptied();
    void archiveConfigurationIsConsistent_data();
    void archiveConfigurationIsConsistent();
    void archiveReadsOnlyNewerRecords_data();
    void archiveReadsOnlyNewerRecords();
    void archiveGrowsWithTheClock_data();
    void archiveGrowsWithTheClock();
    void archiveKeepsAtMostItsRecordCount_data();
    void archiveKeepsAtMostItsRecordCount();
    void eraseEmptiesOneBlockOnly();
    void archiveLayoutFollowsAWrittenConfiguration();
    void enablingABlockStartsItsRecordsNow();
    void archiveNamesReachTheDeviceEitherWay_data();
    void archiveNamesReachTheDeviceEitherWay();
    void statusWordTellsTheSameStoryEverywhere();
};

// ---- shapes -------------------------------------------------------------------------------------

void TstConfigContent::objectShapes_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<bool>("stream");
    QTest::addColumn<int>("rc");
    QTest::addColumn<int>("length");   // -1: any

    // stream comes last and defaults to false, so only the rows that read text have to name it.
    const auto row = [](const char *name, Profile p, int code, quint32 sub, int rc, int length,
                        bool stream = false) {
        QTest::newRow(name) << p << code << sub << stream << rc << length;
    };
    const Profile e29 = Profile::Elvor29, e20 = Profile::Elvor20;
    // Records the dialogs check by length.
    row("29 settings", e29, 9, 0, 0, 40);
    row("20 settings", e20, 9, 0, 0, 40);
    row("29 archive config", e29, 6, 0, 0, 168);
    row("20 archive config", e20, 6, 0, 0, 168);
    row("20 fixed variable list", e20, 6, 0x10000000, 0, 248);
    row("29 memory size", e29, 6, 0x18000000, 0, 4);
    row("29 RAM size", e29, 6, 0x1C000000, 0, 4);
    row("29 cost table", e29, 6, 0x08000000, 0, 16);
    row("20 calculation types", e20, 6, 0x04000000, 0, 16);
    row("29 battery record", e29, 11, 0, 0, 20);
    row("29 balance layout", e29, 7, 0x70000000, 0, 24);
    row("29 LAN", e29, 20, 0, 0, 44);
    // Code 16 is the refusal both profiles give for objects the profile does not have. The -1 in
    // row 335 instead means the store holds no such object at all.
    row("20 has no LAN", e20, 20, 0, 16, -1);
    row("29 correction curve", e29, 1, 0x01000000, 0, 40);
    row("29 gas record", e29, 14, 0x01000000, 0, 40);
    row("20 gas record", e20, 14, 0x01000000, 0, 40);
    row("29 messages RO mask", e29, 13, 0x20000000, 0, 4);
    row("29 message flags", e29, 13, 0x40000000, 0, 16);
    row("20 message flags", e20, 13, 0x40000000, 0, 12);
    // The A/D record: 6 inputs on the older board; 12 on the newer, a length the older board's
    // dialog does not take.
    row("20 A/D 6 inputs", e20, 0, 0, 0, 124);
    // Both lengths fit a 4-byte head plus 20 bytes per input: 4 + 6·20 = 124 and 4 + 12·20 = 244.
    // The gain edit at 4 + 20 + 3 in the write rows uses the same layout.
    row("29 A/D 12 inputs", e29, 0, 0, 0, 244);
    // Serial lines: the newer device two lines with lengths, the older four lines plus companions.
    row("29 line record", e29, 8, 0, 0, 24);
    // Read with the stream bit, since the rates come as text; only the return code is checked.
    row("29 line B rates", e29, 8, 0x01000000, 0, -1, true);
    row("29 no byte orders", e29, 8, 0x10000000, 16, -1);
    row("20 line record", e20, 8, 0, 0, 8);
    row("20 byte orders", e20, 8, 0x10000000, 0, 4);
    row("20 telegram lengths", e20, 8, 0x20000000, 0, 10);
    row("20 M-Bus lengths", e20, 8, 0x30000000, 0, 4);
    row("20 no line B rates", e20, 8, 0x01000000, 16, -1);
    row("29 Modbus telegram A", e29, 8, 0x60000000, 0, 8);
    row("29 empty Modbus telegram B", e29, 8, 0x61000000, 0, 0);
    row("20 no Modbus telegram", e20, 8, 0x60000000, 16, -1);
    row("20 M-Bus telegram D", e20, 8, 0x43000000, 0, 0);
    // Every UART of the newer device keeps a telegram of each protocol.
    row("29 empty M-Bus telegram C", e29, 8, 0x42000000, 0, 0);
    row("29 M-Bus telegram D", e29, 8, 0x43000000, 0, 3);
    row("29 Modbus telegram C", e29, 8, 0x62000000, 0, 2);
    row("29 Modbus telegram D", e29, 8, 0x63000000, 0, 1);
    row("20 has no Modbus telegram D", e20, 8, 0x63000000, -1, -1);
    // Outputs: newer records on the newer device; only subcode 0 on the older one.
    row("29 current 1 newer", e29, 17, 0x08000000, 0, 28);
    row("29 current 2 newer", e29, 17, 0x09000000, 0, 28);
    row("29 no current 3", e29, 17, 0x0A000000, 16, -1);
    row("29 no older current", e29, 17, 0, 16, -1);
    row("29 pulse 3 newer", e29, 15, 0x0A000000, 0, 20);
    row("29 no pulse 1", e29, 15, 0x08000000, 16, -1);
    row("29 no older pulse", e29, 15, 0, 16, -1);
    row("20 no current newer", e20, 17, 0x08000000, 16, -1);
    row("20 older current", e20, 17, 0, 0, 28);
    row("20 no pulse newer", e20, 15, 0x08000000, 16, -1);
    row("20 older pulse", e20, 15, 0, 0, 20);
    // User menus: XOR form (N + 2) on the newer device, pairs (2N + 2) on the older, which
    // answers the XOR probe with 52.
    row("29 menu 1 XOR", e29, 12, 0x10000000, 0, 12 + 2);
    row("29 no pair menu 1", e29, 12, 0, 16, -1);
    row("20 menu 1 XOR probe", e20, 12, 0x10000000, 52, -1);
    row("20 menu 1 pairs", e20, 12, 0, 0, 2 * 10 + 2);
    row("20 menu 3 pairs", e20, 12, 0x30000000, 0, 2 * 10 + 2);
    // Block records are answered by number as well: the continuation Subcodes.
    row("29 block 1 continuation", e29, 2, 0x00000007, 0, -1);
}

// Builds a fresh Device per row, reads once, compares the code, and checks the size only when the
// row names one.
void TstConfigContent::objectShapes()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, subcode);
    QFETCH(bool, stream);
    QFETCH(int, rc);
    QFETCH(int, length);
    Device d(profile);
    const Reply r = d.read(quint8(code), subcode, stream);
    QCOMPARE(r.rc, rc);
    if (length >= 0)
        QCOMPARE(r.bytes.size(), length);
}

// ---- writes -------------------------------------------------------------------------------------

using Edit = std::function<void(QByteArray &)>;
// Lets a lambda that rewrites a record in place travel as a data column.
Q_DECLARE_METATYPE(Edit)

void TstConfigContent::writtenRecordReadsBack_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<Edit>("edit");

    // The value goes through char, so -7 stores 0xF9 and reads back as -7 through the signed
    // contrast check further down.
    const auto byteAt = [](int offset, int value) {
        return Edit([=](QByteArray &b) { b[offset] = char(value); });
    };
    const Profile e29 = Profile::Elvor29, e20 = Profile::Elvor20;
    QTest::newRow("29 settings contrast") << e29 << 9 << 0u << byteAt(15, -7);
    QTest::newRow("20 settings language") << e20 << 9 << 0u << byteAt(12, 1);
    QTest::newRow("29 balance hour") << e29 << 7 << 0x70000000u << byteAt(0, 23);
    QTest::newRow("29 LAN address") << e29 << 20 << 0u << byteAt(0, 77);
    QTest::newRow("29 A/D filter") << e29 << 0 << 0u << byteAt(2, 0x10);
    QTest::newRow("20 A/D input gain") << e20 << 0 << 0u << byteAt(4 + 20 + 3, 12);
    // Cutting the 40-byte curve to the 16 bytes the row calls two points makes 8 bytes a point.
    // The 39-byte write in the refusal rows is half a point short.
    QTest::newRow("29 correction 2 points")
        << e29 << 1 << 0x01000000u << Edit([](QByteArray &b) { b = b.left(16); });
    QTest::newRow("29 line A address") << e29 << 8 << 0u << byteAt(1, 17);
    QTest::newRow("29 line B M-Bus length") << e29 << 8 << 0u << byteAt(11, 255);
    QTest::newRow("20 line C address") << e20 << 8 << 0u << byteAt(4, 33);
    QTest::newRow("20 byte orders") << e20 << 8 << 0x10000000u << byteAt(2, 3);
    QTest::newRow("20 M-Bus lengths") << e20 << 8 << 0x30000000u << byteAt(0, 200);
    // Little-endian lengths: 0x0140 = 320 for line A and 0x00C0 = 192 for line B. The refusal row
    // that clears byte 1 shows that lengths missing the memory total are rejected, so this pair is
    // accepted only while the four still add up to it.
    QTest::newRow("20 UART lengths moved between lines")
        << e20 << 8 << 0x20000000u << Edit([](QByteArray &b) {
               b[0] = char(0x40); b[1] = char(0x01);   // A: 320
               b[2] = char(0xC0); b[3] = char(0x00);   // B: 192
           });
    // Five item bytes; the text-list test requires each telegram byte to index the published item
    // list.
    QTest::newRow("29 M-Bus telegram B") << e29 << 8 << 0x41000000u
                                         << Edit([](QByteArray &b) { b = QByteArray::fromHex("0013050505"); });
    QTest::newRow("29 current output range") << e29 << 17 << 0x08000000u << byteAt(15, 0x43);
    QTest::newRow("29 current output variable") << e29 << 17 << 0x09000000u << byteAt(24, 0);
    QTest::newRow("20 older current variable") << e20 << 17 << 0u << byteAt(20, 4);
    QTest::newRow("29 pulse mode") << e29 << 15 << 0x0B000000u << byteAt(17, 6);
    QTest::newRow("20 older pulse inverted") << e20 << 15 << 0u << byteAt(14, 1);
    QTest::newRow("29 message flags") << e29 << 13 << 0x40000000u << byteAt(1, 7);
    QTest::newRow("29 archive start hour") << e29 << 6 << 0u << byteAt(164, 4);
    QTest::newRow("20 archive block 2 period") << e20 << 6 << 0u << byteAt(40 + 2, 3);
}

// Read, edit, write and read again; the result must equal the edited bytes exactly, so the handler
// must not rework any field these rows touch.
void TstConfigContent::writtenRecordReadsBack()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, subcode);
    QFETCH(Edit, edit);
    Device d(profile);
    QByteArray rec = d.bytes(quint8(code), subcode);
    edit(rec);
    QCOMPARE(d.write(quint8(code), subcode, rec), 0);
    QCOMPARE(d.bytes(quint8(code), subcode), rec);
}

void TstConfigContent::badWritesAreRefusedAndChangeNothing_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("rc");

    const auto byteAt = [](int offset, int value) {
        return Edit([=](QByteArray &b) { b[offset] = char(value); });
    };
    // Dropping one byte is enough to trip each length check.
    const auto chop = Edit([](QByteArray &b) { b.chop(1); });
    const Profile e29 = Profile::Elvor29, e20 = Profile::Elvor20;
    QTest::newRow("settings 39 bytes") << e29 << 9 << 0u << chop << WrongLength;
    // 44 bytes less 4 gives the 40 bytes the row names.
    QTest::newRow("LAN 40 bytes") << e29 << 20 << 0u << Edit([](QByteArray &b) { b.chop(4); }) << WrongLength;
    // 64 bytes matches neither the 124-byte nor the 244-byte form, so the older board refuses it.
    QTest::newRow("A/D of the other board") << e20 << 0 << 0u
                                            << Edit([](QByteArray &b) { b = b.left(64); }) << WrongLength;
    QTest::newRow("correction half a point") << e29 << 1 << 0x01000000u << chop << WrongLength;
    // 23 is accepted in the read-back rows; 24 is one past the last hour.
    QTest::newRow("balance hour 24") << e29 << 7 << 0x70000000u << byteAt(0, 24) << InvalidValue;
    // 17 is accepted as line A's address in the read-back rows, while 255 is refused.
    QTest::newRow("line A broadcast address") << e29 << 8 << 0u << byteAt(1, 255) << InvalidValue;
    QTest::newRow("line B speed beyond its list") << e29 << 8 << 0u << byteAt(8, 6) << InvalidValue;
    QTest::newRow("line D speed beyond the list") << e20 << 8 << 0u << byteAt(7, 10) << InvalidValue;
    QTest::newRow("line record of another generation")
        << e20 << 8 << 0u << Edit([](QByteArray &b) { b.append(QByteArray(16, '\0')); }) << WrongLength;
    QTest::newRow("UART lengths miss the memory") << e20 << 8 << 0x20000000u << byteAt(1, 0) << InvalidValue;
    QTest::newRow("byte order 4") << e20 << 8 << 0x10000000u << byteAt(3, 4) << InvalidValue;
    QTest::newRow("telegram item beyond the list")
        << e20 << 8 << 0x40000000u << Edit([](QByteArray &b) { b.append(char(14)); }) << InvalidValue;
    QTest::newRow("current output 27 bytes") << e29 << 17 << 0x08000000u << chop << WrongLength;
    QTest::newRow("message flags for too few messages") << e20 << 13 << 0x40000000u << chop << WrongLength;
    // Byte 5 is page 5's link; 1 ^ 3 makes it name pages 1 and 3, so following the links from 3
    // never reaches an end.
    QTest::newRow("XOR menu with a cycle")
        << e29 << 12 << 0x20000000u << Edit([](QByteArray &b) {
               // 3 -> 1 -> 5, with 5 pointing back to 3 instead of ending
               b[5] = char(1 ^ 3);
           }) << InvalidValue;
    QTest::newRow("XOR menu of the wrong size") << e29 << 12 << 0x10000000u << chop << WrongLength;
    // Byte 10 set to 11 names a page past the ten pages of the older profile.
    QTest::newRow("pair menu beyond the pages")
        << e20 << 12 << 0x20000000u << Edit([](QByteArray &b) { b[10] = char(11); }) << InvalidValue;
    QTest::newRow("pair menu with a wrong predecessor")
        << e20 << 12 << 0x20000000u << Edit([](QByteArray &b) { b[3] = char(4); }) << InvalidValue;
    // Block 1's entry starts at byte 0 and blocks are 40 bytes apart; byte 32 holds its record
    // count, as blockView reads it.
    QTest::newRow("archive record count 100")
        << e29 << 6 << 0u << Edit([](QByteArray &b) { qToLittleEndian<qint32>(100, b.data() + 32); })
        << InvalidValue;
    // 8192 records would need more archive memory than the profile reports, even though the count
    // itself is accepted in form.
    QTest::newRow("archive beyond its memory")
        << e20 << 6 << 0u << Edit([](QByteArray &b) { qToLittleEndian<qint32>(8192, b.data() + 32); })
        << InvalidValue;
    // Byte 36 is block 1's variable count.
    QTest::newRow("archive block of 58 variables") << e29 << 6 << 0u << byteAt(36, 58) << InvalidValue;
    QTest::newRow("archive config 167 bytes") << e29 << 6 << 0u << chop << WrongLength;
    QTest::newRow("variable list short of the counts")
        << e29 << 6 << 0x10000000u << Edit([](QByteArray &b) { b.chop(2); }) << WrongLength;
    // 248 is the fixed length of the older list format. The newer one (version 2 and up at byte
    // 167) wants 2 bytes per archived variable, as the consistency test checks.
    QTest::newRow("variable list full length on the newer format")
        << e29 << 6 << 0x10000000u << Edit([](QByteArray &b) { b.append(QByteArray(248 - b.size(), '\0')); })
        << WrongLength;
    // Byte 1 is the high byte of the first little-endian code; its upper nibble is the group, so
    // 0xF0 gives group 15, one past the 15 group names of the newer profile.
    QTest::newRow("variable of an unknown group")
        << e29 << 6 << 0x10000000u << byteAt(1, char(0xF0)) << InvalidValue;
    // 11·16 + 1 is group 11 with sub-value 1, which that group's calculation type does not list.
    QTest::newRow("variable with a sub-value its group lacks")
        << e20 << 6 << 0x10000000u << byteAt(1, char(11 * 16 + 1)) << InvalidValue;
    // On a block's Code a write with data is refused; a write with none erases the block, as
    // eraseEmptiesOneBlockOnly shows.
    QTest::newRow("block record write with data") << e29 << 3 << 0u
                                                  << Edit([](QByteArray &b) { b = "\x01"; }) << WrongLength;
    QTest::newRow("gas parameters 28 bytes") << e29 << 14 << 0u
                                             << Edit([](QByteArray &b) { b = QByteArray(28, '\0'); })
                                             << WrongLength;
    // An empty write to this record is a reset request, refused here with NotAllowed.
    QTest::newRow("diagnostics reset without the jumper")
        << e29 << 11 << 0u << Edit([](QByteArray &b) { b.clear(); }) << NotAllowed;
}

// A refused write must leave the record byte for byte as before, so handlers must check everything
// before they store anything.
void TstConfigContent::badWritesAreRefusedAndChangeNothing()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, subcode);
    QFETCH(Edit, edit);
    QFETCH(int, rc);
    Device d(profile);
    const QByteArray before = d.bytes(quint8(code), subcode);
    QByteArray rec = before;
    edit(rec);
    QCOMPARE(d.write(quint8(code), subcode, rec), rc);
    QCOMPARE(d.bytes(quint8(code), subcode), before);
}

void TstConfigContent::deviceReportedFieldsSurviveAWrite_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("written");

    const Profile e29 = Profile::Elvor29, e20 = Profile::Elvor20;
    // The PC writes the "connected over this line" flag as 0.
    QTest::newRow("24-byte line A PC flag") << e29 << 8 << 0u << 2 << 1 << 0x30;
    QTest::newRow("8-byte line A PC flag") << e20 << 8 << 0u << 1 << 1 << 0x05;
    // The total of the UART memory is the device's own; the PC may send 0 there.
    QTest::newRow("UART memory total") << e20 << 8 << 0x20000000u << 8 << 2 << 0;
    QTest::newRow("list format version") << e29 << 6 << 0u << 167 << 1 << 0;
    QTest::newRow("read-only message flags") << e29 << 13 << 0x40000000u << 0 << 1 << 0;
    QTest::newRow("converter value of an output") << e29 << 17 << 0x08000000u << 8 << 4 << 0;
    QTest::newRow("forced state of an older output") << e20 << 17 << 0u << 23 << 1 << 1;
}

// The row's value goes in the field's first byte and zeros in the rest; the read-back must still
// equal the record from before, so the handler writes its own value back over these bytes.
void TstConfigContent::deviceReportedFieldsSurviveAWrite()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, subcode);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(int, written);
    Device d(profile);
    const QByteArray before = d.bytes(quint8(code), subcode);
    QByteArray rec = before;
    QByteArray field(width, '\0');
    field[0] = char(written);
    rec.replace(offset, width, field);
    QCOMPARE(d.write(quint8(code), subcode, rec), 0);
    QCOMPARE(d.bytes(quint8(code), subcode), before);
}

// Like the device, the settings record keeps what it is sent, the tick rate and the last clock
// setting included: a writer that does not send the device's own values back shows.
void TstConfigContent::settingsRecordIsStoredAsSent_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("offset");
    QTest::addColumn<quint32>("written");
    QTest::newRow("tick rate zero") << Profile::Elvor29 << 4 << 0u;
    QTest::newRow("tick rate changed") << Profile::Elvor20 << 4 << 50u;
    QTest::newRow("last clock setting zero") << Profile::Elvor20 << 8 << 0u;
}

void TstConfigContent::settingsRecordIsStoredAsSent()
{
    QFETCH(Profile, profile);
    QFETCH(int, offset);
    QFETCH(quint32, written);
    Device d(profile);
    QByteArray rec = d.bytes(9, 0);
    // Makes sure the row really changes the field; otherwise the stored-as-sent comparison would
    // prove nothing.
    QVERIFY(u32At(rec, offset) != written);
    // Written low byte first, to match how u32At reads it back.
    rec[offset] = char(written & 0xFF);
    rec[offset + 1] = char((written >> 8) & 0xFF);
    rec[offset + 2] = char((written >> 16) & 0xFF);
    rec[offset + 3] = char((written >> 24) & 0xFF);
    QCOMPARE(d.write(9, 0, rec), 0);
    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(d.bytes(9, 0).toHex(), rec.toHex());
}

// ---- records and their text lists --------------------------------------------------------------

void TstConfigContent::settingsRecordMatchesItsTextLists_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("29") << Profile::Elvor29;
    QTest::newRow("20") << Profile::Elvor20;
}

void TstConfigContent::settingsRecordMatchesItsTextLists()
{
    QFETCH(Profile, profile);
    Device d(profile);
    const QByteArray rec = d.bytes(9, 0);
    const QStringList languages = d.text(9, 0);
    const QStringList encodings = d.text(9, 0x40000000);
    QVERIFY(languages.size() >= 2);
    QCOMPARE(languages.first(), QStringLiteral("Čeština"));
    QVERIFY(!encodings.isEmpty());
    // Bytes 12 and 13 index the language and encoding lists, so each must be smaller than its
    // list's size.
    QVERIFY(quint8(rec[12]) < languages.size());
    QVERIFY(quint8(rec[13]) < encodings.size());
    // Offset 4 holds the tick rate every period is divided by; a hypothetical 500 at offset 20
    // with 100 ticks would be 5 s, inside 1..120.
    const quint32 ticks = u32At(rec, 4);
    QVERIFY(ticks > 0);
    // Each period lies in the range the dialog offers.
    const auto secs = [&](int offset) { return double(u32At(rec, offset)) / ticks; };
    QVERIFY(secs(20) >= 1 && secs(20) <= 120);
    QVERIFY(secs(24) >= 0.05 && secs(24) <= 1);
    QVERIFY(secs(28) >= 0.4 && secs(28) <= 10);
    QVERIFY(secs(32) >= 10 && secs(32) <= 180);
    QVERIFY(secs(36) >= 2 && secs(36) <= 60);
    // Byte 15 is signed; the -7 written in the read-back rows lies in this range.
    QVERIFY(qint8(rec[15]) >= -10 && qint8(rec[15]) <= 10);
    // Battery record fields and the last clock setting are real times before now.
    const QByteArray battery = d.bytes(11, 0);
    // Offset 16 of the battery record holds a packed time that must decode to a valid date.
    QVERIFY(pkDateTime(u32At(battery, 16)).isValid());
    QVERIFY(pkDateTime(u32At(rec, 8)) < d.clock.now());
    QCOMPARE(d.text(11, 0).size(), 5);
    // Error messages: one flag byte per message text.
    QCOMPARE(d.bytes(13, 0x40000000).size(), d.text(13, 0x40000000).size());
    QCOMPARE(d.text(13, 0x40000000).first(), QStringLiteral("Porucha napájení"));
    // Telegrams name items of the published list only.
    const int items = int(d.text(8, 0x40000000).size());
    for (quint32 sub : {0x40000000u, 0x41000000u, 0x60000000u, 0x61000000u})
        for (char c : d.bytes(8, sub))
            QVERIFY(quint8(c) < items);
    // Gas: exactly eight labels and a method name.
    QCOMPARE(d.text(14, 0).size(), 8);
    QCOMPARE(d.text(14, 0x01000000).size(), 1);
    // A/D record: byte 1 says gas (3) on the newer device, so the parameter file reads the gas
    // record there.
    QCOMPARE(int(d.bytes(0, 0)[1]), profile == Profile::Elvor29 ? 3 : 0);
}

// One row per line-record length; the companion Subcodes answer only with the 8-byte form.
void TstConfigContent::serialLineGenerationsHaveTheirLayouts_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("speedOffset");
    QTest::addColumn<int>("addressOffset");
    QTest::addColumn<int>("speedMask");
    QTest::addColumn<int>("companions");   // 1: subcodes 0x10..0x30 answer
    QTest::newRow("4") << 4 << 0 << 1 << 0xFF << 0;
    QTest::newRow("8") << 8 << 1 << 0 << 0x1F << 1;
    QTest::newRow("16") << 16 << 0 << 1 << 0xFF << 0;
    QTest::newRow("24") << 24 << 0 << 1 << 0xFF << 0;
}

void TstConfigContent::serialLineGenerationsHaveTheirLayouts()
{
    QFETCH(int, length);
    QFETCH(int, speedOffset);
    QFETCH(int, addressOffset);
    QFETCH(int, speedMask);
    QFETCH(int, companions);
    // Only the 24-byte form goes on the newer profile; installSerialLineRecord then replaces the
    // record the Device already installed.
    Device d(length == 24 ? Profile::Elvor29 : Profile::Elvor20);
    QVERIFY(installSerialLineRecord(d.store, length));
    const QByteArray rec = d.bytes(8, 0);
    QCOMPARE(rec.size(), length);
    const QStringList rates = d.text(8, 0);
    // The mask keeps the low 5 bits of the 8-byte form's speed byte; the same byte carries the PC
    // flag in other bits.
    QCOMPARE(rates.at(quint8(rec[speedOffset]) & speedMask), QStringLiteral("9600"));
    QCOMPARE(int(rec[addressOffset]), 1);
    // Companion Subcodes answer only with the 8-byte form, and line B's rate list only with the
    // 24-byte one.
    QCOMPARE(d.read(8, 0x10000000).rc == 0, companions == 1);
    QCOMPARE(d.read(8, 0x01000000).rc == 0, length == 24);
    if (length == 16) {
        // Maximum lengths are end pointers minus the base pointer.
        const int base = u16At(rec, 12);
        QCOMPARE(u16At(rec, 6) - base, 128);
        QCOMPARE(u16At(rec, 4) - base, 256);
    }
    if (length == 8) {
        const QByteArray uart = d.bytes(8, 0x20000000);
        // The four UART lengths at 0..6 must add up to the total at offset 8, the same rule that
        // refuses a write with byte 1 cleared.
        QCOMPARE(u16At(uart, 0) + u16At(uart, 2) + u16At(uart, 4) + u16At(uart, 6), int(u16At(uart, 8)));
    }
    // An unsupported length is refused and leaves the record already installed in place.
    QVERIFY(!installSerialLineRecord(d.store, 12));
    QCOMPARE(d.bytes(8, 0).size(), length);
}

void TstConfigContent::calibrationForcingLeavesOutputConfigurationAlone_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<quint32>("readSubcode");
    QTest::addColumn<quint32>("calibrationSubcode");
    QTest::addColumn<int>("forcedValueAt");
    QTest::addColumn<int>("markAt");
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("daAt");
    QTest::addColumn<int>("variableAt");
    QTest::newRow("newer output 2") << Profile::Elvor29 << 0x09000000u << 0x49000000u << 8 << 24 << 128 << 8 << 24;
    QTest::newRow("older output") << Profile::Elvor20 << 0u << 0x40000000u << 24 << 23 << 1 << 24 << 20;
}

void TstConfigContent::calibrationForcingLeavesOutputConfigurationAlone()
{
    QFETCH(Profile, profile);
    QFETCH(quint32, readSubcode);
    QFETCH(quint32, calibrationSubcode);
    QFETCH(int, forcedValueAt);
    QFETCH(int, markAt);
    QFETCH(int, mark);
    QFETCH(int, daAt);
    QFETCH(int, variableAt);
    Device d(profile);
    const QByteArray config = d.bytes(17, readSubcode);
    // Kept to prove that forcing and releasing leave the output's variable byte unchanged.
    const int variable = config[variableAt];

    // Force 20 mA with new constants, as the calibration does.
    QByteArray cal = config;
    // The new constants 0.125 and 0.875 go in as floats at offsets 0 and 4, and the forced value
    // equals the 20 mA constant.
    QByteArray c4(4, '\0'), c20(4, '\0'), forced(4, '\0');
    const float p4 = 0.125f, p20 = 0.875f;
    std::memcpy(c4.data(), &p4, 4);
    std::memcpy(c20.data(), &p20, 4);
    std::memcpy(forced.data(), &p20, 4);
    cal.replace(0, 4, c4);
    cal.replace(4, 4, c20);
    cal.replace(forcedValueAt, 4, forced);
    // The mark byte asks for forcing: 128 at byte 24 on the newer form, 1 at byte 23 on the older
    // one.
    cal[markAt] = char(mark);
    // The calibration goes through its own Subcode and is then read back through the output's
    // normal Subcode.
    QCOMPARE(d.write(17, calibrationSubcode, cal), 0);
    QByteArray now = d.bytes(17, readSubcode);
    QCOMPARE(f32At(now, 0), p4);
    QCOMPARE(f32At(now, 4), p20);
    // While forced, the converter value shows exactly the forced figure.
    QCOMPARE(f32At(now, daAt), p20);
    QCOMPARE(int(now[variableAt]), variable);
    // Bytes 12..19 hold the range, and the calibration must not overwrite it in either form.
    QCOMPARE(now.mid(12, 8), config.mid(12, 8));   // range untouched in both forms

    // Releasing it returns the converter to its steady value inside the new span.
    cal[markAt] = 0;
    QCOMPARE(d.write(17, calibrationSubcode, cal), 0);
    now = d.bytes(17, readSubcode);
    // Released, the converter falls back to a steady value strictly between the two new constants.
    QVERIFY(f32At(now, daAt) > p4 && f32At(now, daAt) < p20);
    QCOMPARE(int(now[variableAt]), variable);
}

// ---- menus -------------------------------------------------------------------------------------

void TstConfigContent::menusComeInTheProfilesForm_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<QByteArray>("expected");
    // Menu 2 holds pages 3, 1, 5 (entries counted from 1): known answers of both forms.
    QTest::newRow("XOR, 12 pages") << Profile::Elvor29 << 0x20000000u
                                   << QByteArray::fromHex("0606000100010000000000000005");
    QTest::newRow("pairs, 10 pages") << Profile::Elvor20 << 0x20000000u
                                     << QByteArray::fromHex("0305" "0503" "00ff" "0100" "00ff" "0001"
                                                            "00ff" "00ff" "00ff" "00ff" "00ff");
    // An empty menu 3 is 14 zero bytes, the size of the XOR form for 12 pages.
    QTest::newRow("XOR, empty menu 3") << Profile::Elvor29 << 0x30000000u << QByteArray(14, '\0');
}

// A known answer first, then a round trip: writing the same bytes must be accepted and leave them
// unchanged.
void TstConfigContent::menusComeInTheProfilesForm()
{
    QFETCH(Profile, profile);
    QFETCH(quint32, subcode);
    QFETCH(QByteArray, expected);
    Device d(profile);
    QCOMPARE(d.bytes(12, subcode), expected);
    QCOMPARE(d.write(12, subcode, expected), 0);
    QCOMPARE(d.bytes(12, subcode), expected);
}

void TstConfigContent::menuSizeFollowsTheOperatingPages_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("pagesFirst");
    QTest::addColumn<int>("pages");
    QTest::newRow("29, views installed first") << Profile::Elvor29 << true << 8;
    QTest::newRow("29, views installed after") << Profile::Elvor29 << false << 15;
    QTest::newRow("20, views installed after") << Profile::Elvor20 << false << 7;
}

// The page list at 0x44000000 sets the page count whether it is stored before or after
// installation, so the menus must size themselves at read time.
void TstConfigContent::menuSizeFollowsTheOperatingPages()
{
    QFETCH(Profile, profile);
    QFETCH(bool, pagesFirst);
    QFETCH(int, pages);
    QStringList lines;
    for (int i = 0; i < pages; ++i)
        lines << QStringLiteral("Q%1 = %2").arg(i).arg(i * 10);
    ObjectStore store;
    SimClock clock;
    clock.freeze(QDateTime(QDate(2025, 3, 10), QTime(12, 0)));
    if (pagesFirst)
        store.setText(12, 0x44000000, lines);
    installConfigObjects(store, profile, clock);
    if (!pagesFirst)
        store.setText(12, 0x44000000, lines);
    const bool xorForm = profile == Profile::Elvor29;
    const QByteArray menu1 = store.bytes(12, xorForm ? 0x10000000 : 0);
    // 8 pages give 10 bytes in XOR form; 7 pages give 16 bytes in pair form.
    QCOMPARE(menu1.size(), xorForm ? pages + 2 : 2 * pages + 2);
    const QString catalogue = elvor::decodeCodePage(store.bytes(12, 0x42000000), 1250);
    // The catalogue at 0x42000000 holds one text line per page.
    QCOMPARE(catalogue.split(QStringLiteral("\r\n")).size(), pages);
}

void TstConfigContent::gasChangesAreListedAndCanBeEmptied()
{
    Device d(Profile::Elvor29);
    const QByteArray list = d.bytes(14, 0);
    // The change list is made of 40-byte entries, newest first.
    QCOMPARE(list.size() % 40, 0);
    const int before = int(list.size() / 40);
    QVERIFY(before > 0);
    // Byte 38 of the current gas record holds the number of listed changes.
    QCOMPARE(int(quint8(d.bytes(14, 0x01000000)[38])), before);

    QByteArray params;
    // Eight floats, 1.5 to 8.5, make up the 32 bytes of a parameter set.
    for (int i = 0; i < 8; ++i) {
        const float v = 1.5f + float(i);
        params.append(reinterpret_cast<const char *>(&v), 4);
    }
    // Moved on 10 minutes so the new entry's time differs from anything present at installation.
    d.clock.advance(600);
    QCOMPARE(d.write(14, 0, params), 0);
    const QByteArray after = d.bytes(14, 0);
    QCOMPARE(int(after.size() / 40), before + 1);
    QCOMPARE(after.left(32), params);   // newest first
    // The entry's packed time at offset 32 must be the frozen now.
    QCOMPARE(pkDateTime(u32At(after, 32)), d.clock.now());
    QCOMPARE(int(quint8(after[38])), before + 1);
    const QByteArray current = d.bytes(14, 0x01000000);
    QCOMPARE(current.left(32), params);
    QCOMPARE(int(quint8(current[37])), 4);

    // An empty write to the current record empties the list, sets its count to 0 and keeps the
    // current parameters.
    QCOMPARE(d.write(14, 0x01000000, {}), 0);
    QCOMPARE(d.bytes(14, 0).size(), 0);
    QCOMPARE(int(quint8(d.bytes(14, 0x01000000)[38])), 0);
    QCOMPARE(d.bytes(14, 0x01000000).left(32), params);
}

// ---- archive -----------------------------------------------------------------------------------

namespace {

struct BlockView {
    // One byte per column; the low two bits give its kind: 3 real time, 1 operating time, 2 status
    // word.
    QByteArray types;
    QStringList names;
    QStringList groups;
    int count = 0;         // variables in ArchiveConfig
    qint32 records = 0;    // record count in ArchiveConfig
};

// Block b's Subcodes carry b in bits 24..31 and its configuration entry starts at b·40. For block
// 2 the types come from 0x16000000 and the count from byte 116.
BlockView blockView(Device &d, int b)
{
    const quint32 f = quint32(b) << 24;
    BlockView v;
    v.types = d.bytes(6, 0x14000000 | f);
    v.names = d.text(6, 0x2C000000 | f);
    v.groups = d.text(6, 0x28000000 | f);
    const QByteArray cfg = d.bytes(6, 0);
    v.count = quint8(cfg[b * 40 + 36]);
    v.records = qint32(u32At(cfg, b * 40 + 32));
    return v;
}

// A trailing part shorter than size is dropped; 10 bytes in pieces of 4 give two pieces.
std::vector<QByteArray> split(const QByteArray &bytes, int size)
{
    std::vector<QByteArray> out;
    for (int i = 0; i + size <= bytes.size(); i += size)
        out.push_back(bytes.mid(i, size));
    return out;
}

// From alone, or from followed by to, each as 4 little-endian bytes.
QByteArray params(quint32 from, std::optional<quint32> to = std::nullopt)
{
    return to ? le32(from) + le32(*to) : le32(from);
}

} // namespace

void TstConfigContent::archiveConfigurationIsConsistent_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("29") << Profile::Elvor29;
    QTest::newRow("20") << Profile::Elvor20;
}

void TstConfigContent::archiveConfigurationIsConsistent()
{
    QFETCH(Profile, profile);
    Device d(profile);
    const QByteArray cfg = d.bytes(6, 0);
    const quint32 memory = u32At(d.bytes(6, 0x18000000), 0);
    const int version = quint8(cfg[167]);
    const QByteArray list = d.bytes(6, 0x10000000);
    const QStringList groupNames = d.text(6, 0x40000000);
    const QByteArray calcTypes = d.bytes(6, 0x04000000);
    const QByteArray cost = d.bytes(6, 0x08000000);

    qint64 space = 0;
    int total = 0, ram = 0;
    bool statusColumn = false;
    for (int b = 0; b < 4; ++b) {
        const BlockView v = blockView(d, b);
        // A block needs count·4 + 10 bytes of archive memory per record, and the four blocks
        // together must fit the reported size.
        space += qint64(v.records) * (v.count * 4 + 10);
        // Columns: real time, operating time, then one per archived variable.
        QCOMPARE(v.types.size(), v.count + 2);
        QCOMPARE(v.names.size(), v.types.size());
        QCOMPARE(v.groups.size(), v.types.size());
        QCOMPARE(int(v.types[0]) & 3, 3);
        QCOMPARE(v.names[0], QStringLiteral("rtc [pktime]"));
        QCOMPARE(int(v.types[1]) & 3, 1);
        // Each variable decodes, by the PC's rule, to an item of the catalogue whose name is the
        // column's name (up to the sub-value suffix).
        for (int i = 0; i < v.count; ++i) {
            const quint16 code = u16At(list, 2 * (total + i));
            // The high byte's upper nibble is the group, its low two bits the sub-value, and the
            // low 6 bits the item; 0x3105 gives group 3, sub-value 1, item 5.
            const int g = (code >> 8) / 16, sub = (code >> 8) & 3, item = code & 0x3F;
            QVERIFY2(g < groupNames.size(), qPrintable(QString::number(code, 16)));
            // Bits 2..3 of the group's calculation type choose the sub-value list at 0x30000000
            // plus t·0x01000000.
            const int t = (quint8(calcTypes[g]) >> 2) & 3;
            QVERIFY(sub < d.text(6, 0x30000000u + quint32(t) * 0x01000000u).size());
            const QStringList items = d.text(6, 0x60000000u + quint32(g) * 0x01000000u);
            QVERIFY(item < items.size());
            QVERIFY(v.names[i + 2].startsWith(items[item]));
            QCOMPARE(v.groups[i + 2], groupNames[g]);
            // The low nibble of the calculation type plus the sub-value indexes the cost table;
            // the sum must stay within the RAM size.
            ram += quint8(cost[(quint8(calcTypes[g]) & 0x0F) + sub]);
            if ((int(v.types[i + 2]) & 3) == 2) {
                statusColumn = true;
                QCOMPARE(v.names[i + 2], QStringLiteral("err_word [4B]"));
            }
        }
        total += v.count;
        // Each block's records hold 4 bytes per column.
        QCOMPARE(d.store.find(quint8(2 + b), 0)->recordSize, int(v.types.size()) * 4);
    }
    QVERIFY(statusColumn);
    QVERIFY(space <= qint64(memory));
    QVERIFY(ram <= qint64(u32At(d.bytes(6, 0x1C000000), 0)));
    // From version 2 on the list holds 2 bytes per variable; before that it is a fixed 248 bytes.
    QCOMPARE(list.size(), version >= 2 ? 2 * total : 248);
    QVERIFY(2 * total < 256);
    QCOMPARE(d.text(6, 0x24000000).size(), profile == Profile::Elvor29 ? 13 : 8);
    QCOMPARE(groupNames.size(), profile == Profile::Elvor29 ? 15 : 12);
    // Names: five lines on the newer device, none on the older (the PC then takes the serial).
    QCOMPARE(d.text(6, 0).size(), profile == Profile::Elvor29 ? 5 : 0);
}

void TstConfigContent::archiveReadsOnlyNewerRecords_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("fromIndex");   // -1: no from; -2: the time of the last record
    QTest::addColumn<int>("toIndex");     // -1: no end; -2: the "undetermined" time as the end
    QTest::addColumn<int>("first");       // index of the first record expected; -2: none at all
    QTest::addColumn<int>("count");       // -1: up to the last
    QTest::newRow("29 b1 everything") << Profile::Elvor29 << 0 << -1 << -1 << 0 << -1;
    QTest::newRow("29 b1 after record 10") << Profile::Elvor29 << 0 << 10 << -1 << 11 << -1;
    QTest::newRow("29 b1 after 10 up to 20") << Profile::Elvor29 << 0 << 10 << 20 << 11 << 10;
    QTest::newRow("29 b1 up to 5 only") << Profile::Elvor29 << 0 << -1 << 5 << 0 << 6;
    QTest::newRow("29 b1 end undetermined") << Profile::Elvor29 << 0 << 3 << -2 << 4 << -1;
    QTest::newRow("29 b3 after record 0") << Profile::Elvor29 << 2 << 0 << -1 << 1 << -1;
    QTest::newRow("20 b2 between 100 and 101") << Profile::Elvor20 << 1 << 100 << 101 << 101 << 1;
    QTest::newRow("20 b1 after the last") << Profile::Elvor20 << 0 << -2 << -1 << -2 << 0;
}

void TstConfigContent::archiveReadsOnlyNewerRecords()
{
    QFETCH(Profile, profile);
    QFETCH(int, block);
    QFETCH(int, fromIndex);
    QFETCH(int, toIndex);
    QFETCH(int, first);
    QFETCH(int, count);
    Device d(profile);
    const int size = d.store.find(quint8(2 + block), 0)->recordSize;
    const QByteArray all = d.bytes(quint8(2 + block), 0);
    QCOMPARE(all.size() % size, 0);
    const auto records = split(all, size);
    const int n = int(records.size());
    // Each row's indices must name records that exist in the seeded block.
    QVERIFY(n > qMax(fromIndex, toIndex));

    // A record's first 4 bytes are its packed time, so from names a record by its time. Reading is
    // strictly after it: from record 10 starts at 11.
    const quint32 from = fromIndex == -1 ? 0 : u32At(records[size_t(fromIndex == -2 ? n - 1 : fromIndex)], 0);
    std::optional<quint32> to;
    // The end is inclusive: after 10 up to 20 gives records 11..20, ten in all.
    if (toIndex >= 0)
        to = u32At(records[size_t(toIndex)], 0);
    else if (toIndex == -2)
        to = 0xFFFFFFFFu;
    // Parameter 1 travels alone unless there is an end; nothing travels for the whole block.
    const QByteArray p = fromIndex == -1 && !to ? QByteArray() : params(from, to);
    const Reply r = d.read(quint8(2 + block), 0, false, p);
    QCOMPARE(r.rc, 0);
    QByteArray expected;
    // first -2 expects an empty answer, as when from is the last record's own time.
    if (first >= 0)
        for (int i = first; i < n && (count < 0 || i < first + count); ++i)
            expected += records[size_t(i)];
    QCOMPARE(r.bytes, expected);
}

void TstConfigContent::archiveGrowsWithTheClock_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("advance");
    QTest::addColumn<int>("added");
    // Frozen at 12:07: the next quarter-hour record is due at 12:15, the next hourly at 13:00,
    // the next daily (synchronised to the start hour 6) at 06:00 the next day.
    QTest::newRow("29 b1 quarter-hours, 1 h") << Profile::Elvor29 << 0 << 3600 << 4;
    QTest::newRow("29 b1 quarter-hours, 7 min") << Profile::Elvor29 << 0 << 7 * 60 << 0;
    QTest::newRow("29 b1 quarter-hours, 8 min") << Profile::Elvor29 << 0 << 8 * 60 << 1;
    QTest::newRow("29 b2 hours, 3 h") << Profile::Elvor29 << 1 << 3 * 3600 << 3;
    // 12:07 plus 17 h 52 min is 05:59 the next day, one minute short of the 06:00 daily record; 17
    // h 53 min reaches it.
    QTest::newRow("29 b3 days, to 05:59") << Profile::Elvor29 << 2 << (17 * 60 + 52) * 60 << 0;
    QTest::newRow("29 b3 days, to 06:00") << Profile::Elvor29 << 2 << (17 * 60 + 53) * 60 << 1;
    // 12:07 plus 11 h 53 min is midnight, when the older profile's daily block records.
    QTest::newRow("20 b3 days at midnight") << Profile::Elvor20 << 2 << (11 * 60 + 53) * 60 << 1;
}

void TstConfigContent::archiveGrowsWithTheClock()
{
    QFETCH(Profile, profile);
    QFETCH(int, block);
    QFETCH(int, advance);
    QFETCH(int, added);
    Device d(profile);
    const int size = d.store.find(quint8(2 + block), 0)->recordSize;
    const QByteArray before = d.bytes(quint8(2 + block), 0);
    // The time of the block's last record before the clock moves.
    const quint32 last = u32At(before, int(before.size()) - size);
    d.clock.advance(advance);
    // Passing the last record's time as from returns only the records added since.
    const Reply fresh = d.read(quint8(2 + block), 0, false, params(last));
    QCOMPARE(fresh.rc, 0);
    QCOMPARE(int(fresh.bytes.size() / size), added);
    quint32 prevTime = last, prevOp = u32At(before, int(before.size()) - size + 4);
    for (const QByteArray &rec : split(fresh.bytes, size)) {
        QVERIFY(u32At(rec, 0) > prevTime);
        QVERIFY(pkDateTime(u32At(rec, 0)) <= d.clock.now());
        QVERIFY(u32At(rec, 4) > prevOp);   // the operating-time column only grows
        prevTime = u32At(rec, 0);
        prevOp = u32At(rec, 4);
    }
}

void TstConfigContent::archiveKeepsAtMostItsRecordCount_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("oldestKept");
    // A cyclic block overwrites its oldest records; one that does not stops when full.
    QTest::newRow("29 b1 cyclic 4096") << Profile::Elvor29 << 0 << 60 << false;
    QTest::newRow("29 b4 cyclic 256") << Profile::Elvor29 << 3 << 1 << false;
    QTest::newRow("20 b2 full at 512") << Profile::Elvor20 << 1 << 3 << true;
}

void TstConfigContent::archiveKeepsAtMostItsRecordCount()
{
    QFETCH(Profile, profile);
    QFETCH(int, block);
    QFETCH(int, days);
    QFETCH(bool, oldestKept);
    Device d(profile);
    const BlockView v = blockView(d, block);
    // Two fixed columns plus the variables, 4 bytes each.
    const int size = (v.count + 2) * 4;
    const QByteArray before = d.bytes(quint8(2 + block), 0);
    d.clock.advance(qint64(days) * 86400);
    const QByteArray after = d.bytes(quint8(2 + block), 0);
    // After the advance the block holds exactly its configured record count.
    QCOMPARE(int(after.size() / size), v.records);
    // A cyclic block has dropped its oldest record; a full non-cyclic one keeps it and, as the
    // next check shows, was already full and takes nothing more.
    QCOMPARE(after.left(size) == before.left(size), oldestKept);
    if (oldestKept)
        QCOMPARE(after, before);
}

void TstConfigContent::eraseEmptiesOneBlockOnly()
{
    Device d(Profile::Elvor29);
    const QByteArray cfg = d.bytes(6, 0);
    QByteArray others[4];
    for (int b = 0; b < 4; ++b)
        others[b] = d.bytes(quint8(2 + b), 0);
    // Block 3 must hold records, or erasing it would prove nothing.
    QVERIFY(!others[2].isEmpty());

    // eraseArchiveBlock counts blocks from 1, so block 3 is Code 4; 0 and 5 are refused below.
    QVERIFY(eraseArchiveBlock(d.store, 3));
    QCOMPARE(d.bytes(4, 0).size(), 0);
    for (int b : {0, 1, 3})
        QCOMPARE(d.bytes(quint8(2 + b), 0), others[b]);
    // Erasing leaves the archive configuration unchanged.
    QCOMPARE(d.bytes(6, 0), cfg);

    // The block records again from the erase on; the erase through a write without data is
    // the same command.
    d.clock.advance(86400);
    QCOMPARE(int(d.bytes(4, 0).size() / d.store.find(4, 0)->recordSize), 1);
    // A write without data to Code 2 erases block 1.
    QCOMPARE(d.write(2, 0, {}), 0);
    QCOMPARE(d.bytes(2, 0).size(), 0);
    QVERIFY(!eraseArchiveBlock(d.store, 0));
    QVERIFY(!eraseArchiveBlock(d.store, 5));
}

void TstConfigContent::archiveLayoutFollowsAWrittenConfiguration()
{
    // As the configuration dialog applies a change: configuration, erase, variable list.
    Device d(Profile::Elvor29);
    QByteArray cfg = d.bytes(6, 0);
    QByteArray list = d.bytes(6, 0x10000000);
    // Every variable of block 1 after the first two is removed.
    const int removed = quint8(cfg[36]) - 2;   // block 1 keeps two variables
    cfg[36] = char(2);
    // List entries are 2 bytes; everything after block 1's first two entries, up to its old count,
    // is cut out.
    list.remove(2 * 2, 2 * removed);
    QCOMPARE(d.write(6, 0, cfg), 0);
    // Same order as the dialog: configuration, then erase, then list.
    QVERIFY(eraseArchiveBlock(d.store, 1));
    QCOMPARE(d.write(6, 0x10000000, list), 0);

    // 2 variables plus 2 columns give 4 type bytes and 16-byte records.
    QCOMPARE(d.bytes(6, 0x14000000).size(), 4);
    QCOMPARE(d.store.find(2, 0)->recordSize, 16);
    QCOMPARE(d.bytes(6, 0x10000000), list);
    // Block 2 keeps its own columns, now taken from the list's new position.
    QCOMPARE(d.bytes(6, 0x15000000).size(), quint8(cfg[40 + 36]) + 2);
    d.clock.advance(3600);
    // An hour of quarter-hour records after the erase gives 4 records of 16 bytes.
    QCOMPARE(d.bytes(2, 0).size(), 4 * 16);
}

void TstConfigContent::enablingABlockStartsItsRecordsNow()
{
    Device d(Profile::Elvor20);
    QCOMPARE(d.bytes(5, 0).size(), 0);   // block 4 is switched off
    QByteArray cfg = d.bytes(6, 0);
    // Bit 0 of the first byte of block 4's 40-byte entry switches the block on.
    cfg[3 * 40] = char(quint8(cfg[3 * 40]) | 0x01);
    QCOMPARE(d.write(6, 0, cfg), 0);
    // Switching on adds no records for the time before.
    QCOMPARE(d.bytes(5, 0).size(), 0);
    d.clock.advance(2 * 3600);
    const QByteArray recs = d.bytes(5, 0);
    const int size = d.store.find(5, 0)->recordSize;
    // Two hours give two records; this block records hourly.
    QCOMPARE(int(recs.size() / size), 2);
    // Switching it off again freezes what it holds.
    cfg[3 * 40] = char(quint8(cfg[3 * 40]) & ~0x01);
    QCOMPARE(d.write(6, 0, cfg), 0);
    d.clock.advance(5 * 3600);
    // Switched off, the block keeps its records and adds none over the next 5 hours.
    QCOMPARE(d.bytes(5, 0), recs);
}

void TstConfigContent::archiveNamesReachTheDeviceEitherWay_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<quint32>("subcode");
    QTest::newRow("29 Subcode with bit 31 kept") << Profile::Elvor29 << 0x80000000u;
    QTest::newRow("29 bit 31 taken as the stream bit") << Profile::Elvor29 << 0u;
    QTest::newRow("20 bit 31 taken as the stream bit") << Profile::Elvor20 << 0u;
}

void TstConfigContent::archiveNamesReachTheDeviceEitherWay()
{
    QFETCH(Profile, profile);
    QFETCH(quint32, subcode);
    Device d(profile);
    const QByteArray cfg = d.bytes(6, 0);
    const QByteArray names = elvor::encodeCodePage(
        QStringLiteral("Teplárna\r\nblok_a\r\nblok_b\r\nblok_c\r\nblok_d\r\n"), 1250);
    // Written with Subcode 0x80000000 or with 0, the names must arrive either way.
    QCOMPARE(d.write(6, subcode, names), 0);
    // The names answer with and without bit 31, with the stream bit set.
    QCOMPARE(d.bytes(6, 0, true), names);
    QCOMPARE(d.bytes(6, 0x80000000, true), names);
    // The binary configuration read without the stream bit stays unchanged.
    QCOMPARE(d.bytes(6, 0), cfg);
}

void TstConfigContent::statusWordTellsTheSameStoryEverywhere()
{
    // 2:30 at night: the T1 range message (bit 3) is on in the status record and in the archive
    // records of that hour.
    Device d(Profile::Elvor29, QDateTime(QDate(2025, 3, 10), QTime(2, 30, 0)));
    // At 2:30 bit 3 of the status record's first word is set.
    QVERIFY(u32At(d.bytes(11, 0), 0) & (1u << 3));
    const BlockView v = blockView(d, 0);
    int statusAt = -1;
    // The last column of type 2 is the status word.
    for (int i = 0; i < v.types.size(); ++i)
        if ((int(v.types[i]) & 3) == 2)
            statusAt = i;
    QVERIFY(statusAt >= 2);
    const int size = int(v.types.size()) * 4;
    int seen = 0;
    for (const QByteArray &rec : split(d.bytes(2, 0), size)) {
        const QTime at = pkDateTime(u32At(rec, 0)).time();
        const bool night = at >= QTime(2, 0) && at < QTime(3, 0);
        // In every block 1 record bit 3 is set exactly when the record's time falls in
        // 02:00..02:59.
        QCOMPARE(bool(u32At(rec, statusAt * 4) & (1u << 3)), night);
        seen += night ? 1 : 0;
    }
    // At least one night record must exist, or the check above proved nothing.
    QVERIFY(seen > 0);
    QCOMPARE(simulatedStatusWord(0) & (1u << 5), 1u << 5);
}

// Runs the slots under a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstConfigContent)
#include "tst_configcontent.moc"
