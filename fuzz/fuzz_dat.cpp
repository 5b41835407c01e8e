// The protocol data file reader (".dat"), from the bytes of a file: a file it accepts is built
// into every table family of every circuit kind in both check modes, the current outputs, the
// conclusion, the note and the circuit headers; no value may break a check or a table.

#include "FuzzSupport.h"

#include "base/Errors.h"
#include "protocol/DatFile.h"
#include "protocol/ProtocolMeasurement.h"
#include "protocol/ProtocolTables.h"

#include <QDate>

using namespace elvor;
using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        DatFile dat = DatFile::fromBytes(bytes);
        for (int n = 1; n <= 4; ++n) {
            for (int measurement = 0; measurement <= 6; ++measurement) {
                const TableDefinition d = TableDefinition::read(dat, n, measurement);
                for (const TableId &id : visibleTables(d.mereni, d)) {
                    for (CheckMode mode : {CheckMode::Normal, CheckMode::MinMax}) {
                        const ProtocolTable t = buildTable(dat, d, id, mode);
                        for (const ProtocolValue &v : t.judged())
                            require(!v.measuredText.isEmpty(), "a verdict without a measured value");
                    }
                }
            }
            CircuitHeader::read(dat, n, QDate(2026, 1, 1));
        }
        for (CheckMode mode : {CheckMode::Normal, CheckMode::MinMax})
            buildOutputs(dat, mode, true, {});
        readConclusion(dat);
        readNote(dat);
        ProtocolMeasurement m(dat, {0, 2, 4, 6});
        for (int p : {1, 25, 105, 151, 172, 203, 255, 301})
            m.prepare(1 + p % 4, p);
    } catch (const ElvorError &) {
    }
    return 0;
}
