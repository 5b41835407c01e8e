/*
 * Checks how operating-time counters (seconds held in 32 bits) convert to a view text, to ten bare
 * digits and to a mask text, and how the digits are parsed back. It also checks how raw replies
 * decode into counters and how OperatingTimeSetting reads and writes them through a ViewSim
 * device. Each device test builds a ViewSim for one profile, talks to it through sim.commands, and
 * then checks deviceCounters(sim), sim.writes() or sim.writeRequests() to see what actually
 * reached the device. Refused input is expected as an InputError, and a refused write must leave
 * the device untouched.
 */
#include "views/ViewSim.h"

#include "base/Errors.h"
#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"
#include "device/OperatingTimesReader.h"

#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

// Lets Profile serve as a QTest data column type, as addColumn<Profile> and QFETCH(Profile, …)
// need.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {


} // namespace

class TestOperatingTimes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void counterTexts_data();
    void counterTexts();
    void digitsBack_data();
    void digitsBack();
    void namesLoseTheirUnit();
    void repliesOfAnyLength_data();
    void repliesOfAnyLength();
    void viewReadsTheDevice_data();
    void viewReadsTheDevice();
    void settingTakesTwoOrThreeCounters_data();
    void settingTakesTwoOrThreeCounters();
    void settingWritesWhatItRead_data();
    void settingWritesWhatItRead();
    void badTextSendsNothing();
    void counterBeyondTheDigitsIsKeptWhenUntouched();
};

// Worked rows: 90061 = 86400 + 3600 + 60 + 1 gives day 1 and 01:01:01. 863999999 = 9999 × 86400 +
// 86399 is the largest count that fits in four day digits. 4294967295 splits into 49710 days and a
// remainder of 23295 s, which is 06:28:15. The view and digits texts show all 49710 days, but the
// mask text caps the days at 9999.
void TestOperatingTimes::counterTexts_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("mask");
    QTest::newRow("zero") << 0u << "0000    00:00:00" << "0000000000" << "0000 00:00:00";
    QTest::newRow("a day, an hour, a minute, a second") << 90061u << "0001    01:01:01" << "0001010101" << "0001 01:01:01";
    QTest::newRow("last second of a day") << 86399u << "0000    23:59:59" << "0000235959" << "0000 23:59:59";
    QTest::newRow("largest the digits hold") << 863999999u << "9999    23:59:59" << "9999235959" << "9999 23:59:59";
    QTest::newRow("largest counter") << 4294967295u << "49710    06:28:15" << "49710062815" << "9999 06:28:15";
}

void TestOperatingTimes::counterTexts()
{
    QFETCH(quint32, seconds);
    QFETCH(QString, view);
    QFETCH(QString, digits);
    QFETCH(QString, mask);
    QCOMPARE(operatingTimeText(seconds), view);
    QCOMPARE(operatingTimeDigits(seconds), digits);
    QCOMPARE(operatingTimeMaskText(seconds), mask);
    // The round trip is checked only up to 863999999. Above that the mask caps the days, so the
    // 49710-day row would parse back as 9999 days.
    if (seconds <= 863999999u)
        QCOMPARE(operatingTimeFromDigits(mask), seconds);
}

// The parser takes either the mask form or ten bare digits. It reduces hours modulo 24 and minutes
// and seconds modulo 60 without carrying, so "0002 00:75:99" gives 2 × 86400 + 15 × 60 + 39. Any
// digit count other than ten, and any blank, letter or sign, is refused.
void TestOperatingTimes::digitsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");   // -1: refused
    QTest::newRow("mask form") << "0001 01:01:01" << qint64(90061);
    QTest::newRow("bare digits") << "0001010101" << qint64(90061);
    QTest::newRow("99 hours are 3 hours, no day carry") << "0000 99:00:00" << qint64(3 * 3600);
    QTest::newRow("minutes and seconds modulo 60") << "0002 00:75:99" << qint64(2 * 86400 + 15 * 60 + 39);
    QTest::newRow("nine digits") << "0001 01:01:0" << qint64(-1);
    QTest::newRow("eleven digits") << "0001 01:01:011" << qint64(-1);
    QTest::newRow("blank left by the mask") << "0001 01: 1:01" << qint64(-1);
    QTest::newRow("letter") << "00a1 01:01:01" << qint64(-1);
    QTest::newRow("sign") << "-001 01:01:01" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestOperatingTimes::digitsBack()
{
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    if (seconds < 0) {
        try {
            operatingTimeFromDigits(text);
            QFAIL("accepted");
        } catch (const InputError &e) {
            // The refusal message has to quote the rejected text.
            QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        }
        return;
    }
    QCOMPARE(qint64(operatingTimeFromDigits(text)), seconds);
}

// The last three characters (the "[s]" unit) are cut off. A text of three characters or fewer
// gives an empty name, as "[s]" and "ab" show.
void TestOperatingTimes::namesLoseTheirUnit()
{
    QCOMPARE(operatingTimeName(QStringLiteral("Doba provozu [s]")), QStringLiteral("Doba provozu "));
    QCOMPARE(operatingTimeName(QStringLiteral("[s]")), QString());
    QCOMPARE(operatingTimeName(QStringLiteral("ab")), QString());
}

void TestOperatingTimes::repliesOfAnyLength_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<quint32>>("counters");
    // Replies decode as little-endian 32-bit counters. The bytes 4d600100 give 0x0001604D = 90189.
    // Trailing bytes that do not fill a whole counter are dropped, so three bytes alone give an
    // empty list.
    QTest::newRow("three bytes show nothing") << QByteArray::fromHex("010203") << QList<quint32>{};
    QTest::newRow("four counters") << counterBytes({1, 2, 3, 90061}) << QList<quint32>{1, 2, 3, 90061};
    QTest::newRow("a partial counter is dropped") << QByteArray::fromHex("4d600100" "4d6001") << QList<quint32>{90189};
}

void TestOperatingTimes::repliesOfAnyLength()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<quint32>, counters);
    QCOMPARE(decodeOperatingTimes(reply), counters);
}

void TestOperatingTimes::viewReadsTheDevice_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("count");
    QTest::newRow("elvor29") << Profile::Elvor29 << 3;
    QTest::newRow("elvor20") << Profile::Elvor20 << 2;
}

// The name count follows the profile. The first name must equal the model table's row name minus
// its three-character unit. Hints exist only for Elvor29, one per counter.
void TestOperatingTimes::viewReadsTheDevice()
{
    QFETCH(Profile, profile);
    QFETCH(int, count);
    ViewSim sim(profile);
    const QStringList names = readOperatingTimeNames(sim.commands);
    QCOMPARE(names.size(), count);
    const auto &rows = sim::view::viewTables(profile).operatingTimes;
    const QString first = QString::fromUtf8(rows[0].name);
    QCOMPARE(names[0], first.left(first.size() - 3));
    QCOMPARE(readOperatingTimes(sim.commands), deviceCounters(sim));
    QCOMPARE(readOperatingTimeHints(sim.commands).count(),
             profile == Profile::Elvor29 ? qsizetype(count) : qsizetype(0));
}

// OperatingTimeSetting accepts only a reply of exactly two or three whole counters. One or four
// counters, ten bytes (two and a half counters) and an empty reply are all refused with the same
// fixed message.
void TestOperatingTimes::settingTakesTwoOrThreeCounters_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("count");   // -1: refused
    QTest::newRow("two") << counterBytes({1, 2}) << 2;
    QTest::newRow("three") << counterBytes({1, 2, 3}) << 3;
    QTest::newRow("four are refused") << counterBytes({1, 2, 3, 4}) << -1;
    QTest::newRow("one is refused") << counterBytes({1}) << -1;
    QTest::newRow("ten bytes are refused") << QByteArray(10, '\1') << -1;
    QTest::newRow("nothing is refused") << QByteArray() << -1;
}

void TestOperatingTimes::settingTakesTwoOrThreeCounters()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, count);
    ViewSim sim(Profile::Elvor29);
    // Replaces what the simulated device answers for this command and subcode before the setting
    // reads it.
    sim.setBytes(XTime, OperatingTimesSubcode, reply);
    OperatingTimeSetting setting(sim.commands);
    if (count < 0) {
        try {
            setting.read();
            QFAIL("accepted");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nepodařilo se načíst časy"));
        }
        // After a refused read, a write must also throw, and no write request may reach the
        // device.
        QVERIFY_THROWS_EXCEPTION(InputError, setting.write({"0000 00:00:01", "0000 00:00:01"}));
        QCOMPARE(sim.writes(), 0);
        return;
    }
    QCOMPARE(setting.read().size(), count);
}

void TestOperatingTimes::settingWritesWhatItRead_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QList<quint32>>("stored");
    // "0000 99:00:00" is stored as 3 × 3600 because hours are taken modulo 24. Elvor20 read two
    // counters, so only the first two texts are stored, in 8 bytes.
    QTest::newRow("elvor29 three counters") << Profile::Elvor29 << QList<quint32>{90061, 3 * 3600, 5};
    QTest::newRow("elvor20 two counters, the third edit ignored") << Profile::Elvor20 << QList<quint32>{90061, 3 * 3600};
}

void TestOperatingTimes::settingWritesWhatItRead()
{
    QFETCH(Profile, profile);
    QFETCH(QList<quint32>, stored);
    ViewSim sim(profile);
    OperatingTimeSetting setting(sim.commands);
    QCOMPARE(setting.read(), deviceCounters(sim));
    // Three texts are passed even to the two-counter device. The write uses only as many as the
    // read returned.
    setting.write({"0001 01:01:01", "0000 99:00:00", "0000 00:00:05"});
    const QList<ViewSim::Request> w = sim.writeRequests();
    // All counters travel in one write request, at four bytes per counter.
    QCOMPARE(w.size(), 1);
    QCOMPARE(w[0].subcode, OperatingTimesSubcode);
    QCOMPARE(w[0].data.size(), 4 * stored.size());
    QCOMPARE(deviceCounters(sim), stored);
}

// The first text is valid but "0x" in the second makes conversion fail. Nothing is sent at all, so
// every text is converted before any write, and the device keeps its earlier counters.
void TestOperatingTimes::badTextSendsNothing()
{
    ViewSim sim(Profile::Elvor29);
    OperatingTimeSetting setting(sim.commands);
    const QList<quint32> before = setting.read();
    QVERIFY_THROWS_EXCEPTION(InputError, setting.write({"0001 01:01:01", "0000 0x:00:00", "0000 00:00:05"}));
    QCOMPARE(sim.writes(), 0);
    QCOMPARE(deviceCounters(sim), before);
}

// 900000000 is above 863999999, and its mask text is "9999 16:00:00" (remainder 57600 s). Writing
// that unchanged text back keeps 900000000 instead of reducing it to 9999 days. A differing text
// such as "9999 00:00:00" is taken as typed and stores 9999 × 86400.
void TestOperatingTimes::counterBeyondTheDigitsIsKeptWhenUntouched()
{
    ViewSim sim(Profile::Elvor29);
    sim.setBytes(XTime, OperatingTimesSubcode, counterBytes({900000000, 90061}));
    OperatingTimeSetting setting(sim.commands);
    const QList<quint32> c = setting.read();
    setting.write({operatingTimeMaskText(c[0]), "0000 00:00:07"});
    QCOMPARE(deviceCounters(sim), (QList<quint32>{900000000, 7}));
    // Once edited, the typed digits are what counts.
    setting.write({"9999 00:00:00", "0000 00:00:07"});
    QCOMPARE(deviceCounters(sim), (QList<quint32>{9999u * 86400, 7}));
}

// Runs the slots without a GUI application. The moc include below is needed because Q_OBJECT sits
// in this .cpp file.
QTEST_GUILESS_MAIN(TestOperatingTimes)
#include "tst_operatingtimes.moc"
