#pragma once

#include "archive/dbf/TableError.h"
#include "archive/dbf/TextForm.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace elvor {

// What a field holds, as the callers see it. The tables this system creates use the first
// four; tables written by other programs may bring the others.
enum class FieldType {
    Float,      // 64-bit binary double
    Integer,    // 32-bit binary integer
    String,     // n characters, blank-padded
    DateTime,   // date and time of day to the millisecond
    Date,       // date only ("YYYYMMDD")
    Logical,    // T/F
    Numeric,    // number written as text (N, F)
    Currency,   // 64-bit integer in units of 1/10000
    Memo,       // held in a separate memo file, which is not read: shown empty
    Unknown,    // any other type code: shown empty
};

// A field to create: name, type and, for strings, the width in characters.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Float;
    int length = 0;   // strings only: 1..254

    static FieldDef floatField(const QString &name) { return {name, FieldType::Float, 0}; }
    static FieldDef integerField(const QString &name) { return {name, FieldType::Integer, 0}; }
    static FieldDef stringField(const QString &name, int length) { return {name, FieldType::String, length}; }
    static FieldDef dateTimeField(const QString &name) { return {name, FieldType::DateTime, 0}; }
    bool operator==(const FieldDef &) const = default;
};

// A field of an open table.
struct DbfField {
    QString name;        // the full name (tables of this system keep names longer than the
                         // 10 characters of the field descriptor in their header)
    FieldType type = FieldType::Unknown;
    char code = 0;       // type code of the file ('O', 'I', 'C', 'T', 'N', ...)
    int length = 0;      // bytes in the record
    int decimals = 0;
    int offset = 0;      // position in the record (the deletion flag is byte 0)
};

// The single-field index a table may be created with (the readout's temporary table).
struct IndexDef {
    QString name;
    QString field;
    bool primary = true;   // a primary index refuses a second row with the same key
};

// One dBASE table (".dbf") opened for reading and writing, or a Paradox table (".db") opened
// for reading. The rows are read from disk when they are visited, never all at once.
//
// File layout of the tables this engine creates: a table of version 0x30 with the binary field
// types 'O' (little-endian double; 'B' would make common readers look for a memo file),
// 'I' (32-bit integer), 'T' (date-time: Julian day and milliseconds) and 'C' (characters in the
// table's code page, marked in the header), followed after the field
// descriptors by an empty 263-byte database link and a block that keeps the full field names
// and the index definition. Other readers ignore that block: they find the rows by the header
// length.
//
// Every posted row is on disk before post() returns, and the file is a valid table after each
// post: the row and the end-of-file mark are written first, then the row count in the header,
// so the header never counts a row that is not wholly written. A process killed while appending
// loses at most the row it was appending. (Power loss is not covered: there is no sync.)
//
// Date-time values are wall-clock times without a zone: they are read as QDateTime in Qt::UTC
// so that no daylight-saving rule shifts or rejects them, and written from the date() and
// time() of whatever QDateTime is given.
class DbfTable {
public:
    enum class OpenMode { ReadOnly, ReadWrite };
    enum class State { Browse, Edit, Append };

    // A row found again after a loop: the position of the row in the file.
    struct Bookmark {
        qint64 physicalRow = -1;
        bool isValid() const { return physicalRow >= 0; }
    };

    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // Creates an empty table with exactly these fields in this order, replacing any table
    // of that name. Code page 1250 or 1251 for the string fields.
    static void create(const QString &path, const QVector<FieldDef> &fields,
                       const std::optional<IndexDef> &index = std::nullopt, int codePage = 1250);
    // Removes the table file and the index file the engine may keep beside it.
    static void deleteTable(const QString &path);

    // Opens a table; a name ending in ".db" (any case) is read as a Paradox table, read-only.
    void open(const QString &path, OpenMode mode = OpenMode::ReadWrite);
    void close();
    bool isOpen() const { return open_; }
    bool isReadOnly() const { return readOnly_; }
    QString path() const { return path_; }
    int codePage() const { return codePage_; }

    // Fields
    int fieldCount() const { return int(fields_.size()); }
    const DbfField &field(int index) const;
    // -1 when there is no such field; names are compared ignoring letter case.
    int fieldIndex(const QString &name) const;
    // Throws when there is no such field.
    int fieldByName(const QString &name) const;
    std::optional<IndexDef> indexDef() const { return index_; }

    // Navigation: eof() turns true when next() is called on the last row, so a loop
    // "for (first(); !eof(); next())" visits every row once.
    qint64 rowCount() const { return qint64(order_.empty() && !mapped_ ? physicalCount_ : qint64(order_.size())); }
    qint64 rowNumber() const { return position_; }   // 0-based, -1 when empty
    bool isEmpty() const { return rowCount() == 0; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveBy(qint64 distance);
    void goToRow(qint64 position);

    // Values of the current row (or of the row being edited or appended).
    bool isNull(int field) const;
    double asFloat(int field) const;
    qint32 asInteger(int field) const;
    QString asString(int field) const;   // the text form (floats in the general form)
    QDateTime asDateTime(int field) const;   // invalid when null
    QVariant value(int field) const;     // typed; null fields give a null QVariant
    void setFloat(int field, double value);
    void setInteger(int field, qint32 value);
    void setString(int field, const QString &value);
    void setDateTime(int field, const QDateTime &value);   // invalid: null
    void setNull(int field);

    // Changing rows.
    State state() const { return state_; }
    void append();   // a blank row to fill; post() writes it
    void edit();     // the current row
    void post();
    void cancel();
    void deleteRow();   // the following row becomes current
    // Deletes every row whose record matches and returns how many; on large tables far
    // cheaper than a walk with deleteRow(). The current row stays when it is kept.
    qint64 deleteRowsIf(const std::function<bool(const char *record)> &match,
                        const std::function<void(qint64 done, qint64 total)> &progress = {});

    // Order: the index of the table (by its name, or the name of its field) or "" for the
    // storage order. The index is ascending, ties in storage order.
    void setIndex(const QString &name);
    QString currentIndex() const { return activeIndex_; }

    Bookmark bookmark() const;
    void goToBookmark(const Bookmark &mark);

    // Rows appended or deleted through another handle become visible; the current row stays.
    void refresh();

    // How a bound grid shows a float field ("" = the general form, "0.00" = two decimals).
    void setDisplayFormat(int field, const QString &format);
    QString displayFormat(int field) const;

    // Bulk access for the viewer and the exports. Reads the records of the rows at positions
    // first .. first + count - 1 (in the current order) into buffer, recordLength() bytes each.
    // Returns the number of records read.
    int readRecords(qint64 first, int count, QByteArray &buffer) const;
    int recordLength() const { return recordLength_; }
    // The current row's record as stored (or being edited).
    const QByteArray &currentRecord() const;

    // Decoding of a record's field, shared with the bulk readers.
    static bool fieldIsNull(const DbfField &f, const char *record);
    static double fieldFloat(const DbfField &f, const char *record);
    static qint64 fieldInteger(const DbfField &f, const char *record);
    // The trimmed bytes of a string, date, logical or numeric field as stored.
    static QByteArray fieldBytes(const DbfField &f, const char *record);
    // Date-time as Julian day and milliseconds since midnight; false when null.
    static bool fieldDateTime(const DbfField &f, const char *record, qint64 *julianDay, int *msecs);
    QString fieldString(const DbfField &f, const char *record, const TextForm &form = TextForm()) const;

private:
    void openDbf(const QString &path, OpenMode mode);
    void openParadox(const QString &path);
    void readHeader();
    void rebuildOrder();
    void loadCurrent();
    void requireOpen() const;
    void requireWritable() const;
    void requireFieldIndex(int field) const;
    QByteArray &writableRecord(int field);
    const char *record() const;
    qint64 physicalAt(qint64 position) const;
    qint64 positionOfPhysical(qint64 physical) const;
    QByteArray indexKey(const char *record) const;
    void ensureKeySet();
    void writeAt(qint64 offset, const char *data, qint64 size);
    qint64 readCountFromDisk();
    void markHasDeleted();
    [[noreturn]] void fail(const QString &message) const;

    bool open_ = false;
    bool readOnly_ = true;
    bool paradox_ = false;
    QString path_;
    std::unique_ptr<QFile> file_;
    QByteArray memoryRows_;        // Paradox tables: the rows converted into records
    int version_ = 0;
    int codePage_ = 1250;
    int headerLength_ = 0;
    int recordLength_ = 0;
    qint64 physicalCount_ = 0;     // records counted by the header
    qint64 extensionOffset_ = -1;  // our block in the header, -1 when absent
    bool hasDeleted_ = false;      // some record may carry the deletion mark
    QVector<DbfField> fields_;
    QVector<QString> displayFormats_;
    std::optional<IndexDef> index_;
    int indexField_ = -1;
    QString activeIndex_;

    // The visible rows in the current order, when that is not simply all records in storage
    // order (deleted rows or an index); empty and mapped_ == false otherwise.
    bool mapped_ = false;
    std::vector<qint64> order_;
    std::vector<QByteArray> orderKeys_;   // keys of order_ while an index is active
    std::vector<QByteArray> keySet_;      // sorted keys of a primary index, built on demand
    bool keySetBuilt_ = false;

    qint64 position_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Browse;
    QByteArray current_;
    QByteArray editBuffer_;
};

} // namespace elvor
