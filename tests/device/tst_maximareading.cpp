/*
 * Checks MaximaReader and the text helpers against a simulated device. The decode tests feed byte
 * strings straight to the three decoders. The read tests let a ViewSim answer requests, then
 * compare the result with the same objects read from the simulator's store at fixed offsets. The
 * reader settles which layout the device uses on its first read and keeps it, so request-order
 * tests reuse one reader across two reads and clear the log between them. Value texts follow the
 * current locale, so numeric comparisons run inside LocaleScope with a point separator.
 */
#include "views/ViewSim.h"

#include "link/LinkError.h"
#include "base/Locale.h"
#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"
#include "device/MaximaReader.h"

#include <QTest>
#include <cmath>

using namespace elvor;
using elvor::sim::Profile;
namespace vb = elvor::sim::viewbytes;

Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// pkTimes 12.01.2013 11:00:00 and 11:01:00, and the floats 1.5, 2.25, 123456.789 and NaN.
const char *const kStamp = "00b05834";
const char *const kT1 = "00b05834";
const char *const kT2 = "40b05834";
const char *const kA = "0000c03f";
const char *const kB = "00001040";
const char *const kC = "6520f147";
const char *const kNan = "0000c0ff";

// Concatenates the hex pieces into one payload, so each row can be written as stamp, values and
// times in the order the device sends them.
QByteArray hex(std::initializer_list<const char *> parts)
{
    QByteArray out;
    for (const char *p : parts)
        out += QByteArray::fromHex(p);
    return out;
}

// Renders each entry as its value text and hex time joined by @, or a dash when the entry is not
// present, so a whole decoded list compares as one string list.
QStringList entries(const QList<MaximumEntry> &list)
{
    QStringList out;
    for (const MaximumEntry &e : list)
        out << (e.present ? e.valueText() + u'@' + QString::number(e.time, 16) : QStringLiteral("-"));
    return out;
}

// Formats a float as the expected value texts appear: at most ten significant digits, and NAN for
// not-a-number.
QString deviceNumber(float v)
{
    return std::isnan(v) ? QStringLiteral("NAN") : QString::number(double(v), 'g', 10);
}

// The decimal separator in force while the scope lives.
struct LocaleScope {
    // Copied in the member initializer, before the constructor body changes the separator, so the
    // destructor restores the whole earlier locale.
    elvor::Locale saved = elvor::Locale::current();
    explicit LocaleScope(QChar separator) { elvor::Locale::current().setDecimalSeparator(separator); }
    ~LocaleScope() { elvor::Locale::current() = saved; }
};

} // namespace

class TestMaximaReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodes_data();
    void decodes();
    void requestsOfEachForm_data();
    void requestsOfEachForm();
    void valuesMatchTheDevice_data();
    void valuesMatchTheDevice();
    void minuteRowsFollowTheSecondPeaks_data();
    void minuteRowsFollowTheSecondPeaks();
    void otherRefusalOfTheZeroingTimePassesOn();
    void zeroingWritesOneByteAndTakesEffect();
    void textsAndMissingHints_data();
    void textsAndMissingHints();
};

void TestMaximaReading::decodes_data()
{
    QTest::addColumn<int>("form");              // 0 older quarter-hours, 1 pairs, 2 older peaks
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("first");     // maxima, or minute peaks
    QTest::addColumn<QStringList>("second");    // second peaks of the older form
    QTest::addColumn<bool>("refused");

    // The first four bytes are the time stamp. In the older quarter-hour form all values come
    // first and all times after them, and bytes left over after whole entries are ignored.
    QTest::newRow("older quarter-hours: values, then times")
        << 0 << hex({kStamp, kA, kB, kT1, kT2}) << QStringList{"1.5@3458b000", "2.25@3458b040"} << QStringList{} << false;
    QTest::newRow("older quarter-hours with three bytes over")
        << 0 << hex({kStamp, kA, kB, kT1, kT2, "010203"}) << QStringList{"1.5@3458b000", "2.25@3458b040"}
        << QStringList{} << false;
    QTest::newRow("time stamp alone holds no maxima") << 0 << hex({kStamp}) << QStringList{} << QStringList{} << false;
    // A stamp with one value but no matching time is refused, and so is a payload shorter than the
    // four-byte stamp.
    QTest::newRow("older quarter-hours too short for their count") << 0 << hex({kStamp, kA}) << QStringList{}
                                                                   << QStringList{} << true;
    QTest::newRow("no time stamp") << 0 << hex({"00b058"}) << QStringList{} << QStringList{} << true;
    QTest::newRow("pairs: value and time together")
        << 1 << hex({kStamp, kA, kT1, kB, kT2}) << QStringList{"1.5@3458b000", "2.25@3458b040"} << QStringList{} << false;
    // Not-a-number prints as NAN, and a zero time prints as 0 while the entry still counts as
    // present.
    QTest::newRow("pairs with ten digits and not-a-number")
        << 1 << hex({kStamp, kC, kT1, kNan, "00000000"}) << QStringList{"123456.7891@3458b000", "NAN@0"}
        << QStringList{} << false;
    QTest::newRow("pairs too short for their count") << 1 << hex({kStamp, kA, "00b0"}) << QStringList{} << QStringList{}
                                                     << true;
    // The older peaks form groups the data field by field: all minute values, then all second
    // values, all minute times and all second times. With two names, kA and kC are therefore the
    // minute peaks and kB and kNan the second peaks.
    QTest::newRow("older peaks: minute values, second values, minute times, second times")
        << 2 << hex({kStamp, kA, kB, kT1, kT2}) << QStringList{"1.5@3458b000"} << QStringList{"2.25@3458b040"}
        << false;
    QTest::newRow("older peaks of two names")
        << 2 << hex({kStamp, kA, kC, kB, kNan, kT1, kT2, kT2, kT1})
        << QStringList{"1.5@3458b000", "123456.7891@3458b040"} << QStringList{"2.25@3458b040", "NAN@3458b000"} << false;
    QTest::newRow("older peaks too short for their count")
        << 2 << hex({kStamp, kA, kB, kT1, "40b058"}) << QStringList{} << QStringList{} << true;
}

void TestMaximaReading::decodes()
{
    QFETCH(int, form);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, refused);
    // The point separator makes valueText match the dotted numbers in the rows.
    const LocaleScope c(u'.');
    try {
        if (form == 2) {
            const DecodedOlderPeaks p = decodeOlderPeaks(payload);
            QCOMPARE(p.time, PkTime(0x3458B000));
            QCOMPARE(entries(p.minutes), first);
            QCOMPARE(entries(p.seconds), second);
        } else {
            const DecodedMaxima m = form == 0 ? decodeOlderQuarterHours(payload) : decodePairs(payload);
            QCOMPARE(m.time, PkTime(0x3458B000));
            QCOMPARE(entries(m.entries), first);
        }
        // Reached only when decoding did not throw, so a row marked refused that decodes anyway
        // fails here.
        QVERIFY(!refused);
    } catch (const InputError &e) {
        QVERIFY2(refused, qPrintable(e.message()));
    }
}

void TestMaximaReading::requestsOfEachForm_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("previousFirst");
    QTest::addColumn<QList<quint32>>("first");
    QTest::addColumn<QList<quint32>>("then");
    QTest::addColumn<bool>("newer");

    // An Elvor29 reader first asks for subcode 0, then the zeroing time at 0x02000000 and three
    // value objects. Its next read skips subcode 0, and reading the previous period adds
    // 0x04000000 to each subcode. Elvor20 asks for subcode 0 on every read and has no separate
    // object at 0x11000000.
    QTest::newRow("newer form learnt once")
        << Profile::Elvor29 << false << QList<quint32>{0, 0x02000000, 0x21000000, 0x11000000, 0x19000000}
        << QList<quint32>{0x06000000, 0x25000000, 0x15000000, 0x1D000000} << true;
    QTest::newRow("newer form learnt on the previous period")
        << Profile::Elvor29 << true << QList<quint32>{0x04000000, 0x06000000, 0x25000000, 0x15000000, 0x1D000000}
        << QList<quint32>{0x02000000, 0x21000000, 0x11000000, 0x19000000} << true;
    QTest::newRow("older form asks for its zeroing time every time")
        << Profile::Elvor20 << false << QList<quint32>{0, 0x21000000, 0x19000000}
        << QList<quint32>{0x04000000, 0x25000000, 0x1D000000} << false;
}

void TestMaximaReading::requestsOfEachForm()
{
    QFETCH(Profile, profile);
    QFETCH(bool, previousFirst);
    QFETCH(QList<quint32>, first);
    QFETCH(QList<quint32>, then);
    QFETCH(bool, newer);
    ViewSim sim(profile);
    MaximaReader reader(sim.commands);
    const MaximaReading a = reader.read(previousFirst);
    QCOMPARE(sim.readSubcodes(XMaxima), first);
    QCOMPARE(a.newerForm, newer);
    // Clearing the log makes the second comparison see only the requests of the second read from
    // the same reader.
    sim.log.clear();
    const MaximaReading b = reader.read(!previousFirst);
    QCOMPARE(sim.readSubcodes(XMaxima), then);
    QCOMPARE(b.newerForm, newer);
    QCOMPARE(reader.newerForm(), newer);
}

void TestMaximaReading::valuesMatchTheDevice_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<QString>("counts");
    QTest::newRow("elvor29 current") << Profile::Elvor29 << false << "5/3/3";
    QTest::newRow("elvor29 previous") << Profile::Elvor29 << true << "5/3/3";
    QTest::newRow("elvor20 current") << Profile::Elvor20 << false << "3/2/2";
    QTest::newRow("elvor20 previous") << Profile::Elvor20 << true << "3/2/2";
}

// The device's own objects, read apart with its own helpers, must be what the reading shows.
void TestMaximaReading::valuesMatchTheDevice()
{
    QFETCH(Profile, profile);
    QFETCH(bool, previous);
    QFETCH(QString, counts);
    const LocaleScope c(u'.');
    ViewSim sim(profile);
    sim.clock.advance(3 * 86400);   // some quarter hours and minutes of this period have passed
    const bool newer = profile == Profile::Elvor29;
    // Reading the previous period adds 0x04000000 to every subcode, as in the request test.
    const quint32 a = previous ? 0x04000000 : 0;
    MaximaReader reader(sim.commands);
    const MaximaReading r = reader.read(previous);
    QCOMPARE(r.countText(), counts);
    QCOMPARE(r.time, sim.clockPk());
    // The zeroing time is the first four bytes of subcode 0x02000000 in the newer form and of
    // subcode 0 in the older one.
    QCOMPARE(r.zeroed, vb::u32At(sim.store.bytes(XMaxima, a + (newer ? 0x02000000 : 0)), 0));

    const QByteArray q = sim.store.bytes(XMaxima, a + 0x21000000);
    const int n = int(r.maxima.size());
    for (int i = 0; i < n; ++i) {
        // Newer objects hold value and time pairs after the stamp, so entry i has its value at 4 +
        // 8i and its time at 8 + 8i. Older objects hold all n values, then all times, so with n =
        // 3 the time of entry 0 sits at 16.
        const int v = newer ? 4 + 8 * i : 4 + 4 * i;
        const int t = newer ? 8 + 8 * i : 4 + 4 * n + 4 * i;
        QCOMPARE(r.maxima[i].valueText(), deviceNumber(vb::floatAt(q, v)));
        QCOMPARE(r.maxima[i].timeText(), PkTimeToText(vb::u32At(q, t)));
    }
    const QByteArray minutes = sim.store.bytes(XMaxima, a + 0x19000000);
    // The older form keeps minute and second peaks in one object, so both are read from the same
    // bytes.
    const QByteArray seconds = newer ? sim.store.bytes(XMaxima, a + 0x11000000) : minutes;
    const int m = int(r.secondPeaks.size());
    for (int i = 0; i < m; ++i) {
        // In the older form with m = 2, the minute values sit at 4 and 8, the second values at 12
        // and 16, the minute times at 20 and 24 and the second times at 28 and 32.
        QCOMPARE(r.minutePeaks[i].valueText(), deviceNumber(vb::floatAt(minutes, newer ? 4 + 8 * i : 4 + 4 * i)));
        QCOMPARE(r.minutePeaks[i].time, vb::u32At(minutes, newer ? 8 + 8 * i : 4 + 8 * m + 4 * i));
        QCOMPARE(r.secondPeaks[i].valueText(), deviceNumber(vb::floatAt(seconds, newer ? 4 + 8 * i : 4 + 4 * m + 4 * i)));
        QCOMPARE(r.secondPeaks[i].time, vb::u32At(seconds, newer ? 8 + 8 * i : 4 + 12 * m + 4 * i));
    }
}

void TestMaximaReading::minuteRowsFollowTheSecondPeaks_data()
{
    QTest::addColumn<QByteArray>("minutes");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("fewer minute peaks leave empty rows")
        << hex({kStamp, kA, kT1}) << QStringList{"1.5@3458b000", "-", "-"};
    QTest::newRow("more minute peaks are cut")
        << hex({kStamp, kA, kT1, kB, kT2, kA, kT2, kB, kT1}) << QStringList{"1.5@3458b000", "2.25@3458b040", "1.5@3458b040"};
}

void TestMaximaReading::minuteRowsFollowTheSecondPeaks()
{
    QFETCH(QByteArray, minutes);
    QFETCH(QStringList, shown);
    const LocaleScope c(u'.');
    ViewSim sim(Profile::Elvor29);
    // The minute object is replaced using the newer pair layout. The three second peaks fix the
    // number of rows, so one minute peak leaves two empty rows and four minute peaks are cut to
    // three.
    sim.setBytes(XMaxima, 0x19000000, minutes);
    const MaximaReading r = MaximaReader(sim.commands).read(false);
    QCOMPARE(r.secondPeaks.size(), 3);
    QCOMPARE(entries(r.minutePeaks), shown);
    // A missing row has an empty value text, not a dash.
    QCOMPARE(r.minutePeaks.constLast().valueText(), shown.constLast() == u"-" ? QString() : QStringLiteral("1.5"));
}

void TestMaximaReading::otherRefusalOfTheZeroingTimePassesOn()
{
    ViewSim sim(Profile::Elvor20);
    // The next request to subcode 0 is refused with return code 52. read must throw DeviceError
    // carrying that code.
    sim.failNext(XMaxima, 0, 52);
    MaximaReader reader(sim.commands);
    try {
        reader.read(false);
        QFAIL("no error");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 52);
    }
    // After the failure the reader has not switched to the newer form, and a retry reads all three
    // maxima.
    QVERIFY(!reader.newerForm());
    QCOMPARE(reader.read(false).maxima.size(), 3);
}

void TestMaximaReading::zeroingWritesOneByteAndTakesEffect()
{
    for (Profile p : {Profile::Elvor29, Profile::Elvor20}) {
        ViewSim sim(p);
        MaximaReader reader(sim.commands);
        const PkTime before = reader.read(false).zeroed;
        // Advancing the clock an hour ensures the new zeroing time differs from the old one. zero
        // must send exactly one one-byte write to subcode 0 of XMaxima, and the next read must
        // report the simulator's clock as the zeroing time.
        sim.clock.advance(3600);
        reader.zero();
        const QList<ViewSim::Request> w = sim.writeRequests();
        QCOMPARE(w.size(), 1);
        QCOMPARE(w[0].code, quint8(XMaxima));
        QCOMPARE(w[0].subcode, 0u);
        QCOMPARE(w[0].data.size(), 1);
        const PkTime after = reader.read(false).zeroed;
        QVERIFY(after != before);
        QCOMPARE(after, sim.clockPk());
    }
}

void TestMaximaReading::textsAndMissingHints_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("hints");
    QTest::newRow("elvor29") << Profile::Elvor29 << true;
    QTest::newRow("elvor20 has no hints") << Profile::Elvor20 << false;
}

void TestMaximaReading::textsAndMissingHints()
{
    QFETCH(Profile, profile);
    QFETCH(bool, hints);
    ViewSim sim(profile);
    // Titles must match the profile's view tables line for line, and names must match them by
    // count plus the first maxima name.
    const auto &tables = sim::view::viewTables(profile);
    const MaximaTexts t = readMaximaTexts(sim.commands);
    QCOMPARE(t.maximaTitles.lines(), tables.maximaTitles);
    QCOMPARE(t.minuteTitles.lines(), tables.minutePeakTitles);
    QCOMPARE(t.secondTitles.lines(), tables.secondPeakTitles);
    QCOMPARE(t.maximaNames.count(), qsizetype(tables.maxima.size()));
    QCOMPARE(t.peakNames.count(), qsizetype(tables.peaks.size()));
    QCOMPARE(t.maximaNames.line(0), QString::fromUtf8(tables.maxima[0].name));
    const MaximaHints h = readMaximaHints(sim.commands);
    // For Elvor20 the hint reader returns empty lists instead of throwing, while Elvor29 returns
    // one hint per maxima and per peak name.
    QCOMPARE(h.maxima.count(), hints ? qsizetype(tables.maxima.size()) : 0);
    QCOMPARE(h.peaks.count(), hints ? qsizetype(tables.peaks.size()) : 0);
    // Another refusal of the hints is an error.
    sim.failNext(XMaxima, 0x21000000, 3);
    QVERIFY_THROWS_EXCEPTION(DeviceError, readMaximaHints(sim.commands));
}

QTEST_GUILESS_MAIN(TestMaximaReading)
#include "tst_maximareading.moc"
