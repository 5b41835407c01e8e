/*
 * Writes DBF tables and text grids either as CSV or as BIFF worksheet files. All four writers send
 * their bytes through AtomicOutput. It collects them in a growable block and writes that block
 * unbuffered to a QSaveFile whenever about 1 MiB has gathered. The target is replaced only by the
 * final commit, and any failure to open, write or commit cancels the temporary file and throws
 * TableError. CSV cells are written straight into space reserved at the end of the buffer and then
 * finished in place by finishCsvCell. XLS cells go through BiffWriter, which frames every record
 * with its number and length; begin must come before the cells, then end, then commit.
 */
#include "archive/TableExport.h"

#include "base/TextRegistry.h"

#include "base/Texts.h"
#include "base/CodePage.h"

#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>
#include <limits>
#include <vector>

namespace elvor {

namespace {

// The message that failed() throws: %1 takes the file name and %2 the error text.
const TextRegistration kMessageTexts{
    {"LangStr", "ExportSelhal", "Soubor \"%1\" nelze zapsat: %2"},
};

} // namespace

namespace {

// The buffer is written out once it holds this much. It starts at twice this size, so a row
// reserved just below the mark still fits without growing.
constexpr qint64 kFlushAt = 1 << 20;
// Records fetched per readRecords call; progress is reported once per such batch.
constexpr int kRowsPerRead = 2048;
// Data rows of a worksheet. Row 0 holds the field names, so sheet rows 0 to 65535 all fit the
// 16-bit row number.
constexpr qint64 kXlsMaxRows = 65535;
constexpr int kXlsMaxColumns = 256;   // A to IV: a cell beyond makes readers refuse the whole file

// Code page 1252 is converted with toLatin1; any other code page goes through encodeCodePage.
QByteArray encodeFor(const QString &text, int codePage)
{
    return codePage == 1252 ? text.toLatin1() : encodeCodePage(text, codePage);
}

// A file written through a temporary: it replaces the target only when complete. Unbuffered,
// so that a short write (a full disk) is seen here: a buffered QSaveFile can report a
// successful commit after its flush wrote only part of the data.
class AtomicOutput {
public:
    // A file that cannot be opened makes the constructor throw through failed(), so no unusable
    // object is ever returned.
    explicit AtomicOutput(const QString &path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            failed();
        grow(size_t(2 * kFlushAt));
    }
    // Room for n more bytes at the end (uninitialised); flushes first when needed.
    char *tail(size_t n)
    {
        // Example: with 1.5 MiB held, a capacity of 2 MiB and a request of 600 KiB, the held bytes
        // go to the file first. The buffer then grows only if the request alone exceeds its
        // capacity, so grow never has data to copy here.
        if (size_ + n > capacity_) {
            flush();
            if (n > capacity_)
                grow(n);
        }
        // The pointer is valid only until the next tail, append or flush. Callers must report what
        // they wrote with grew() before reserving again.
        return data_.get() + size_;
    }
    // tail only reserves space; this commits the n bytes that were written into it.
    void grew(size_t n) { size_ += n; }
    void append(const char *data, size_t n)
    {
        char *t = tail(n);
        if (n)
            std::memcpy(t, data, n);
        size_ += n;
    }
    void maybeFlush()
    {
        if (qint64(size_) >= kFlushAt)
            flush();
    }
    void flush()
    {
        // Because the file is unbuffered, a short write shows up here as a count below size_ and
        // is treated as a failure.
        if (size_ > 0 && file_.write(data_.get(), qint64(size_)) != qint64(size_))
            failed();
        size_ = 0;
    }
    void commit()
    {
        flush();
        // Only here does the temporary file replace the target; until then the old file stays as
        // it was.
        if (!file_.commit())
            failed();
    }

private:
    void grow(size_t capacity)
    {
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (size_)
            std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    [[noreturn]] void failed()
    {
        // The reason is read before cancelWriting, so the message carries the error of the failed
        // operation.
        const QString why = file_.errorString();
        file_.cancelWriting();
        throw TableError(registeredText(QStringLiteral("LangStr"), QStringLiteral("ExportSelhal")).arg(file_.fileName(), why));
    }
    QSaveFile file_;
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// ----- CSV ----------------------------------------------------------------------------------

enum class CsvCell {
    Number,   // digits, sign, point, exponent: written as they are
    Value,    // the first "," becomes "." (a decimal comma), then quoted when needed
    Name,     // a field name: never changed, quoted when needed
};

// A cell written at the end of the output: a text that holds the separator, a quote or a line
// break is quoted with its quotes doubled, so that columns never shift.
inline size_t finishCsvCell(char *cell, size_t n, char separator, CsvCell kind)
{
    // Number cells are neither scanned nor quoted. Values and names are scanned for the decimal
    // comma and for characters that need quotes.
    if (kind != CsvCell::Number) {
        bool quote = false;
        // Names start as if a comma had already been seen, so none of their commas is changed.
        bool commaSeen = kind == CsvCell::Name;
        for (size_t i = 0; i < n; ++i) {
            char &c = cell[i];
            if (c == ',' && !commaSeen) {
                c = '.';
                commaSeen = true;
            }
            // The test runs after the comma is replaced. With separator ',' the text "1,5" becomes
            // "1.5" and needs no quotes, while "a,b,c" becomes "a.b,c" and is quoted.
            quote = quote || c == separator || c == '"' || c == '\r' || c == '\n';
        }
        if (quote) {
            // The quoted form is rebuilt in place over the same bytes and runs ahead of the unread
            // ones, so it is built from a copy. Example: a"b (3 bytes) becomes "a""b" (6 bytes).
            std::vector<char> copy(cell, cell + n);
            char *o = cell;
            *o++ = '"';
            for (char c : copy) {
                if (c == '"')
                    *o++ = '"';
                *o++ = c;
            }
            *o++ = '"';
            n = size_t(o - cell);
        }
    }
    // The separator follows every cell, the last one too. Callers must reserve 2n+3 bytes: every
    // byte doubled, two quotes and the separator.
    cell[n] = separator;
    return n + 1;
}

} // namespace

// Any index other than 1 or 2, negative ones included, gives ';'.
char csvSeparator(int index)
{
    switch (index) {
    case 1: return ',';
    case 2: return '\t';
    default: return ';';
    }
}

ExportResult exportTableToCsv(const DbfTable &table, const QString &path, char separator, const TextForm &form,
                              const ExportProgress &progress)
{
    AtomicOutput out(path);
    const int fieldCount = table.fieldCount();
    std::vector<DbfField> fields;
    for (int f = 0; f < fieldCount; ++f)
        fields.push_back(table.field(f));
    const DateTimePattern dateTimePattern(form.dateTimeFormat);
    const DateTimePattern datePattern(form.dateFormat);
    // The most one row can take: every cell quoted with all its characters doubled.
    size_t widestRow = 2;
    for (const DbfField &f : fields)
        widestRow += 2 * size_t(std::max({f.length, kMaxNumberText, dateTimePattern.maxLength(), datePattern.maxLength()})) + 3;

    // Names are encoded to the table's code page and reserved at 2n+3 bytes each, as finishCsvCell
    // needs.
    for (const DbfField &f : fields) {
        const QByteArray name = encodeFor(f.name, table.codePage());
        char *cell = out.tail(2 * size_t(name.size()) + 3);
        std::memcpy(cell, name.constData(), size_t(name.size()));
        out.grew(finishCsvCell(cell, size_t(name.size()), separator, CsvCell::Name));
    }
    out.append("\r\n", 2);

    ExportResult result;
    result.rowsInTable = table.rowCount();
    QByteArray records;
    const int recordLength = table.recordLength();
    // A day no record can hold, so the first dated value always computes its calendar date. Later
    // rows of the same day reuse that date across batches.
    qint64 lastDay = std::numeric_limits<qint64>::min();
    int year = 0, month = 0, dayOfMonth = 0;
    for (qint64 row = 0; row < result.rowsInTable; row += kRowsPerRead) {
        const int got = table.readRecords(row, kRowsPerRead, records);
        if (got <= 0)
            break;
        for (int r = 0; r < got; ++r) {
            const char *rec = records.constData() + qint64(r) * recordLength;
            // The whole row is reserved once, so its cells follow one another without checking
            // space again. base stays valid until grew() below.
            char *base = out.tail(widestRow);
            size_t used = 0;
            for (const DbfField &f : fields) {
                char *c = base + used;
                size_t n = 0;
                // Every cell that is not numeric stays a Value: strings, Numeric texts, dates and
                // logicals. A date format that holds a comma therefore gets its first comma turned
                // into a point.
                CsvCell kind = CsvCell::Value;
                switch (f.type) {
                case FieldType::Float: case FieldType::Currency:
                    n = size_t(writeGeneralNumber(DbfTable::fieldFloat(f, rec), '.', c));
                    kind = CsvCell::Number;
                    break;
                case FieldType::Integer:
                    n = size_t(writeInteger(qFromLittleEndian<qint32>(rec + f.offset), c));
                    kind = CsvCell::Number;
                    break;
                case FieldType::String: case FieldType::Numeric: {
                    const char *d = rec + f.offset;
                    int len = f.length;
                    // Trailing blanks and NULs are dropped, and Numeric fields also lose their
                    // leading blanks: "   12.5  " becomes "12.5".
                    while (len > 0 && (d[len - 1] == ' ' || d[len - 1] == '\0'))
                        --len;
                    int start = 0;
                    if (f.type == FieldType::Numeric)
                        while (start < len && d[start] == ' ')
                            ++start;
                    n = size_t(len - start);
                    std::memcpy(c, d + start, n);
                    break;
                }
                case FieldType::DateTime: case FieldType::Date: {
                    qint64 day = 0;
                    int ms = 0;
                    if (DbfTable::fieldDateTime(f, rec, &day, &ms)) {
                        if (day != lastDay) {   // rows of one day follow each other
                            lastDay = day;
                            QDate::fromJulianDay(day).getDate(&year, &month, &dayOfMonth);
                        }
                        // A value fieldDateTime cannot read leaves n at 0, which gives an empty
                        // cell.
                        n = size_t((f.type == FieldType::Date ? datePattern : dateTimePattern).write(year, month, dayOfMonth, ms, c));
                    }
                    break;
                }
                case FieldType::Logical:
                    // A null logical gives an empty cell; any nonzero value gives T.
                    if (!DbfTable::fieldIsNull(f, rec)) {
                        c[0] = DbfTable::fieldFloat(f, rec) != 0 ? 'T' : 'F';
                        n = 1;
                    }
                    break;
                // Other types give an empty cell, and the separator still keeps the columns
                // aligned.
                default:
                    break;
                }
                used += finishCsvCell(c, n, separator, kind);
            }
            // CR LF comes after the row's trailing separator, and both fit in the 2 bytes counted
            // in widestRow.
            base[used++] = '\r';
            base[used++] = '\n';
            out.grew(used);
            out.maybeFlush();
        }
        // The progress total is rowsInTable, so the last batch reports done equal to total.
        result.rowsWritten += got;
        if (progress)
            progress(result.rowsWritten, result.rowsInTable);
    }
    // The file is committed even if readRecords stopped early. rowsWritten then stays below
    // rowsInTable.
    out.commit();
    return result;
}

// ----- XLS ----------------------------------------------------------------------------------

namespace {

// Frames BIFF records as a little-endian 16-bit record number and a 16-bit payload length,
// followed by the payload, all appended to the output.
class BiffWriter {
public:
    explicit BiffWriter(AtomicOutput &out) : out_(out) {}
    void record(quint16 number, const char *data, quint16 length)
    {
        char head[4];
        qToLittleEndian<quint16>(number, head);
        qToLittleEndian<quint16>(length, head + 2);
        out_.append(head, 4);
        out_.append(data, length);
    }
    // The cell payload starts with the row, then the column, then three zero bytes; the value
    // itself begins at byte 7.
    void cellHead(char *d, quint16 row, quint16 column)
    {
        qToLittleEndian<quint16>(row, d);
        qToLittleEndian<quint16>(column, d + 2);
        d[4] = d[5] = d[6] = 0;
    }
    void label(quint16 row, quint16 column, const char *text, int n)
    {
        // The length is one byte: longer texts are cut to 255 characters.
        n = std::min(n, 255);
        char d[8 + 255];
        cellHead(d, row, column);
        // Example: a 300-byte text is cut to 255, so the record length is 263.
        d[7] = char(n);
        std::memcpy(d + 8, text, size_t(n));
        record(0x0004, d, quint16(8 + n));
    }
    void integer(quint16 row, quint16 column, quint16 value)
    {
        char d[9];
        cellHead(d, row, column);
        qToLittleEndian<quint16>(value, d + 7);
        record(0x0002, d, 9);
    }
    void number(quint16 row, quint16 column, double value)
    {
        char d[15];
        cellHead(d, row, column);
        const double le = qToLittleEndian(value);
        std::memcpy(d + 7, &le, 8);
        record(0x0003, d, 15);
    }
    // The record built in bof is written first. A code page record follows only for codePage above
    // 0, so grids, which pass 0, get none. The record built in dim comes last.
    void begin(int columns, int codePage)
    {
        char bof[6];
        qToLittleEndian<quint16>(0x0000, bof);
        qToLittleEndian<quint16>(0x0010, bof + 2);
        qToLittleEndian<quint16>(0x0000, bof + 4);
        record(0x0809, bof, 6);
        if (codePage > 0) {
            char cp[2];
            qToLittleEndian<quint16>(quint16(codePage), cp);
            record(0x0042, cp, 2);
        }
        char dim[8];
        qToLittleEndian<quint16>(0, dim);
        qToLittleEndian<quint16>(0xFFFF, dim + 2);
        qToLittleEndian<quint16>(0, dim + 4);
        // Above 100 columns the count is columns + 1, otherwise 100: 256 columns give 257 and 12
        // columns give 100.
        qToLittleEndian<quint16>(quint16(columns > 100 ? columns + 1 : 100), dim + 6);
        record(0x0000, dim, 8);
    }
    // An empty payload: append with n 0 copies nothing.
    void end() { record(0x000A, nullptr, 0); }

private:
    AtomicOutput &out_;
};

} // namespace

ExportResult exportTableToXls(const DbfTable &table, const QString &path, const TextForm &form,
                              const ExportProgress &progress)
{
    AtomicOutput out(path);
    BiffWriter biff(out);
    ExportResult result;
    result.columnsInTable = table.fieldCount();
    // Fields beyond 256 are left out; result records both counts and the truncation flag.
    const int fieldCount = std::min(table.fieldCount(), kXlsMaxColumns);
    result.columnsWritten = fieldCount;
    result.columnsTruncated = fieldCount < result.columnsInTable;
    std::vector<DbfField> fields;
    for (int f = 0; f < fieldCount; ++f)
        fields.push_back(table.field(f));
    // Must come before any cell record.
    biff.begin(fieldCount, table.codePage());
    for (int f = 0; f < fieldCount; ++f) {
        const QByteArray name = encodeFor(fields[size_t(f)].name, table.codePage());
        // The field names go into sheet row 0, each cut to 255 bytes by label().
        biff.label(0, quint16(f), name.constData(), int(name.size()));
    }
    const DateTimePattern dateTimePattern(form.dateTimeFormat);
    const DateTimePattern datePattern(form.dateFormat);
    // A single scratch buffer for number and date texts, sized for the widest of them plus a
    // margin and reused for every cell.
    std::vector<char> text(static_cast<size_t>(std::max({kMaxNumberText, dateTimePattern.maxLength(), datePattern.maxLength()}) + 16));

    result.rowsInTable = table.rowCount();
    // Rows past the cap are left out and truncated is set; rowsInTable keeps the full count.
    const qint64 rows = std::min(result.rowsInTable, kXlsMaxRows);
    result.truncated = result.rowsInTable > rows;
    QByteArray records;
    const int recordLength = table.recordLength();
    for (qint64 row = 0; row < rows; row += kRowsPerRead) {
        // The last read asks only for the rows left: with 65535 rows, the read at row 63488 asks
        // for 2047.
        const int got = table.readRecords(row, int(std::min<qint64>(kRowsPerRead, rows - row)), records);
        if (got <= 0)
            break;
        for (int r = 0; r < got; ++r) {
            const char *rec = records.constData() + qint64(r) * recordLength;
            // +1 because row 0 holds the names; the largest value is 65535.
            const quint16 sheetRow = quint16(row + r + 1);
            for (int f = 0; f < fieldCount; ++f) {
                const DbfField &field = fields[size_t(f)];
                const quint16 column = quint16(f);
                // A null field produces no cell record at all, not even an empty label.
                if (DbfTable::fieldIsNull(field, rec))
                    continue;
                switch (field.type) {
                case FieldType::Integer: {
                    const qint64 v = DbfTable::fieldInteger(field, rec);
                    // Outside 0..65535 the 16-bit cell would hold another number: such values
                    // go into a number cell with their true value.
                    if (v >= 0 && v <= 0xFFFF)
                        biff.integer(sheetRow, column, quint16(v));
                    else
                        biff.number(sheetRow, column, double(v));
                    break;
                }
                case FieldType::Float: case FieldType::Numeric: case FieldType::Currency: {
                    const double v = DbfTable::fieldFloat(field, rec);
                    // Infinite and NaN values are written as their text in a label instead of a
                    // number cell.
                    if (std::isfinite(v)) {
                        biff.number(sheetRow, column, v);
                    } else {
                        const int n = writeGeneralNumber(v, '.', text.data());
                        biff.label(sheetRow, column, text.data(), n);
                    }
                    break;
                }
                case FieldType::DateTime: case FieldType::Date: {
                    qint64 day = 0;
                    int ms = 0;
                    if (DbfTable::fieldDateTime(field, rec, &day, &ms)) {
                        const int n = (field.type == FieldType::Date ? datePattern : dateTimePattern)
                                          .write(QDate::fromJulianDay(day), ms, text.data());
                        biff.label(sheetRow, column, text.data(), n);
                    }
                    break;
                }
                case FieldType::String: {
                    // The raw bytes in the table's code page, with no comma replaced, cut to 255
                    // by label().
                    const QByteArray bytes = DbfTable::fieldBytes(field, rec);
                    biff.label(sheetRow, column, bytes.constData(), int(bytes.size()));
                    break;
                }
                case FieldType::Logical:
                    biff.label(sheetRow, column, DbfTable::fieldFloat(field, rec) != 0 ? "T" : "F", 1);
                    break;
                default:   // memo and unknown types: no cell
                    break;
                }
            }
            // Only rows are counted; progress reports against the capped row count.
            out.maybeFlush();
        }
        result.rowsWritten += got;
        if (progress)
            progress(result.rowsWritten, rows);
    }
    biff.end();
    out.commit();
    return result;
}

// Chooses XLS when the path ends in .xls in any letter case, otherwise CSV with the given
// separator.
ExportResult exportTable(const DbfTable &table, const QString &path, char separator, const TextForm &form,
                         const ExportProgress &progress)
{
    if (path.endsWith(u".xls", Qt::CaseInsensitive))
        return exportTableToXls(table, path, form, progress);
    return exportTableToCsv(table, path, separator, form, progress);
}

bool exportGridToXls(const QVector<QStringList> &grid, const QString &path, int codePage)
{
    AtomicOutput out(path);
    BiffWriter biff(out);
    int widest = 0;
    for (const QStringList &row : grid)
        widest = std::max(widest, int(row.size()));
    const int columns = std::min(widest, kXlsMaxColumns);
    // Code page 0 writes no code page record, although the texts are encoded to codePage.
    biff.begin(columns, 0);
    // A grid has no header row, so up to 65536 rows fill sheet rows 0 to 65535.
    const qsizetype rows = std::min<qsizetype>(grid.size(), kXlsMaxRows + 1);
    for (qsizetype r = 0; r < rows; ++r) {
        const QStringList &row = grid.at(r);
        // In each row, cells beyond the column cap are skipped.
        for (qsizetype c = 0; c < std::min<qsizetype>(row.size(), columns); ++c) {
            const QByteArray bytes = encodeFor(row.at(c), codePage);
            biff.label(quint16(r), quint16(c), bytes.constData(), int(bytes.size()));
        }
        out.maybeFlush();
    }
    biff.end();
    out.commit();
    // True when anything was left out: 70000 rows, or a row of 300 texts, both give true.
    return grid.size() > rows || widest > columns;
}

// Texts are finished as names, so only quoting changes them. Each text is followed by the
// separator, so an empty row gives just CR LF.
void exportGridToCsv(const QVector<QStringList> &grid, const QString &path, char separator, int codePage)
{
    AtomicOutput out(path);
    for (const QStringList &row : grid) {
        for (const QString &text : row) {
            const QByteArray bytes = encodeFor(text, codePage);
            // Room for every byte doubled, two quotes and the separator.
            char *cell = out.tail(size_t(bytes.size()) * 2 + 3);
            if (!bytes.isEmpty())
                std::memcpy(cell, bytes.constData(), size_t(bytes.size()));
            out.grew(finishCsvCell(cell, size_t(bytes.size()), separator, CsvCell::Name));
        }
        out.append("\r\n", 2);
        out.maybeFlush();
    }
    out.commit();
}

void exportGrid(const QVector<QStringList> &grid, const QString &path, char separator, int codePage)
{
    if (path.endsWith(u".xls", Qt::CaseInsensitive))
        exportGridToXls(grid, path, codePage);
    else
        exportGridToCsv(grid, path, separator, codePage);
}

} // namespace elvor
