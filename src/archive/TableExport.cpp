#include "archive/TableExport.h"

#include "app/Texts.h"
#include "model/CodePage.h"

#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

namespace elvor {

namespace {

constexpr qint64 kFlushAt = 1 << 20;
constexpr int kRowsPerRead = 2048;
constexpr qint64 kXlsMaxRows = 65535;

QByteArray encodeFor(const QString &text, int codePage)
{
    return codePage == 1252 ? text.toLatin1() : encodeCodePage(text, codePage);
}

// A file written through a temporary: it replaces the target only when complete. Unbuffered,
// so that a short write (a full disk) is seen here: a buffered QSaveFile can report a
// successful commit after its flush wrote only part of the data.
class AtomicOutput {
public:
    explicit AtomicOutput(const QString &path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            failed();
        buffer_.reserve(size_t(kFlushAt + 65536));
    }
    void append(const char *data, size_t n) { buffer_.insert(buffer_.end(), data, data + n); }
    void append(char c) { buffer_.push_back(c); }
    std::vector<char> &buffer() { return buffer_; }
    void maybeFlush()
    {
        if (qint64(buffer_.size()) >= kFlushAt)
            flush();
    }
    void flush()
    {
        if (!buffer_.empty() && file_.write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size()))
            failed();
        buffer_.clear();
    }
    void commit()
    {
        flush();
        if (!file_.commit())
            failed();
    }

private:
    [[noreturn]] void failed()
    {
        const QString why = file_.errorString();
        file_.cancelWriting();
        throw TableError(langText(QStringLiteral("LangStr"), QStringLiteral("ExportSelhal"),
                                  QStringLiteral("Soubor \"%1\" nelze zapsat: %2")).arg(file_.fileName(), why));
    }
    QSaveFile file_;
    std::vector<char> buffer_;
};

// ----- CSV ----------------------------------------------------------------------------------

void appendCsvCell(AtomicOutput &out, char *cell, int n, char separator)
{
    for (int i = 0; i < n; ++i)
        if (cell[i] == ',') {
            cell[i] = '.';
            break;
        }
    bool quote = false;
    for (int i = 0; i < n && !quote; ++i)
        quote = cell[i] == separator || cell[i] == '"' || cell[i] == '\r' || cell[i] == '\n';
    if (!quote) {
        out.append(cell, size_t(n));
    } else {
        out.append('"');
        for (int i = 0; i < n; ++i) {
            if (cell[i] == '"')
                out.append('"');
            out.append(cell[i]);
        }
        out.append('"');
    }
    out.append(separator);
}

} // namespace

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
    int widest = kMaxNumberText;
    for (int f = 0; f < fieldCount; ++f) {
        fields.push_back(table.field(f));
        widest = std::max(widest, fields.back().length);
    }
    const DateTimePattern dateTimePattern(form.dateTimeFormat);
    const DateTimePattern datePattern(form.dateFormat);
    widest = std::max({widest, dateTimePattern.maxLength(), datePattern.maxLength()}) + 16;
    std::vector<char> cell(static_cast<size_t>(widest));

    for (const DbfField &f : fields) {
        QByteArray name = encodeFor(f.name, table.codePage());
        appendCsvCell(out, name.data(), int(name.size()), separator);
    }
    out.append("\r\n", 2);

    ExportResult result;
    result.rowsInTable = table.rowCount();
    QByteArray records;
    const int recordLength = table.recordLength();
    for (qint64 row = 0; row < result.rowsInTable; row += kRowsPerRead) {
        const int got = table.readRecords(row, kRowsPerRead, records);
        if (got <= 0)
            break;
        for (int r = 0; r < got; ++r) {
            const char *rec = records.constData() + qint64(r) * recordLength;
            for (const DbfField &f : fields) {
                char *c = cell.data();
                int n = 0;
                switch (f.type) {
                case FieldType::Float: case FieldType::Currency:
                    n = writeGeneralNumber(DbfTable::fieldFloat(f, rec), '.', c);
                    break;
                case FieldType::Integer:
                    n = writeInteger(qFromLittleEndian<qint32>(rec + f.offset), c);
                    break;
                case FieldType::String: case FieldType::Numeric: {
                    const char *d = rec + f.offset;
                    n = f.length;
                    while (n > 0 && (d[n - 1] == ' ' || d[n - 1] == '\0'))
                        --n;
                    int start = 0;
                    if (f.type == FieldType::Numeric)
                        while (start < n && d[start] == ' ')
                            ++start;
                    n -= start;
                    std::memcpy(c, d + start, size_t(n));
                    break;
                }
                case FieldType::DateTime: case FieldType::Date: {
                    qint64 day = 0;
                    int ms = 0;
                    if (DbfTable::fieldDateTime(f, rec, &day, &ms))
                        n = (f.type == FieldType::Date ? datePattern : dateTimePattern).write(QDate::fromJulianDay(day), ms, c);
                    break;
                }
                case FieldType::Logical:
                    if (!DbfTable::fieldIsNull(f, rec)) {
                        c[0] = DbfTable::fieldFloat(f, rec) != 0 ? 'T' : 'F';
                        n = 1;
                    }
                    break;
                default:
                    break;
                }
                appendCsvCell(out, c, n, separator);
            }
            out.append("\r\n", 2);
            out.maybeFlush();
        }
        result.rowsWritten += got;
        if (progress)
            progress(result.rowsWritten, result.rowsInTable);
    }
    out.commit();
    return result;
}

// ----- XLS ----------------------------------------------------------------------------------

namespace {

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
        qToLittleEndian<quint16>(quint16(columns > 100 ? columns + 1 : 100), dim + 6);
        record(0x0000, dim, 8);
    }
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
    const int fieldCount = std::min(table.fieldCount(), 65535);
    std::vector<DbfField> fields;
    for (int f = 0; f < fieldCount; ++f)
        fields.push_back(table.field(f));
    biff.begin(fieldCount, table.codePage());
    for (int f = 0; f < fieldCount; ++f) {
        const QByteArray name = encodeFor(fields[size_t(f)].name, table.codePage());
        biff.label(0, quint16(f), name.constData(), int(name.size()));
    }
    const DateTimePattern dateTimePattern(form.dateTimeFormat);
    const DateTimePattern datePattern(form.dateFormat);
    std::vector<char> text(static_cast<size_t>(std::max({kMaxNumberText, dateTimePattern.maxLength(), datePattern.maxLength()}) + 16));

    ExportResult result;
    result.rowsInTable = table.rowCount();
    const qint64 rows = std::min(result.rowsInTable, kXlsMaxRows);
    result.truncated = result.rowsInTable > rows;
    QByteArray records;
    const int recordLength = table.recordLength();
    for (qint64 row = 0; row < rows; row += kRowsPerRead) {
        const int got = table.readRecords(row, int(std::min<qint64>(kRowsPerRead, rows - row)), records);
        if (got <= 0)
            break;
        for (int r = 0; r < got; ++r) {
            const char *rec = records.constData() + qint64(r) * recordLength;
            const quint16 sheetRow = quint16(row + r + 1);
            for (int f = 0; f < fieldCount; ++f) {
                const DbfField &field = fields[size_t(f)];
                const quint16 column = quint16(f);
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
    int columns = 0;
    for (const QStringList &row : grid)
        columns = std::max(columns, int(row.size()));
    biff.begin(columns, 0);
    const qsizetype rows = std::min<qsizetype>(grid.size(), kXlsMaxRows + 1);
    for (qsizetype r = 0; r < rows; ++r) {
        const QStringList &row = grid.at(r);
        for (qsizetype c = 0; c < std::min<qsizetype>(row.size(), 65535); ++c) {
            const QByteArray bytes = encodeFor(row.at(c), codePage);
            biff.label(quint16(r), quint16(c), bytes.constData(), int(bytes.size()));
        }
        out.maybeFlush();
    }
    biff.end();
    out.commit();
    return grid.size() > rows;
}

} // namespace elvor
