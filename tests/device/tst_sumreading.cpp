/*
 * Checks how sums are read and written. decodeSumValues turns a reply (a four-byte time stamp
 * followed by packed values) into texts for format codes 0 to 6. readSumValues asks a ViewSim
 * device for a format and steps down to lower formats when the device refuses.
 * prepareUserSumWrites and writeUserSums turn typed texts into one write per row. As the rows
 * show, formats 0 and 4 are unsigned 32-bit integers, 1 and 5 singles, 2 and 6 doubles, and 3
 * ten-byte extended values. Texts use the decimal separator from elvor::Locale, which each test
 * fixes with LocaleScope.
 */
#include "views/ViewSim.h"

#include "link/LinkError.h"
#include "base/Locale.h"
#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"
#include "device/SumsReader.h"

#include <QTest>

using namespace elvor;
using elvor::sim::Profile;
namespace vb = elvor::sim::viewbytes;

Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// pkTime 0x3458B000 (12.01.2013 11:00:00) as it travels.
const QByteArray kStamp = QByteArray::fromHex("00b05834");

// The decimal separator in force while the scope lives.
struct LocaleScope {
    // Initialised before the constructor body runs, so it saves the locale as it was before the
    // change. The destructor restores it, and a separator set in one test cannot leak into the
    // next.
    elvor::Locale saved = elvor::Locale::current();
    explicit LocaleScope(QChar separator) { elvor::Locale::current().setDecimalSeparator(separator); }
    ~LocaleScope() { elvor::Locale::current() = saved; }
};

} // namespace

class TestSumReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesEveryFormat_data();
    void decodesEveryFormat();
    void decimalCommaFollowsTheLocale();
    void replyWithoutTimeStampIsRefused();
    void formatFallback_data();
    void formatFallback();
    void valuesMatchTheDevice_data();
    void valuesMatchTheDevice();
    void formatCodesShowTheDigits();
    void userSumConversion_data();
    void userSumConversion();
    void userSumsAreWrittenOneByOneAndTakeEffect();
};

void TestSumReading::decodesEveryFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QStringList>("texts");

    // 39300000 read little-endian is 0x3039 = 12345. ffffffff shows as 4294967295, so these values
    // are unsigned.
    const QByteArray ints = QByteArray::fromHex("39300000" "ffffffff" "00000000");
    QTest::newRow("integer x 100 is unsigned") << 0 << ints << QStringList{"12345", "4294967295", "0"};
    QTest::newRow("trimmed integer reads like the integer") << 4 << ints << QStringList{"12345", "4294967295", "0"};
    // cdcccc3d is the single nearest to 0.1. Printed to 18 significant digits it shows the stored
    // value 0.100000001490116119 instead of 0.1. 0000c0ff is a NaN and shows as "NAN".
    QTest::newRow("single shows the exact value to 18 digits")
        << 1 << QByteArray::fromHex("0000803f" "cdcccc3d" "0000c0ff")
        << QStringList{"1", "0.100000001490116119", "NAN"};
    QTest::newRow("trimmed single reads like the single") << 5 << QByteArray::fromHex("0000c03f") << QStringList{"1.5"};
    // 9a9999999999b93f is the double nearest to 0.1, which shows its error at the 18th digit.
    QTest::newRow("double rounds at the 18th digit")
        << 2 << QByteArray::fromHex("9a9999999999b93f" "000000000000f0bf")
        << QStringList{"0.100000000000000006", "-1"};
    // 1E20 has more than 18 integer digits and takes exponent form. 2^-16 still prints in full,
    // while 2^-17 switches to exponent form. 123456789012345678 stored as a double comes back as
    // …680.
    QTest::newRow("double beyond 18 integer digits goes to exponent form")
        << 6 << QByteArray::fromHex("408cb5781daf1544" "000000000000f03e" "000000000000e03e" "350f63bab4697b43")
        << QStringList{"1E+20", "0.0000152587890625", "7.62939453125E-06", "123456789012345680"};
    // An integer that a double cannot hold: read through a double it would end in ...680.
    QTest::newRow("extended keeps all 64 significand bits")
        << 3 << QByteArray::fromHex("00a77918d3a54ddb3740") << QStringList{"123456789012345678"};
    // c000 holds the sign and exponent and a000… the significand, giving -1.25 × 2 = -2.5. Ten
    // zero bytes give 0, and the all-ones exponent with a set fraction gives NAN.
    QTest::newRow("extended sign, fraction and not-a-number")
        << 3 << QByteArray::fromHex("00000000000000a000c0" "00000000000000000000" "00000000000000c0ffff")
        << QStringList{"-2.5", "0", "NAN"};
    // The trailing three bytes cannot fill an eight-byte double, so only one text results.
    QTest::newRow("a partial last value is not shown")
        << 2 << QByteArray::fromHex("000000000000f03f" "0000f0") << QStringList{"1"};
    QTest::newRow("no values") << 3 << QByteArray() << QStringList{};
}

void TestSumReading::decodesEveryFormat()
{
    QFETCH(int, format);
    QFETCH(QByteArray, values);
    QFETCH(QStringList, texts);
    const LocaleScope c(u'.');
    // The first four reply bytes 00b05834 read little-endian give the time stamp 0x3458B000, and
    // the values follow them.
    const SumReading r = decodeSumValues(kStamp + values, format);
    QCOMPARE(r.time, PkTime(0x3458B000));
    QCOMPARE(r.format, format);
    QCOMPARE(r.texts, texts);
    QCOMPARE(r.values.size(), texts.size());
}

void TestSumReading::decimalCommaFollowsTheLocale()
{
    const LocaleScope cs(u',');
    // With a comma separator, -2.5 shows as "-2,5". 0x4470000000000000 is 2^72 =
    // 4722366482869645213696, which shows as 18 digits in exponent form with a comma.
    QCOMPARE(decodeSumValues(kStamp + QByteArray::fromHex("00000000000000a000c0"), 3).texts,
             QStringList{"-2,5"});
    QCOMPARE(decodeSumValues(kStamp + QByteArray::fromHex("0000000000007044"), 2).texts,
             QStringList{"4,72236648286964521E+21"});
}

void TestSumReading::replyWithoutTimeStampIsRefused()
{
    // Three bytes cannot hold the four-byte time stamp, so the reply is refused.
    QVERIFY_THROWS_EXCEPTION(InputError, decodeSumValues(QByteArray::fromHex("00b058"), 3));
}

void TestSumReading::formatFallback_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("injected");      // return code of the first request, 0 none
    QTest::addColumn<int>("expected");      // final format, or -1 when the error passes on
    QTest::addColumn<QList<int>>("asked");  // formats requested, in order

    // Return code 17 or 16 makes readSumValues ask again one format lower. Code 21 on Elvor20
    // therefore asks 3 and then gets 2. User sums (code 24) step from 6 down to 3 on Elvor29 and
    // down to 2 on Elvor20. Codes 52 and 3 pass on as a DeviceError. A refusal of format 0 also
    // passes on, because no lower format exists.
    QTest::newRow("extended sums as asked") << Profile::Elvor29 << 21 << 3 << 0 << 3 << QList<int>{3};
    QTest::newRow("device without extended sums gives double after one refusal")
        << Profile::Elvor20 << 21 << 3 << 0 << 2 << QList<int>{3, 2};
    QTest::newRow("user sums walk down from trimmed double")
        << Profile::Elvor29 << 24 << 6 << 0 << 3 << QList<int>{6, 5, 4, 3};
    QTest::newRow("older user sums walk down to double")
        << Profile::Elvor20 << 24 << 6 << 0 << 2 << QList<int>{6, 5, 4, 3, 2};
    QTest::newRow("return code 16 falls back like 17") << Profile::Elvor29 << 21 << 3 << 16 << 2 << QList<int>{3, 2};
    QTest::newRow("return code 52 is an error") << Profile::Elvor29 << 21 << 3 << 52 << -1 << QList<int>{3};
    QTest::newRow("other errors pass on") << Profile::Elvor29 << 21 << 2 << 3 << -1 << QList<int>{2};
    QTest::newRow("the fallback stops at the integer format")
        << Profile::Elvor29 << 21 << 0 << 17 << -1 << QList<int>{0};
    QTest::newRow("a refused single falls to the integer")
        << Profile::Elvor29 << 21 << 1 << 17 << 0 << QList<int>{1, 0};
}

void TestSumReading::formatFallback()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(int, format);
    QFETCH(int, injected);
    QFETCH(int, expected);
    QFETCH(QList<int>, asked);
    ViewSim sim(profile);
    if (injected)
        sim.failNext(quint8(code), sumValuesSubcode(format), quint8(injected));
    if (expected < 0) {
        try {
            readSumValues(sim.commands, quint8(code), format);
            QFAIL("the refusal was not reported");
        } catch (const DeviceError &e) {
            QCOMPARE(e.returnCode(), injected);
        }
    } else {
        const SumReading r = readSumValues(sim.commands, quint8(code), format);
        QCOMPARE(r.format, expected);
        // The reading's time stamp is the simulated device's clock.
        QCOMPARE(r.time, sim.clockPk());
    }
    QList<quint32> subcodes;
    for (int f : asked)
        subcodes.append(sumValuesSubcode(f));
    // Lists the subcodes requested for this code in order, so every format that was tried is
    // checked.
    QCOMPARE(sim.readSubcodes(quint8(code)), subcodes);
}

void TestSumReading::valuesMatchTheDevice_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("format");
    // Covers both profiles, both sum codes and formats 0 to 3. Elvor20 skips format 3, which it
    // does not serve, as the fallback rows show.
    for (Profile p : {Profile::Elvor29, Profile::Elvor20})
        for (int code : {21, 24})
            for (int f = 0; f <= 3; ++f) {
                if (p == Profile::Elvor20 && f == 3)
                    continue;
                QTest::addRow("%s %d format %d", qPrintable(sim::profileName(p)), code, f) << p << code << f;
            }
}

// The device's own encoder is the independent side here: its numbers, printed by Qt with 18
// significant digits, must be what the view shows.
void TestSumReading::valuesMatchTheDevice()
{
    QFETCH(Profile, profile);
    QFETCH(int, code);
    QFETCH(int, format);
    const LocaleScope c(u'.');
    ViewSim sim(profile);
    const SumReading r = readSumValues(sim.commands, quint8(code), format);
    QCOMPARE(r.format, format);
    // The device's stored bytes for the same subcode. Values start after the four-byte stamp and
    // are 4, 4, 8 or 10 bytes wide for formats 0 to 3.
    const QByteArray raw = sim.store.bytes(quint8(code), sumValuesSubcode(format));
    const int count = int(sim::view::viewTables(profile).sums.size());
    // Code 21 reads the rows of the sums table, and code 24 the rows of the userSums table.
    const int expectedCount = code == 21 ? count : int(sim::view::viewTables(profile).userSums.size());
    QCOMPARE(r.texts.size(), expectedCount);
    for (int i = 0; i < expectedCount; ++i) {
        QString expected;
        switch (format) {
        case 0:
            expected = QString::number(vb::u32At(raw, 4 + 4 * i));
            break;
        case 1:
            expected = QString::number(double(vb::floatAt(raw, 4 + 4 * i)), 'g', 18);
            break;
        case 2:
            expected = QString::number(vb::doubleAt(raw, 4 + 8 * i), 'g', 18);
            break;
        default:
            expected = QString::number(vb::extendedAt(raw, 4 + 10 * i), 'g', 18);
            break;
        }
        QCOMPARE(r.texts.at(i), expected);
    }
}

void TestSumReading::formatCodesShowTheDigits()
{
    ViewSim sim(Profile::Elvor29);
    QStringList expected;
    for (const auto &row : sim::view::viewTables(Profile::Elvor29).sums)
        expected << QStringLiteral("w%1.x").arg(row.digits);
    QCOMPARE(readSumFormatCodes(sim.commands, XSum), expected);
    QCOMPARE(sumFormatCodeText(255), QStringLiteral("w255.x"));
}

void TestSumReading::userSumConversion_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("texts");      // rows 0, 1, ... marked with these texts
    QTest::addColumn<QString>("error");          // a part of the expected message; empty: none
    QTest::addColumn<QByteArray>("lastBytes");   // what the last row sends

    // Only formats 1 to 3 can be written. Leading and trailing spaces and an exponent are
    // accepted. One bad text refuses the whole batch, and an empty text is quoted as ''. 1E39 is
    // beyond the range of a single. With no entries at all, even format 0 raises no error.
    QTest::newRow("single") << 1 << QStringList{"1.5"} << QString() << QByteArray::fromHex("0000c03f");
    QTest::newRow("double") << 2 << QStringList{"7", "0.1"} << QString() << QByteArray::fromHex("9a9999999999b93f");
    QTest::newRow("extended holds more than a double")
        << 3 << QStringList{"123456789012345678"} << QString() << QByteArray::fromHex("00a77918d3a54ddb3740");
    QTest::newRow("extended with exponent") << 3 << QStringList{" -2.5E0 "} << QString()
                                            << QByteArray::fromHex("00000000000000a000c0");
    for (int f : {0, 4, 5, 6})
        QTest::addRow("format %d cannot be set", f) << f << QStringList{"1"} << QStringLiteral("Single, Double nebo Extended")
                                                   << QByteArray();
    QTest::newRow("a later text that is no number stops all") << 3 << QStringList{"1", "12a"} << QStringLiteral("12a")
                                                               << QByteArray();
    QTest::newRow("an empty text is no number") << 2 << QStringList{""} << QStringLiteral("''") << QByteArray();
    QTest::newRow("too large for a single") << 1 << QStringList{"1E39"} << QStringLiteral("1E39") << QByteArray();
    QTest::newRow("nothing marked with the integer format") << 0 << QStringList{} << QString() << QByteArray();
}

void TestSumReading::userSumConversion()
{
    QFETCH(int, format);
    QFETCH(QStringList, texts);
    QFETCH(QString, error);
    QFETCH(QByteArray, lastBytes);
    const LocaleScope c(u'.');
    QList<UserSumEntry> entries;
    for (int i = 0; i < texts.size(); ++i)
        entries.append({i + 2, texts.at(i)});
    if (!error.isEmpty()) {
        try {
            prepareUserSumWrites(format, entries);
            QFAIL("no error");
        } catch (const InputError &e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        return;
    }
    const QList<UserSumWrite> w = prepareUserSumWrites(format, entries);
    QCOMPARE(w.size(), texts.size());
    for (int i = 0; i < w.size(); ++i)
        QCOMPARE(w.at(i).subcode, quint32(format) * 0x01000000u + quint32(i + 2));
    if (!w.isEmpty())
        QCOMPARE(w.constLast().bytes.toHex(), lastBytes.toHex());
}

void TestSumReading::userSumsAreWrittenOneByOneAndTakeEffect()
{
    const LocaleScope cs(u',');
    ViewSim sim(Profile::Elvor29);
    // Writes go in the given order, not sorted by row: row 2 first, then row 0. With a comma
    // separator "-17,25" parses.
    writeUserSums(sim.commands, prepareUserSumWrites(3, {{2, "-17,25"}, {0, "1234,5"}}));
    const QList<ViewSim::Request> w = sim.writeRequests();
    QCOMPARE(w.size(), 2);
    QCOMPARE(w[0].subcode, 0x03000002u);
    QCOMPARE(w[1].subcode, 0x03000000u);
    // An extended value is sent as ten bytes.
    QCOMPARE(w[1].data.size(), 10);
    // Reading back as doubles shows each value at its own row index, so the two writes reached the
    // device.
    const SumReading r = readSumValues(sim.commands, XUsrSum, 2);
    QCOMPARE(r.texts.at(0), QStringLiteral("1234,5"));
    QCOMPARE(r.texts.at(2), QStringLiteral("-17,25"));
}

// Runs the slots without a GUI application. The moc include is needed for the Q_OBJECT class
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSumReading)
#include "tst_sumreading.moc"
