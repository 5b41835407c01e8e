/*
 * Holds the decimal separator, the short date format and the time format, and converts floats and
 * date-times to and from text under them. Every date format that comes in goes through
 * normaliseDateFormat. formatFloat and formatSingle both build on formatDigits, and formatSingle
 * tests its candidates with parseFloat. parseDateTime uses fieldPosition on the stored date format
 * to learn the order of day, month and year. current() is a function-local static built from the
 * system locale at its first call; the setters change that one object.
 */
#include "base/Locale.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace elvor {
namespace {

const QString kDefaultDate = QStringLiteral("d.M.yyyy");

// Numeric, four-digit-year form of a Qt date format. Quoted literals are kept.
QString normaliseDateFormat(const QString &format)
{
    QString out;
    bool day = false, month = false, year = false;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // A quote with no closing partner copies the rest of the format as it is.
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n) == c)
            ++n;
        if (c == QLatin1Char('d')) {
            if (n <= 2) {
                out += QString(n, c);
                day = true;
            } else {
                // A weekday name: drop it and the separator that follows it.
                while (i + n < format.size() && !format.at(i + n).isLetter())
                    ++n;
            }
        } else if (c == QLatin1Char('M')) {
            out += n == 2 ? QStringLiteral("MM") : QStringLiteral("M");
            month = true;
        } else if (c == QLatin1Char('y')) {
            out += QStringLiteral("yyyy");
            year = true;
        } else {
            out += QString(n, c);
        }
        i += n;
    }
    // Without all of day, month and year the default is used. Trimming removes a blank left
    // behind, e.g. "d.M.yyyy dddd" gives "d.M.yyyy ".
    return day && month && year ? out.trimmed() : kDefaultDate;
}

// Position of the first occurrence of a field letter outside quoted literals.
qsizetype fieldPosition(const QString &format, QChar letter)
{
    // Each quote flips the quoted state, so letters inside '...' literals are never taken as
    // fields.
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && format.at(i) == letter)
            return i;
    }
    return -1;
}

} // namespace

Locale::Locale()
    : separator_(QLatin1Char('.')), dateFormat_(kDefaultDate), timeFormat_(QStringLiteral("H:mm:ss"))
{
}

Locale Locale::fromQLocale(const QLocale &locale)
{
    Locale l;
    // The C locale keeps every form of Locale().
    if (locale.language() == QLocale::C)
        return l;
    const QString point = locale.decimalPoint();
    // A decimal point longer than one character falls back to the point.
    l.separator_ = point.size() == 1 ? point.at(0) : QLatin1Char('.');
    l.dateFormat_ = normaliseDateFormat(locale.dateFormat(QLocale::ShortFormat));
    return l;
}

Locale &Locale::current()
{
    static Locale locale = fromQLocale(QLocale::system());
    return locale;
}

void Locale::setShortDateFormat(const QString &qtFormat)
{
    dateFormat_ = normaliseDateFormat(qtFormat);
}

QString Locale::formatFloat(double value) const
{
    // Rounded to 15 digits, the doubles next to the largest one would come out above it, a
    // text no reader takes back as a number: they are cut to the largest 15-digit value instead.
    constexpr double largest15 = 1.79769313486231e308;
    if (std::isfinite(value) && std::fabs(value) > largest15)
        value = std::copysign(largest15, value);
    return formatDigits(value, 15);
}

QString Locale::formatSingle(float value) const
{
    // Tries 6, 7 and then 8 significant digits and keeps the first text that parses, with this
    // locale's separator, back to exactly the same float. For 0.02f, 6 digits already give "0.02",
    // and float(0.02) equals 0.02f. When none of them does, 9 digits are used.
    for (int digits = 6; digits < 9; ++digits) {
        const QString text = formatDigits(value, digits);
        bool ok = false;
        if (float(parseFloat(text, &ok)) == value && ok)
            return text;
    }
    return formatDigits(value, 9);
}

QString Locale::formatDigits(double value, int digits) const
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // 'g' output such as "1e+20" or "1e-05" is rebuilt as "1E20" and "1E-5": a '+' sign is dropped
    // and leading zeros of the exponent are removed, leaving at least one digit.
    QString s = QString::number(value, 'g', digits);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        QString sign;
        if (exponent.startsWith(QLatin1Char('+')) || exponent.startsWith(QLatin1Char('-'))) {
            if (exponent.startsWith(QLatin1Char('-')))
                sign = QStringLiteral("-");
            exponent.remove(0, 1);
        }
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        s = mantissa + QLatin1Char('E') + sign + exponent;
    }
    // The separator is swapped last, so the point in the mantissa changes and the exponent letters
    // are left alone.
    s.replace(QLatin1Char('.'), separator_);
    return s;
}

// Checks the whole trimmed text against sign, digits, separator, digits and an optional exponent
// before converting. Any leftover character fails, so with a comma separator "1.5" is rejected. At
// least one digit is needed before or after the separator: "1," and ",5" pass, while "-" and ","
// fail. Every failure returns 0 with ok false.
static double parseWith(const QString &input, QChar separator, bool *ok)
{
    *ok = false;
    const QString s = input.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto digits = [&]() {
        const qsizetype start = i;
        while (i < n && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9'))
            ++i;
        return i - start;
    };
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype count = digits();
    if (i < n && s.at(i) == separator) {
        ++i;
        count += digits();
    }
    if (count == 0)
        return 0;
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
            ++i;
        if (digits() == 0)
            return 0;
    }
    if (i != n)
        return 0;
    // The C locale only reads the point, so the locale's separator is replaced by '.' first.
    QString c = s;
    c.replace(separator, QLatin1Char('.'));
    bool converted = false;
    const double v = QLocale::c().toDouble(c, &converted);
    // A text like "1E400" passes the grammar, but a result that the C locale rejects or that is
    // not finite still gives ok false.
    if (!converted || !std::isfinite(v))
        return 0;
    *ok = true;
    return v;
}

double Locale::parseFloat(const QString &text, bool *ok) const
{
    bool dummy = false;
    return parseWith(text, separator_, ok ? ok : &dummy);
}

double Locale::parseFloatAnySeparator(const QString &text, bool *ok) const
{
    bool dummy = false;
    // good aliases the caller's ok, or a local when none was given, so the second attempt's
    // outcome is what the caller sees.
    bool &good = ok ? *ok : dummy;
    const double v = parseWith(text, separator_, &good);
    if (good)
        return v;
    // The fallback is the point for a comma locale and the comma for any other separator.
    const QChar other = separator_ == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    return parseWith(text, other, &good);
}

QString Locale::formatDate(const QDate &value) const
{
    return value.toString(dateFormat_);
}

QString Locale::formatDateTime(const QDateTime &value) const
{
    return value.toString(dateFormat_ + QLatin1Char(' ') + timeFormat_);
}

QDateTime Locale::parseDateTime(const QString &text, bool *ok) const
{
    bool dummy = false;
    bool &good = ok ? *ok : dummy;
    good = false;

    // Collects every run of digits, whatever lies between them. Three to seven groups of at most
    // four digits are accepted: date first, then up to four time groups.
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QList<QString> groups;
    for (auto it = number.globalMatch(text); it.hasNext();)
        groups.append(it.next().captured());
    if (groups.size() < 3 || groups.size() > 7)
        return {};
    for (const QString &g : groups)
        if (g.size() > 4)
            return {};

    // Group i of the text is the field whose letter comes i-th in the short date format.
    const qsizetype pos[3] = {fieldPosition(dateFormat_, QLatin1Char('d')),
                              fieldPosition(dateFormat_, QLatin1Char('M')),
                              fieldPosition(dateFormat_, QLatin1Char('y'))};
    int rank[3];
    for (int f = 0; f < 3; ++f)
        rank[f] = int(std::count_if(std::begin(pos), std::end(pos), [&](qsizetype p) { return p < pos[f]; }));
    const int day = groups[rank[0]].toInt();
    const int month = groups[rank[1]].toInt();
    int year = groups[rank[2]].toInt();
    // Only a year written with one or two digits is widened: "24" becomes 2024 and "50" becomes
    // 1950. "024" stays year 24.
    if (groups[rank[2]].size() <= 2)
        year += year < 50 ? 2000 : 1900;

    int t[4] = {0, 0, 0, 0};
    const qsizetype timeGroups = groups.size() - 3;
    if (timeGroups == 1)
        return {};   // an hour without minutes is no time of day
    // Time groups fill hour, minute, second and millisecond in that order; missing ones stay 0.
    for (qsizetype i = 0; i < timeGroups; ++i)
        t[i] = groups[3 + i].toInt();
    const QString upper = text.toUpper();
    // "PM" anywhere in the text adds 12 to hours 1 to 11, and "AM" turns hour 12 into 0. For
    // example, "24.12.2024 7:05 PM" gives 19:05.
    if (upper.contains(QLatin1String("PM")) && t[0] >= 1 && t[0] < 12)
        t[0] += 12;
    else if (upper.contains(QLatin1String("AM")) && t[0] == 12)
        t[0] = 0;

    const QDate date(year, month, day);
    const QTime time(t[0], t[1], t[2], t[3]);
    // QDate and QTime reject impossible values such as 31.2. or hour 25, and then the result is an
    // invalid QDateTime with ok false.
    if (!date.isValid() || !time.isValid())
        return {};
    good = true;
    return QDateTime(date, time);
}

} // namespace elvor
