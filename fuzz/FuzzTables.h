#pragma once

#include "FuzzSupport.h"

#include "archive/dbf/DbfTable.h"

// What the table targets do with a table that opened: every row visited forwards (every field in
// every form), backwards and in bulk, each loop bounded by the row count the table gives.
namespace fuzzing {

inline qint64 visitForwards(elvor::DbfTable &table)
{
    qint64 rows = 0;
    for (table.first(); !table.eof(); table.next(), ++rows) {
        for (int f = 0; f < table.fieldCount(); ++f) {
            table.isNull(f);
            table.value(f);
            table.asString(f);
            table.asFloat(f);
            table.asInteger(f);
            table.asDateTime(f);
        }
        require(rows < table.rowCount(), "more rows visited than the table counts");
    }
    return rows;
}

inline void visitTable(elvor::DbfTable &table)
{
    for (int f = 0; f < table.fieldCount(); ++f)
        require(table.fieldIndex(table.field(f).name) >= 0, "a field is not found by its name");
    require(visitForwards(table) == table.rowCount(), "a forward loop missed rows");

    qint64 back = 0;
    for (table.last(); !table.bof() && back <= table.rowCount(); table.prior())
        ++back;

    QByteArray records;
    const int read = table.readRecords(0, 1000, records);
    require(records.size() == qint64(read) * table.recordLength(), "bulk read size differs from its count");
}

// The input as a table file of the given name, opened read-only and visited; then the target's
// own steps and a refresh. A malformed table may only raise TableError.
template <typename Steps>
void fuzzTable(const uint8_t *data, size_t size, const char *fileName, Steps steps)
{
    const QString path = scratchFile(fileName);
    writeFile(path, reinterpret_cast<const char *>(data), qint64(size));
    try {
        elvor::DbfTable table;
        table.open(path, elvor::DbfTable::OpenMode::ReadOnly);
        visitTable(table);
        steps(table);
        table.refresh();
    } catch (const elvor::TableError &) {
    }
}

} // namespace fuzzing
