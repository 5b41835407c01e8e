#pragma once

#include "model/BinaryFloat.h"
#include "model/PkTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace elvor {

class DeviceCommands;

// The device's balance archive (command 7): at the end of every year, month, day, hour and
// quarter-hour the device stores a snapshot of all its sums. Five pages, one per period.
constexpr int BalancePageCount = 5;
enum BalancePage : int { BalanceYears = 0, BalanceMonths, BalanceDays, BalanceHours, BalanceQuarters };

constexpr quint32 BalanceLayoutSubcode = 0x70000000u;
constexpr int BalanceLayoutSize = 24;
// Significant digits of the stored sums as shown, and of the increases.
constexpr int BalanceValueDigits = 11;
constexpr int BalanceIncreaseDigits = 15;

// Records of page p in format f: subcode (f × 0x01000000) OR (p × 0x10000000).
quint32 balanceRecordsSubcode(int page, int format);

// The tab captions ("Roky" … "Minuty") and the words the export puts into file names ("roky" …
// "minuty"), from the language section Bilance. A page word is used in a file name, so
// characters that would make it another path (separators, "..", control characters, the
// characters Windows refuses in names) are left out.
QString balancePageTitle(int page);
QString balancePageWord(int page);

// The memory layout (command 7, subcode 0x70000000): six unsigned 32-bit little-endian numbers,
// the storing hour (0 to 23) and the record counts of the five pages. Bytes beyond the 24 are kept
// as read and written back unchanged.
class BalanceLayout {
public:
    BalanceLayout() : bytes_(BalanceLayoutSize, '\0') {}
    // A record shorter than 24 bytes throws InputError naming its length.
    static BalanceLayout decode(const QByteArray &bytes);
    QByteArray encode() const { return bytes_; }

    quint32 storingHour() const;
    void setStoringHour(quint32 hour);
    quint32 count(int page) const;
    void setCount(int page, quint32 count);
    quint64 total() const;

private:
    QByteArray bytes_;
};

// One balance record: its time and one value per sum, both the exact value and the text the
// grid shows (the integer formats as the raw integer, floats with 11 significant digits).
struct BalanceRecord {
    PkTime time = 0;
    QList<BinaryFloat> values;
    QStringList texts;
};

struct BalanceRecords {
    QList<BalanceRecord> records;
    // Bytes at the end that do not make a whole record (a transfer cut short): not shown.
    qsizetype partialBytes = 0;
    // The device sent the records out of time order; they are put in order of their times.
    bool reordered = false;
};

// Bytes of one record: the pkTime and `sumCount` values of the format's width. The device holds
// the length in 8 bits, so a record over 255 bytes cannot be told apart from a short one there;
// the program decodes by the real length all the same.
int balanceRecordLength(int sumCount, int format);
// Decodes the whole records of a page's stream in the given format. The rows are put in order of
// their times (stable, so records of the same time stay as sent): each increase then runs from
// an earlier snapshot to a later one.
BalanceRecords decodeBalanceRecords(const QByteArray &stream, int sumCount, int format);

// The increase between two kept texts: `to` − `from`, computed exactly from the decimal texts and
// shown in general format with 15 significant digits. Empty when either is empty; "NAN" when
// either is not a number.
QString balanceIncreaseText(const QString &from, const QString &to);

// The period of the requests: from = 0 and to = −1 mean no limit and leave the parameters out.
struct BalancePeriod {
    qint32 from = 0;
    qint32 to = -1;
    // The period dialog's result: from = pkTime(start) − 1, to = pkTime(end); an invalid start or
    // end (the choice "vše") gives no limit on that side.
    static BalancePeriod fromDialog(const QDateTime &start, const QDateTime &end);
    bool operator==(const BalancePeriod &) const = default;
};

// One page of the balance window: the records as read, whether the page was loaded and which view
// it shows. Both views are made from the kept records, so switching never reads again.
class BalancePageData {
public:
    enum class View { Sums, Increases };

    // A load: the records replace the page's rows; two or more records show the increases at
    // once, fewer the sums.
    void setRecords(const QList<BalanceRecord> &records);
    void clear();   // not loaded, no rows

    bool loaded() const { return loaded_; }
    View view() const { return view_; }
    bool showsIncreases() const { return view_ == View::Increases; }
    void setView(View v) { view_ = v; }
    void toggleView() { view_ = showsIncreases() ? View::Sums : View::Increases; }
    const QList<BalanceRecord> &records() const { return records_; }

    // The grid as shown: row 0 the header ("Datum a čas", blank, then the sum names; in the
    // increase view "OD....... " and "....... DO"), then one row per record (or one empty row).
    // Every row has names.size() + 2 cells.
    QVector<QStringList> grid(const QStringList &names) const;

private:
    QList<BalanceRecord> records_;
    bool loaded_ = false;
    View view_ = View::Sums;
};

// The header texts of the two views.
QString balanceTimeHeader();      // "Datum a čas"
QString balanceFromHeader();      // "OD....... "
QString balanceToHeader();        // "....... DO"

// The bar chart of one sum of a page in the increase view: one bar per data row except the last,
// X the row's own time, Y the increase of sum `sum` (from 0). Rows whose time is not a real date
// or whose increase is not a number give no bar and are counted in `skipped`.
struct BalanceBar {
    QDateTime time;
    double value = 0;
};
struct BalanceChart {
    QList<BalanceBar> bars;
    int skipped = 0;
};
// With `atPeriodEnd` X is the next row's time instead (the remote panel's form: the end of the
// period the increase belongs to).
BalanceChart balanceChart(const BalancePageData &page, const QStringList &names, int sum, bool atPeriodEnd = false);
// Colour of sum i in the chart as a Windows colour value 0x00BBGGRR: a cycle of eight.
quint32 balanceChartColour(int sum);

// The export's file name rule: the chosen name is used as it is when its full path contains the
// page word (case-sensitive); otherwise the page word goes between the name and a new extension,
// ".XLS" when the chosen extension is ".xls" in any letter case and ".csv" for anything else.
QString balanceExportPath(const QString &chosen, const QString &pageWord);
bool balanceExportIsXls(const QString &chosen);
// Every row of the grid as a text line ended by CR LF, each cell followed by the separator; a cell
// that holds the separator, a double quote or a line break is quoted with its quotes doubled, so
// that columns never shift. Code page 1250; written through a temporary file that replaces an
// existing one only when complete. Throws InputError when the file cannot be written.
void writeBalanceCsv(const QVector<QStringList> &grid, const QString &path, char separator);
// The export of a page: CSV or XLS by the chosen name, under the name of the rule above. Returns
// the path written.
QString exportBalancePage(const QVector<QStringList> &grid, const QString &chosen, const QString &pageWord,
                          char separator);

// Reads the balance objects of a device.
class BalanceReader {
public:
    explicit BalanceReader(DeviceCommands &commands) : commands_(commands) {}

    // The sum names (command 21, subcode 0): one per value of every record.
    QStringList readSumNames();
    BalanceLayout readLayout();
    void writeLayout(const BalanceLayout &layout);

    struct PageReading {
        BalanceRecords records;
        int format = 0;   // the format that finally worked
    };
    // The records of a page in `format`; a device without the format (16 or 17) is asked for the
    // next smaller one. `progressTotal` is the page's record count from the layout.
    PageReading readPage(int page, int format, int sumCount, const BalancePeriod &period, qint32 progressTotal);

private:
    DeviceCommands &commands_;
};

} // namespace elvor
