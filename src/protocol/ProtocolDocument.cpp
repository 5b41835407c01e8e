/*
 * Opens a protocol as a pair of a data file and a configuration description, and records the
 * notices the user is shown while opening. Each view (circuit tables, outputs table, header grid)
 * is built again from the loaded data on every call; nothing is cached. save() stamps and writes
 * the data file, while reload() reads only the data file again, so the configuration and the
 * notices keep what open() found.
 */
#include "protocol/ProtocolDocument.h"

#include "base/TextRegistry.h"
#include "protocol/ProtocolTexts.h"

#include <QFileInfo>

namespace elvor {

namespace {
// Default texts for the opening notices, fetched by key with protocolText().
const TextRegistration kTexts{
    {"DProtokol", "NesouhlasiTPat", "Soubory \"%1\" a \"*.dat\" nebyly vytvořeny současně"},
    {"DProtokol", "NesouhlasiTPat2", "Nemusí souhlasit vypočtené parametry s nastavenými"},
    {"DProtokol", "PozorKapalina", "Pozor, tato aplikace byla sestavena s tabulkou kapaliny "},
    {"DProtokol", "NastavteKapalinu", "Nastavte prosím odpovídající kapalinu"},
};
} // namespace

ProtocolDocument ProtocolDocument::open(const QString &path)
{
    ProtocolDocument d;
    // The data path is resolved first and the configuration path is derived from it, so naming
    // either file of the pair reaches the same two files.
    const QString datPath = datPathOf(path);
    d.dat = DatFile::open(datPath);
    d.patPath = patPathOf(datPath);
    d.patIni = IniFile(d.patPath);
    d.pat = PatFile::read(d.patPath);

    // A T_PAT stamp in the data file that differs from the configuration's tPat adds a non-warning
    // notice: the two files were not created together.
    const QString datStamp = d.dat.text(QStringLiteral("DAT"), QStringLiteral("T_PAT"));
    if (datStamp != d.pat.tPat)
        d.notices << Notice{false, protocolText("NesouhlasiTPat").arg(QFileInfo(d.patPath).fileName()) + QLatin1Char('\n') +
                                       protocolText("NesouhlasiTPat2")};

    const PatRecord &dev = d.pat.device;
    // Measurement type 6 is the one buildHeaderGrid draws as gas. A second circuit counts only
    // when the configuration has two. With Tabl 0, any non-gas circuit and a TlakVodyTB name that
    // differs from the liquid tables adds a warning that names the built-in liquid.
    const bool notGas1 = dev.integer(QStringLiteral("Mereni1")) != 6;
    const bool notGas2 = d.pat.circuitCount == 2 && dev.integer(QStringLiteral("Mereni2")) != 6;
    const QString built = dev.text(QStringLiteral("TlakVodyTB"));
    if (dev.integer(QStringLiteral("Tabl")) == 0 && (notGas1 || notGas2) &&
        built != d.pat.liquidTables.text(QStringLiteral("TlakvodyTB")))
        d.notices << Notice{true, protocolText("PozorKapalina") + built + QStringLiteral(" \n") + protocolText("NastavteKapalinu")};
    return d;
}

// Circuits are numbered from 1. A number outside 1..circuit count gives -1; for example, n = 3
// with two circuits.
int ProtocolDocument::measurement(int n) const
{
    if (n < 1 || n > pat.circuits.size())
        return -1;
    return pat.circuits.at(n - 1).measurement;
}

TableDefinition ProtocolDocument::definition(int n) const
{
    // An unknown circuit (-1) is read as type 0, so a definition is still produced.
    return TableDefinition::read(dat, n, std::max(0, measurement(n)));
}

QList<TableId> ProtocolDocument::visible(int n) const
{
    // An unknown circuit shows no tables, and definition() is reached only after this check.
    if (measurement(n) < 0)
        return {};
    return visibleTables(measurement(n), definition(n));
}

QList<ProtocolTable> ProtocolDocument::tables(int n, CheckMode mode) const
{
    QList<ProtocolTable> l;
    const TableDefinition d = definition(n);
    for (const TableId &id : visible(n))
        l << buildTable(dat, d, id, mode);
    return l;
}

ProtocolTable ProtocolDocument::table(int n, TableId id, CheckMode mode) const
{
    return buildTable(dat, definition(n), id, mode);
}

QList<OutputRange> ProtocolDocument::outputRanges() const
{
    QList<OutputRange> l;
    // Keys are numbered from 1; for example, k = 2 reads Iout2min, Iout2 and IoutU2. A range
    // counts as known only when its ends differ, so low = high = 0 is unknown.
    for (int k = 1; k <= OutputCount; ++k) {
        OutputRange r;
        r.low = pat.outputs.real(QStringLiteral("Iout%1min").arg(k));
        r.high = pat.outputs.real(QStringLiteral("Iout%1").arg(k));
        r.unit = pat.outputs.text(QStringLiteral("IoutU%1").arg(k));
        r.known = r.high != r.low;
        l << r;
    }
    return l;
}

bool ProtocolDocument::outputsFourTo20() const
{
    return pat.outputs.integer(QStringLiteral("Iout")) != 0;
}

OutputsTable ProtocolDocument::outputs(CheckMode mode) const
{
    return buildOutputs(dat, mode, outputsFourTo20(), outputRanges());
}

HeaderGrid ProtocolDocument::header() const
{
    return buildHeaderGrid(pat, patIni, tolerances());
}

void ProtocolDocument::save(const QDateTime &now)
{
    // The save stamp goes into the in-memory data before the write, so the written file carries
    // it.
    stampSave(dat, now);
    dat.save();
}

void ProtocolDocument::reload()
{
    // Replaces the data with a fresh read of the same path, dropping unsaved in-memory changes;
    // pat and patIni stay as they are.
    dat = DatFile::open(dat.path());
}

} // namespace elvor
