// The application description reader (".pat"), from the bytes of a file: every record of every
// circuit is read by its layout, every value is touched, and the circuit count stays within
// what the file can describe.

#include "FuzzSupport.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "model/PatFile.h"

using namespace elvor;
using fuzzing::require;

namespace {

void touch(const PatRecord &record)
{
    for (const QString &key : record.keys()) {
        require(record.has(key), "a record lacks a key of its own layout");
        record.value(key).toString();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const PatFile pat = PatFile::fromIni(IniFile::fromBytes(bytes));
        require(pat.circuitCount >= 0 && pat.circuitCount <= PatFile::MaxCircuits, "circuit count out of range");
        require(pat.circuits.size() == pat.circuitCount, "circuit records do not match the count");
        touch(pat.device);
        touch(pat.liquidTables);
        touch(pat.outputs);
        for (const PatCircuit &c : pat.circuits) {
            for (const PatRecord *r : {&c.steam, &c.condensate, &c.water, &c.gas, &c.gasComposition, &c.gasConstants,
                                       &c.steamElement, &c.condensateElement, &c.waterElement, &c.gasElement})
                touch(*r);
            c.title();
        }
        require(pat.circuitListing().size() == pat.circuitCount + 1, "the listing misses a circuit");
    } catch (const ElvorError &) {
    }
    return 0;
}
