/*
 * Checks PeriodSelection, which turns a chosen kind of period plus year, month, day and week
 * numbers into a start and end time, the controls to show, and the values kept in the dialog
 * settings. The tests drive it through restore, the setters and setToday, then read back
 * start/end, resultStart/resultEnd and the clamped numbers. Weeks start on Monday and are counted
 * from the week that holds 1 January, so a year has 53 or 54 of them. The end of a day, week,
 * month or year period falls on 23:59:59.999 of its final day.
 */
#include "base/Settings.h"
#include "base/Texts.h"
#include "archive/PeriodSelection.h"

#include <QTest>

using namespace elvor;

namespace {

using Kind = PeriodSelection::Kind;

// Builds a local time, since no time zone is given, from its parts. Hour to millisecond default to
// zero, so at(y, mo, d) is midnight at the start of that day.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Gives the last millisecond of a day, the form that the end of every day, week, month and year
// period takes in these tests.
QDateTime endOf(int y, int mo, int d)
{
    return at(y, mo, d, 23, 59, 59, 999);
}

} // namespace

// QTest columns and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(PeriodSelection::Kind)
Q_DECLARE_METATYPE(PeriodSelection::Controls)

class TestPeriodSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Clears the current language before each test, so a language set by one test cannot change
    // another test's texts.
    void init() { currentLanguage().clear(); }

    // Each row pairs a date with its expected week number. For example, 2023 starts on a Sunday,
    // so its week 1 runs from 26 December 2022 to 1 January 2023, and Monday 2 January begins week
    // 2.
    void weekNumbersCountFromTheWeekOfFirstJanuary_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("week");
        QTest::newRow("2024-01-01 is a Monday") << QDate(2024, 1, 1) << 1;
        QTest::newRow("its Sunday") << QDate(2024, 1, 7) << 1;
        QTest::newRow("next Monday") << QDate(2024, 1, 8) << 2;
        QTest::newRow("2023 starts on a Sunday") << QDate(2023, 1, 1) << 1;
        QTest::newRow("so 2 January is week 2") << QDate(2023, 1, 2) << 2;
        // 2024 starts on a Monday. 31 December is 365 days after 1 January, and 365 / 7 gives 52
        // whole weeks, so it lies in week 53.
        QTest::newRow("last day of a leap year") << QDate(2024, 12, 31) << 53;
        // Sunday 3 January 2021 still belongs to the week that began on Monday 28 December 2020,
        // which is week 1.
        QTest::newRow("2021 starts on a Friday") << QDate(2021, 1, 3) << 1;
        QTest::newRow("and its Monday") << QDate(2021, 1, 4) << 2;
        // A leap year that starts on a Sunday ends on the Monday of a 54th week.
        QTest::newRow("31 December 2012") << QDate(2012, 12, 31) << 54;
        // 2040 follows the same pattern as 2012: it is a leap year that starts on a Sunday.
        QTest::newRow("31 December 2040") << QDate(2040, 12, 31) << 54;
    }

    // Walks every day from 1 January of kMinYear to the end of kMaxYear. For each day it selects
    // the week that weekOf reports, then checks that the week read back is the same and that the
    // start-to-end span contains the day.
    void everyDayFallsInTheWeekOfItsNumber()
    {
        PeriodSelection p;
        p.setKind(Kind::Week);
        for (QDate d(PeriodSelection::kMinYear, 1, 1); d.year() <= PeriodSelection::kMaxYear; d = d.addDays(1)) {
            // The year is set before the week because the week count, and so the clamp applied by
            // setWeek, depends on the year.
            p.setYear(d.year());
            p.setWeek(PeriodSelection::weekOf(d));
            QCOMPARE(p.week(), PeriodSelection::weekOf(d));
            if (p.start().date() > d || p.end().date() < d)
                QFAIL(qPrintable(d.toString(Qt::ISODate) + QStringLiteral(" lies outside week %1").arg(p.week())));
        }
        // 2012 is a leap year that starts on a Sunday, so its last day falls in a 54th week; 2013
        // has only 53 weeks.
        QCOMPARE(PeriodSelection::weekCount(2012), 54);
        QCOMPARE(PeriodSelection::weekCount(2013), 53);
        // The 54th week of a year that has none is its last.
        p.setYear(2013);
        p.setWeek(54);
        QCOMPARE(p.week(), 53);
    }

    // For each data row, checks weekOf and also checks that weekStart(year, week) returns a Monday
    // at most six days before the date, even when that Monday lies in the previous year.
    void weekNumbersCountFromTheWeekOfFirstJanuary()
    {
        QFETCH(QDate, date);
        QFETCH(int, week);
        QCOMPARE(PeriodSelection::weekOf(date), week);
        // The week starts on the Monday on or before the date.
        const QDate monday = PeriodSelection::weekStart(date.year(), week);
        QCOMPARE(monday.dayOfWeek(), 1);
        QVERIFY(monday <= date && date < monday.addDays(7));
    }

    // Each row gives a kind, the raw year/month/day/week passed to restore, the expected start and
    // end, and the day and month the selection reports afterwards. A day past the month's length
    // is clamped, so day 31 in April becomes 30. Month and year kinds report day 1, and year also
    // reports month 1.
    void choiceGivesStartAndEnd_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("week");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("shownDay");
        QTest::addColumn<int>("shownMonth");
        QTest::newRow("day") << Kind::Day << 2024 << 3 << 9 << 1 << at(2024, 3, 9) << endOf(2024, 3, 9) << 9 << 3;
        QTest::newRow("day 31 in April is the 30th") << Kind::Day << 2024 << 4 << 31 << 1 << at(2024, 4, 30)
                                                     << endOf(2024, 4, 30) << 30 << 4;
        QTest::newRow("day 30 in February of a leap year") << Kind::Day << 2024 << 2 << 30 << 1 << at(2024, 2, 29)
                                                           << endOf(2024, 2, 29) << 29 << 2;
        QTest::newRow("day 29 in February of 2023") << Kind::Day << 2023 << 2 << 29 << 1 << at(2023, 2, 28)
                                                    << endOf(2023, 2, 28) << 28 << 2;
        // Week 1 of 2023 runs from Monday 26 December 2022 to Sunday 1 January 2023. Day and month
        // stay at 5 and 5, because a week choice leaves them as given.
        QTest::newRow("week 1 begins in December") << Kind::Week << 2023 << 5 << 5 << 1 << at(2022, 12, 26)
                                                   << endOf(2023, 1, 1) << 5 << 5;
        // Week 10 of 2024 starts 63 days after Monday 1 January: 31 + 29 days reach 1 March, and
        // three more give 4 March.
        QTest::newRow("week 10 of 2024") << Kind::Week << 2024 << 1 << 1 << 10 << at(2024, 3, 4) << endOf(2024, 3, 10) << 1 << 1;
        QTest::newRow("month of a leap February") << Kind::Month << 2024 << 2 << 17 << 1 << at(2024, 2, 1)
                                                  << endOf(2024, 2, 29) << 1 << 2;
        QTest::newRow("month December") << Kind::Month << 2023 << 12 << 31 << 1 << at(2023, 12, 1) << endOf(2023, 12, 31) << 1 << 12;
        QTest::newRow("year") << Kind::Year << 2024 << 7 << 15 << 1 << at(2024, 1, 1) << endOf(2024, 12, 31) << 1 << 1;
    }

    // Restores the row's choice, then compares both the shown start/end and the result range with
    // the expected times; for these kinds the two are the same.
    void choiceGivesStartAndEnd()
    {
        QFETCH(Kind, kind);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, week);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, shownDay);
        QFETCH(int, shownMonth);
        PeriodSelection p;
        // The two empty QDateTime arguments leave the custom pickers unset; here start and end
        // come from the numbers alone.
        p.restore(kind, year, month, day, week, {}, {});
        if (kind == Kind::Week) {
            // Choosing "týden" takes the week of the current start: the week is set after it.
            p.setYear(year);
            p.setWeek(week);
        }
        QCOMPARE(p.start(), start);
        QCOMPARE(p.end(), end);
        QCOMPARE(p.day(), shownDay);
        QCOMPARE(p.month(), shownMonth);
        QCOMPARE(p.resultStart(), start);
        QCOMPARE(p.resultEnd(), end);
    }

    // Changing the month or year recomputes the day against the new month length. 31 January
    // becomes 30 April, then 29 February in leap year 2024, then 28 February once the year is
    // 2023. A day of 0 becomes 1, and the year is held between 2000 and 2100.
    void editsRecomputeTheDayWithinTheMonth()
    {
        PeriodSelection p;
        p.restore(Kind::Day, 2024, 1, 31, 1, {}, {});
        QCOMPARE(p.start(), at(2024, 1, 31));
        p.setMonth(4);
        QCOMPARE(p.day(), 30);
        QCOMPARE(p.start(), at(2024, 4, 30));
        p.setMonth(2);
        QCOMPARE(p.start(), at(2024, 2, 29));
        p.setYear(2023);
        QCOMPARE(p.start(), at(2023, 2, 28));
        p.setDay(0);
        QCOMPARE(p.day(), 1);
        p.setYear(1999);   // outside the spin box's range
        QCOMPARE(p.year(), 2000);
        p.setYear(2200);
        QCOMPARE(p.year(), 2100);
    }

    // stepMonth moves by one month but stops at January and December instead of wrapping into the
    // neighbouring year, so the year stays 2024 throughout.
    void monthButtonsStayWithinTheYear()
    {
        PeriodSelection p;
        p.restore(Kind::Month, 2024, 1, 1, 1, {}, {});
        p.stepMonth(-1);
        QCOMPARE(p.month(), 1);
        QCOMPARE(p.year(), 2024);
        p.stepMonth(+1);
        QCOMPARE(p.start(), at(2024, 2, 1));
        p.setMonth(12);
        p.stepMonth(+1);
        QCOMPARE(p.month(), 12);
        QCOMPARE(p.end(), endOf(2024, 12, 31));
    }

    // Switching from a day choice to a week choice picks the week that holds the current start: 6
    // March 2024 lies in week 10, which runs from 4 to 10 March. Week 60 is beyond the year's
    // count, so it is clamped to 53, the last week of 2024.
    void weekChoiceStartsFromTheWeekOfTheCurrentStart()
    {
        PeriodSelection p;
        p.restore(Kind::Day, 2024, 3, 6, 1, {}, {});
        p.setKind(Kind::Week);
        QCOMPARE(p.week(), 10);
        QCOMPARE(p.start(), at(2024, 3, 4));
        QCOMPARE(p.end(), endOf(2024, 3, 10));
        p.setWeek(11);
        QCOMPARE(p.start(), at(2024, 3, 11));
        p.setWeek(60);
        QCOMPARE(p.week(), 53);
    }

    // For a custom choice, start and end come from the pickers, and resultEnd follows setEnd.
    // Switching to All makes both result times invalid, while start() keeps the picker value.
    void customAndAllKeepThePickers()
    {
        PeriodSelection p;
        p.restore(Kind::Custom, 2024, 1, 1, 1, at(2024, 5, 1, 8, 30), at(2024, 5, 2, 9, 45, 10));
        QCOMPARE(p.start(), at(2024, 5, 1, 8, 30));
        p.setEnd(at(2024, 6, 1, 12));
        QCOMPARE(p.resultEnd(), at(2024, 6, 1, 12));
        p.setKind(Kind::All);
        QVERIFY(!p.resultStart().isValid());
        QVERIFY(!p.resultEnd().isValid());
        QCOMPARE(p.start(), at(2024, 5, 1, 8, 30));   // still shown by the pickers
    }

    // setToday should move each fixed choice to the period that holds the given date.
    void todayButtonFollowsTheChoice_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("den") << Kind::Day << at(2024, 5, 15) << endOf(2024, 5, 15);
        QTest::newRow("týden") << Kind::Week << at(2024, 5, 13) << endOf(2024, 5, 19);
        QTest::newRow("měsíc") << Kind::Month << at(2024, 5, 1) << endOf(2024, 5, 31);
        QTest::newRow("rok") << Kind::Year << at(2024, 1, 1) << endOf(2024, 12, 31);
    }

    // Starts from an unrelated 2001 selection. After setToday(15 May 2024) the year is 2024 and
    // the week is 20 whatever the kind: 15 May is 135 days after Monday 1 January, 135 / 7 gives
    // 19 full weeks, so it falls in week 20, which starts on Monday 13 May.
    void todayButtonFollowsTheChoice()
    {
        QFETCH(Kind, kind);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        PeriodSelection p;
        p.restore(kind, 2001, 2, 3, 4, {}, {});
        p.setToday(QDate(2024, 5, 15));
        QCOMPARE(p.start(), start);
        QCOMPARE(p.end(), end);
        QCOMPARE(p.year(), 2024);
        QCOMPARE(p.week(), 20);
    }

    // Each row gives the kind, whether the form is the graph settings form, the expected visible
    // and enabled flags, and which today button appears.
    void controlsShownByChoice_data()
    {
        using C = PeriodSelection::Controls;
        using T = PeriodSelection::TodayButton;
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("graphForm");
        QTest::addColumn<C>("expected");
        // Turns eleven flags, in the order of the column heading comment below, into a Controls
        // value. Every call must pass all eleven, because v is indexed directly.
        const auto c = [](std::initializer_list<bool> f, T today) {
            const bool *v = f.begin();
            C x;
            x.dayVisible = v[0], x.dayEnabled = v[1], x.monthVisible = v[2], x.monthEnabled = v[3];
            x.yearVisible = v[4], x.yearEnabled = v[5], x.weekVisible = v[6], x.weekEnabled = v[7];
            x.pickersVisible = v[8], x.pickersEnabled = v[9], x.spanVisible = v[10];
            x.today = today;
            return x;
        };
        //                                          day    month  year   week   pickers span
        QTest::newRow("den") << Kind::Day << false << c({1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0}, T::Today);
        QTest::newRow("týden") << Kind::Week << false << c({0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}, T::ThisWeek);
        QTest::newRow("měsíc") << Kind::Month << false << c({1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0}, T::ThisMonth);
        QTest::newRow("rok") << Kind::Year << false << c({1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0}, T::ThisYear);
        // In the graph settings the year choice hides day and month, leaving only the year. In the
        // plain rok row above, day and month are visible but the day is disabled.
        QTest::newRow("rok in the graph settings") << Kind::Year << true << c({0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0}, T::ThisYear);
        QTest::newRow("volba") << Kind::Custom << false << c({0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, T::Hidden);
        QTest::newRow("posledních") << Kind::Last << true << c({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, T::Hidden);
        QTest::newRow("vše") << Kind::All << false << c({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, T::Hidden);
    }

    // Compares every flag separately, so a failure names the flag that differs; today is checked
    // with QVERIFY and ==.
    void controlsShownByChoice()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, graphForm);
        QFETCH(PeriodSelection::Controls, expected);
        PeriodSelection p;
        p.setKind(kind);
        const PeriodSelection::Controls got = p.controls(graphForm);
        QCOMPARE(got.dayVisible, expected.dayVisible);
        QCOMPARE(got.dayEnabled, expected.dayEnabled);
        QCOMPARE(got.monthVisible, expected.monthVisible);
        QCOMPARE(got.monthEnabled, expected.monthEnabled);
        QCOMPARE(got.yearVisible, expected.yearVisible);
        QCOMPARE(got.yearEnabled, expected.yearEnabled);
        QCOMPARE(got.weekVisible, expected.weekVisible);
        QCOMPARE(got.weekEnabled, expected.weekEnabled);
        QCOMPARE(got.pickersVisible, expected.pickersVisible);
        QCOMPARE(got.pickersEnabled, expected.pickersEnabled);
        QCOMPARE(got.spanVisible, expected.spanVisible);
        QVERIFY(got.today == expected.today);
    }

    // ObdobiIx indexes the period list: 0 is Day, 4 Custom and 5 All. An index above 5 loads as
    // All and saves back as 5; a negative one loads as Day and saves as 0.
    void dialogSettingsRoundTrip_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("savedIndex");
        QTest::newRow("den") << 0 << Kind::Day << 0;
        QTest::newRow("volba") << 4 << Kind::Custom << 4;
        QTest::newRow("vše is the sixth item") << 5 << Kind::All << 5;
        QTest::newRow("index beyond the list") << 9 << Kind::All << 5;
        QTest::newRow("negative index") << -3 << Kind::Day << 0;
    }

    // Loads the stored settings, checks the kind and the clamped date parts, then saves into a
    // fresh Settings and checks what comes back.
    void dialogSettingsRoundTrip()
    {
        QFETCH(int, index);
        QFETCH(Kind, kind);
        QFETCH(int, savedIndex);
        Settings settings;
        auto &s = settings.ParDBFErase;
        s.ObdobiIx = index;
        s.ObdobiYear = 2024;
        s.ObdobiMonth = 3;   // index: April
        s.ObdobiDay = 31;
        s.ObdobiWeek = 14;
        s.DateTimeStart = at(2024, 4, 2, 6, 0);
        s.DateTimeEnd = at(2024, 4, 3, 7, 0);
        PeriodSelection p;
        p.loadDialogSettings(s, at(2030, 1, 1));
        QCOMPARE(p.kind(), kind);
        QCOMPARE(p.month(), 4);
        // Stored day 31 does not exist in April, so the loaded day is 30.
        QCOMPARE(p.day(), 30);
        Settings back;
        p.saveDialogSettings(back.ParDBFErase);
        QCOMPARE(back.ParDBFErase.ObdobiIx, savedIndex);
        // The month is saved zero-based again: the loaded month 4 is stored as 3.
        QCOMPARE(back.ParDBFErase.ObdobiMonth, 3);
        QCOMPARE(back.ParDBFErase.ObdobiYear, 2024);
        QCOMPARE(back.ParDBFErase.DateTimeStart, p.start());
        QCOMPARE(back.ParDBFErase.DateTimeEnd, p.end());
    }

    // Stored picker times are kept only from 1 January 2001 through 31 December 2100. A time one
    // minute before that range, 1 January 2101 and an invalid time are each replaced by the given
    // now.
    void implausibleStoredDatesBecomeNow_data()
    {
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("2000-12-31") << at(2000, 12, 31, 23, 59) << true;
        QTest::newRow("2001-01-01") << at(2001, 1, 1) << false;
        QTest::newRow("2100-12-31") << at(2100, 12, 31, 12) << false;
        QTest::newRow("2101-01-01") << at(2101, 1, 1) << true;
        QTest::newRow("unreadable") << QDateTime() << true;
    }

    void implausibleStoredDatesBecomeNow()
    {
        QFETCH(QDateTime, stored);
        QFETCH(bool, replaced);
        Settings settings;
        settings.ParDBFErase.ObdobiIx = 4;   // volba: the pickers stand as loaded
        settings.ParDBFErase.DateTimeStart = stored;
        settings.ParDBFErase.DateTimeEnd = stored;
        const QDateTime now = at(2031, 7, 8, 9, 10, 11);
        PeriodSelection p;
        p.loadDialogSettings(settings.ParDBFErase, now);
        QCOMPARE(p.start(), replaced ? now : stored);
        QCOMPARE(p.end(), replaced ? now : stored);
    }
};

// Runs the tests without creating a GUI application object; the moc include supplies the Q_OBJECT
// code for a class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestPeriodSelection)
#include "tst_periodselection.moc"
