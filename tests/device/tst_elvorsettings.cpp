/*
 * Tests the settings logic: the backlight list and its index and tick conversions, conversions
 * between ticks and seconds, the 40-byte settings record, weekday and clock text helpers, and
 * battery text. The tests then run the whole ElvorSettings read, write and setClock sequence
 * against a virtual device. sampleRecord supplies a record with known fields plus unknown marker
 * bytes, so both the decoder and the write path can be shown to keep the unknown bytes. Device
 * tests create the device on the bus, adjust its store or clock, and only then open SimLink.
 * cleanup resets the language table and the locale, because batteryTexts changes the decimal
 * separator.
 */
#include "support/SimLink.h"

#include "base/Locale.h"
#include "base/Texts.h"
#include "device/ElvorSettings.h"
#include "base/Errors.h"
#include "model/Bytes.h"
#include "device/DeviceClock.h"
#include "sim/ObjectStore.h"

#include <QTest>

using namespace elvor;

namespace {

// A settings record with every known field set and the bytes the program does not know
// (offsets 2-3, the upper bits of the flags) holding marks that must survive a write.
QByteArray sampleRecord()
{
    QByteArray r;
    // Signed bytes are stored as their two's-complement byte: -5 is stored as 0xFB.
    appendU8(r, quint8(qint8(-5)));   // RTC correction
    appendU8(r, 2);                   // compensation 256 s
    appendU8(r, 0xAB);                // unknown
    appendU8(r, 0xCD);                // unknown
    // Offsets 4 to 7 hold the tick rate, 1000 ticks per second. The other timing fields are counts
    // of these ticks, so 300000 ticks is 5 minutes.
    appendU32(r, 1000);               // T
    appendU32(r, 0x3458B000);         // last clock setting
    appendU8(r, 3);                   // language
    appendU8(r, 1);                   // encoding
    // In the flags byte, bit 0 is summer time and bit 1 is menu rotation; the upper four bits are
    // not the program's and must be written back unchanged.
    appendU8(r, 0xF0 | 0x01);         // device bits + summer time, no rotation
    appendU8(r, quint8(qint8(-7)));   // contrast
    appendU32(r, 300000);             // backlight 5 min
    appendU32(r, 1000);               // refresh 1 s
    appendU32(r, 250);                // scroll 0.25 s
    appendU32(r, 2000);               // balance 2 s
    appendU32(r, 30000);              // rotation delay
    appendU32(r, 5000);               // rotation period
    return r;
}

} // namespace

class TestElvorSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        currentLanguage().clear();
        // Restores the default locale, so the comma separator set in batteryTexts does not change
        // the text in later tests.
        Locale::current() = Locale();
    }
    void backlightList_data();
    void backlightList();
    void backlightIndexRule_data();
    void backlightIndexRule();
    void backlightStoredValue_data();
    void backlightStoredValue();
    void periods_data();
    void periods();
    void recordRoundTripKeepsUnknownBytes();
    void recordOfWrongLengthIsRefused_data();
    void recordOfWrongLengthIsRefused();
    void weekday_data();
    void weekday();
    void clockFieldTexts_data();
    void clockFieldTexts();
    void batteryTexts_data();
    void batteryTexts();
    void readsEverythingFromTheDevice();
    void batteryFailureLeavesTheRestReadable();
    void wrongRecordLengthFromTheDeviceAbortsTheRead();
    void writtenRecordReachesTheDevice();
    void clockIsSetOnTheDevice();
    void malformedClockTextSendsNothing_data();
    void malformedClockTextSendsNothing();
    void lastClockSettingOfWrongLengthIsRefused();
};

void TestElvorSettings::backlightList_data()
{
    QTest::addColumn<quint32>("ticksPerSecond");
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<quint32>("minutes");
    QTest::addColumn<int>("minuteEntries");
    // The largest second count is 0xFFFFFFFF div T: 4294967 at T 1000, and 4294967 div 60 = 71582
    // minutes. The minute entries stop at 15.
    QTest::newRow("T 1000") << 1000u << 4294967u << 71582u << 15;
    QTest::newRow("T 100") << 100u << 42949672u << 715827u << 15;
    // A fast timer holds only a few minutes in 32 bits: the list ends there.
    QTest::newRow("five minutes fit") << 0xFFFFFFFFu / 300u << 300u << 5u << 5;
    QTest::newRow("under a minute fits") << 0xFFFFFFFFu << 1u << 0u << 0;
    // A zero tick rate gives no minute entries, so the list is only "vypnuto" and "zapnuto".
    QTest::newRow("no tick rate") << 0u << 0u << 0u << 0;
}

void TestElvorSettings::backlightList()
{
    QFETCH(quint32, ticksPerSecond);
    QFETCH(quint32, seconds);
    QFETCH(quint32, minutes);
    QFETCH(int, minuteEntries);
    const BacklightList list(ticksPerSecond);
    QCOMPARE(list.largestSeconds(), seconds);
    QCOMPARE(list.largestMinutes(), minutes);
    QCOMPARE(list.minuteEntries(), minuteEntries);
    const QStringList texts = list.texts();
    // The list is "vypnuto", the minute entries and then "zapnuto", so it holds two more texts
    // than there are minute entries.
    QCOMPARE(texts.size(), minuteEntries + 2);
    QCOMPARE(texts.first(), QStringLiteral("vypnuto"));
    QCOMPARE(texts.last(), QStringLiteral("zapnuto"));
    if (minuteEntries > 0) {
        QCOMPARE(texts.at(1), QStringLiteral("1 min"));
        QCOMPARE(texts.at(minuteEntries), QString::number(minuteEntries) + QStringLiteral(" min"));
    }
}

void TestElvorSettings::backlightIndexRule_data()
{
    QTest::addColumn<quint32>("ticksPerSecond");
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("300000 ticks at T 1000 is 5 min") << 1000u << 300000u << 5;
    QTest::newRow("off") << 1000u << 0u << 0;
    QTest::newRow("always on is the last entry") << 1000u << 0xFFFFFFFFu << 16;
    // The index is the stored ticks divided by T * 60, rounded to the nearest minute. 89999 /
    // 60000 is just under 1.5, so it gives 1; 90000 gives 2; 29999 is under half a minute, so it
    // gives 0 ("vypnuto").
    QTest::newRow("rounds down under half a minute") << 1000u << 89999u << 1;
    QTest::newRow("rounds up from half a minute") << 1000u << 90000u << 2;
    QTest::newRow("a few ticks round to off") << 1000u << 29999u << 0;
    QTest::newRow("15 min") << 1000u << 900000u << 15;
    // 16 minutes has no entry: it must not be shown (and written back) as "zapnuto".
    QTest::newRow("beyond the minute entries") << 1000u << 960000u << -1;
    QTest::newRow("T 100, 5 min") << 100u << 30000u << 5;
    // 0xFFFFFFFF always maps to the last entry, minute entries + 1: 16 for a full list, 6 for five
    // minute entries, and 1 when there are none.
    QTest::newRow("short list, always on") << 0xFFFFFFFFu / 300u << 0xFFFFFFFFu << 6;
    // With no tick rate a real time cannot be placed in the list, so it gives -1 and not
    // "vypnuto".
    QTest::newRow("no tick rate, a time") << 0u << 300000u << -1;
    QTest::newRow("no tick rate, always on") << 0u << 0xFFFFFFFFu << 1;
}

void TestElvorSettings::backlightIndexRule()
{
    QFETCH(quint32, ticksPerSecond);
    QFETCH(quint32, stored);
    QFETCH(int, index);
    QCOMPARE(BacklightList(ticksPerSecond).indexOf(stored), index);
}

void TestElvorSettings::backlightStoredValue_data()
{
    QTest::addColumn<quint32>("ticksPerSecond");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<quint32>("stored");
    QTest::newRow("off") << 1000u << 0 << true << 0u;
    QTest::newRow("5 min at T 1000") << 1000u << 5 << true << 300000u;
    // The stored value is index * 60 * T: 15 minutes at T 100 is 90000 ticks.
    QTest::newRow("15 min at T 100") << 100u << 15 << true << 90000u;
    QTest::newRow("last entry") << 1000u << 16 << true << 0xFFFFFFFFu;
    QTest::newRow("largest minute of a short list fits 32 bits") << 0xFFFFFFFFu / 300u << 5 << true
                                                                   << quint32(0xFFFFFFFFu / 300u * 300u);
    QTest::newRow("nothing selected") << 1000u << -1 << false << 0u;
    // Indexes outside the list, -1 and 17 for a 15-entry list, give no value, so nothing invalid
    // can be written.
    QTest::newRow("beyond the list") << 1000u << 17 << false << 0u;
}

void TestElvorSettings::backlightStoredValue()
{
    QFETCH(quint32, ticksPerSecond);
    QFETCH(int, index);
    QFETCH(bool, hasValue);
    QFETCH(quint32, stored);
    const auto v = BacklightList(ticksPerSecond).ticksOf(index);
    QCOMPARE(v.has_value(), hasValue);
    if (hasValue)
        QCOMPARE(*v, stored);
}

void TestElvorSettings::periods_data()
{
    QTest::addColumn<quint32>("ticksPerSecond");
    QTest::addColumn<quint32>("ticks");
    QTest::addColumn<double>("seconds");
    QTest::newRow("scroll 0.25 s at T 1000") << 1000u << 250u << 0.25;
    QTest::newRow("scroll 0.05 s at T 100") << 100u << 5u << 0.05;
    QTest::newRow("rotation delay 180 s") << 1000u << 180000u << 180.0;
    // 410 ticks at T 1024 is not a round number of seconds, and it must still convert back to
    // exactly 410 ticks.
    QTest::newRow("balance 0.4 s at T 1024") << 1024u << 410u << 410.0 / 1024.0;
}

void TestElvorSettings::periods()
{
    QFETCH(quint32, ticksPerSecond);
    QFETCH(quint32, ticks);
    QFETCH(double, seconds);
    QCOMPARE(ticksToSeconds(ticks, ticksPerSecond), seconds);
    QCOMPARE(secondsToTicks(seconds, ticksPerSecond), ticks);
}

void TestElvorSettings::recordRoundTripKeepsUnknownBytes()
{
    const QByteArray bytes = sampleRecord();
    // 4 single bytes, two words, 4 more bytes and six words make 40 bytes.
    QCOMPARE(bytes.size(), 40);
    DeviceSettingsRecord r = DeviceSettingsRecord::decode(bytes);
    QCOMPARE(r.rtcCorrection, qint8(-5));
    QCOMPARE(r.compensationIndex, quint8(2));
    QCOMPARE(r.ticksPerSecond, 1000u);
    QCOMPARE(r.lastClockSetting, 0x3458B000u);
    QCOMPARE(r.language, quint8(3));
    QCOMPARE(r.encoding, quint8(1));
    QVERIFY(r.summerTime);
    QVERIFY(!r.menuRotation);
    QCOMPARE(r.contrast, qint8(-7));
    QCOMPARE(r.backlight, 300000u);
    QCOMPARE(r.refreshPeriod, 1000u);
    QCOMPARE(r.scrollPeriod, 250u);
    QCOMPARE(r.balancePeriod, 2000u);
    QCOMPARE(r.rotationDelay, 30000u);
    QCOMPARE(r.rotationPeriod, 5000u);
    // Unchanged fields must encode back to the same bytes, including the unknown 0xAB 0xCD and the
    // 0xF0 flag bits.
    QCOMPARE(r.encode(), bytes);

    r.summerTime = false;
    r.menuRotation = true;
    r.contrast = 10;
    r.backlight = DeviceSettingsRecord::AlwaysOn;
    QByteArray expected = bytes;
    // With summer time off and rotation on, only bit 1 is set, and the upper bits 0xF0 stay as
    // they were.
    expected[14] = char(0xF0 | 0x02);
    expected[15] = char(10);
    // AlwaysOn is stored as four 0xFF bytes at offsets 16 to 19.
    expected.replace(16, 4, QByteArray(4, char(0xFF)));
    QCOMPARE(r.encode(), expected);
}

void TestElvorSettings::recordOfWrongLengthIsRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("39 bytes") << 39;
    QTest::newRow("41 bytes") << 41;
}

void TestElvorSettings::recordOfWrongLengthIsRefused()
{
    QFETCH(int, length);
    // The 8 extra bytes let truncate make a 41-byte record as well as shorter ones.
    QByteArray bytes = sampleRecord() + QByteArray(8, '\x11');
    bytes.truncate(length);
    try {
        DeviceSettingsRecord::decode(bytes);
        QFAIL("accepted");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), QStringLiteral("Přijata neočekávana délka dat"));
    }
}

void TestElvorSettings::weekday_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("index");
    // The index counts from Sunday = 0 to Saturday = 6.
    QTest::newRow("12.9.2013 Thursday") << 12 << 9 << 2013 << 4;
    QTest::newRow("1.1.2000 Saturday") << 1 << 1 << 2000 << 6;
    QTest::newRow("6.10.2024 Sunday") << 6 << 10 << 2024 << 0;
    QTest::newRow("29.2.2024 Thursday") << 29 << 2 << 2024 << 4;
    // Dates that do not exist, or that have a zero day, month or year, give -1 instead of a
    // weekday.
    QTest::newRow("29.2.2023 does not exist") << 29 << 2 << 2023 << -1;
    QTest::newRow("day 0") << 0 << 9 << 2013 << -1;
    QTest::newRow("month 0") << 12 << 0 << 2013 << -1;
    QTest::newRow("year 0") << 12 << 9 << 0 << -1;
}

void TestElvorSettings::weekday()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, index);
    QCOMPARE(weekdayIndex(day, month, year), index);
    const QString text = QString::number(day) + QLatin1Char('.') + QString::number(month) + QLatin1Char('.') +
                         QString::number(year);
    // The text form d.m.yyyy, without leading zeros, must give the same index as the separate
    // numbers.
    QCOMPARE(weekdayIndexOfText(text), index);
    if (index >= 0)
        QCOMPARE(weekdayTexts().at(index).isEmpty(), false);
}

void TestElvorSettings::clockFieldTexts_data()
{
    QTest::addColumn<quint32>("clock");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("weekday");
    QTest::newRow("12.1.2013 11:00:00") << 0x3458B000u << "11:00:00" << "12.01.2013" << 6;
    // The hour and the day are padded with a space to two characters, while minutes, seconds and
    // month use zero padding.
    QTest::newRow("one-digit hour and day") << packPkTime(2024, 3, 5, 9, 5, 3) << " 9:05:03" << " 5.03.2024" << 2;
    // A clock without a year leaves the weekday list as it was.
    QTest::newRow("year field 0") << ((3u << 22) | (1u << 17)) << " 0:00:00" << " 1.03.0000" << -1;
}

void TestElvorSettings::clockFieldTexts()
{
    QFETCH(quint32, clock);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QFETCH(int, weekday);
    QCOMPARE(clockTimeText(clock), time);
    QCOMPARE(clockDateText(clock), date);
    QCOMPARE(weekdayIndex(clock), weekday);
}

void TestElvorSettings::batteryTexts_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("temperature");
    // The voltage is shown with three decimals and the temperature with two, using the current
    // locale's separator.
    QTest::newRow("point") << QChar('.') << "Min.U bat 3.312 V" << "Tmin -4.50 °C";
    QTest::newRow("comma") << QChar(',') << "Min.U bat 3,312 V" << "Tmin -4,50 °C";
}

void TestElvorSettings::batteryTexts()
{
    QFETCH(QChar, separator);
    QFETCH(QString, voltage);
    QFETCH(QString, temperature);
    Locale::current().setDecimalSeparator(separator);
    // The battery record starts with 8 bytes that are not read here. The voltage float is at
    // offset 8, the temperature at 12 and the clock time at 16, 20 bytes in all.
    QByteArray r(8, '\0');
    appendF32(r, 3.312f);
    appendF32(r, -4.5f);
    appendU32(r, 0x3458B000);
    const BatteryState b = BatteryState::decode(r);
    QCOMPARE(b.voltageText(), voltage);
    QCOMPARE(b.temperatureText(), temperature);
    QCOMPARE(b.timeText(), QStringLiteral("12.01.2013   11:00:00"));
    // A record that ends before the time stamp is refused, never read past its end.
    QVERIFY_THROWS_EXCEPTION(InputError, BatteryState::decode(r.left(19)));
}

void TestElvorSettings::readsEverythingFromTheDevice()
{
    SimLink f;
    // The device sits at station address 3 and is opened at that address.
    auto &device = f.bus->addDevice(3);
    device.clock().freeze(QDateTime(QDate(2013, 9, 12), QTime(14, 36, 7)));
    f.open(3);
    const ElvorSettingsContent c = ElvorSettings(f.commands).read();
    QCOMPARE(c.languages.size(), 5);
    QCOMPARE(c.languages.first(), QStringLiteral("Čeština"));
    QCOMPARE(c.encodings.size(), 2);
    QCOMPARE(c.record.ticksPerSecond, 1000u);
    // The virtual device's backlight setting maps to the 5-minute entry.
    QCOMPARE(BacklightList(c.record.ticksPerSecond).indexOf(c.record.backlight), 5);
    QVERIFY(c.battery.has_value());
    QCOMPARE(c.battery->voltageText(), QStringLiteral("Min.U bat 3.312 V"));
    QCOMPARE(clockTimeText(c.clock), QStringLiteral("14:36:07"));
    QCOMPARE(clockDateText(c.clock), QStringLiteral("12.09.2013"));
    QCOMPARE(weekdayIndex(c.clock), 4);
}

void TestElvorSettings::batteryFailureLeavesTheRestReadable()
{
    SimLink f;
    auto &device = f.bus->addDevice(0);
    // With this diagnostic object marked absent, the battery part cannot be read; read must return
    // the rest with battery empty instead of throwing.
    device.store().setNotPresent(XDiagnostic, 0, 16);
    f.open();
    const ElvorSettingsContent c = ElvorSettings(f.commands).read();
    QVERIFY(!c.battery.has_value());
    QCOMPARE(c.record.ticksPerSecond, 1000u);
    QCOMPARE(c.languages.size(), 5);
}

void TestElvorSettings::wrongRecordLengthFromTheDeviceAbortsTheRead()
{
    SimLink f;
    auto &device = f.bus->addDevice(0);
    // A 36-byte settings record is not the expected 40 bytes, so the whole read fails with the
    // same message as DeviceSettingsRecord::decode.
    device.store().setBytes(XConfig, 0, sampleRecord().left(36));
    f.open();
    try {
        ElvorSettings(f.commands).read();
        QFAIL("read a short record");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), QStringLiteral("Přijata neočekávana délka dat"));
    }
}

void TestElvorSettings::writtenRecordReachesTheDevice()
{
    SimLink f;
    auto &device = f.bus->addDevice(0);
    f.open();
    ElvorSettings logic(f.commands);
    DeviceSettingsRecord r = logic.read().record;
    const QByteArray before = device.store().bytes(XConfig, 0);
    r.contrast = -3;
    r.language = 2;
    r.menuRotation = !r.menuRotation;
    // Index 15 at T 1000 is 900000 ticks.
    r.backlight = *BacklightList(r.ticksPerSecond).ticksOf(15);
    // 0.05 s at T 1000 is 50 ticks.
    r.scrollPeriod = secondsToTicks(0.05, r.ticksPerSecond);
    logic.writeRecord(r);
    const DeviceSettingsRecord back = logic.read().record;
    QCOMPARE(back.contrast, qint8(-3));
    QCOMPARE(back.language, quint8(2));
    QCOMPARE(back.menuRotation, r.menuRotation);
    QCOMPARE(back.backlight, 900000u);
    QCOMPARE(back.scrollPeriod, 50u);
    // The bytes the dialog does not know went back as read.
    const QByteArray after = device.store().bytes(XConfig, 0);
    // Bytes 2 to 11, the unknown pair, the tick rate and the last clock setting, must come back as
    // they were read, so writeRecord sends the decoded record back with only the changed fields.
    QCOMPARE(after.mid(2, 10), before.mid(2, 10));
}

void TestElvorSettings::clockIsSetOnTheDevice()
{
    SimLink f;
    auto &device = f.bus->addDevice(0);
    device.clock().freeze(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    f.open();
    ElvorSettings logic(f.commands);
    // setClock returns the last clock setting read back from the device, which here is the time
    // just set.
    const PkTime last = logic.setClock(QStringLiteral("14:36:07"), QStringLiteral("12.9.2013"));
    QCOMPARE(PkTimeToText(last), QStringLiteral("12.09.2013   14:36:07"));
    QCOMPARE(PkTimeToText(ReadDeviceClock(f.commands)), QStringLiteral("12.09.2013   14:36:07"));
    QCOMPARE(f.passwords.asked, 1);   // the device asked for the user password once
}

void TestElvorSettings::malformedClockTextSendsNothing_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::newRow("time without seconds") << "14:36" << "12.9.2013";
    QTest::newRow("letters") << "1x:36:07" << "12.9.2013";
    QTest::newRow("hour 24") << "24:00:00" << "12.9.2013";
    QTest::newRow("date without year") << "14:36:07" << "12.9.";
    QTest::newRow("31 February") << "14:36:07" << "31.2.2013";
    // A year the device cannot hold is refused before anything is sent, just as a bad format is.
    QTest::newRow("year the device cannot hold") << "14:36:07" << "12.9.1999";
    QTest::newRow("empty") << "" << "";
}

void TestElvorSettings::malformedClockTextSendsNothing()
{
    QFETCH(QString, time);
    QFETCH(QString, date);
    SimLink f;
    f.bus->addDevice(0);
    f.open();
    const quint64 before = f.bus->requestCount();
    QVERIFY_THROWS_EXCEPTION(InputError, ElvorSettings(f.commands).setClock(time, date));
    // An unchanged request count shows that parsing and checking finish before any request is
    // sent, so a bad entry never reaches the device.
    QCOMPARE(f.bus->requestCount(), before);
}

void TestElvorSettings::lastClockSettingOfWrongLengthIsRefused()
{
    SimLink f;
    auto &device = f.bus->addDevice(0);
    // The clock object at this subcode answers three bytes instead of four, and setClock must
    // refuse that answer.
    device.store().define(XTime, 0x40000000).read = [](const sim::ReadArgs &) { return QByteArray(3, '\x01'); };
    f.open();
    try {
        ElvorSettings(f.commands).setClock(packPkTime(2013, 9, 12, 14, 36, 7));
        QFAIL("accepted");
    } catch (const InputError &e) {
        QCOMPARE(e.message(), QStringLiteral("Přijata neočekávana délka dat"));
    }
}

QTEST_GUILESS_MAIN(TestElvorSettings)
#include "tst_elvorsettings.moc"
