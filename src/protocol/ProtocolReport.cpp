/*
 * Gathers one circuit of an open protocol into a ReportInput and writes it as report XML,
 * optionally followed by the PDF documents. buildReportInput checks the circuit number and reads
 * the circuit header from the protocol data using the given time's date. It copies the identity,
 * common and medium records as key/value pairs, then adds one ReportTable for each table that the
 * print switches let through. exportProtocolReport calls it and saves the XML; only when asked
 * does it derive a document base name from the XML path and let the header's numbers choose the
 * documents. Progress text goes to the optional callback before and after the XML is written.
 */
#include "protocol/ProtocolReport.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolHeader.h"
#include "protocol/ProtocolTables.h"

#include <QFileInfo>

namespace elvor {

namespace {

// Texts registered under the LangStr group; ReportOkruh carries %1, which is filled with the
// rejected circuit number.
const TextRegistration texts{
    {"LangStr", "ReportOkruh", "Protokol nemá %1. okruh."},
    {"LangStr", "ReportSestavuji", "Sestavuji "},
    {"LangStr", "ReportXmlHotovo", "XML HOTOVO"},
};

// Appends every key of the record with its text, in the order keys() returns them, so one
// attribute list can be built from several records one after another.
void addRecord(ReportAttributes &a, const PatRecord &r)
{
    for (const QString &k : r.keys())
        a << qMakePair(k, r.text(k));
}

// Maps a table's family onto the report kind. Pressure tables count from Tlak1, with the number
// clamped to 1..6: number 3 gives Tlak1 + 2, and number 9 gives Tlak1 + 5.
ReportTableKind kindOf(const ProtocolTable &t)
{
    switch (t.family) {
    case TableFamily::Pressure: return ReportTableKind(int(ReportTableKind::Tlak1) + qBound(0, t.number - 1, 5));
    case TableFamily::Water: return ReportTableKind::Teplota;
    case TableFamily::Flow: return ReportTableKind::Prutok;
    case TableFamily::Condensate: return ReportTableKind::Tkond;
    case TableFamily::CondensateFlow: return ReportTableKind::Qkond;
    case TableFamily::Sums: return ReportTableKind::Suma;
    }
    // Reached only for a family value outside the listed cases.
    return ReportTableKind::Tlak1;
}

} // namespace

// Returns the verification, calibration, PPS and protocol numbers in ReportNumbers' member order
// through aggregate initialisation; today's date only affects header fields that are not part of
// the result.
ReportNumbers reportNumbers(const ProtocolDocument &doc, int circuit)
{
    const CircuitHeader h = CircuitHeader::read(doc.dat, circuit, QDate::currentDate());
    return {h.cisloOvereni, h.cisloKalibrace, h.pps, h.protokol};
}

ReportInput buildReportInput(const ProtocolDocument &doc, int circuit, const PrintOptions &o)
{
    // Circuits are numbered from 1; a number outside 1..circuitCount() throws InputError with the
    // registered text before any data is read.
    if (circuit < 1 || circuit > doc.circuitCount())
        throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("ReportOkruh")).arg(circuit));
    const PatCircuit &c = doc.pat.circuits.at(circuit - 1);
    // The header is read with the date of options.now, so missing date fields default to the same
    // day as the built stamp.
    const CircuitHeader h = CircuitHeader::read(doc.dat, circuit, o.now.date());
    ReportInput in;
    in.built = o.now.toString(QStringLiteral("d.M.yyyy H:mm:ss"));
    // UmistPrut is read only when present; otherwise location 0 is passed to reportApplication.
    const int flowLocation = c.water.has(QStringLiteral("UmistPrut")) ? c.water.integer(QStringLiteral("UmistPrut")) : 0;
    // overeni is SK only when overeniZeme is 1; CircuitHeader::read clamps that field to 0..1, so
    // every other stored value gives CZ.
    in.info = {{QStringLiteral("serialNum"), doc.pat.device.text(QStringLiteral("VC"))},
               {QStringLiteral("model"), modelName(doc.pat)},
               {QStringLiteral("typ"), doc.pat.device.text(QStringLiteral("TYP"))},
               {QStringLiteral("okruh"), QString::number(circuit)},
               {QStringLiteral("overeni"), h.overeniZeme == 1 ? QStringLiteral("SK") : QStringLiteral("CZ")},
               {QStringLiteral("aplikace"), reportApplication(c.measurement, flowLocation)}};
    in.common = {{QStringLiteral("Km"), doc.pat.device.text(QStringLiteral("Km"))},
                 {QStringLiteral("Kh"), doc.pat.device.text(QStringLiteral("Kh"))},
                 {QStringLiteral("atm"), doc.pat.device.text(QStringLiteral("Atm"))}};
    // The medium element name and the records copied into it follow the circuit's medium; Unknown
    // leaves both empty.
    switch (c.medium) {
    case CircuitMedium::Steam:
        in.mediumElement = QStringLiteral("para");
        addRecord(in.medium, c.steam);
        addRecord(in.medium, c.steamElement);
        break;
    case CircuitMedium::Liquid:
        in.mediumElement = QStringLiteral("voda");
        addRecord(in.medium, c.water);
        addRecord(in.medium, c.waterElement);
        break;
    case CircuitMedium::Gas:
        in.mediumElement = QStringLiteral("plyn");
        addRecord(in.medium, c.gas);
        addRecord(in.medium, c.gasElement);
        addRecord(in.medium, c.gasComposition);
        // The first argument is Kompres; the second comes from Leyd of the gas constants when
        // Kompres is 2, and from Mode of the gas composition otherwise.
        in.medium << qMakePair(QStringLiteral("kompresibilita"),
                               reportCompressibility(c.gas.integer(QStringLiteral("Kompres")),
                                                     c.gas.integer(QStringLiteral("Kompres")) == 2
                                                         ? c.gasConstants.integer(QStringLiteral("Leyd"))
                                                         : c.gasComposition.integer(QStringLiteral("Mode"))));
        break;
    case CircuitMedium::Unknown:
        break;
    }
    in.protokol = {{QStringLiteral("datumPrijeti"), h.datumPrijeti},
                   {QStringLiteral("datumMereni"), h.datumMereni},
                   {QStringLiteral("datumVystaveni"), h.datumVystaveni},
                   {QStringLiteral("cislOver"), h.cisloOvereni},
                   {QStringLiteral("cislKal"), h.cisloKalibrace},
                   {QStringLiteral("cislProt"), h.protokol},
                   {QStringLiteral("PPS"), h.pps},
                   {QStringLiteral("naslMID"), h.midNasledne ? QStringLiteral("ano") : QStringLiteral("ne")},
                   {QStringLiteral("zakaznik"), h.zakaznik}};
    // Always eight pairs, etalon1..etalon8; value(i) yields an empty string when the header holds
    // fewer entries.
    for (int i = 0; i < 8; ++i)
        in.protokol << qMakePair(QStringLiteral("etalon%1").arg(i + 1), h.etalony.value(i));
    in.protokol << qMakePair(QStringLiteral("umisteni"), h.umisteni) << qMakePair(QStringLiteral("teplota"), h.teplota)
                << qMakePair(QStringLiteral("vlhkost"), h.vlhkost) << qMakePair(QStringLiteral("uznacka"), h.uredniZnacka)
                << qMakePair(QStringLiteral("metrolog"), h.metrolog) << qMakePair(QStringLiteral("poznamka"), h.poznamka);
    const TableDefinition def = doc.definition(circuit);
    // Each table of the print mode is kept only when its switch index lies inside the switch array
    // and that bit is set, so a negative index or one past the array drops the table.
    for (const ProtocolTable &t : doc.tables(circuit, o.mode)) {
        const int k = printSwitchOf(t);
        if (k < 0 || k >= o.switches.size() || !o.switches.testBit(k))
            continue;
        ReportTable rt;
        rt.kind = kindOf(t);
        rt.grid = protocolTableGrid(t, o.plusDecimals);
        // A cascade flow table takes pomerDp from the steam record, else from the water record,
        // else from the gas record; a cascade condensate flow table takes it from the condensate
        // record.
        if (t.family == TableFamily::Flow && def.kaskada)
            rt.cascadeRatio = c.steam.has(QStringLiteral("pomerDp")) ? c.steam.real(QStringLiteral("pomerDp"))
                              : c.water.has(QStringLiteral("pomerDp")) ? c.water.real(QStringLiteral("pomerDp"))
                                                                      : c.gas.real(QStringLiteral("pomerDp"));
        if (t.family == TableFamily::CondensateFlow && def.kaskadaK)
            rt.cascadeRatio = c.condensate.real(QStringLiteral("pomerDp"));
        in.tables << rt;
    }
    return in;
}

// With withDocuments false, only the XML path is filled and the documents field keeps its default.
ProtocolReportResult exportProtocolReport(const ProtocolDocument &doc, int circuit, const PrintOptions &options,
                                          const QString &xmlPath, const ReportTools &tools, bool withDocuments,
                                          const std::function<void(const QString &)> &progress)
{
    ProtocolReportResult r;
    r.xml = xmlPath;
    if (progress)
        progress(registeredText(QStringLiteral("LangStr"), QStringLiteral("ReportSestavuji")) + QFileInfo(xmlPath).fileName());
    // The report input is built before the XML is written, so an invalid circuit throws before any
    // file is touched.
    saveReportXml(buildReportInput(doc, circuit, options), xmlPath);
    if (progress)
        progress(registeredText(QStringLiteral("LangStr"), QStringLiteral("ReportXmlHotovo")));
    if (withDocuments) {
        const QFileInfo fi(xmlPath);
        // The document base is the XML's absolute folder plus its name without the last extension:
        // /a/b/report.XML gives /a/b/report.
        const QString base = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
        r.documents = produceReportDocuments(xmlPath, base, reportKinds(reportNumbers(doc, circuit)), tools, progress);
    }
    return r;
}

} // namespace elvor
