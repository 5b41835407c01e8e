/*
 * Reads the balance pages of a device and prepares them for display, chart and export.
 * BalanceReader fetches the layout (a storing hour and one record count per page) and each page's
 * record stream, which decodeBalanceRecords cuts into time-sorted records. BalancePageData keeps
 * one page's records and builds the grid the dialog shows: either the sums as read or the increase
 * between each record and the next. The increases are computed on the decimal text, so no binary
 * rounding enters the difference. balanceChart turns grid columns into bars, and exportBalancePage
 * writes the grid to a CSV or XLS file named after the page.
 */
#include "archive/Balance.h"

#include "archive/TableExport.h"
#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "device/SumsReader.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "model/Bytes.h"
#include "model/Sums.h"
#include "model/ViewNumbers.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace elvor {

namespace {

// Default texts of the "Bilance" section, which text() looks up by key.
const TextRegistration kTexts{
    {"Bilance", "TSRok", "Roky"},
    {"Bilance", "TSMesic", "Měsíce"},
    {"Bilance", "TSDny", "Dny"},
    {"Bilance", "TSHodina", "Hodiny"},
    {"Bilance", "TSMinuty", "Minuty"},
    {"Bilance", "Str1", "Datum a čas"},
    {"Bilance", "Str4", "OD....... "},
    {"Bilance", "Str5", "....... DO"},
    {"Bilance", "SYear", "roky"},
    {"Bilance", "SMonth", "měsíce"},
    {"Bilance", "SDay", "dny"},
    {"Bilance", "SHour", "hodiny"},
    {"Bilance", "SMinut", "minuty"},
    {"Bilance", "SDelkaRozdeleni", "Rozdělení bilancí má %1 bajtů, očekáváno 24."},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("Bilance"), QLatin1String(key));
}

// Indexed by page 0 to 4; titles and file-name words use the same page order.
const char *const kTitleKeys[BalancePageCount] = {"TSRok", "TSMesic", "TSDny", "TSHodina", "TSMinuty"};
const char *const kWordKeys[BalancePageCount] = {"SYear", "SMonth", "SDay", "SHour", "SMinut"};

// Keeps any page number inside the key arrays and the layout's five counts; an out-of-range page
// takes the nearest end.
int clampPage(int page) { return std::clamp(page, 0, BalancePageCount - 1); }

// ----- exact decimal increase ---------------------------------------------------------------

// A decimal number as digits × 10^exponent with its sign; digits without leading zeros ("" for 0).
struct Decimal {
    // Zero has empty digits and is never negative, so a zero compares and subtracts like any other
    // value.
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Accepts a sign, ASCII digits with at most one '.' or ',' point, then an optional E exponent
// within ±100000; anything else left over gives nullopt. Each digit after the point lowers the
// exponent, so "-12,5E3" becomes digits "125", exponent -1+3 = 2, negative. Leading zeros are
// stripped.
std::optional<Decimal> parseDecimalText(const QString &text)
{
    const QString t = text.trimmed();
    Decimal d;
    int i = 0;
    const int n = int(t.size());
    if (i < n && (t[i] == u'-' || t[i] == u'+')) {
        d.negative = t[i] == u'-';
        ++i;
    }
    bool any = false, point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            d.digits.push_back(char(c.unicode()));
            if (point)
                --d.exponent;
            any = true;
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < n && (t[i] == u'E' || t[i] == u'e')) {
        bool ok = false;
        const int e = t.mid(i + 1).toInt(&ok);
        if (!ok || e > 100000 || e < -100000)
            return std::nullopt;
        d.exponent += e;
        // toInt consumed the whole rest of the text, so the check below passes.
        i = n;
    }
    if (i != n)
        return std::nullopt;
    const size_t first = d.digits.find_first_not_of('0');
    d.digits = first == std::string::npos ? std::string() : d.digits.substr(first);
    if (d.digits.empty())
        d.negative = false;
    return d;
}

// |a| compared with |b| for digit strings of the same exponent.
int compareMagnitude(const std::string &a, const std::string &b)
{
    // With no leading zeros a longer string is the larger; strings of equal length compare digit
    // by digit.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string addDigits(const std::string &a, const std::string &b)
{
    std::string out;
    int carry = 0;
    // The loop goes on while a carry is left, so "95" + "7" gives "102".
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        int s = carry;
        if (i < a.size())
            s += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            s += b[b.size() - 1 - i] - '0';
        out.push_back(char('0' + s % 10));
        carry = s / 10;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// a - b with |a| >= |b|.
std::string subtractDigits(const std::string &a, const std::string &b)
{
    std::string out;
    int borrow = 0;
    // Works from the last digit with a borrow; "100" - "1" yields "099", which becomes "99", and
    // an equal pair yields "".
    for (size_t i = 0; i < a.size(); ++i) {
        int s = (a[a.size() - 1 - i] - '0') - borrow;
        if (i < b.size())
            s -= b[b.size() - 1 - i] - '0';
        borrow = s < 0;
        out.push_back(char('0' + (s + 10) % 10));
    }
    std::reverse(out.begin(), out.end());
    const size_t first = out.find_first_not_of('0');
    return first == std::string::npos ? std::string() : out.substr(first);
}

// to - from, exactly. A term more than 40 digits below the other cannot change the 15 digits
// shown and is dropped, which keeps the strings short for the extended format's exponents.
Decimal difference(Decimal to, Decimal from)
{
    // Negating from turns the subtraction into a signed sum.
    from.negative = !from.negative;
    if (to.digits.empty())
        return from.digits.empty() ? Decimal{} : from;
    if (from.digits.empty())
        return to;
    // The position just above the leading digit: 12.5 (digits "125", exponent -1) gives 2.
    const long topTo = long(to.digits.size()) + to.exponent;
    const long topFrom = long(from.digits.size()) + from.exponent;
    if (topFrom < topTo - 40)
        return to;
    if (topTo < topFrom - 40)
        return from;
    // Pads the term with the higher exponent with trailing zeros so both share exponent e. For
    // 12.5 - 3: e = -1, "3" becomes "30", and "125" - "30" = "95", which is 9.5.
    const int e = std::min(to.exponent, from.exponent);
    to.digits.append(size_t(to.exponent - e), '0');
    from.digits.append(size_t(from.exponent - e), '0');
    Decimal r;
    r.exponent = e;
    if (to.negative == from.negative) {
        r.digits = addDigits(to.digits, from.digits);
        r.negative = to.negative;
    } else if (compareMagnitude(to.digits, from.digits) >= 0) {
        r.digits = subtractDigits(to.digits, from.digits);
        r.negative = to.negative;
    } else {
        r.digits = subtractDigits(from.digits, to.digits);
        r.negative = from.negative;
    }
    // A difference of equal values must not read as "-0".
    if (r.digits.empty())
        r.negative = false;
    return r;
}

// A cell is quoted only when it holds the separator, a quote, CR or LF; inner quotes are doubled.
QString quotedCsvCell(const QString &cell, char separator)
{
    const bool quote = cell.contains(QLatin1Char(separator)) || cell.contains(u'"') || cell.contains(u'\r')
        || cell.contains(u'\n');
    if (!quote)
        return cell;
    QString out = cell;
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

} // namespace

// Format goes in bit 24 and up and the page in bit 28 and up: page 2, format 1 gives 0x21000000.
quint32 balanceRecordsSubcode(int page, int format)
{
    return (quint32(format) << 24) | (quint32(page) << 28);
}

QString balancePageTitle(int page)
{
    return text(kTitleKeys[clampPage(page)]);
}

// The word is appended to an export file name, so control characters, the characters /\:*?"<>| and
// ".." sequences are dropped from it.
QString balancePageWord(int page)
{
    QString word = text(kWordKeys[clampPage(page)]);
    QString safe;
    for (const QChar c : word) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            continue;
        safe.append(c);
    }
    safe.remove(QStringLiteral(".."));
    return safe;
}

// ----- layout -------------------------------------------------------------------------------

BalanceLayout BalanceLayout::decode(const QByteArray &bytes)
{
    // A shorter block throws with its actual size; a longer one is kept whole, and the accessors
    // below read and write this copy in place.
    if (bytes.size() < BalanceLayoutSize)
        throw InputError(text("SDelkaRozdeleni").arg(bytes.size()));
    BalanceLayout l;
    l.bytes_ = bytes;
    return l;
}

// Offset 0 holds the storing hour; page p's count sits at 4 + 4p, for example page 3 at 16.
quint32 BalanceLayout::storingHour() const { return readU32(bytes_, 0); }
void BalanceLayout::setStoringHour(quint32 hour) { writeU32(bytes_, 0, hour); }
quint32 BalanceLayout::count(int page) const { return readU32(bytes_, 4 + 4 * clampPage(page)); }
void BalanceLayout::setCount(int page, quint32 count) { writeU32(bytes_, 4 + 4 * clampPage(page), count); }

quint64 BalanceLayout::total() const
{
    // Summed in 64 bits so five 32-bit counts cannot overflow.
    quint64 sum = 0;
    for (int p = 0; p < BalancePageCount; ++p)
        sum += count(p);
    return sum;
}

// ----- records ------------------------------------------------------------------------------

int balanceRecordLength(int sumCount, int format)
{
    // Four bytes of time, then one value of the format's width per sum; a negative sum count
    // counts as none.
    return 4 + qMax(0, sumCount) * sumValueWidth(format);
}

BalanceRecords decodeBalanceRecords(const QByteArray &stream, int sumCount, int format)
{
    BalanceRecords out;
    const int length = balanceRecordLength(sumCount, format);
    // The length is at least 4, so the division is defined; with length 16, a 50-byte stream gives
    // 3 records and 2 partial bytes.
    const qsizetype whole = stream.size() / length;
    out.partialBytes = stream.size() - whole * length;
    for (qsizetype i = 0; i < whole; ++i) {
        const SumReading r = decodeSumValues(stream.mid(i * length, length), format);
        BalanceRecord rec;
        rec.time = r.time;
        rec.values = r.values;
        // The integer formats (format % 4 == 0) keep the decoded text; the others print each value
        // to BalanceValueDigits.
        if (format % 4 == 0) {
            rec.texts = r.texts;   // the raw integer
        } else {
            for (const BinaryFloat &v : r.values)
                rec.texts.append(generalNumberText(v, BalanceValueDigits));
        }
        out.records.append(rec);
    }
    const auto byTime = [](const BalanceRecord &a, const BalanceRecord &b) { return a.time < b.time; };
    // A stable sort keeps records of equal time in stream order, and reordered tells the caller
    // the stream was out of order.
    if (!std::is_sorted(out.records.begin(), out.records.end(), byTime)) {
        std::stable_sort(out.records.begin(), out.records.end(), byTime);
        out.reordered = true;
    }
    return out;
}

QString balanceIncreaseText(const QString &from, const QString &to)
{
    // Empty when either side is missing, which is how the last row of an increase grid stays
    // blank.
    if (from.isEmpty() || to.isEmpty())
        return {};
    const std::optional<Decimal> a = parseDecimalText(from);
    const std::optional<Decimal> b = parseDecimalText(to);
    if (!a || !b)
        return QStringLiteral("NAN");
    // The exact difference is rebuilt as text such as "95E-1" and only then converted and printed.
    // A value that fails to parse, here or in the extended format, shows "NAN".
    const Decimal d = difference(*b, *a);
    if (d.digits.empty())
        return QStringLiteral("0");
    const QString exact = QLatin1String(d.negative ? "-" : "") + QString::fromStdString(d.digits) + u'E'
        + QString::number(d.exponent);
    try {
        return generalNumberText(parseDecimal(exact, u'.', ExtendedFormat), BalanceIncreaseDigits);
    } catch (const InputError &) {
        return QStringLiteral("NAN");
    }
}

BalancePeriod BalancePeriod::fromDialog(const QDateTime &start, const QDateTime &end)
{
    BalancePeriod p;
    // An unset date and one whose time is 0 both count as no bound.
    const PkTime s = start.isValid() ? DateTimeToPkTime(start) : 0;
    const PkTime e = end.isValid() ? DateTimeToPkTime(end) : 0;
    // From is one below the start's time; an unset start gives 0 and an unset end gives -1.
    p.from = s != 0 ? qint32(s - 1) : 0;
    p.to = e != 0 ? qint32(e) : -1;
    return p;
}

// ----- page ---------------------------------------------------------------------------------

QString balanceTimeHeader() { return text("Str1"); }
QString balanceFromHeader() { return text("Str4"); }
QString balanceToHeader() { return text("Str5"); }

void BalancePageData::setRecords(const QList<BalanceRecord> &records)
{
    records_ = records;
    loaded_ = true;
    // Increases need a following record, so they become the default only with two or more records.
    view_ = records_.size() >= 2 ? View::Increases : View::Sums;
}

void BalancePageData::clear()
{
    records_.clear();
    loaded_ = false;
    view_ = View::Sums;
}

QVector<QStringList> BalancePageData::grid(const QStringList &names) const
{
    const bool inc = showsIncreases();
    QVector<QStringList> g;
    // The increase view has "from" and "to" time columns; the sums view has one time column and a
    // blank second column, so the sum columns start at 2 in both.
    QStringList header{inc ? balanceFromHeader() : balanceTimeHeader(), inc ? balanceToHeader() : QStringLiteral(" ")};
    header += names;
    g.append(header);
    const int columns = int(names.size()) + 2;
    if (records_.isEmpty()) {
        // With no records the grid still has one blank row as wide as the header.
        g.append(QStringList(QList<QString>(columns)));
        return g;
    }
    for (qsizetype r = 0; r < records_.size(); ++r) {
        const BalanceRecord &rec = records_[r];
        const bool last = r + 1 == records_.size();
        QStringList row;
        row << PkTimeToText(rec.time);
        // Each row's increase runs up to the next record; the last row has no next, so its "to"
        // time and values stay empty. value(i) yields an empty text for a record with fewer texts
        // than names.
        row << (inc && !last ? PkTimeToText(records_[r + 1].time) : QString());
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString own = rec.texts.value(i);
            if (!inc)
                row << own;
            else
                row << (last ? QString() : balanceIncreaseText(own, records_[r + 1].texts.value(i)));
        }
        g.append(row);
    }
    return g;
}

BalanceChart balanceChart(const BalancePageData &page, const QStringList &names, int sum, bool atPeriodEnd)
{
    BalanceChart chart;
    const QVector<QStringList> g = page.grid(names);
    const QList<BalanceRecord> &recs = page.records();
    // Stops one record short: the last row has no increase. The bar is placed at the end or the
    // start of its period.
    for (qsizetype r = 0; r + 1 < recs.size(); ++r) {
        QDateTime x;
        try {
            x = PkTimeToDateTime(recs[atPeriodEnd ? r + 1 : r].time);
        } catch (const InputError &) {
        }
        // Grid row r + 1 skips the header, and column sum + 2 skips the two time columns.
        const QString cell = g.value(r + 1).value(sum + 2);
        QString number = cell;
        number.replace(u',', u'.');
        bool ok = false;
        const double y = number.toDouble(&ok);
        if (!x.isValid() || !ok || !std::isfinite(y)) {
            ++chart.skipped;
            continue;
        }
        chart.bars.append({x, y});
    }
    return chart;
}

quint32 balanceChartColour(int sum)
{
    static const quint32 cycle[8] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0x008000, 0x800000, 0xFFFF00, 0x000080};
    // Colours repeat every eight sums; the double modulo maps a negative sum into range, -1 taking
    // the last entry.
    return cycle[((sum % 8) + 8) % 8];
}

// ----- export -------------------------------------------------------------------------------

namespace {
// The chosen name without the extension of its last component.
QString withoutExtension(const QString &path)
{
    // A dot counts only after the last '/' or '\', so "a.b/file" stays whole while "a/b.csv"
    // becomes "a/b".
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash ? path.left(dot) : path;
}
} // namespace

bool balanceExportIsXls(const QString &chosen)
{
    const qsizetype slash = std::max(chosen.lastIndexOf(u'/'), chosen.lastIndexOf(u'\\'));
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // Only the last component's extension counts, compared without case; ".xlsx" does not match.
    return dot > slash && chosen.mid(dot).compare(QLatin1String(".xls"), Qt::CaseInsensitive) == 0;
}

QString balanceExportPath(const QString &chosen, const QString &pageWord)
{
    // A name that already holds the page word is used as chosen. Otherwise the word goes before
    // the extension: "d/data.xls" with "roky" becomes "d/dataroky.XLS", and any other extension
    // becomes ".csv".
    if (chosen.contains(pageWord, Qt::CaseSensitive))
        return chosen;
    return withoutExtension(chosen) + pageWord + (balanceExportIsXls(chosen) ? QStringLiteral(".XLS") : QStringLiteral(".csv"));
}

void writeBalanceCsv(const QVector<QStringList> &grid, const QString &path, char separator)
{
    QString textOut;
    for (const QStringList &row : grid) {
        for (const QString &cell : row)
            textOut += quotedCsvCell(cell, separator) + QLatin1Char(separator);
        textOut += QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file that only commit puts in place of the target. On
    // failure, cancelWriting drops it and the error names the path and the cause.
    QSaveFile file(path);
    // The text is written in code page 1250.
    const QByteArray bytes = encodeCodePage(textOut, 1250);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("ExportSelhal")).arg(path, why));
    }
}

QString exportBalancePage(const QVector<QStringList> &grid, const QString &chosen, const QString &pageWord,
                          char separator)
{
    const QString path = balanceExportPath(chosen, pageWord);
    // The format follows the chosen name, and XLS errors are passed on as InputError with the same
    // message.
    if (balanceExportIsXls(chosen)) {
        try {
            exportGridToXls(grid, path);
        } catch (const ElvorError &e) {
            throw InputError(e.message());
        }
    } else {
        writeBalanceCsv(grid, path, separator);
    }
    return path;
}

// ----- reader -------------------------------------------------------------------------------

QStringList BalanceReader::readSumNames()
{
    return readTextObject(commands_, XSum, SumNamesSubcode).lines();
}

BalanceLayout BalanceReader::readLayout()
{
    return BalanceLayout::decode(commands_.readBlock(XBalance, BalanceLayoutSubcode));
}

void BalanceReader::writeLayout(const BalanceLayout &layout)
{
    commands_.writeBlock(XBalance, BalanceLayoutSubcode, layout.encode());
}

BalanceReader::PageReading BalanceReader::readPage(int page, int format, int sumCount, const BalancePeriod &period,
                                                   qint32 progressTotal)
{
    PageReading r;
    // The lambda reads the stream with the format it is given and decodes it with that same
    // format, so the record length matches the request.
    r.records = withSumFormatFallback(format, [&](int f) {
        const QByteArray stream =
            commands_.readRequest(XBalance, balanceRecordsSubcode(page, f), period.from, period.to, progressTotal);
        return decodeBalanceRecords(stream, sumCount, f);
    });
    r.format = format;
    return r;
}

} // namespace elvor
