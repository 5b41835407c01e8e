#pragma once

#include "archive/dbf/DbfHeader.h"
#include "archive/dbf/DbfRecord.h"
#include "archive/dbf/RowSource.h"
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

class ParadoxReader;

// One dBASE table (".dbf") opened for reading and writing, or a Paradox table (".db") opened
// for reading, with a current row. The rows are read from disk when they are visited, never
// all at once. The header's layout is DbfHeader's, the values' the record codec's (DbfRecord.h).
//
// Every posted row is on disk before post() returns, and the file is a valid table after each
// post: the row and the end-of-file mark are written first, then the row count in the header,
// so the header never counts a row that is not wholly written. A process killed while appending
// loses at most the row it was appending. (Power loss is not covered: there is no sync.)
class DbfTable final : public RowSource {
public:
    enum class OpenMode { ReadOnly, ReadWrite };
    enum class State { Browse, Edit, Append };

    // A row found again after a loop: the position of the row in the file.
    struct Bookmark {
        qint64 physicalRow = -1;
        bool isValid() const { return physicalRow >= 0; }
    };

    DbfTable();
    ~DbfTable() override;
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
    int codePage() const override { return header_.codePage; }

    // Fields
    int fieldCount() const override { return int(header_.fields.size()); }
    const DbfField &field(int index) const override;
    // -1 when there is no such field; names are compared ignoring letter case.
    int fieldIndex(const QString &name) const;
    // Throws when there is no such field.
    int fieldByName(const QString &name) const;
    std::optional<IndexDef> indexDef() const { return header_.index; }

    // Navigation: eof() turns true when next() is called on the last row, so a loop
    // "for (first(); !eof(); next())" visits every row once.
    qint64 rowCount() const override { return qint64(order_.empty() && !mapped_ ? physicalCount_ : qint64(order_.size())); }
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
    // A value typed by the user, checked strictly by the field's type (setFieldEditText).
    void setEditText(int field, const QString &text, const TextForm &form = TextForm());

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

    // Bulk access for the viewer and the exports, by position in the current order.
    int readRecords(qint64 first, int count, QByteArray &buffer) const override;
    int recordLength() const override { return header_.recordLength; }
    // The current row's record as stored (or being edited).
    const QByteArray &currentRecord() const;

    // The record codec's readers, for the callers that hold a table.
    static bool fieldIsNull(const DbfField &f, const char *record) { return elvor::fieldIsNull(f, record); }
    static double fieldFloat(const DbfField &f, const char *record) { return elvor::fieldFloat(f, record); }
    static qint64 fieldInteger(const DbfField &f, const char *record) { return elvor::fieldInteger(f, record); }
    static QByteArray fieldBytes(const DbfField &f, const char *record) { return elvor::fieldBytes(f, record); }
    static bool fieldDateTime(const DbfField &f, const char *record, qint64 *julianDay, int *msecs)
    {
        return elvor::fieldDateTime(f, record, julianDay, msecs);
    }
    QString fieldString(const DbfField &f, const char *record, const TextForm &form = TextForm()) const
    {
        return fieldText(f, record, header_.codePage, form);
    }

private:
    void openDbf(const QString &path, OpenMode mode);
    void openParadox(const QString &path);
    void readHeader();
    qint64 readPhysical(qint64 first, qint64 count, char *out) const;
    void rebuildOrder();
    bool scanRows(qint64 from);
    void loadCurrent();
    void requireOpen() const;
    void requireWritable() const;
    void requireFieldIndex(int field) const;
    char *writableRecord(int field);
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
    QString path_;
    std::unique_ptr<QFile> file_;              // dBASE tables
    std::unique_ptr<ParadoxReader> paradox_;   // Paradox tables
    DbfHeader header_;                         // of a Paradox table: its fields as records
    qint64 physicalCount_ = 0;                 // records counted by the header and whole in the file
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
