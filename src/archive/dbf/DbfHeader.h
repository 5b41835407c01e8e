#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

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
    bool operator==(const DbfField &) const = default;
};

// The single-field index a table may be created with (the readout's temporary table).
struct IndexDef {
    QString name;
    QString field;
    bool primary = true;   // a primary index refuses a second row with the same key
    bool operator==(const IndexDef &) const = default;
};

// The header of a dBASE table with its field descriptors, read from and written to bytes; the
// file itself is the table's business.
//
// Layout of the tables this system creates: version 0x30 with the binary field types 'O'
// (little-endian double; 'B' would make common readers look for a memo file), 'I' (32-bit
// integer), 'T' (date-time: Julian day and milliseconds) and 'C' (characters in the table's
// code page, marked in the header), followed after the field descriptors by an empty 263-byte
// database link and a block that keeps the full field names and the index definition. Other
// readers ignore that block: they find the rows by the header length.
struct DbfHeader {
    int version = 0x30;
    QDate lastUpdate;               // invalid when the header's date bytes are not a date
    qint64 rowCount = 0;            // records counted by the header (the file may hold fewer)
    int headerLength = 0;           // bytes before the first record
    int recordLength = 0;           // bytes per record, the deletion flag included
    int codePage = 1250;            // of the field names and string fields
    QVector<DbfField> fields;
    std::optional<IndexDef> index;
    int indexField = -1;            // the index's field, -1 without an index
    qint64 extensionOffset = -1;    // where our block starts, -1 when the header has none
    bool hasDeleted = true;         // this engine marked some record deleted (tables without our
                                    // block are assumed to have deletions). Other programs mark
                                    // rows without setting it: the mark itself is always honoured,
                                    // the flag only makes a refresh look at every row again.

    // The bytes of a header that change while rows are appended: the date of the last update
    // (3 bytes from kUpdateOffset) and then the row count (4 bytes at kRowCountOffset).
    static constexpr int kUpdateOffset = 1;
    static constexpr int kRowCountOffset = 4;
    static constexpr int kUpdateLength = 7;
    // The 7 bytes to write at kUpdateOffset when the table holds rowCount rows on date.
    static QByteArray encodeUpdate(QDate date, qint64 rowCount);

    // Where the flag byte of our block lies in the file, -1 without the block; kHasDeletedFlag
    // is its bit that says that some record may carry the deletion mark.
    qint64 flagsOffset() const;
    static constexpr quint8 kHasDeletedFlag = 0x01;

    // The header of a new, empty table with exactly these fields in this order. A code page
    // other than 1251 is taken as 1250. Throws TableError naming path when the definition
    // cannot be written: no fields, a field without a name or twice, a string width outside
    // 1..254, a type that is only read, an index on a missing field, a header over 64 KiB.
    static DbfHeader define(const QVector<FieldDef> &fields, const std::optional<IndexDef> &index,
                            int codePage, const QDate &date, const QString &path);

    // The header length declared by the first 32 bytes of a table; 0 when fewer are given.
    static int declaredLength(const QByteArray &bytes);
    // Reads the header at the start of bytes, which hold at least the declared header length
    // when the file does (bytes beyond it are ignored). Throws TableError naming path when the
    // header is cut short or malformed.
    static DbfHeader parse(const QByteArray &bytes, const QString &path);
    // The header as a table of this system keeps it (the layout above), headerLength bytes for
    // a header made by define() or read from such a table.
    QByteArray encode() const;

    bool operator==(const DbfHeader &) const = default;

private:
    QByteArray extensionBlock() const;
};

} // namespace elvor
