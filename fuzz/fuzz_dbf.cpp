// The dBASE table reader: the input is the ".dbf" file. It is opened read-only and every row is
// visited forwards (every field in every form), backwards, in bulk, and in the order of the
// table's index when its header names one. A malformed table may only raise TableError.

#include "FuzzSupport.h"

#include "archive/dbf/DbfTable.h"

using namespace elvor;
using fuzzing::require;

namespace {

qint64 visitForwards(DbfTable &table)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzing::scratchFile("fuzz.dbf");
    fuzzing::writeFile(path, reinterpret_cast<const char *>(data), qint64(size));
    try {
        DbfTable table;
        table.open(path, DbfTable::OpenMode::ReadOnly);
        for (int f = 0; f < table.fieldCount(); ++f)
            require(table.fieldIndex(table.field(f).name) >= 0, "a field is not found by its name");
        require(visitForwards(table) == table.rowCount(), "a forward loop missed rows");

        qint64 back = 0;
        for (table.last(); !table.bof() && back <= table.rowCount(); table.prior())
            ++back;

        QByteArray records;
        const int read = table.readRecords(0, 1000, records);
        require(records.size() == qint64(read) * table.recordLength(), "bulk read size differs from its count");

        if (const std::optional<IndexDef> index = table.indexDef()) {
            table.setIndex(index->name.isEmpty() ? index->field : index->name);
            require(visitForwards(table) == table.rowCount(), "a loop in index order missed rows");
            table.setIndex(QString());
        }
        table.refresh();
    } catch (const TableError &) {
    }
    return 0;
}
