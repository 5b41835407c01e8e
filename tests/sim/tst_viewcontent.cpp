/*
 * Tests the view objects that installViewObjects puts into an object store for each device
 * profile. These are lists of names, hints and units, timestamped float values and their limits,
 * sums in several formats, maxima, operating times, display pages and self-diagnostics. The local
 * Device struct reaches objects as the engine does: it finds one by command and subcode, reports
 * notPresent or DeviceReturn codes, and applies writes through the object's handler or by
 * replacing its bytes. The clock is frozen at kStart, so time-dependent values change only when a
 * test advances it.
 */
#include "base/CodePage.h"
#include "sim/content/SimContent.h"
#include "sim/content/ViewBytes.h"

#include <QtTest>
#include <bit>
#include <cmath>
#include <memory>

using namespace elvor::sim;
namespace vb = elvor::sim::viewbytes;

Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Every timestamped value object carries packTime(kStart) until a test advances the clock.
const QDateTime kStart(QDate(2024, 3, 14), QTime(10, 37, 12));
constexpr quint8 kUndefined = 0xFF;     // no object at all: the engine's affair, never expected
// Device::write itself returns 0xFE for an object without the writable flag. Codes 2 and 3 come
// from DeviceReturn thrown by write handlers.
constexpr quint8 kNotWritable = 0xFE;
constexpr quint8 kWrongLength = 2;
constexpr quint8 kOutOfRange = 3;

// One virtual device with a frozen clock, reached the way the engine reaches its objects.
struct Device {
    SimClock clock;
    ObjectStore store;

    explicit Device(Profile p)
    {
        clock.freeze(kStart);
        installViewObjects(store, p, clock);
    }

    struct Answer {
        quint8 code = 0;
        QByteArray bytes;
    };

    // It returns 0xFF when no object exists and the notPresent code when that is set. Otherwise it
    // calls the read handler, or returns the stored bytes when there is none. A DeviceReturn
    // thrown by the handler becomes its code with empty bytes. Text lists are read with stream
    // set.
    Answer read(quint8 cmd, quint32 sub, bool stream = false) const
    {
        const SimObject *o = store.find(cmd, sub);
        if (!o)
            return {kUndefined, {}};
        if (o->notPresent)
            return {o->notPresent, {}};
        ReadArgs args;
        args.subcode = sub;
        args.stream = stream;
        try {
            return {0, o->read ? o->read(args) : o->bytes};
        } catch (const DeviceReturn &r) {
            return {r.code, {}};
        }
    }

    // It only warns on a return code, so the test goes on and fails on the empty bytes at its next
    // check.
    QByteArray bytes(quint8 cmd, quint32 sub) const
    {
        const Answer a = read(cmd, sub);
        if (a.code)
            qWarning("object %u/%08x answered %u", cmd, sub, a.code);
        return a.bytes;
    }

    // It decodes with the store's code page and splits at CRLF. An error and an empty text both
    // give an empty list.
    QStringList lines(quint8 cmd, quint32 sub) const
    {
        const Answer a = read(cmd, sub, true);
        if (a.code || a.bytes.isEmpty())
            return {};
        return elvor::decodeCodePage(a.bytes, store.codePage()).split(QStringLiteral("\r\n"));
    }

    // The checks run in the engine's order: existence, notPresent, the writable flag, then the
    // handler or a plain replacement of the bytes. A DeviceReturn from the handler becomes the
    // returned code.
    quint8 write(quint8 cmd, quint32 sub, const QByteArray &data)
    {
        SimObject *o = store.find(cmd, sub);
        if (!o)
            return kUndefined;
        if (o->notPresent)
            return o->notPresent;
        if (!o->writable)
            return kNotWritable;
        try {
            if (o->write)
                o->write(WriteArgs{sub, data});
            else
                o->bytes = data;
        } catch (const DeviceReturn &r) {
            return r.code;
        }
        return 0;
    }

    // The write-lock level of an object, or 0xFF when there is none. The tests expect 12 or 13.
    quint8 writeLock(quint8 cmd, quint32 sub) const
    {
        const SimObject *o = store.find(cmd, sub);
        return o ? o->writeLock : kUndefined;
    }
};

// Reads count floats, 4 bytes apart, starting at byte at. Callers pass 4 to skip the timestamp of
// a value object.
std::vector<float> floatsFrom(const QByteArray &b, int at, int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
        out.push_back(vb::floatAt(b, at + 4 * i));
    return out;
}

QByteArray floatBytes(const std::vector<float> &v)
{
    QByteArray out;
    for (float f : v)
        vb::appendFloat(out, f);
    return out;
}

// Always skips the 4-byte timestamp, then reads count doubles of 8 bytes each.
std::vector<double> doublesFrom(const QByteArray &b, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(vb::doubleAt(b, 4 + 8 * i));
    return out;
}

// Turns a packed time into device seconds, so the difference of two stamps comes out in seconds.
qint64 secs(quint32 pk)
{
    return vb::deviceSeconds(vb::unpackTime(pk));
}

const char *name(Profile p)
{
    return p == Profile::Elvor29 ? "elvor29" : "elvor20";
}

} // namespace

class TestViewContent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupsHaveOneValuePerName_data();
    void groupsHaveOneValuePerName();
    void textFormsAndFallbacks_data();
    void textFormsAndFallbacks();
    void constantsLieWithinTheirLimits_data();
    void constantsLieWithinTheirLimits();
    void writtenConstantsReadBack_data();
    void writtenConstantsReadBack();
    void constantWritesAreRefusedWhole_data();
    void constantWritesAreRefusedWhole();
    void nanTravelsAsQuietNan_data();
    void nanTravelsAsQuietNan();
    void metrologicalWriteZeroesTheSums_data();
    void metrologicalWriteZeroesTheSums();
    void valuesFollowTheClock_data();
    void valuesFollowTheClock();
    void sumFormatsAgree_data();
    void sumFormatsAgree();
    void oneSumIsWrittenByItem_data();
    void oneSumIsWrittenByItem();
    void sumWritesThatAreRefused_data();
    void sumWritesThatAreRefused();
    void sumsGrowWithElapsedTimeOnly_data();
    void sumsGrowWithElapsedTimeOnly();
    void maximaLayouts_data();
    void maximaLayouts();
    void zeroingRestartsTheCurrentPeriod_data();
    void zeroingRestartsTheCurrentPeriod();
    void operatingTimes_data();
    void operatingTimes();
    void displayPages_data();
    void displayPages();
    void clearingSelfDiagnostics_data();
    void clearingSelfDiagnostics();
};

void TestViewContent::groupsHaveOneValuePerName_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("names");
    QTest::addColumn<quint32>("values");
    struct Group {
        const char *tag;
        int code;
        quint32 names, values;
    };
    // names is the text list and values the object of timestamp plus one float per name.
    const Group groups[] = {
        {"system variables", 25, 0, 0x01000000},
        {"instantaneous variables", 25, 0x40000000, 0x41000000},
        {"auxiliary variables", 25, 0x20000000, 0x21000000},
        {"fixed constants", 10, 0, 0x01000000},
        {"user constants", 10, 0x40000000, 0x41000000},
        {"metrological constants", 10, 0x20000000, 0x21000000},
    };
    for (Profile p : {Profile::Elvor29, Profile::Elvor20})
        for (const Group &g : groups)
            QTest::addRow("%s %s", name(p), g.tag) << p << g.code << g.names << g.values;
}

void TestViewContent::groupsHaveOneValuePerName()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, names);
    QFETCH(quint32, values);
    Device d(profile);
    const QStringList lines = d.lines(quint8(code), names);
    QVERIFY(!lines.isEmpty());
    for (const QString &l : lines)
        QVERIFY2(!l.trimmed().isEmpty() && !l.contains(u'\r') && !l.contains(u'\n'), qPrintable(l));
    const QByteArray v = d.bytes(quint8(code), values);
    QCOMPARE(v.size(), 4 + 4 * lines.size());
    // With 4 + 4 × names bytes, at most 62 names fit: 4 + 4 × 62 = 252.
    QVERIFY(v.size() <= 255);   // the PC reads a value object in one block
    QCOMPARE(vb::u32At(v, 0), vb::packTime(kStart));
}

void TestViewContent::textFormsAndFallbacks_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<bool>("stream");
    QTest::addColumn<int>("returnCode");
    QTest::addColumn<quint32>("countLike");   // names whose line count the text must have
    const quint32 none = 0xFFFFFFFF;
    struct Row {
        const char *tag;
        int code;
        quint32 sub;
        bool stream;
        int rc29, rc20;
        quint32 countLike;
    };
    // rc29 and rc20 are the codes expected from each profile; 0 means the text must be there.
    // countLike is the names list whose line count the text must match, or none to skip that
    // check.
    const Row rows[] = {
        {"hints of instantaneous variables", 25, 0x41000000, true, 0, 52, 0x40000000},
        {"hints of auxiliary variables", 25, 0x21000000, true, 0, 52, 0x20000000},
        {"system variables have no hints", 25, 0x01000000, true, 16, 16, none},
        {"hints of fixed constants", 10, 0x01000000, true, 0, 16, 0},
        {"hints of user constants", 10, 0x41000000, true, 0, 16, 0x40000000},
        {"units of user constants", 10, 0x42000000, true, 0, 52, 0x40000000},
        {"lower limits of user constants", 10, 0x45000000, false, 0, 52, none},
        {"upper limits of user constants", 10, 0x49000000, false, 0, 52, none},
        {"hints of metrological constants", 10, 0x21000000, true, 0, 16, 0x20000000},
        {"units of metrological constants", 10, 0x22000000, true, 0, 16, 0x20000000},
        {"lower limits of metrological constants", 10, 0x25000000, false, 0, 16, none},
        {"upper limits of metrological constants", 10, 0x29000000, false, 0, 16, none},
        {"sum names", 21, 0, true, 0, 0, none},
        {"sum hints", 21, 0x01000000, true, 0, 16, 0},
        {"extended sums", 21, 0x03000000, false, 0, 17, none},
        {"trimmed integer sums", 21, 0x04000000, false, 0, 17, none},
        {"trimmed double sums", 21, 0x06000000, false, 0, 17, none},
        {"user sum hints", 24, 0x01000000, true, 0, 16, 0},
        {"extended user sums", 24, 0x03000000, false, 0, 17, none},
        {"trimmed user sums", 24, 0x04000000, false, 17, 17, none},
        {"maxima zeroing time, older place", 18, 0, false, 16, 0, none},
        {"previous period zeroing time, older place", 18, 0x04000000, false, 16, 0, none},
        {"maxima zeroing time, newer place", 18, 0x02000000, false, 0, 16, none},
        {"second peaks", 18, 0x11000000, false, 0, 16, none},
        {"previous second peaks", 18, 0x15000000, false, 0, 16, none},
        {"hints of maxima", 18, 0x21000000, true, 0, 52, 0x20000000},
        {"hints of peaks", 18, 0x11000000, true, 0, 52, 0x10000000},
        {"maxima titles", 18, 0x60000000, true, 0, 0, none},
        {"hints of operating times", 22, 0x21000000, true, 0, 52, 0x20000000},
    };
    for (Profile p : {Profile::Elvor29, Profile::Elvor20})
        for (const Row &r : rows)
            QTest::addRow("%s %s", name(p), r.tag)
                << p << r.code << r.sub << r.stream << (p == Profile::Elvor29 ? r.rc29 : r.rc20)
                << r.countLike;
}

void TestViewContent::textFormsAndFallbacks()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, subcode);
    QFETCH(bool, stream);
    QFETCH(int, returnCode);
    QFETCH(quint32, countLike);
    Device d(profile);
    const auto answer = d.read(quint8(code), subcode, stream);
    QCOMPARE(int(answer.code), returnCode);
    // An error answer has no bytes, so nothing more is checked.
    if (returnCode)
        return;
    QVERIFY(!answer.bytes.isEmpty());
    if (countLike != 0xFFFFFFFF)
        QCOMPARE(d.lines(quint8(code), subcode).size(), d.lines(quint8(code), countLike).size());
}

void TestViewContent::constantsLieWithinTheirLimits_data()
{
    QTest::addColumn<quint32>("names");
    QTest::newRow("user") << 0x40000000u;
    QTest::newRow("metrological") << 0x20000000u;
}

// Relative to the names subcode, values lie at +0x01000000, units at +0x02000000, lower limits at
// +0x05000000 and upper limits at +0x09000000. The limits hold one float per name and no
// timestamp; the values start after their 4-byte stamp.
void TestViewContent::constantsLieWithinTheirLimits()
{
    QFETCH(quint32, names);
    Device d(Profile::Elvor29);
    const int n = int(d.lines(10, names).size());
    const QByteArray lower = d.bytes(10, names + 0x05000000);
    const QByteArray upper = d.bytes(10, names + 0x09000000);
    QCOMPARE(lower.size(), 4 * n);
    QCOMPARE(upper.size(), 4 * n);
    QCOMPARE(d.lines(10, names + 0x02000000).size(), n);
    const std::vector<float> v = floatsFrom(d.bytes(10, names + 0x01000000), 4, n);
    for (int i = 0; i < n; ++i) {
        const float lo = vb::floatAt(lower, 4 * i);
        const float hi = vb::floatAt(upper, 4 * i);
        // Written with ! so that a NaN limit does not fail the check; NaN values skip the range
        // check entirely.
        QVERIFY(!(lo > hi));
        if (!std::isnan(v[size_t(i)]))
            QVERIFY2(!(v[size_t(i)] < lo) && !(v[size_t(i)] > hi), qPrintable(QString::number(i)));
    }
}

void TestViewContent::writtenConstantsReadBack_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<quint32>("names");
    QTest::addColumn<int>("password");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<float>("value");
    QTest::newRow("elvor29 user") << Profile::Elvor29 << 0x40000000u << 13
                                  << QStringLiteral("Zúčtovací hodina") << 22.0f;
    QTest::newRow("elvor29 metrological") << Profile::Elvor29 << 0x20000000u << 12
                                          << QStringLiteral("Korekce teploty přívod 1") << -0.25f;
    QTest::newRow("elvor20 user") << Profile::Elvor20 << 0x40000000u << 13
                                  << QStringLiteral("Perioda archivace") << 15.0f;
    QTest::newRow("elvor20 metrological") << Profile::Elvor20 << 0x20000000u << 12
                                          << QStringLiteral("Rozsah průtokoměru 1") << 45.5f;
}

// The written data has no timestamp. Reading back must give the kStart stamp and then the written
// floats, bit for bit. The entry is first checked to differ from the new value, so a write that
// changed nothing cannot pass.
void TestViewContent::writtenConstantsReadBack()
{
    QFETCH(Profile, profile);
    QFETCH(quint32, names);
    QFETCH(int, password);
    QFETCH(QString, entry);
    QFETCH(float, value);
    Device d(profile);
    const quint32 values = names + 0x01000000;
    QCOMPARE(int(d.writeLock(10, values)), password);
    const QStringList lines = d.lines(10, names);
    const int i = int(lines.indexOf(entry));
    QVERIFY(i >= 0);
    std::vector<float> v = floatsFrom(d.bytes(10, values), 4, int(lines.size()));
    QVERIFY(v[size_t(i)] != value);
    v[size_t(i)] = value;
    QCOMPARE(int(d.write(10, values, floatBytes(v))), 0);
    const QByteArray back = d.bytes(10, values);
    QCOMPARE(vb::u32At(back, 0), vb::packTime(kStart));
    QCOMPARE(back.mid(4).toHex(), floatBytes(v).toHex());
}

// Four bad changes per profile and values object. Each must be refused with its code and leave
// every constant as it was.
void TestViewContent::constantWritesAreRefusedWhole_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("values");
    QTest::addColumn<QString>("change");
    QTest::addColumn<float>("below");     // under the first constant's lower limit
    QTest::addColumn<int>("returnCode");
    for (Profile p : {Profile::Elvor29, Profile::Elvor20})
        for (quint32 sub : {0x41000000u, 0x21000000u}) {
            // The first constants: a substitute gas pressure (from 0.08 MPa), a pulse value
            // (from 0.001 l/imp).
            const float below = sub == 0x41000000u ? 0.05f : 0.0f;
            QTest::addRow("%s %08x one float short", name(p), sub)
                << p << 10 << sub << "short" << below << int(kWrongLength);
            QTest::addRow("%s %08x with a time stamp", name(p), sub)
                << p << 10 << sub << "stamp" << below << int(kWrongLength);
            QTest::addRow("%s %08x below the lower limit", name(p), sub)
                << p << 10 << sub << "below" << below << int(kOutOfRange);
            QTest::addRow("%s %08x infinite", name(p), sub)
                << p << 10 << sub << "infinite" << below << int(kOutOfRange);
        }
    QTest::newRow("fixed constants are read only")
        << Profile::Elvor29 << 10 << 0x01000000u << "none" << 0.0f << int(kNotWritable);
    QTest::newRow("variables are not written here")
        << Profile::Elvor29 << 25 << 0x41000000u << "none" << 0.0f << int(kNotWritable);
}

// before is kept without the stamp and compared after the write, so a refused write must not
// change even part of the data.
void TestViewContent::constantWritesAreRefusedWhole()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, values);
    QFETCH(QString, change);
    QFETCH(float, below);
    QFETCH(int, returnCode);
    Device d(profile);
    const quint8 c = quint8(code);
    const QByteArray before = d.bytes(c, values).mid(4);
    QByteArray data = before;
    QByteArray patch;
    if (change == QLatin1String("short")) {
        data.chop(4);
    } else if (change == QLatin1String("stamp")) {
        // Sending the stamp with the data makes it one float too long.
        data.prepend(d.bytes(c, values).left(4));
    } else if (change == QLatin1String("below")) {
        vb::appendFloat(patch, below);
        data.replace(0, 4, patch);
    } else if (change == QLatin1String("infinite")) {
        // A valid change of the first constant must not be taken either.
        vb::appendFloat(patch, 0.5f);
        vb::appendFloat(patch, std::numeric_limits<float>::infinity());
        // The first constant is replaced by a valid 0.5 and the second by infinity.
        data.replace(0, 8, patch);
    }
    QCOMPARE(int(d.write(c, values, data)), returnCode);
    QCOMPARE(d.bytes(c, values).mid(4).toHex(), before.toHex());
}

void TestViewContent::nanTravelsAsQuietNan_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("names");
    QTest::addColumn<QString>("entry");
    QTest::newRow("elvor29 failed gas pressure")
        << Profile::Elvor29 << 25 << 0x40000000u << QStringLiteral("Tlak plynu 3 [MPa]");
    QTest::newRow("elvor29 broken current loop")
        << Profile::Elvor29 << 25 << 0x20000000u << QStringLiteral("Proud snímače tlaku 3 [mA]");
    QTest::newRow("elvor29 unused limit constant")
        << Profile::Elvor29 << 10 << 0x40000000u << QStringLiteral("Mez výkonu 1");
    QTest::newRow("elvor20 unused limit constant")
        << Profile::Elvor20 << 10 << 0x40000000u << QStringLiteral("Mez výkonu 1");
}

// A NaN reads as kNanBits. Only constants (command 10) are written here, because the variables are
// not writable.
void TestViewContent::nanTravelsAsQuietNan()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, names);
    QFETCH(QString, entry);
    Device d(profile);
    const quint32 values = names + 0x01000000;
    const int i = int(d.lines(quint8(code), names).indexOf(entry));
    QVERIFY(i >= 0);
    QByteArray v = d.bytes(quint8(code), values);
    QCOMPARE(vb::u32At(v, 4 + 4 * i), vb::kNanBits);
    if (code != 10)
        return;
    // A NaN with another pattern is kept as the device's NaN; the other values are untouched.
    QByteArray data = v.mid(4);
    // Read little-endian, these four bytes are a NaN with a pattern other than kNanBits.
    const char other[4] = {0x01, 0x00, char(0xC0), 0x7F};
    data.replace(4 * i, 4, QByteArray(other, 4));
    QCOMPARE(int(d.write(quint8(code), values, data)), 0);
    v = d.bytes(quint8(code), values);
    QCOMPARE(vb::u32At(v, 4 + 4 * i), vb::kNanBits);
    QCOMPARE(v.mid(4).left(4 * i), data.left(4 * i));
}

void TestViewContent::metrologicalWriteZeroesTheSums_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("elvor29") << Profile::Elvor29;
    QTest::newRow("elvor20") << Profile::Elvor20;
}

// Sums of command 21 are read as doubles at subcode 0x02000000. Writing the metrological constants
// back unchanged still zeroes every one of them, while the user sums of command 24 stay as they
// were.
void TestViewContent::metrologicalWriteZeroesTheSums()
{
    QFETCH(Profile, profile);
    Device d(profile);
    const QByteArray userSums = d.bytes(24, 0x02000000);
    const int n = int(d.lines(21, 0).size());
    for (double s : doublesFrom(d.bytes(21, 0x02000000), n))
        QVERIFY(s > 0 || s == 0);
    // A refused write changes nothing.
    QCOMPARE(int(d.write(10, 0x21000000, QByteArray(3, '\0'))), int(kWrongLength));
    // The first sum must be positive before the accepted write, so the zero check that follows
    // proves the write zeroed it.
    QVERIFY(doublesFrom(d.bytes(21, 0x02000000), n)[0] > 0);

    QCOMPARE(int(d.write(10, 0x21000000, d.bytes(10, 0x21000000).mid(4))), 0);
    for (double s : doublesFrom(d.bytes(21, 0x02000000), n))
        QCOMPARE(s, 0.0);
    QCOMPARE(d.bytes(24, 0x02000000), userSums);
}

void TestViewContent::valuesFollowTheClock_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("elvor29") << Profile::Elvor29;
    QTest::newRow("elvor20") << Profile::Elvor20;
}

void TestViewContent::valuesFollowTheClock()
{
    QFETCH(Profile, profile);
    Device d(profile);
    const QByteArray before = d.bytes(25, 0x41000000);
    // Six hours move the stamp by exactly 21600 seconds.
    d.clock.advance(6 * 3600);
    const QByteArray after = d.bytes(25, 0x41000000);
    QCOMPARE(after.size(), before.size());
    QCOMPARE(secs(vb::u32At(after, 0)) - secs(vb::u32At(before, 0)), 6 * 3600);
    // The heat output of circuit 1 follows the daily load curve.
    QVERIFY(vb::floatAt(after, 4) != vb::floatAt(before, 4));
    QVERIFY(vb::floatAt(after, 4) > 0 && vb::floatAt(before, 4) > 0);
}

void TestViewContent::sumFormatsAgree_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("highest");
    QTest::newRow("elvor29 sums") << Profile::Elvor29 << 21 << 6;
    QTest::newRow("elvor29 user sums") << Profile::Elvor29 << 24 << 3;
    QTest::newRow("elvor20 sums") << Profile::Elvor20 << 21 << 2;
    QTest::newRow("elvor20 user sums") << Profile::Elvor20 << 24 << 2;
}

// The format is the top byte of the subcode, and f % 4 picks the encoding. 0 is integer hundredths
// in 4 bytes, 1 is float, 2 is double, and 3 is a 10-byte extended float. Formats from 4 up keep
// the value modulo 10^digits, taking digits from the per-sum byte at 0x84000000. For example,
// format 6 is a trimmed double, and with 5 digits 123456.7 becomes 23456.7. Formats above highest
// answer 17.
void TestViewContent::sumFormatsAgree()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(int, highest);
    Device d(profile);
    const quint8 c = quint8(code);
    const int n = int(d.lines(c, 0).size());
    QVERIFY(n > 0);
    const QByteArray digits = d.bytes(c, 0x84000000);
    QCOMPARE(digits.size(), n);
    const std::vector<double> exact = doublesFrom(d.bytes(c, 0x02000000), n);
    for (int f = 0; f <= 6; ++f) {
        const auto a = d.read(c, quint32(f) << 24);
        if (f > highest) {
            QCOMPARE(int(a.code), 17);
            continue;
        }
        QCOMPARE(int(a.code), 0);
        const int width = f % 4 == 2 ? 8 : f % 4 == 3 ? 10 : 4;
        QCOMPARE(a.bytes.size(), 4 + width * n);
        QCOMPARE(vb::u32At(a.bytes, 0), vb::packTime(kStart));
        for (int i = 0; i < n; ++i) {
            double want = exact[size_t(i)];
            if (f >= 4)
                want = std::fmod(want, std::pow(10.0, digits[i]));
            const int at = 4 + width * i;
            switch (f % 4) {
            case 0:
                // Rounded hundredths: 12.345 gives llround(1234.5) = 1235.
                QCOMPARE(vb::u32At(a.bytes, at), quint32(std::llround(want * 100)));
                break;
            case 1:
                QCOMPARE(vb::floatAt(a.bytes, at), float(want));
                break;
            case 2:
                QCOMPARE(std::bit_cast<quint64>(vb::doubleAt(a.bytes, at)),
                         std::bit_cast<quint64>(want));
                break;
            default:
                // The extended form carries the same number, bit for bit after conversion.
                QCOMPARE(std::bit_cast<quint64>(vb::extendedAt(a.bytes, at)),
                         std::bit_cast<quint64>(want));
                break;
            }
        }
    }
}

void TestViewContent::oneSumIsWrittenByItem_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("password");
    QTest::newRow("elvor29 single, first") << Profile::Elvor29 << 21 << 1 << 0 << 1234.5 << 12;
    QTest::newRow("elvor29 double") << Profile::Elvor29 << 21 << 2 << 3 << 98765.4321 << 12;
    QTest::newRow("elvor29 extended, last") << Profile::Elvor29 << 21 << 3 << 7 << 0.0 << 12;
    QTest::newRow("elvor29 user extended") << Profile::Elvor29 << 24 << 3 << 2 << 5.25e6 << 13;
    QTest::newRow("elvor20 double, last") << Profile::Elvor20 << 21 << 2 << 5 << 17.125 << 12;
    QTest::newRow("elvor20 user single") << Profile::Elvor20 << 24 << 1 << 1 << 0.1 << 13;
}

// The subcode is the format shifted into the top byte plus the item index, so format 2 and item 3
// give 0x02000003. A sum written as a float keeps the float's rounding, so 0.1 reads back as
// float(0.1).
void TestViewContent::oneSumIsWrittenByItem()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(int, format);
    QFETCH(int, item);
    QFETCH(double, value);
    QFETCH(int, password);
    Device d(profile);
    const quint8 c = quint8(code);
    const int n = int(d.lines(c, 0).size());
    const std::vector<double> before = doublesFrom(d.bytes(c, 0x02000000), n);
    QByteArray data;
    if (format == 1)
        vb::appendFloat(data, float(value));
    else if (format == 2)
        vb::appendDouble(data, value);
    else
        vb::appendExtended(data, value);
    const quint32 sub = (quint32(format) << 24) + quint32(item);
    // password is the write lock of that subcode: 12 for the sums, 13 for the user sums.
    QCOMPARE(int(d.writeLock(c, sub)), password);
    QCOMPARE(int(d.write(c, sub, data)), 0);
    const std::vector<double> after = doublesFrom(d.bytes(c, 0x02000000), n);
    for (int i = 0; i < n; ++i) {
        if (i == item)
            QCOMPARE(after[size_t(i)], format == 1 ? double(float(value)) : value);
        else
            QCOMPARE(after[size_t(i)], before[size_t(i)]);
    }
}

void TestViewContent::sumWritesThatAreRefused_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("subcode");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("returnCode");
    QByteArray dbl, nan, ext;
    vb::appendDouble(dbl, 5.0);
    vb::appendDouble(nan, std::nan(""));
    vb::appendExtended(ext, 5.0);
    QTest::newRow("item beyond the last sum") << Profile::Elvor29 << 21 << 0x02000008u << dbl
                                              << int(kOutOfRange);
    QTest::newRow("item beyond the last user sum") << Profile::Elvor29 << 24 << 0x02000003u << dbl
                                                   << int(kOutOfRange);
    QTest::newRow("double into the single format") << Profile::Elvor29 << 21 << 0x01000000u << dbl
                                                   << int(kWrongLength);
    QTest::newRow("extended into the double format") << Profile::Elvor20 << 24 << 0x02000000u
                                                     << ext << int(kWrongLength);
    QTest::newRow("not a number") << Profile::Elvor29 << 21 << 0x02000001u << nan
                                  << int(kOutOfRange);
    QTest::newRow("integer format is read only") << Profile::Elvor29 << 21 << 0x00000000u
                                                 << QByteArray(4, '\0') << int(kNotWritable);
    QTest::newRow("trimmed format is read only") << Profile::Elvor29 << 21 << 0x06000000u << dbl
                                                 << int(kNotWritable);
    QTest::newRow("elvor20 has no extended sums") << Profile::Elvor20 << 21 << 0x03000001u << ext
                                                  << 17;
}

// Whatever the refusal, the doubles of the sums must be unchanged afterwards.
void TestViewContent::sumWritesThatAreRefused()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(quint32, subcode);
    QFETCH(QByteArray, data);
    QFETCH(int, returnCode);
    Device d(profile);
    const QByteArray before = d.bytes(quint8(code), 0x02000000);
    QCOMPARE(int(d.write(quint8(code), subcode, data)), returnCode);
    QCOMPARE(d.bytes(quint8(code), 0x02000000), before);
}

void TestViewContent::sumsGrowWithElapsedTimeOnly_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QStringList>("standing");    // sums that do not count now
    QTest::newRow("elvor29") << Profile::Elvor29 << QStringList{QStringLiteral("Teplo 1 v poruše [GJ]")};
    QTest::newRow("elvor20") << Profile::Elvor20
                             << QStringList{QStringLiteral("Teplo 1 v poruše [GJ]"),
                                            QStringLiteral("Objem Vn 2 v poruše [m3]")};
}

// In an hour the sums listed in standing stay put and every other sum grows. A jump forward of 40
// days and a step back of 3 days add nothing, and a later minute of normal running adds to the
// first sum again.
void TestViewContent::sumsGrowWithElapsedTimeOnly()
{
    QFETCH(Profile, profile);
    QFETCH(QStringList, standing);
    Device d(profile);
    const QStringList names = d.lines(21, 0);
    const int n = int(names.size());
    const std::vector<double> t0 = doublesFrom(d.bytes(21, 0x02000000), n);
    d.clock.advance(3600);
    const std::vector<double> t1 = doublesFrom(d.bytes(21, 0x02000000), n);
    for (int i = 0; i < n; ++i) {
        if (standing.contains(names[i]))
            QCOMPARE(t1[size_t(i)], t0[size_t(i)]);
        else
            QVERIFY2(t1[size_t(i)] > t0[size_t(i)], qPrintable(names[i]));
    }
    // An hour of a heat circuit of several hundred kilowatts: some GJ, not kJ or TJ.
    QCOMPARE(names[0], QStringLiteral("Teplo 1 [GJ]"));
    // 0.5 to 5 GJ in 3600 s is about 139 kW to 1.39 MW.
    QVERIFY(t1[0] - t0[0] > 0.5 && t1[0] - t0[0] < 5);

    // A clock set 40 days ahead is a setting, not work done; normal running goes on after it.
    d.clock.advance(40 * 86400);
    const std::vector<double> t2 = doublesFrom(d.bytes(21, 0x02000000), n);
    QCOMPARE(t2, t1);
    d.clock.advance(-3 * 86400);
    QCOMPARE(doublesFrom(d.bytes(21, 0x02000000), n), t1);
    d.clock.advance(60);
    QVERIFY(doublesFrom(d.bytes(21, 0x02000000), n)[0] > t1[0]);
}

void TestViewContent::maximaLayouts_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("previous");
    for (Profile p : {Profile::Elvor29, Profile::Elvor20}) {
        QTest::addRow("%s current", name(p)) << p << false;
        QTest::addRow("%s previous", name(p)) << p << true;
    }
}

// elvor29 answers 16 at the older place (18/0), so it uses the newer layout. a = 0x04000000
// selects the previous period. That period runs from 1 February to 1 March; the current one runs
// from 1 March to kStart.
void TestViewContent::maximaLayouts()
{
    QFETCH(Profile, profile);
    QFETCH(bool, previous);
    Device d(profile);
    const bool newer = d.read(18, 0).code == 16;
    QCOMPARE(newer, profile == Profile::Elvor29);
    const quint32 a = previous ? 0x04000000 : 0;
    const int n = int(d.lines(18, 0x20000000).size());
    const int m = int(d.lines(18, 0x10000000).size());
    QVERIFY(n > 0 && m > 0);
    for (quint32 titles : {0x60000000u, 0x48000000u, 0x50000000u})
        QCOMPARE(d.lines(18, titles).size(), 3);

    const qint64 now = vb::deviceSeconds(kStart);
    const qint64 from = vb::deviceSeconds(QDateTime(QDate(2024, previous ? 2 : 3, 1), QTime(0, 0)));
    const qint64 to = previous ? vb::deviceSeconds(QDateTime(QDate(2024, 3, 1), QTime(0, 0))) : now;
    const QByteArray zeroed = d.bytes(18, newer ? a + 0x02000000 : a);
    QCOMPARE(zeroed.size(), 4);
    QCOMPARE(secs(vb::u32At(zeroed, 0)), from);

    // (value, time) of register i from either form.
    using Reg = std::pair<float, qint64>;
    // In the paired form, register i has its value at 4 + 8i and its time at 8 + 8i. In the split
    // form, count values come first and then count times, and valuesBefore moves to the second
    // list. For example, with m = 3 and count 6, the first second peak has its value at 16 and its
    // time at 40.
    auto reg = [](const QByteArray &b, bool pairs, int count, int i, int valuesBefore = 0) {
        if (pairs)
            return Reg{vb::floatAt(b, 4 + 8 * i), secs(vb::u32At(b, 8 + 8 * i))};
        return Reg{vb::floatAt(b, 4 + 4 * (valuesBefore + i)),
                   secs(vb::u32At(b, 4 + 4 * count + 4 * (valuesBefore + i)))};
    };
    // A register counts only with a positive value and a time after from and at most to.
    auto inPeriod = [&](const Reg &r) { return r.first > 0 && r.second > from && r.second <= to; };

    const QByteArray q = d.bytes(18, a + 0x21000000);
    QCOMPARE(q.size(), 4 + 8 * n);
    // With 4 + 8n bytes, size / 8 is n because the 4 bytes are lost in the division. The % 32
    // check then also requires n < 32; for n = 10, 84 / 8 = 10.
    QCOMPARE((q.size() / 8) % 32, n);
    QCOMPARE(vb::u32At(q, 0), vb::packTime(kStart));
    for (int i = 0; i < n; ++i)
        QVERIFY2(inPeriod(reg(q, newer, n, i)), qPrintable(QString::number(i)));

    std::vector<Reg> minute, second;
    if (newer) {
        const QByteArray mb = d.bytes(18, a + 0x19000000);
        const QByteArray sb = d.bytes(18, a + 0x11000000);
        QCOMPARE(mb.size(), 4 + 8 * m);
        QCOMPARE(sb.size(), 4 + 8 * m);
        QCOMPARE((sb.size() / 8) % 32, m);
        for (int i = 0; i < m; ++i) {
            minute.push_back(reg(mb, true, m, i));
            second.push_back(reg(sb, true, m, i));
        }
    } else {
        const QByteArray p = d.bytes(18, a + 0x19000000);
        // The older layout puts minute and second values, then their times, in one object: 4 + 16m
        // bytes, and m must stay below 16.
        QCOMPARE(p.size(), 4 + 16 * m);
        QCOMPARE((p.size() / 16) % 16, m);
        for (int i = 0; i < m; ++i) {
            minute.push_back(reg(p, false, 2 * m, i));
            second.push_back(reg(p, false, 2 * m, i, m));
        }
    }
    for (int i = 0; i < m; ++i) {
        QVERIFY(inPeriod(minute[size_t(i)]));
        QVERIFY(inPeriod(second[size_t(i)]));
        QVERIFY(second[size_t(i)].first >= minute[size_t(i)].first);
    }
    // Both lists start with the heat output of circuit 1: no quarter-hour average can exceed
    // the largest minute average it is made of.
    QCOMPARE(d.lines(18, 0x20000000).first(), d.lines(18, 0x10000000).first());
    QVERIFY(reg(q, newer, n, 0).first <= minute[0].first);
}

void TestViewContent::zeroingRestartsTheCurrentPeriod_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("elvor29 one byte") << Profile::Elvor29 << QByteArray(1, '\x01');
    QTest::newRow("elvor29 no data") << Profile::Elvor29 << QByteArray();
    QTest::newRow("elvor20 one byte") << Profile::Elvor20 << QByteArray(1, '\0');
}

// Zeroing is a write to 18/0. Two bytes are refused. The previous-period place answers 16 on
// elvor29, which lacks it, and is not writable on elvor20. Afterwards the zeroing time is kStart,
// and every quarter-hour register reads zero with time 0.
void TestViewContent::zeroingRestartsTheCurrentPeriod()
{
    QFETCH(Profile, profile);
    QFETCH(QByteArray, data);
    Device d(profile);
    const bool newer = profile == Profile::Elvor29;
    const int n = int(d.lines(18, 0x20000000).size());
    const QByteArray previous = d.bytes(18, 0x25000000);

    QCOMPARE(int(d.write(18, 0, QByteArray(2, '\0'))), int(kWrongLength));
    QCOMPARE(int(d.write(18, 0x04000000, data)), newer ? 16 : int(kNotWritable));
    QCOMPARE(int(d.write(18, 0, data)), 0);
    QCOMPARE(d.bytes(18, newer ? 0x02000000 : 0), [] {
        QByteArray b;
        vb::appendU32(b, vb::packTime(kStart));
        return b;
    }());
    // Nothing recorded yet: zero values with time 0 ("has not occurred").
    QByteArray q = d.bytes(18, 0x21000000);
    QCOMPARE(q.size(), 4 + 8 * n);
    QCOMPARE(q.mid(4), QByteArray(8 * n, '\0'));

    // Half an hour later the quarter hour 10:45 to 11:00 is complete.
    d.clock.advance(1800);
    q = d.bytes(18, 0x21000000);
    const qint64 quarterEnd = vb::deviceSeconds(QDateTime(QDate(2024, 3, 14), QTime(11, 0)));
    for (int i = 0; i < n; ++i) {
        const qint64 t = secs(vb::u32At(q, newer ? 8 + 8 * i : 4 + 4 * n + 4 * i));
        QCOMPARE(t, quarterEnd);
    }
    // Zeroing restarts only the current period; the previous period's values are untouched.
    QCOMPARE(d.bytes(18, 0x25000000).mid(4), previous.mid(4));
}

void TestViewContent::operatingTimes_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("faultGrowth");   // of the second counter in 100 s
    QTest::newRow("elvor29 three counters") << Profile::Elvor29 << 12 << 100;
    QTest::newRow("elvor20 two counters") << Profile::Elvor20 << 8 << 0;
}

// The counters are u32 seconds. In 100 s the first grows by 100 and the second by faultGrowth. A
// write must have exactly the object's length: one extra or missing counter is refused and changes
// nothing, and the exact set then reads back bit for bit.
void TestViewContent::operatingTimes()
{
    QFETCH(Profile, profile);
    QFETCH(int, length);
    QFETCH(int, faultGrowth);
    Device d(profile);
    const QStringList names = d.lines(22, 0x20000000);
    const QByteArray c0 = d.bytes(22, 0x20000000);
    QCOMPARE(c0.size(), length);
    QCOMPARE(names.size(), length / 4);
    for (const QString &n : names)
        QVERIFY2(n.endsWith(QLatin1String("[s]")) && n.size() > 3, qPrintable(n));

    d.clock.advance(100);
    const QByteArray c1 = d.bytes(22, 0x20000000);
    QCOMPARE(vb::u32At(c1, 0) - vb::u32At(c0, 0), 100u);
    QCOMPARE(vb::u32At(c1, 4) - vb::u32At(c0, 4), quint32(faultGrowth));

    QCOMPARE(int(d.writeLock(22, 0x20000000)), 12);
    QByteArray set;
    for (quint32 v : {90061u, 3u, 7u})
        vb::appendU32(set, v);
    set.truncate(length);
    QCOMPARE(int(d.write(22, 0x20000000, set + QByteArray(4, '\0'))), int(kWrongLength));
    QCOMPARE(int(d.write(22, 0x20000000, set.left(4))), int(kWrongLength));
    QCOMPARE(d.bytes(22, 0x20000000), c1);
    QCOMPARE(int(d.write(22, 0x20000000, set)), 0);
    QCOMPARE(d.bytes(22, 0x20000000).toHex(), set.toHex());
}

void TestViewContent::displayPages_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("clock");
    QTest::newRow("elvor29") << Profile::Elvor29 << 20 << QStringLiteral("Teplota přívod 1")
                             << QStringLiteral("14.03.24 10:37:12");
    QTest::newRow("elvor20") << Profile::Elvor20 << 16 << QStringLiteral("Průtok Qn 2")
                             << QStringLiteral("14.03.24 10:37");
}

// Each two-line page list has twice as many lines as its one-line list, and no line is wider than
// the display. The operating page shows the frozen clock right-justified to the width: elvor29
// with seconds, elvor20 without.
void TestViewContent::displayPages()
{
    QFETCH(Profile, profile);
    QFETCH(int, width);
    QFETCH(QString, title);
    QFETCH(QString, clock);
    Device d(profile);
    const struct {
        quint32 two, one;
    } pairs[] = {{0x40000000, 0x44000000}, {0x60000000, 0x64000000}};
    for (const auto &p : pairs) {
        const QStringList two = d.lines(12, p.two);
        QVERIFY(!two.isEmpty());
        QCOMPARE(two.size(), 2 * d.lines(12, p.one).size());
        for (const QString &l : two)
            QVERIFY2(l.size() <= width, qPrintable(l));
    }
    const QStringList config = d.lines(12, 0x50000000);
    QVERIFY(!config.isEmpty() && config.size() % 2 == 0);

    const QStringList operating = d.lines(12, 0x40000000);
    QVERIFY(operating.contains(title));
    QVERIFY(operating.contains(clock.rightJustified(width)));
    // Device texts travel in code page 1250, not UTF-8.
    QVERIFY(d.read(12, 0x40000000, true).bytes.contains(elvor::encodeCodePage(title, 1250)));

    const QStringList before = d.lines(12, 0x44000000);
    d.clock.advance(3600);
    const QStringList after = d.lines(12, 0x44000000);
    QCOMPARE(after.size(), before.size());
    // An hour later the first one-line page differs from before.
    QVERIFY(after.first() != before.first());   // the heat sum has grown
}

void TestViewContent::clearingSelfDiagnostics_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("atStart");
    QTest::addColumn<int>("backAfter");     // seconds until a condition raises a message again
    QTest::addColumn<QString>("message");
    QTest::newRow("elvor29 failed input is still failed")
        << Profile::Elvor29 << 3 << 1 << QStringLiteral("E12 Porucha snímače tlaku 3");
    QTest::newRow("elvor20 flow leaves its range again")
        << Profile::Elvor20 << 2 << (3 * 3600 + 22 * 60 + 48) << QStringLiteral("Průtok 1 mimo rozsah");
}

// The status is the 4-byte object 13/0x10000000; any other length becomes 0xDEADBEEF, so the
// comparisons fail. Reading twice must not change it. A one-byte write clears the messages, while
// two bytes are refused. The message must come back exactly backAfter seconds later (12168 s on
// elvor20), changing the status to a value unlike both earlier ones.
void TestViewContent::clearingSelfDiagnostics()
{
    QFETCH(Profile, profile);
    QFETCH(int, atStart);
    QFETCH(int, backAfter);
    QFETCH(QString, message);
    Device d(profile);
    auto status = [&d] {
        const QByteArray b = d.bytes(13, 0x10000000);
        return b.size() == 4 ? vb::u32At(b, 0) : 0xDEADBEEFu;
    };
    QCOMPARE(d.lines(13, 0).size(), atStart);
    const quint32 s0 = status();
    QCOMPARE(status(), s0);

    QCOMPARE(int(d.write(13, 0, QByteArray(2, '\0'))), int(kWrongLength));
    QCOMPARE(d.lines(13, 0).size(), atStart);
    QCOMPARE(int(d.write(13, 0, QByteArray(1, '\0'))), 0);
    QVERIFY(d.lines(13, 0).isEmpty());
    const quint32 s1 = status();
    QVERIFY(s1 != s0);

    d.clock.advance(backAfter - 1);
    QVERIFY(d.lines(13, 0).isEmpty());
    QCOMPARE(status(), s1);
    d.clock.advance(1);
    QCOMPARE(d.lines(13, 0), QStringList{message});
    const quint32 s2 = status();
    QVERIFY(s2 != s1);
    QVERIFY(s2 != s0);
}

QTEST_GUILESS_MAIN(TestViewContent)
#include "tst_viewcontent.moc"
