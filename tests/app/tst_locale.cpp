/*
 * Tests the Locale type, which formats and reads numbers and date-times for display. A Locale is
 * set up either through setDecimalSeparator and setShortDateFormat or from a QLocale. Most rows
 * check that what formatFloat or formatDateTime writes is read back unchanged by parseFloat or
 * parseDateTime. The parsers report success through a bool pointer, which the tests preset to the
 * wrong answer so that the flag must actually be written.
 */
#include "base/Locale.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace elvor;

class TestLocale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatFloat_data();
    void formatFloat();
    void parseFloat_data();
    void parseFloat();
    void systemDateFormatsBecomeNumeric_data();
    void systemDateFormatsBecomeNumeric();
    void systemLocales_data();
    void systemLocales();
    void parseDateTime_data();
    void parseDateTime();
};

void TestLocale::formatFloat_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Every row is produced once for a decimal point and once for a comma, with the expected text
    // converted to that separator.
    for (QChar sep : {QChar(QLatin1Char('.')), QChar(QLatin1Char(','))}) {
        // "1.2" in this row's separator.
        auto n = [&](const char *text) { return QString::fromLatin1(text).replace(QLatin1Char('.'), sep); };
        const QByteArray tag = sep == QLatin1Char('.') ? "point " : "comma ";
        // Row names get a "point " or "comma " prefix so the two passes give distinct row tags.
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(QByteArray(tag + name).constData()); };
        row("fraction") << sep << 1.2 << n("1.2");
        row("whole number") << sep << 100.0 << n("100");
        row("negative") << sep << -0.5 << n("-0.5");
        // Formatting keeps 15 significant digits, so 0.1 + 0.2, stored as 0.30000000000000004, is
        // written as "0.3". QCOMPARE compares doubles with a fuzzy tolerance, so the read-back 0.3
        // still matches.
        row("15 significant digits") << sep << 0.1 + 0.2 << n("0.3");
        // Exponents are written with a capital E, with no plus sign and no leading zeros.
        row("large exponent") << sep << 1e20 << n("1E20");
        row("small exponent") << sep << 1.5e-7 << n("1.5E-7");
        // NaN and the infinities are written as NAN and INF and are never read back, because
        // parseFloat rejects those texts.
        row("not a number") << sep << std::numeric_limits<double>::quiet_NaN() << n("NAN");
        row("minus infinity") << sep << -std::numeric_limits<double>::infinity() << n("-INF");
        // Rounded, the largest doubles would give "1.79769313486232E308", beyond the range:
        // no reader takes that back as a number.
        row("largest double") << sep << std::numeric_limits<double>::max() << n("1.79769313486231E308");
        row("negative largest double") << sep << -std::numeric_limits<double>::max() << n("-1.79769313486231E308");
    }
}

void TestLocale::formatFloat()
{
    QFETCH(QChar, separator);
    QFETCH(double, value);
    QFETCH(QString, expected);
    Locale l;
    l.setDecimalSeparator(separator);
    QCOMPARE(l.formatFloat(value), expected);
    // Only finite values are read back, and the written text must give the same value under the
    // same separator.
    if (std::isfinite(value)) {
        bool ok = false;
        QCOMPARE(l.parseFloat(expected, &ok), value);
        QVERIFY(ok);
    }
}

void TestLocale::parseFloat_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("anySeparatorOk");

    // Text with the other separator fails in parseFloat but passes parseFloatAnySeparator, which
    // accepts either separator.
    QTest::newRow("comma under comma") << QChar(',') << "1,5" << true << 1.5 << true;
    QTest::newRow("point under comma") << QChar(',') << "1.5" << false << 0.0 << true;
    QTest::newRow("comma under point") << QChar('.') << "1,5" << false << 0.0 << true;
    // Surrounding blanks are ignored, and a separator with no digit before it is accepted.
    QTest::newRow("blanks around") << QChar('.') << "  -2.25 " << true << -2.25 << true;
    QTest::newRow("leading separator") << QChar('.') << "-.5" << true << -0.5 << true;
    QTest::newRow("exponent") << QChar('.') << "1E3" << true << 1000.0 << true;
    QTest::newRow("NAN is no number") << QChar('.') << "NAN" << false << 0.0 << false;
    QTest::newRow("inf is no number") << QChar('.') << "inf" << false << 0.0 << false;
    // A value beyond the double range is rejected by both parsers rather than turned into
    // infinity.
    QTest::newRow("overflow") << QChar('.') << "1e999" << false << 0.0 << false;
    QTest::newRow("two separators") << QChar('.') << "1.2.3" << false << 0.0 << false;
    // Thousands grouping is not understood: the point counts as a second separator.
    QTest::newRow("thousands grouping") << QChar(',') << "1.000,5" << false << 0.0 << false;
    QTest::newRow("separator alone") << QChar('.') << "." << false << 0.0 << false;
    QTest::newRow("empty") << QChar('.') << "" << false << 0.0 << false;
    QTest::newRow("trailing text") << QChar('.') << "12abc" << false << 0.0 << false;
    QTest::newRow("hex") << QChar('.') << "0x10" << false << 0.0 << false;
}

void TestLocale::parseFloat()
{
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    QFETCH(bool, anySeparatorOk);
    Locale l;
    l.setDecimalSeparator(separator);
    // Preset to the opposite of the expected result, so a parser that never writes the flag fails
    // the test.
    bool good = !ok;
    const double v = l.parseFloat(text, &good);
    QCOMPARE(good, ok);
    if (ok)
        QCOMPARE(v, value);
    bool any = !anySeparatorOk;
    l.parseFloatAnySeparator(text, &any);
    QCOMPARE(any, anySeparatorOk);
}

void TestLocale::systemDateFormatsBecomeNumeric_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Czech") << "d.M.yyyy" << "d.M.yyyy";
    // Two-digit years are widened to four digits, so written dates keep their century when read
    // back.
    QTest::newRow("two-digit year") << "dd/MM/yy" << "dd/MM/yyyy";
    QTest::newRow("US") << "M/d/yy" << "M/d/yyyy";
    // Month names become numeric months, and a weekday is dropped along with the comma after it,
    // leaving only day, month and year fields.
    QTest::newRow("month name") << "d MMM yyyy" << "d M yyyy";
    QTest::newRow("weekday dropped") << "dddd, d. MMMM yyyy" << "d. M yyyy";
    QTest::newRow("ISO") << "yyyy-MM-dd" << "yyyy-MM-dd";
    // A format without a year gets ".yyyy" appended.
    QTest::newRow("no year falls back") << "d.M." << "d.M.yyyy";
}

void TestLocale::systemDateFormatsBecomeNumeric()
{
    QFETCH(QString, system);
    QFETCH(QString, expected);
    Locale l;
    l.setShortDateFormat(system);
    QCOMPARE(l.shortDateFormat(), expected);
    // Whatever the format, a written date reads back.
    const QDateTime t(QDate(2031, 1, 2), QTime(13, 4, 5));
    bool ok = false;
    QCOMPARE(l.parseDateTime(l.formatDateTime(t), &ok), t);
    QVERIFY(ok);
}

void TestLocale::systemLocales_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("shown");   // 2 January 2024, 0:00

    // A machine without a configured locale reports C/POSIX: the Czech forms, not "2 1 2024".
    QTest::newRow("C") << QLocale::c() << "d.M.yyyy" << QChar('.') << "2.1.2024 0:00:00";
    QTest::newRow("POSIX") << QLocale(QStringLiteral("POSIX")) << "d.M.yyyy" << QChar('.') << "2.1.2024 0:00:00";
    QTest::newRow("C.UTF-8") << QLocale(QStringLiteral("C.UTF-8")) << "d.M.yyyy" << QChar('.') << "2.1.2024 0:00:00";
    // A real locale keeps its own forms.
    QTest::newRow("Czech") << QLocale(QLocale::Czech, QLocale::Czechia) << "dd.MM.yyyy" << QChar(',')
                           << "02.01.2024 0:00:00";
    QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates) << "M/d/yyyy" << QChar('.')
                        << "1/2/2024 0:00:00";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "dd.MM.yyyy" << QChar(',')
                            << "02.01.2024 0:00:00";
}

void TestLocale::systemLocales()
{
    QFETCH(QLocale, system);
    QFETCH(QString, dateFormat);
    QFETCH(QChar, separator);
    QFETCH(QString, shown);
    const Locale l = Locale::fromQLocale(system);
    QCOMPARE(l.shortDateFormat(), dateFormat);
    // The time format is H:mm:ss for every locale in these rows, the US one included, so hours are
    // written without AM/PM.
    QCOMPARE(l.timeFormat(), QStringLiteral("H:mm:ss"));
    QCOMPARE(l.decimalSeparator(), separator);
    const QDateTime t(QDate(2024, 1, 2), QTime(0, 0));
    // Date and time are written in that order, separated by a blank, and the hour has no leading
    // zero ("0:00:00").
    QCOMPARE(l.formatDateTime(t), shown);
    bool ok = false;
    QCOMPARE(l.parseDateTime(shown, &ok), t);
    QVERIFY(ok);
}

void TestLocale::parseDateTime_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");   // invalid: not a date

    const QDateTime xmas(QDate(2023, 12, 24), QTime(7, 5, 0));
    // The time part is optional and seconds may be left out, but an hour needs its minutes.
    QTest::newRow("full") << "d.M.yyyy" << "24.12.2023 7:05:00" << xmas;
    QTest::newRow("leading zeros") << "d.M.yyyy" << "24.12.2023 07:05:00" << xmas;
    QTest::newRow("no seconds") << "d.M.yyyy" << "24.12.2023 7:05" << xmas;
    QTest::newRow("date only is midnight") << "d.M.yyyy" << "24.12.2023" << QDateTime(QDate(2023, 12, 24), QTime(0, 0));
    // Two-digit years are widened: 23 gives 2023 and 99 gives 1999.
    QTest::newRow("two-digit year 23") << "d.M.yyyy" << "24.12.23 7:05:00" << xmas;
    QTest::newRow("two-digit year 99") << "d.M.yyyy" << "1.1.99" << QDateTime(QDate(1999, 1, 1), QTime(0, 0));
    QTest::newRow("month first") << "M/d/yyyy" << "12/24/2023 7:05:00" << xmas;
    // AM/PM after the time adjusts the hour, so 7 PM is 19:05 and 12 AM is 0:05.
    QTest::newRow("afternoon") << "M/d/yyyy" << "12/24/2023 7:05:00 PM" << QDateTime(QDate(2023, 12, 24), QTime(19, 5));
    QTest::newRow("midnight AM") << "M/d/yyyy" << "12/24/2023 12:05:00 AM" << QDateTime(QDate(2023, 12, 24), QTime(0, 5));
    QTest::newRow("year first") << "yyyy-MM-dd" << "2023-12-24 7:05:00" << xmas;
    // Dates and times that do not exist fail instead of rolling over. Words and texts with fewer
    // than three date numbers fail too.
    QTest::newRow("31 February") << "d.M.yyyy" << "31.2.2023" << QDateTime();
    QTest::newRow("hour 25") << "d.M.yyyy" << "1.2.2023 25:00:00" << QDateTime();
    QTest::newRow("hour without minutes") << "d.M.yyyy" << "1.2.2023 7" << QDateTime();
    QTest::newRow("words") << "d.M.yyyy" << "včera" << QDateTime();
    QTest::newRow("too few numbers") << "d.M.yyyy" << "1.2" << QDateTime();
    // A number too large for a year fails rather than wrapping around.
    QTest::newRow("huge number") << "d.M.yyyy" << "1.2.99999999999" << QDateTime();
    QTest::newRow("empty") << "d.M.yyyy" << "" << QDateTime();
}

void TestLocale::parseDateTime()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    Locale l;
    l.setShortDateFormat(format);
    bool ok = false;
    const QDateTime v = l.parseDateTime(text, &ok);
    // An invalid QDateTime in the row stands for a failed parse, so ok must match the validity of
    // the expected value.
    QCOMPARE(ok, expected.isValid());
    if (expected.isValid())
        QCOMPARE(v, expected);
}

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
