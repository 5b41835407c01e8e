#pragma once

#include "archive/dbf/DbfHeader.h"

#include <QByteArray>

namespace elvor {

// The rows of a table as the viewer, the exports and the graph read them: the fields, then the
// rows as records in the layout of the record codec (DbfRecord.h), read in blocks.
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual int fieldCount() const = 0;
    virtual const DbfField &field(int index) const = 0;
    virtual int codePage() const = 0;
    virtual int recordLength() const = 0;
    virtual qint64 rowCount() const = 0;
    // Reads the records of the rows first .. first + count - 1 into buffer, recordLength()
    // bytes each, and returns how many were read (fewer when the rows end sooner).
    virtual int readRecords(qint64 first, int count, QByteArray &buffer) const = 0;
};

} // namespace elvor
