#pragma once

#include "archive/dbf/RowSource.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace elvor {

// A Paradox table (".db"), read whole when it is opened and kept as records of the record
// codec: alpha fields become strings, short, long and auto-increment fields integers, number,
// currency and BCD fields floats, dates dates, times and timestamps date-times, logicals
// logicals, anything else memo fields shown empty. Paradox tables come from older
// installations and are small; they are only read.
//
// The file comes from outside and is checked before anything is read on its word: the header
// against its own field lengths and against the size of the file, the chain of data blocks
// against the blocks the file holds (a chain that returns to a block is an error, not an endless
// walk), and every count against what the file can hold, so that a damaged header can neither
// make the reader write past a record nor reserve memory the file does not justify.
class ParadoxReader final : public RowSource {
public:
    // Throws TableError when the file cannot be opened or read as a Paradox table, with the
    // reason: a header cut short or inconsistent, an unknown field type or length, an
    // encrypted table, a row count the file cannot hold, a block chain that loops, leaves the
    // file or ends before the rows it should hold.
    explicit ParadoxReader(const QString &path);

    const QVector<DbfField> &fields() const { return fields_; }
    int fieldCount() const override { return int(fields_.size()); }
    const DbfField &field(int index) const override { return fields_.at(index); }
    int codePage() const override { return codePage_; }
    int recordLength() const override { return recordLength_; }
    qint64 rowCount() const override { return rowCount_; }
    int readRecords(qint64 first, int count, QByteArray &buffer) const override;

private:
    QVector<DbfField> fields_;
    int codePage_ = 1250;
    int recordLength_ = 1;
    qint64 rowCount_ = 0;
    QByteArray rows_;   // rowCount_ records one after the other
};

} // namespace elvor
