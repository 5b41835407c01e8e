#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace elvor {

// How values become text in the viewer and in exports. Building a text never allocates on the
// hot paths: the writers below fill a caller's character buffer.
struct TextForm {
    char decimalPoint = '.';
    QString dateFormat = QStringLiteral("dd.MM.yyyy");                 // Qt-style pattern
    QString dateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");    // Qt-style pattern
};

// Largest text any writer below produces (a double in fixed form with 17 decimals).
constexpr int kMaxNumberText = 340;

// A float in its general text form: 15 significant digits, trailing zeros dropped, an exponent
// only for very large or small values; NaN is "NAN", infinities "INF" and "-INF".
int writeGeneralNumber(double value, char decimalPoint, char *out);
// A float with a fixed number of decimals (the grid's "0.00" style formats).
int writeFixedNumber(double value, int decimals, char decimalPoint, char *out);
int writeInteger(long long value, char *out);

// Decimals of a display format such as "0.000" (3), "0" (0); -1 for "" or anything else, which
// means the general text form.
int displayFormatDecimals(const QString &format);

// A date-time pattern compiled once (d dd M MM yy yyyy h hh H HH m mm s ss z zzz, quoted
// literals, any other character literal) and applied without allocations.
class DateTimePattern {
public:
    explicit DateTimePattern(const QString &pattern = QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // Writes the text into out (at most maxLength() bytes) and returns its length.
    int write(QDate date, int msecsOfDay, char *out) const;
    int write(int year, int month, int day, int msecsOfDay, char *out) const;
    int maxLength() const { return maxLength_; }
    QString format(QDate date, int msecsOfDay) const;

private:
    enum class Token : unsigned char { Literal, Day, Day2, Month, Month2, Year2, Year4, Hour, Hour2, Minute, Minute2, Second, Second2, Milli, Milli3 };
    struct Part { Token token; QByteArray literal; };
    std::vector<Part> parts_;
    int maxLength_ = 0;
};

} // namespace elvor
