// The dBASE table reader: the input is the ".dbf" file. It is opened read-only and every row is
// visited forwards (every field in every form), backwards, in bulk, and in the order of the
// table's index when its header names one. A malformed table may only raise TableError.

#include "FuzzTables.h"

using namespace elvor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::fuzzTable(data, size, "fuzz.dbf", [](DbfTable &table) {
        if (const std::optional<IndexDef> index = table.indexDef()) {
            table.setIndex(index->name.isEmpty() ? index->field : index->name);
            fuzzing::require(fuzzing::visitForwards(table) == table.rowCount(), "a loop in index order missed rows");
            table.setIndex(QString());
        }
    });
    return 0;
}
