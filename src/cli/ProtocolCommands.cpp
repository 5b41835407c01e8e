/*
 * Implements the "protocol" command group: protocolCommand matches the first word against the
 * kSubcommands table and passes the remaining words to that entry's handler, and protocolUsage
 * collects every entry's usage line for help and error text. The show, measure and export-csv
 * handlers here open a protocol document from the given .pat path. show and export-csv only read
 * it, while measure reads the device through the session and writes readings back into the
 * document only with --yes. Output is key=value lines and tab-separated records, with free text
 * passed through cell so it cannot split a record. The sums, maxima, print and report entries come
 * from ProtocolReportCommands.
 */
#include "cli/ProtocolCommands.h"
#include "cli/ProtocolReportCommands.h"

#include "base/Errors.h"
#include "base/Folders.h"
#include "base/Locale.h"
#include "link/CalibratorLink.h"
#include "link/LinkError.h"
#include "protocol/ProtocolDevice.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolMeasurement.h"
#include "protocol/ProtocolPrint.h"

#include <optional>

namespace elvor::cli {

namespace {

// A value inside a tab-separated line: no tabs or line breaks of its own.
QString cell(QString s)
{
    // Each tab, carriage return and line feed becomes one space, so the text keeps its length and
    // a record keeps its column count; for example "a\tb\nc" becomes "a b c".
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// An absent value prints as an empty cell; any other value uses 12 significant digits in 'g' form,
// so 0.1 prints as "0.1" and 1e20 as "1e+20".
QString number(double v)
{
    return isAbsent(v) ? QString() : QString::number(v, 'g', 12);
}

// The order of the tests sets precedence: an error wins even over an unmeasured point, then "-"
// when nothing was measured, then "unchecked" when measured but not judged, and only then fail or
// ok from outside.
QString verdict(const CheckResult &c, bool measured)
{
    if (c.error)
        return QStringLiteral("error");
    if (!measured)
        return QStringLiteral("-");
    if (!c.judged)
        return QStringLiteral("unchecked");
    return c.outside ? QStringLiteral("fail") : QStringLiteral("ok");
}

// These usage strings are shared with kSubcommands, so protocolUsage and each handler's own usage
// check show the same text.
const char kShowUsage[] = "protocol show FILE.pat [--minmax]";
const char kExportCsvUsage[] = "protocol export-csv FILE.pat [--out FILE] [--minmax]";
const char kMeasureUsage[] =
    "protocol measure FILE.pat --table p1..p6|water|flow|flow-lower|condensate|condensate-flow|condensate-flow-lower"
    " --point P [--circuit N] [--calibrator-port NAME] [--calibrator2-port NAME] [--yes]";

int showCommand(Session &, const QStringList &args, QTextStream &out)
{
    // Only --minmax is accepted as a flag and no option takes a value; the single positional word
    // is the .pat path.
    const CommandArgs a(args, {}, {QStringLiteral("--minmax")});
    a.requirePositional(1, QLatin1String(kShowUsage));
    const CheckMode mode = a.flag(QStringLiteral("--minmax")) ? CheckMode::MinMax : CheckMode::Normal;
    const ProtocolDocument doc = ProtocolDocument::open(a.positional().at(0));
    out << "file=" << doc.datPath() << '\n';
    out << "caption=" << cell(protocolCaption(doc.pat)) << '\n';
    out << "circuits=" << doc.circuitCount() << '\n';
    for (const ProtocolDocument::Notice &n : doc.notices)
        out << "notice=" << cell(n.text) << '\n';
    // Header rows keep their grid index even though empty rows are skipped, so the printed indexes
    // can have gaps.
    const HeaderGrid g = doc.header();
    const QStringList lines = g.lines();
    for (int r = 0; r < lines.size(); ++r)
        if (!lines.at(r).isEmpty())
            out << "header\t" << r << '\t' << lines.at(r) << '\n';
    // The columns record names the fields of the point records below; its two check columns follow
    // the mode: min and max limits with --minmax, otherwise deviation and limit.
    out << "columns\tcircuit\ttable\tkey\treference\tmeasured\ttolerance\t"
        << (mode == CheckMode::MinMax ? "min\tmax" : "error\tlimit") << "\tverdict\n";
    // Circuits are numbered from 1 to circuitCount; each table record gives circuit, caption,
    // family name and row count before that table's point records.
    for (int n = 1; n <= doc.circuitCount(); ++n) {
        for (const ProtocolTable &t : doc.tables(n, mode)) {
            out << "table\t" << n << '\t' << cell(t.caption) << '\t' << familyName(t.family) << '\t' << t.rows.size() << '\n';
            // A value with neither a reference nor measured text is left out. Direct quantities
            // get two empty check cells; in MinMax mode the limits are printed only when known,
            // else two empty cells; in Normal mode the deviation (three decimals) appears only
            // when judged, while the limit from the table's k is always printed.
            auto print = [&](const ProtocolValue &v) {
                if (isAbsent(v.reference) && v.measuredText.isEmpty())
                    return;
                out << "point\t" << n << '\t' << cell(t.caption) << '\t' << v.key << '\t' << number(v.reference) << '\t'
                    << cell(v.measuredText) << '\t' << number(v.tolerance) << '\t';
                if (v.desc.kind == QuantityKind::Direct)
                    out << '\t';
                else if (t.mode == CheckMode::MinMax)
                    out << (v.check.limitsKnown ? number(v.check.lower) + QLatin1Char('\t') + number(v.check.upper)
                                                : QStringLiteral("\t"));
                else
                    out << (v.check.judged ? QString::number(v.check.deviation, 'f', 3) : QString()) << '\t'
                        << QString::number(normalLimit(t.k), 'g', 8);
                out << '\t' << verdict(v.check, !v.measuredText.isEmpty()) << '\n';
            };
            // Head values come before the row values and carry the same table caption.
            for (const ProtocolValue &v : t.head)
                print(v);
            for (const ProtocolRow &r : t.rows)
                for (const ProtocolValue &v : r.values)
                    print(v);
        }
    }
    // Only output points with set text are listed, and every output line carries the outputs
    // table's single tolerance.
    const OutputsTable o = doc.outputs(mode);
    for (const OutputColumn &c : o.outputs)
        for (const OutputPoint &p : c.points)
            if (!p.setText.isEmpty())
                out << "output\t" << c.output << '\t' << p.point << '\t' << cell(p.setText) << '\t' << cell(p.measuredText)
                    << '\t' << number(o.tolerance) << '\t' << verdict(p.check, !p.measuredText.isEmpty()) << '\n';
    // Conclusion lines of the .dat come last, one record per line.
    for (const QString &line : readConclusion(doc.dat))
        out << "conclusion\t" << cell(line) << '\n';
    return ExitOk;
}

// A table named on the command line: its family, its number within the family (1 to 6 for pressure
// tables, 1 for the rest) and whether the lower variant is wanted.
struct TableChoice {
    TableFamily family;
    int number = 1;
    bool lower = false;
};

// "p1" to "p6" select a pressure table by the digit, so "p4" gives Pressure number 4. The two
// "-lower" names are matched before familyFromName; every other name goes through familyFromName,
// and Sums is refused here even though familyFromName yields it.
TableChoice parseTable(const QString &text)
{
    if (text.size() == 2 && text.at(0) == QLatin1Char('p') && text.at(1) >= QLatin1Char('1') && text.at(1) <= QLatin1Char('6'))
        return {TableFamily::Pressure, text.at(1).digitValue(), false};
    if (text == QLatin1String("flow-lower"))
        return {TableFamily::Flow, 1, true};
    if (text == QLatin1String("condensate-flow-lower"))
        return {TableFamily::CondensateFlow, 1, true};
    const std::optional<TableFamily> f = familyFromName(text);
    if (!f || *f == TableFamily::Sums)
        throw UsageError(QStringLiteral("unknown table \"%1\"").arg(text));
    return {*f, 1, false};
}

// Number of points a family's table has in a circuit's definition; pressure and water tables share
// one count. The final return 0 covers an enum value outside the switch.
int rowsOf(const TableDefinition &d, TableFamily f)
{
    switch (f) {
    case TableFamily::Pressure:
    case TableFamily::Water: return d.pocTepl;
    case TableFamily::Flow: return d.pocPrut;
    case TableFamily::Condensate: return d.pocTeplK;
    case TableFamily::CondensateFlow: return d.pocPrutK;
    case TableFamily::Sums: return d.pocSeriiSum;
    }
    return 0;
}

// Without its option a link is never opened here.
void openCalibratorPort(CalibratorLink &link, const std::optional<QString> &port)
{
    if (port)
        link.open(*port, CalibratorLink::DefaultSpeedIndex);
}

// Steps run in this order: check the options against the document, prepare the point and print its
// inputs, set the calibrators, check that some row has a device variable, and only then open the
// session, read, print and store. A point with nothing to read therefore fails before the device
// is opened.
int measureCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--table"), QStringLiteral("--point"), QStringLiteral("--circuit"),
                         QStringLiteral("--calibrator-port"), QStringLiteral("--calibrator2-port")},
                        {QStringLiteral("--yes")});
    a.requirePositional(1, QLatin1String(kMeasureUsage));
    const auto tableText = a.value(QStringLiteral("--table"));
    const auto pointText = a.value(QStringLiteral("--point"));
    if (!tableText || !pointText)
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kMeasureUsage)));
    const TableChoice choice = parseTable(*tableText);
    // The circuit defaults to 1 and must lie in 1 to 4.
    const int n = a.value(QStringLiteral("--circuit"))
        ? int(parseNumber(*a.value(QStringLiteral("--circuit")), 1, 4, QStringLiteral("--circuit")))
        : 1;

    ProtocolDocument doc = ProtocolDocument::open(a.positional().at(0));
    // A negative measurement index means the configuration lacks that circuit; the same call is
    // clamped to 0 when the list for ProtocolMeasurement is built below.
    if (doc.measurement(n) < 0)
        throw UsageError(QStringLiteral("the configuration has no circuit %1").arg(n));
    const TableDefinition def = doc.definition(n);
    if (!doc.visible(n).contains(TableId{choice.family, choice.number}))
        throw UsageError(QStringLiteral("circuit %1 has no table \"%2\"").arg(n).arg(*tableText));
    const int rows = rowsOf(def, choice.family);
    // The upper bound is at least 1, so the range stays valid for a table without rows; that case
    // is then reported by the next check. Example: rows 0 gives the range 1 to 1, "--point 1"
    // parses, and "has no points" follows.
    const int row = int(parseNumber(*pointText, 1, qMax(1, rows), QStringLiteral("--point")));
    if (rows < 1)
        throw UsageError(QStringLiteral("table \"%1\" has no points").arg(*tableText));
    // The 1-based row, table number and lower flag are turned into the point number that prepare
    // uses and that is printed next.
    const int point = pointIndex(choice.family, row, choice.number, choice.lower);

    // One entry per circuit 1 to 4, with a missing circuit given as 0 instead of a negative index.
    QList<int> measurements;
    for (int c = 1; c <= 4; ++c)
        measurements << qMax(0, doc.measurement(c));
    ProtocolMeasurement m(doc.dat, measurements);
    m.prepare(n, point);
    out << "caption=" << cell(m.caption()) << '\n';
    out << "point=" << point << '\n';
    // Each input record gives the signal name (prefix and point), signal, set value and calibrator
    // number, or an empty cell when the calibrator is 0.
    for (const MeasurementInput &in : m.inputs())
        out << "input\t" << in.desc.signalPrefix << in.point << '\t' << number(in.signal) << '\t' << number(in.set) << '\t'
            << (in.calibrator ? QString::number(in.calibrator) : QString()) << '\n';

    // Both links are always created; applyCalibrators goes through the sink, and a calibrator the
    // sink has not enabled is printed as "not set".
    CalibratorLink first(1), second(2);
    openCalibratorPort(first, a.value(QStringLiteral("--calibrator-port")));
    openCalibratorPort(second, a.value(QStringLiteral("--calibrator2-port")));
    LinkCalibratorSink sink(&first, &second);
    m.applyCalibrators(sink);
    for (const auto &[calibrator, value] : m.calibratorValues())
        out << "calibrator" << calibrator << '=' << (sink.enabled(calibrator) ? CalibratorLink::formatValue(value) : QStringLiteral("not set"))
            << '\n';

    bool any = false;
    for (const MeasurementRow &r : m.rows())
        any |= r.assigned();
    if (!any)
        throw InputError(QStringLiteral("no device variable is assigned to the quantities of point %1 (section %2)")
                             .arg(point)
                             .arg(promenneSection(n)));
    // The session is opened only here, after the variable check above.
    session.open();
    DeviceMeasurementSource source(session.commands());
    m.read(source);
    out << "columns\tkey\tvariable\tmeasured\treference\ttolerance\terror\tlimit\tverdict\n";
    for (const MeasurementRow &r : m.rows()) {
        out << "row\t" << r.key() << '\t' << cell(r.variable) << '\t';
        // A row without a value prints empty measured, error and limit cells and a verdict of "?"
        // when its variable is unknown, "-" otherwise.
        if (!r.hasValue) {
            out << "\t" << number(r.reference) << '\t' << number(r.tolerance) << "\t\t\t" << (r.unknownVariable() ? "?" : "-") << '\n';
            continue;
        }
        // A row is judged only when it has a reference; its error has four decimals and the limit
        // comes from the measurement's k.
        const bool judged = !isAbsent(r.reference);
        out << QString::number(r.value, 'g', 12) << '\t' << number(r.reference) << '\t' << number(r.tolerance) << '\t'
            << (judged ? QString::number(r.error, 'f', 4) : QString()) << '\t' << QString::number(normalLimit(m.k()), 'g', 8) << '\t'
            << (judged ? (r.inside ? "ok" : "fail") : "unchecked") << '\n';
    }
    // --yes is accepted here or as the global option; insertIntoProtocol gives the count stored
    // and save writes the document.
    if (a.flag(QStringLiteral("--yes")) || session.options().yes) {
        const int stored = m.insertIntoProtocol();
        doc.save();
        out << "stored=" << stored << '\n';
    } else {
        // Without --yes the readings are printed but the .dat is left unchanged; stdout gets
        // stored=0 and the hint goes to standard error.
        out << "stored=0\n";
        session.err() << "not stored: add --yes to write the readings into " << doc.datPath() << '\n';
    }
    return ExitOk;
}

// The protocol window's "Button1": table p1_1 of circuit 1 as CSV, atomically, by default as
// "SGP1.csv" in the data folder.
int exportCsvCommand(Session &, const QStringList &args, QTextStream &out)
{
    // Only --out takes a value and only --minmax is a flag.
    const CommandArgs a(args, {QStringLiteral("--out")}, {QStringLiteral("--minmax")});
    a.requirePositional(1, QLatin1String(kExportCsvUsage));
    const CheckMode mode = a.flag(QStringLiteral("--minmax")) ? CheckMode::MinMax : CheckMode::Normal;
    const ProtocolDocument doc = ProtocolDocument::open(a.positional().at(0));
    const QStringList lines = firstTableCsv(doc, mode, PrintOptions().plusDecimals);
    const std::optional<QString> chosen = a.value(QStringLiteral("--out"));
    // The data folder is created only when the default name is used; for an --out path no folder
    // is created here.
    if (!chosen)
        ensureFolder(DocumentsFolder());
    const QString path = chosen.value_or(firstTableCsvName());
    savePrintFile(path, lines);
    out << "file=" << path << '\n';
    // rows is the number of lines produced and written to the file.
    out << "rows=" << lines.size() << '\n';
    return ExitOk;
}

// One entry of the dispatch table: the word, its handler and its usage line; every handler shares
// the same signature.
struct Subcommand {
    const char *name;
    int (*run)(Session &, const QStringList &, QTextStream &);
    const char *usage;
};

// One line per subcommand.
const Subcommand kSubcommands[] = {
    {"show", showCommand, kShowUsage},
    {"measure", measureCommand, kMeasureUsage},
    {"export-csv", exportCsvCommand, kExportCsvUsage},
    {"sums", protocolSumsCommand, kProtocolSumsUsage},
    {"maxima", protocolMaximaCommand, kProtocolMaximaUsage},
    {"print", protocolPrintCommand, kProtocolPrintUsage},
    {"report", protocolReportCommand, kProtocolReportUsage},
};

} // namespace

QStringList protocolUsage()
{
    QStringList l;
    // Usage lines come in the order of kSubcommands.
    for (const Subcommand &s : kSubcommands)
        l << QLatin1String(s.usage);
    return l;
}

int protocolCommand(Session &session, const QStringList &args, QTextStream &out)
{
    // With no words value(0) gives an empty string, which matches no name and ends in the usage
    // error; the chosen handler receives only the words after the verb.
    const QString verb = args.value(0);
    for (const Subcommand &s : kSubcommands)
        if (verb == QLatin1String(s.name))
            return s.run(session, args.mid(1), out);
    // The error lists every subcommand's usage line joined by " | ".
    throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(protocolUsage().join(QStringLiteral(" | "))));
}

} // namespace elvor::cli
