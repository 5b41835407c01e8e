/*
 * Checks the packed device time and the text helpers next to it. It covers text forms, conversion
 * to and from QDateTime, typed time and date texts, durations, fixed-width numbers and hex digit
 * values. pk builds a packed value from six fields so rows can be written as fields, and naive
 * builds a UTC QDateTime whose fields no zone can shift. initTestCase sets a daylight-saving zone
 * once, and cleanup restores the shared language table and Locale after every slot because several
 * slots change them.
 */
#include "base/Texts.h"
#include "base/Errors.h"
#include "base/Locale.h"
#include "model/PkTime.h"

#include <QTest>

using namespace elvor;

namespace {

PkTime pk(int yearField, int month, int day, int hour, int minute, int second)
{
    // The fields pack from the top: year field in bits 26 to 31, month 22 to 25, day 17 to 21,
    // hour 12 to 16, minute 6 to 11, second 0 to 5. Nothing masks a field, so a value too wide for
    // its bits would spill into the next. Every row keeps its fields within their bits; for
    // example, pk(63, 12, 31, 23, 59, 59) gives 0xFF3F7EFB.
    return (quint32(yearField) << 26) | (quint32(month) << 22) | (quint32(day) << 17) | (quint32(hour) << 12)
        | (quint32(minute) << 6) | quint32(second);
}

QDateTime naive(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

class TestPkTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void texts_data();
    void texts();
    void reservedTextsComeFromLanguageTable();
    void toDateTime_data();
    void toDateTime();
    void invalidFieldsRaiseInputError_data();
    void invalidFieldsRaiseInputError();
    void fromDateTime_data();
    void fromDateTime();
    void typedTimeAndDate_data();
    void typedTimeAndDate();
    void malformedTypedTextIsRefused_data();
    void malformedTypedTextIsRefused();
    void durations_data();
    void durations();
    void fixedWidth_data();
    void fixedWidth();
    void hexDigits_data();
    void hexDigits();
};

void TestPkTime::initTestCase()
{
    // A zone with daylight saving, so that a device time in the spring gap is exercised.
    qputenv("TZ", "Europe/Prague");
}

void TestPkTime::cleanup()
{
    // Resetting after each slot keeps one slot's texts and separator out of the next.
    currentLanguage().clear();
    Locale::current() = Locale::fromQLocale();
}

void TestPkTime::texts_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("timeText");
    // The day is blank-padded to two places, the month zero-padded, and three blanks come before
    // the time. The values 0 and all bits set are reserved and show texts instead of a date.
    QTest::newRow("12 January 2013 11:00") << quint32(0x3458B000) << "12.01.2013   11:00:00" << "11:00:00";
    QTest::newRow("not occurred") << quint32(0) << "Nenastalo" << "Nenastalo";
    QTest::newRow("cannot be determined") << quint32(0xFFFFFFFF) << "Nelze zjistit" << "Nelze zjistit";
    // Year field 0 prints as 0000, though field 1 prints as 2001 and toDateTime reads field 0 as
    // 2000.
    QTest::newRow("year field 0 shows year 0000") << pk(0, 3, 1, 0, 0, 0) << " 1.03.0000   00:00:00" << "00:00:00";
    QTest::newRow("last second the device can hold") << quint32(0xFF3F7EFB) << "31.12.2063   23:59:59"
                                                     << "23:59:59";
    QTest::newRow("all fields distinct") << pk(24, 7, 9, 8, 5, 3) << " 9.07.2024   08:05:03" << "08:05:03";
    // The text forms do no range check, so fields no calendar allows still print as packed;
    // toDateTime refuses the same kind of fields.
    QTest::newRow("out-of-range fields are shown as packed") << pk(1, 15, 31, 31, 63, 63)
                                                             << "31.15.2001   31:63:63" << "31:63:63";
}

void TestPkTime::texts()
{
    QFETCH(quint32, value);
    QFETCH(QString, text);
    QFETCH(QString, timeText);
    QCOMPARE(PkTimeToText(value), text);
    QCOMPARE(PkTimeToTimeText(value), timeText);
}

void TestPkTime::reservedTextsComeFromLanguageTable()
{
    // Only the not-occurred text is replaced, and the all-ones value keeps its built-in text, so
    // each reserved text is looked up on its own.
    currentLanguage().set(QStringLiteral("LangStr"), QStringLiteral("Nenastalo"), QStringLiteral("Not yet"));
    QCOMPARE(PkTimeToText(0), QStringLiteral("Not yet"));
    QCOMPARE(PkTimeToTimeText(0), QStringLiteral("Not yet"));
    QCOMPARE(PkTimeToText(0xFFFFFFFF), QStringLiteral("Nelze zjistit"));
    // The clock form has no reserved texts.
    QCOMPARE(PkTimeClockText(0), QStringLiteral("00:00:00"));
}

void TestPkTime::toDateTime_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("12 January 2013 11:00") << quint32(0x3458B000) << naive(2013, 1, 12, 11, 0, 0);
    QTest::newRow("year field 0 is 2000") << pk(0, 3, 1, 0, 0, 0) << naive(2000, 3, 1, 0, 0, 0);
    QTest::newRow("29 February of a leap year") << pk(24, 2, 29, 23, 59, 59) << naive(2024, 2, 29, 23, 59, 59);
    // 2:30 on that day does not exist in the zone set by initTestCase. The value must still come
    // back as 2:30 and round-trip, so any zone adjustment fails this row.
    QTest::newRow("in the spring daylight-saving gap") << pk(23, 3, 26, 2, 30, 0) << naive(2023, 3, 26, 2, 30, 0);
    QTest::newRow("not occurred") << quint32(0) << QDateTime();
    QTest::newRow("cannot be determined") << quint32(0xFFFFFFFF) << QDateTime();
}

void TestPkTime::toDateTime()
{
    QFETCH(quint32, value);
    QFETCH(QDateTime, expected);
    const QDateTime got = PkTimeToDateTime(value);
    QCOMPARE(got.isValid(), expected.isValid());
    if (!expected.isValid())
        return;
    QCOMPARE(got.date(), expected.date());
    QCOMPARE(got.time(), expected.time());
    // Packing the result again must give the original value, so both directions agree on every
    // valid row.
    QCOMPARE(DateTimeToPkTime(got), value);
}

void TestPkTime::invalidFieldsRaiseInputError_data()
{
    QTest::addColumn<quint32>("value");
    // Each row breaks exactly one field. 2013 and 2023 are common years, so 29 February is invalid
    // in them.
    QTest::newRow("31 February") << pk(13, 2, 31, 0, 0, 0);
    QTest::newRow("29 February of a common year") << pk(23, 2, 29, 0, 0, 0);
    QTest::newRow("month 0") << pk(13, 0, 1, 0, 0, 0);
    QTest::newRow("month 13") << pk(13, 13, 1, 0, 0, 0);
    QTest::newRow("day 0") << pk(13, 1, 0, 0, 0, 1);
    QTest::newRow("hour 24") << pk(13, 1, 1, 24, 0, 0);
    QTest::newRow("minute 60") << pk(13, 1, 1, 0, 60, 0);
    QTest::newRow("second 60") << pk(13, 1, 1, 0, 0, 60);
}

void TestPkTime::invalidFieldsRaiseInputError()
{
    QFETCH(quint32, value);
    try {
        PkTimeToDateTime(value);
        QFAIL("no error");
    } catch (const InputError &e) {
        // The message names the value as the device sent it.
        QVERIFY2(e.message().contains(PkTimeToText(value)), qPrintable(e.message()));
    }
}

void TestPkTime::fromDateTime_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<quint32>("value");
    QTest::newRow("12 January 2013 11:00") << naive(2013, 1, 12, 11, 0, 0) << quint32(0x3458B000);
    // Milliseconds are dropped and the time spec is ignored: local and +5 h offset times with the
    // same fields pack like UTC.
    QTest::newRow("milliseconds dropped")
        << QDateTime(QDate(2013, 1, 12), QTime(11, 0, 0, 999), Qt::UTC) << quint32(0x3458B000);
    QTest::newRow("local time taken as it stands")
        << QDateTime(QDate(2013, 1, 12), QTime(11, 0, 0), Qt::LocalTime) << quint32(0x3458B000);
    QTest::newRow("offset time taken as it stands")
        << QDateTime(QDate(2013, 1, 12), QTime(11, 0, 0), Qt::OffsetFromUTC, 5 * 3600) << quint32(0x3458B000);
    QTest::newRow("first second") << naive(2000, 1, 1, 0, 0, 0) << pk(0, 1, 1, 0, 0, 0);
    QTest::newRow("last second") << naive(2063, 12, 31, 23, 59, 59) << quint32(0xFF3F7EFB);
    // Dates outside 2000 to 2063 are clamped to the nearest end instead of losing their high year
    // bits. A null QDateTime packs as 0, the not-occurred value.
    QTest::newRow("before 2000 is clamped, not wrapped to 2063") << naive(1999, 12, 31, 23, 59, 59)
                                                                 << pk(0, 1, 1, 0, 0, 0);
    QTest::newRow("after 2063 is clamped, not wrapped to 2000") << naive(2064, 1, 1, 0, 0, 0)
                                                                << quint32(0xFF3F7EFB);
    QTest::newRow("null is not occurred") << QDateTime() << quint32(0);
}

void TestPkTime::fromDateTime()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(quint32, value);
    QCOMPARE(DateTimeToPkTime(dateTime), value);
}

void TestPkTime::typedTimeAndDate_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<quint32>("value");
    QTest::newRow("initial converter texts") << "14:36:07" << "12.9.2013" << pk(13, 9, 12, 14, 36, 7);
    // Fields need no leading zeros and may start with a blank.
    QTest::newRow("blanks of the fixed-width forms") << " 9:05:00" << " 1.03.2013" << pk(13, 3, 1, 9, 5, 0);
    QTest::newRow("first second") << "0:0:0" << "1.1.2000" << pk(0, 1, 1, 0, 0, 0);
    QTest::newRow("last second") << "23:59:59" << "31.12.2063" << quint32(0xFF3F7EFB);
}

void TestPkTime::typedTimeAndDate()
{
    QFETCH(QString, time);
    QFETCH(QString, date);
    QFETCH(quint32, value);
    QCOMPARE(packPkTimeText(time, date), value);
}

void TestPkTime::malformedTypedTextIsRefused_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("quoted");   // what the message must name
    // Syntax errors quote the offending part, and range errors quote the whole time or date. A
    // year outside 2000 to 2063 is quoted alone, and a two-digit year is refused rather than
    // widened.
    QTest::newRow("time without seconds") << "14:36" << "12.9.2013" << "14:36";
    QTest::newRow("date without year") << "14:36:07" << "12.9" << "12.9";
    QTest::newRow("letters") << "14:3x:07" << "12.9.2013" << "3x";
    // The quoted text is empty here and every message contains it, so this row checks only that
    // InputError is thrown.
    QTest::newRow("empty part") << "14::07" << "12.9.2013" << "";
    QTest::newRow("negative hour") << "-1:00:00" << "12.9.2013" << "-1";
    QTest::newRow("hour 24 would spill into the day") << "24:00:00" << "12.9.2013" << "24:00:00";
    QTest::newRow("minute 64 would spill into the hour") << "10:64:00" << "12.9.2013" << "10:64:00";
    QTest::newRow("month 13") << "10:00:00" << "1.13.2013" << "1.13.2013";
    QTest::newRow("31 February") << "10:00:00" << "31.2.2013" << "31.2.2013";
    QTest::newRow("1999 would wrap to 2063") << "10:00:00" << "1.1.1999" << "1999";
    QTest::newRow("2064 would wrap to 2000") << "10:00:00" << "1.1.2064" << "2064";
    QTest::newRow("two-digit year") << "10:00:00" << "1.1.13" << "13";
}

void TestPkTime::malformedTypedTextIsRefused()
{
    QFETCH(QString, time);
    QFETCH(QString, date);
    QFETCH(QString, quoted);
    try {
        packPkTimeText(time, date);
        QFAIL("no error");
    } catch (const InputError &e) {
        QVERIFY2(e.message().contains(quoted), qPrintable(e.message()));
    }
}

void TestPkTime::durations_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("operating");
    // 90061 is 86400 + 3600 + 60 + 1. The day count is right-aligned in four places and widens as
    // needed, as 49710 shows for the largest 32-bit counter. The hour is blank-padded to two.
    QTest::newRow("1 day 1:01:01") << quint32(90061) << "   1 -  1:01:01" << "   1 dní  1:01:01";
    QTest::newRow("zero") << quint32(0) << "   0 -  0:00:00" << "   0 dní  0:00:00";
    QTest::newRow("just under a day") << quint32(86399) << "   0 - 23:59:59" << "   0 dní 23:59:59";
    QTest::newRow("largest counter") << quint32(0xFFFFFFFF) << "49710 -  6:28:15" << "49710 dní  6:28:15";
}

void TestPkTime::durations()
{
    QFETCH(quint32, seconds);
    QFETCH(QString, duration);
    QFETCH(QString, operating);
    QCOMPARE(SecondsToDurationText(seconds), duration);
    QCOMPARE(OperatingTimeText(seconds), operating);

    // The day word is a language text and is never read as a format.
    currentLanguage().set(QStringLiteral("LangStr"), QStringLiteral("Str_Dni"), QStringLiteral("%s %d days"));
    // The expected text swaps the day word for the raw string, so its % sequences must appear
    // exactly as typed.
    QCOMPARE(OperatingTimeText(seconds), QString(operating).replace(QStringLiteral("dní"), QStringLiteral("%s %d days")));
}

void TestPkTime::fixedWidth_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("text");
    // The width counts every character, sign and separator included, and the separator follows the
    // Locale set for the row.
    QTest::newRow("pi, point") << "C" << 6 << 3.14159 << "3.1416";
    QTest::newRow("pi, comma") << "cs_CZ" << 6 << 3.14159 << "3,1416";
    QTest::newRow("above 10^6") << "C" << 6 << 2000000.0 << ">+1E6";
    QTest::newRow("below -10^6") << "C" << 6 << -2000000.0 << "<-1E6";
    // The value is rounded before it is cut. 3.14159 becomes 3.1416, while -3.14159 becomes
    // -3.1416 and the cut to six characters leaves -3.141.
    QTest::newRow("negative is cut to the width") << "C" << 6 << -3.14159 << "-3.141";
    // At width 6, 123.4599 rounded to six significant digits is 123.460 and cuts to 123.46;
    // cutting first would give 123.45.
    QTest::newRow("rounded at six significant digits first") << "C" << 6 << 123.4599 << "123.46";
    QTest::newRow("nine characters") << "C" << 9 << 12.3456789 << "12.345678";
    QTest::newRow("small value keeps width - 2 decimals") << "C" << 6 << 0.00123456 << "0.0012";
    // A value that rounds to zero also loses its minus sign.
    QTest::newRow("negative rounded to zero has no sign") << "C" << 6 << -0.00001 << "0.0000";
    QTest::newRow("width 3") << "C" << 3 << 2.5 << "2.5";
    QTest::newRow("width 1") << "C" << 1 << 5.4 << "5";
    QTest::newRow("whole number of full width") << "C" << 6 << 123456.0 << "123456";
    // The cut would drop the leading digits and show a number ten times smaller.
    QTest::newRow("negative whose digits do not fit") << "C" << 6 << -123456.0 << "<-1E6";
    // Values from 10^6 upward, including values that round up to it and infinity, give the
    // overflow marker. NaN has its own text.
    QTest::newRow("exactly 10^6") << "C" << 6 << 1000000.0 << ">+1E6";
    QTest::newRow("rounds up to 10^6") << "C" << 6 << 999999.7 << ">+1E6";
    QTest::newRow("infinity") << "C" << 6 << qInf() << ">+1E6";
    QTest::newRow("not a number") << "C" << 6 << qQNaN() << "NAN";
}

void TestPkTime::fixedWidth()
{
    QFETCH(QString, locale);
    QFETCH(int, width);
    QFETCH(double, x);
    QFETCH(QString, text);
    // Switches the shared Locale for this row only; cleanup restores it.
    Locale::current() = Locale::fromQLocale(QLocale(locale));
    QCOMPARE(FormatFixedWidth(width, x), text);
}

void TestPkTime::hexDigits_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<int>("value");
    QTest::newRow("0") << QChar(u'0') << 0;
    QTest::newRow("9") << QChar(u'9') << 9;
    QTest::newRow("A") << QChar(u'A') << 10;
    QTest::newRow("a") << QChar(u'a') << 10;
    QTest::newRow("F") << QChar(u'F') << 15;
    QTest::newRow("f") << QChar(u'f') << 15;
    // Only ASCII 0-9, A-F and a-f count. Other letters, blanks and non-ASCII digits such as the
    // fullwidth one give -1.
    QTest::newRow("G") << QChar(u'G') << -1;
    QTest::newRow("g") << QChar(u'g') << -1;
    QTest::newRow("blank") << QChar(u' ') << -1;
    QTest::newRow("fullwidth digit") << QChar(0xFF11) << -1;
}

void TestPkTime::hexDigits()
{
    QFETCH(QChar, c);
    QFETCH(int, value);
    QCOMPARE(HexDigitValue(c), value);
}

QTEST_GUILESS_MAIN(TestPkTime)
#include "tst_pktime.moc"
