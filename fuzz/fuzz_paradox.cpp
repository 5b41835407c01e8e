// The Paradox table reader: the input is the ".db" file. It is opened (read-only, as Paradox
// tables always are) and every row is visited forwards (every field in every form), backwards
// and in bulk. A malformed table may only raise TableError: it must never make the reader write
// past a record, walk a block chain for ever or reserve memory the file cannot fill.

#include "FuzzTables.h"

using namespace elvor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::fuzzTable(data, size, "fuzz.db", [size](DbfTable &table) {
        fuzzing::require(table.isReadOnly(), "a Paradox table opened for writing");
        // Every row the reader keeps came out of a block of the file.
        fuzzing::require(table.rowCount() <= qint64(size), "more rows than the file has bytes");
    });
    return 0;
}
