#pragma once

#include "base/Settings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace elvor {

// The period chosen with a day, a week, a month, a year, two date-times or "everything": the
// rules behind the period dialog (deleting rows of a table, reading balances) and the time
// window of the graph settings. Start and end are wall-clock date-times (no zone rule applies).
class PeriodSelection {
public:
    // Last ("posledních") exists only in the graph settings; the period dialog lists the others,
    // "vše" as its sixth item (see fromDialogIndex).
    enum Kind { Day = 0, Week = 1, Month = 2, Year = 3, Custom = 4, Last = 5, All = 6 };

    // What the "today" button of a choice says (its language key differs by choice).
    enum class TodayButton { Hidden, Today, ThisWeek, ThisMonth, ThisYear };

    // Which controls a choice shows and lets the user change.
    struct Controls {
        bool dayVisible = false, dayEnabled = false;
        bool monthVisible = false, monthEnabled = false;
        bool yearVisible = false, yearEnabled = false;
        bool weekVisible = false, weekEnabled = false;
        bool pickersVisible = false, pickersEnabled = false;
        bool spanVisible = false;   // the span of "posledních"
        TodayButton today = TodayButton::Hidden;
        bool operator==(const Controls &) const = default;
    };

    static constexpr int kMinYear = 2000;
    static constexpr int kMaxYear = 2100;

    PeriodSelection();   // "den" of 1 January 2000

    // The period dialog's six items: 0 "den" … 4 "volba", 5 "vše".
    static Kind fromDialogIndex(int index);
    static int toDialogIndex(Kind kind);

    // Week numbers: weeks start on Monday and week 1 holds 1 January, so with a the weekday of
    // 1 January (Monday 0 … Sunday 6) the week of x is (a + days from 1 January to x) / 7 + 1.
    static int weekOf(const QDate &date);
    // The weeks of a year: the week of 31 December, 53, or 54 in a leap year that starts on a
    // Sunday (2012, 2040), whose 31 December is the Monday of a 54th week.
    static int weekCount(int year);
    // The Monday of week n of the year (for week 1 possibly in the December before).
    static QDate weekStart(int year, int week);
    static int daysInMonth(int year, int month);

    Kind kind() const { return kind_; }
    int year() const { return year_; }
    int month() const { return month_; }   // 1..12
    int day() const { return day_; }
    int week() const { return week_; }
    QDateTime start() const { return start_; }
    QDateTime end() const { return end_; }
    QTime lastSpan() const { return lastSpan_; }
    // The graph settings' form hides the fixed day and month of "rok"; the period dialog shows
    // them disabled.
    Controls controls(bool graphSettingsForm = false) const;

    // A new choice; choosing "týden" first sets the week to the week of the current start.
    // Start and end are recomputed for the choice.
    void setKind(Kind kind);
    // Each change recomputes start and end for the current choice; the day is always kept
    // within the month's length, the year within 2000..2100, the week within the weeks of the
    // year (weekCount).
    void setYear(int year);
    void setMonth(int month);
    void stepMonth(int delta);   // the up/down button: one month within January..December
    void setDay(int day);
    void setWeek(int week);
    // The pickers; they take effect for "volba" (the other choices overwrite them).
    void setStart(const QDateTime &start);
    void setEnd(const QDateTime &end);
    void setLastSpan(const QTime &span) { lastSpan_ = span.isValid() ? span : QTime(0, 10, 0); }
    // The "today" button: year, month, day and week of today ("měsíc" day 1, "rok" 1 January).
    void setToday(const QDate &today);

    // Every value at once, as read from a settings record or file; start and end are taken as
    // they are, then the choice is applied.
    void restore(Kind kind, int year, int month, int day, int week, const QDateTime &start, const QDateTime &end);

    // The result of the period dialog: start and end, or two invalid date-times for "vše".
    QDateTime resultStart() const { return kind_ == All ? QDateTime() : start_; }
    QDateTime resultEnd() const { return kind_ == All ? QDateTime() : end_; }

    // The period dialog's state in the settings (section ParDBFErase): its item index, year,
    // month index 0..11, day, week, start and end. A start or end before 2001-01-01 or after
    // 2100-12-31 (or unreadable) becomes now.
    void loadDialogSettings(const Settings::ParDBFEraseSection &section, const QDateTime &now);
    void saveDialogSettings(Settings::ParDBFEraseSection &section) const;

private:
    void apply();

    Kind kind_ = Day;
    int year_ = kMinYear;
    int month_ = 1;
    int day_ = 1;
    int week_ = 1;
    QDateTime start_;
    QDateTime end_;
    QTime lastSpan_ = QTime(0, 10, 0);
};

} // namespace elvor
