#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace elvor {

// The number and date conventions of the PC, in one place: the decimal separator and the short
// date format of the system locale. Files shared with Windows installations write floats and
// dates in this form, so a test sets comma or point here instead of changing the machine.
//
// The program uses one object, Locale::current(), taken from the system locale at first use.
class Locale {
public:
    // Point, "d.M.yyyy", "H:mm:ss".
    Locale();
    // Separator and short date format of the given locale (the system's by default). The date
    // format is kept numeric with four-digit years: month names become numbers, a two-digit
    // year becomes four digits (so no century is lost in a file), weekday names are dropped.
    // The C/POSIX locale gives the forms of Locale(): it is what a machine without a configured
    // locale reports (a fresh install, a service), not anybody's choice, and its "d MMM yyyy"
    // would show and store dates as "1 1 2024".
    static Locale fromQLocale(const QLocale &locale = QLocale::system());

    // The object in force; tests change it with the setters or by assigning another Locale.
    static Locale &current();

    QChar decimalSeparator() const { return separator_; }
    void setDecimalSeparator(QChar separator) { separator_ = separator; }
    // Qt date format text ("d.M.yyyy", "dd/MM/yyyy"); normalised as fromQLocale says.
    QString shortDateFormat() const { return dateFormat_; }
    void setShortDateFormat(const QString &qtFormat);
    QString timeFormat() const { return timeFormat_; }
    void setTimeFormat(const QString &qtFormat) { timeFormat_ = qtFormat; }

    // Up to 15 significant digits with the decimal separator, exponent as "1E20" / "1E-5";
    // "NAN", "INF", "-INF" for the special values.
    QString formatFloat(double value) const;
    // A 32-bit float in the same form with the fewest digits (at most 9) that read back as the
    // same float: 0.02f is "0.02", not the "0.0199999995529652" of its double.
    QString formatSingle(float value) const;
    // The same form with at most `digits` significant digits.
    QString formatDigits(double value, int digits) const;
    // A decimal number written with this locale's separator (optional sign, digits, separator,
    // digits, optional exponent; blanks around it allowed). "NAN" and other texts are not
    // numbers here: ok is false and 0 is returned. The caller decides what "NAN" means.
    double parseFloat(const QString &text, bool *ok) const;
    // The same, accepting the point or the comma whatever the locale says: for reading files
    // that may have been written under the other separator.
    double parseFloatAnySeparator(const QString &text, bool *ok) const;

    // Short date, a blank, the time: "24.12.2024 7:05:00".
    QString formatDateTime(const QDateTime &value) const;
    QString formatDate(const QDate &value) const;
    // Reads the numbers of a date (in the order of the short format: day, month, year) and,
    // optionally, of a time (hours, minutes, seconds; "AM"/"PM" understood). Two-digit years
    // mean 1950 to 2049. A text that gives no valid date and time: ok false, invalid result.
    QDateTime parseDateTime(const QString &text, bool *ok) const;

private:
    QChar separator_;
    QString dateFormat_;
    QString timeFormat_;
};

} // namespace elvor
