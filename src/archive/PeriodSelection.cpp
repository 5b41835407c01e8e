/*
 * Keeps a period as a choice plus year, month, day and week, and a start/end pair. Each setter
 * stores its input, some of them clamped, and then calls apply. apply clamps day and week and, for
 * Day, Week, Month and Year, rebuilds start and end from those fields. For Custom, Last and All,
 * start and end stay as the pickers or restore left them. restore and loadDialogSettings set the
 * fields first and then go through setKind, so the choice is applied last.
 */
#include "archive/PeriodSelection.h"

#include <algorithm>

namespace elvor {

namespace {

const QTime kEndOfDay(23, 59, 59, 999);

} // namespace

PeriodSelection::PeriodSelection()
    : start_(QDate(kMinYear, 1, 1), QTime(0, 0)), end_(QDate(kMinYear, 1, 1), kEndOfDay)
{
    // apply rebuilds start and end for the default choice Day from year, month and day.
    apply();
}

PeriodSelection::Kind PeriodSelection::fromDialogIndex(int index)
{
    // Index 5 and above all mean All, and 0 or below mean Day; 3 gives Year. Last cannot come from
    // a dialog index.
    if (index >= 5)
        return All;
    return index <= 0 ? Day : Kind(index);
}

int PeriodSelection::toDialogIndex(Kind kind)
{
    // The period dialog has no item for Last, so Last is saved as 5, like All.
    return kind == All || kind == Last ? 5 : int(kind);
}

int PeriodSelection::weekOf(const QDate &date)
{
    const QDate jan1(date.year(), 1, 1);
    const int a = jan1.dayOfWeek() - 1;   // Monday 0 … Sunday 6
    // Example: if 1 January is a Wednesday, a is 2. The following Monday is 5 days on, giving (2 +
    // 5) / 7 + 1 = 2.
    return int((a + jan1.daysTo(date)) / 7 + 1);
}

int PeriodSelection::weekCount(int year)
{
    return weekOf(QDate(year, 12, 31));
}

QDate PeriodSelection::weekStart(int year, int week)
{
    const QDate jan1(year, 1, 1);
    const int a = jan1.dayOfWeek() - 1;
    // With 1 January on a Wednesday (a = 2), week 1 starts 2 days before it, in December, and week
    // 2 starts 5 days after it.
    return jan1.addDays(qint64(7) * (week - 1) - a);
}

int PeriodSelection::daysInMonth(int year, int month)
{
    // The month is clamped so the QDate is valid; month 13 is read as December and gives 31.
    return QDate(year, std::clamp(month, 1, 12), 1).daysInMonth();
}

PeriodSelection::Controls PeriodSelection::controls(bool graphSettingsForm) const
{
    Controls c;
    switch (kind_) {
    case Day:
        c.dayVisible = c.dayEnabled = c.monthVisible = c.monthEnabled = c.yearVisible = c.yearEnabled = true;
        c.pickersVisible = true;
        c.today = TodayButton::Today;
        break;
    case Week:
        c.yearVisible = c.yearEnabled = c.weekVisible = c.weekEnabled = true;
        c.pickersVisible = true;
        c.today = TodayButton::ThisWeek;
        break;
    case Month:
        // In Month the day is shown but not enabled, because apply fixes it at 1.
        c.dayVisible = true;
        c.monthVisible = c.monthEnabled = c.yearVisible = c.yearEnabled = true;
        c.pickersVisible = true;
        c.today = TodayButton::ThisMonth;
        break;
    case Year:
        // The day and month are fixed at 1 January.
        c.dayVisible = c.monthVisible = !graphSettingsForm;
        c.yearVisible = c.yearEnabled = true;
        c.pickersVisible = true;
        c.today = TodayButton::ThisYear;
        break;
    case Custom:
        // Only Custom enables the pickers; the other dated choices show them with the computed
        // range.
        c.pickersVisible = c.pickersEnabled = true;
        break;
    case Last:
        c.spanVisible = true;
        break;
    case All:
        break;
    }
    return c;
}

void PeriodSelection::setKind(Kind kind)
{
    // A Kind value outside Day..All is clamped.
    kind_ = std::clamp(kind, Day, All);
    if (kind_ == Week && start_.isValid()) {
        year_ = std::clamp(start_.date().year(), kMinYear, kMaxYear);
        // The year and the week follow the current start, so a start in the third week of a year
        // gives week 3 of that year.
        week_ = weekOf(start_.date());
    }
    apply();
}

void PeriodSelection::setYear(int year)
{
    year_ = std::clamp(year, kMinYear, kMaxYear);
    apply();
}

void PeriodSelection::setMonth(int month)
{
    month_ = std::clamp(month, 1, 12);
    apply();
}

void PeriodSelection::stepMonth(int delta)
{
    // Any positive delta moves one month forward. setMonth clamps rather than wraps, so December +
    // 1 stays December.
    setMonth(month_ + (delta > 0 ? 1 : delta < 0 ? -1 : 0));
}

void PeriodSelection::setDay(int day)
{
    // The day is stored as given; apply clamps it to the month's length.
    day_ = day;
    apply();
}

void PeriodSelection::setWeek(int week)
{
    week_ = week;
    apply();
}

void PeriodSelection::setStart(const QDateTime &start)
{
    // An invalid date-time is ignored and the old one kept, but apply still runs.
    if (start.isValid())
        start_ = start;
    apply();
}

void PeriodSelection::setEnd(const QDateTime &end)
{
    if (end.isValid())
        end_ = end;
    apply();
}

void PeriodSelection::setToday(const QDate &today)
{
    year_ = std::clamp(today.year(), kMinYear, kMaxYear);
    month_ = today.month();
    day_ = today.day();
    week_ = weekOf(today);
    if (kind_ == Month) {
        day_ = 1;
    } else if (kind_ == Year) {
        day_ = 1;
        month_ = 1;
    }
    apply();
}

void PeriodSelection::restore(Kind kind, int year, int month, int day, int week, const QDateTime &start,
                              const QDateTime &end)
{
    year_ = std::clamp(year, kMinYear, kMaxYear);
    month_ = std::clamp(month, 1, 12);
    day_ = day;
    week_ = week;
    if (start.isValid())
        start_ = start;
    if (end.isValid())
        end_ = end;
    // setKind runs last, so start and end are recomputed for the choice. For Week with a valid
    // start, it replaces the given year and week with those of that start.
    setKind(kind);
}

void PeriodSelection::loadDialogSettings(const Settings::ParDBFEraseSection &section, const QDateTime &now)
{
    const auto plausible = [&now](const QDateTime &t) {
        // An invalid date-time, or one outside the accepted range, is replaced by now.
        return t.isValid() && t.date() >= QDate(2001, 1, 1) && t.date() <= QDate(2100, 12, 31) ? t : now;
    };
    // The stored month is 0-based: 11 becomes 12, and -3 is clamped to 0 and becomes 1.
    restore(fromDialogIndex(section.ObdobiIx), section.ObdobiYear, std::clamp(section.ObdobiMonth, 0, 11) + 1,
            section.ObdobiDay, section.ObdobiWeek, plausible(section.DateTimeStart), plausible(section.DateTimeEnd));
}

void PeriodSelection::saveDialogSettings(Settings::ParDBFEraseSection &section) const
{
    section.ObdobiIx = toDialogIndex(kind_);
    section.ObdobiYear = year_;
    section.ObdobiMonth = month_ - 1;
    section.ObdobiDay = day_;
    section.ObdobiWeek = week_;
    section.DateTimeStart = start_;
    section.DateTimeEnd = end_;
}

void PeriodSelection::apply()
{
    // Clamping comes before the switch so that Day builds a valid date; day 31 in a 30-day month
    // becomes 30.
    day_ = std::clamp(day_, 1, daysInMonth(year_, month_));
    // An oversized week is cut to the year's count, so week 60 becomes 53 or 54.
    week_ = std::clamp(week_, 1, weekCount(year_));
    switch (kind_) {
    case Day:
        start_ = QDateTime(QDate(year_, month_, day_), QTime(0, 0));
        end_ = QDateTime(start_.date(), kEndOfDay);
        break;
    case Week: {
        const QDate monday = weekStart(year_, week_);
        start_ = QDateTime(monday, QTime(0, 0));
        // Monday through Sunday, so week 1 may start in the previous December and the last week
        // may end in the next January.
        end_ = QDateTime(monday.addDays(6), kEndOfDay);
        break;
    }
    case Month:
        day_ = 1;
        start_ = QDateTime(QDate(year_, month_, 1), QTime(0, 0));
        end_ = QDateTime(QDate(year_, month_, daysInMonth(year_, month_)), kEndOfDay);
        break;
    case Year:
        day_ = 1;
        month_ = 1;
        start_ = QDateTime(QDate(year_, 1, 1), QTime(0, 0));
        end_ = QDateTime(QDate(year_, 12, 31), kEndOfDay);
        break;
    case Custom: case Last: case All:
        break;   // the pickers keep what they hold
    }
}

} // namespace elvor
