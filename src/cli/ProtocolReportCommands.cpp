/*
 * Implements the sums, maxima, print and report subcommands of "protocol". sums and maxima open
 * the device session, prepare a SumsMeasurement or MaximaMeasurement from the device, apply row
 * settings from the options and print the results; sums measure drives the measurement's ticks
 * through a local event loop until it stops, and can write into a protocol point and save to a
 * ".mit" file. print and report only read the .pat document: both build PrintOptions through
 * commonPrintOptions, then print assembles text lines for a file or stdout, while report writes an
 * XML input and may produce PDF documents with report tools looked up in the application's folder.
 */
#include "cli/ProtocolReportCommands.h"

#include "base/Errors.h"
#include "base/Folders.h"
#include "base/Locale.h"
#include "link/LinkError.h"
#include "model/PkTime.h"
#include "protocol/MaximaMeasurement.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolPrint.h"
#include "protocol/ProtocolReport.h"
#include "protocol/SumsFiles.h"
#include "protocol/SumsMeasurement.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace elvor::cli {

// These usage strings sit outside the anonymous namespace because the header declares them extern
// for the dispatch table in ProtocolCommands.
const char kProtocolSumsUsage[] =
    "protocol sums read | protocol sums measure --seconds N [--count LIST] [--expected I=V,...] "
    "[--items I=KEY,...] [--operating-time] [--description TEXT] [--dat FILE --circuit N --point P] "
    "[--save] [--folder DIR] | protocol sums delete-last [--folder DIR] [--serial S] --yes";
const char kProtocolMaximaUsage[] = "protocol maxima [--zero] [--expected max|min|sec:I=V,...] [--save] [--folder DIR]";
const char kProtocolPrintUsage[] =
    "protocol print FILE.pat --format txt|html|csv [--out FILE] [--separator ','|';'|tab] [--tab N] "
    "[--tab-sums N] [--frame] [--minmax] [--mit FILE] [--off LIST] [--built 'D.M.YYYY H:MM:SS']";
const char kProtocolReportUsage[] =
    "protocol report FILE.pat --circuit N --xml OUT.xml [--pdf OUT.pdf] [--minmax] [--off LIST] "
    "[--built 'D.M.YYYY H:MM:SS']";

namespace {

// QString copies of the usage strings, for UsageError and requirePositional.
const QString kSumsUsage = QLatin1String(kProtocolSumsUsage);
const QString kMaximaUsage = QLatin1String(kProtocolMaximaUsage);

QString folderOption(const CommandArgs &a)
{
    // sumsFolder receives an empty string when --folder is absent.
    return sumsFolder(a.value(QStringLiteral("--folder")).value_or(QString()));
}

// "1=12.5,3=4" → row index from 1 and text.
QList<QPair<int, QString>> indexedList(const QString &text, int rows, const QString &what)
{
    // Empty parts are skipped and each part is split at its first '=', so " 2 = a=b ,," gives (2,
    // "a=b"). A part without '=' or starting with it fails; the index must lie in 1 to max(1,
    // rows). Duplicate indexes are kept in order, so a later one overrides an earlier one in the
    // callers.
    QList<QPair<int, QString>> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw UsageError(QStringLiteral("%1: \"%2\" is not INDEX=VALUE").arg(what, part));
        out.append({int(parseNumber(part.left(eq).trimmed(), 1, qMax(1, rows), what)), part.mid(eq + 1).trimmed()});
    }
    return out;
}

void printSumRows(const SumsMeasurement &m, QTextStream &out)
{
    // Columns: name, "M" when counted or "-", start, stop, measured and expected values, error
    // with five decimals or an empty cell, and the item key.
    for (const SumRowState &r : m.rows())
        out << r.name << '\t' << (r.counted ? "M" : "-") << '\t' << r.valueText(r.start).trimmed() << '\t'
            << r.valueText(r.stop).trimmed() << '\t' << r.valueText(r.measured).trimmed() << '\t'
            << r.valueText(r.expected).trimmed() << '\t'
            << (r.error ? QString::asprintf("%.5f", *r.error) : QString()) << '\t' << r.item << '\n';
}

// Runs the measurement's ticks on timers of this thread until it stops: the device's clock
// decides the end, the PC only waits for the next tick.
void runUntilStopped(SumsMeasurement &m)
{
    // The single-shot timer keeps at most one tick pending: the first fires as soon as the loop
    // runs, each tick returns the delay in milliseconds before the next, and a result of 0 or less
    // quits the loop.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    std::exception_ptr failure;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // Exceptions must not leave the timer's slot, so one is stored and the loop is quit; it is
        // rethrown after exec returns, on the caller's stack.
        try {
            const int next = m.tick();
            if (next <= 0)
                loop.quit();
            else
                timer.start(next);
        } catch (...) {
            failure = std::current_exception();
            loop.quit();
        }
    });
    timer.start(0);
    loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

int sumsMeasure(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--seconds"), QStringLiteral("--count"), QStringLiteral("--expected"),
                         QStringLiteral("--items"), QStringLiteral("--description"), QStringLiteral("--dat"),
                         QStringLiteral("--circuit"), QStringLiteral("--point"), QStringLiteral("--folder")},
                        {QStringLiteral("--operating-time"), QStringLiteral("--save")});
    // The word "measure" is still in args here, so it is the one positional word.
    a.requirePositional(1, kSumsUsage);
    const auto seconds = a.value(QStringLiteral("--seconds"));
    if (!seconds)
        throw UsageError(QStringLiteral("--seconds is required"));
    // The folder is resolved before the device is opened.
    const QString folder = folderOption(a);
    session.open();
    SumsMeasurement m(session.commands());
    readMeasuredDevice(session.commands(), m.serial, m.type);
    // prepare runs before the rows are counted and before the options and row settings below are
    // applied.
    m.prepare();
    const int rows = int(m.rows().size());
    // The period is given in seconds, 0 to 604800 (seven days).
    m.options.periodSeconds = int(parseNumber(*seconds, 0, 7 * 86400, QStringLiteral("--seconds")));
    // autoStop and startOnSecond are fixed for the command line, not options.
    m.options.autoStop = true;
    m.options.startOnSecond = false;
    m.options.operatingTime = a.flag(QStringLiteral("--operating-time"));
    m.description = a.value(QStringLiteral("--description")).value_or(QString());
    // --count takes 1-based row numbers; "--count 1,3" marks rows at index 0 and 2 as counted.
    for (const QString &i : a.value(QStringLiteral("--count")).value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
        m.rows()[int(parseNumber(i.trimmed(), 1, qMax(1, rows), QStringLiteral("--count"))) - 1].counted = true;
    // Each key must be one of sumItemKeys; the error lists the allowed keys.
    for (const auto &[row, key] : indexedList(a.value(QStringLiteral("--items")).value_or(QString()), rows, QStringLiteral("--items"))) {
        if (!sumItemKeys().contains(key))
            throw UsageError(QStringLiteral("--items: \"%1\" is none of %2").arg(key, sumItemKeys().join(QLatin1Char(' '))));
        m.rows()[row - 1].item = key;
    }
    for (const auto &[row, value] : indexedList(a.value(QStringLiteral("--expected")).value_or(QString()), rows, QStringLiteral("--expected"))) {
        bool ok = false;
        // The expected value may use either decimal separator.
        const double v = Locale::current().parseFloatAnySeparator(value, &ok);
        if (!ok)
            throw UsageError(QStringLiteral("--expected: \"%1\" is not a number").arg(value));
        m.rows()[row - 1].expected = v;
    }
    if (const auto dat = a.value(QStringLiteral("--dat"))) {
        // With --dat the circuit defaults to 1 (1 to 4), while the point has no default and must
        // lie in 301 to 399.
        const int circuit = int(parseNumber(a.value(QStringLiteral("--circuit")).value_or(QStringLiteral("1")), 1, 4, QStringLiteral("--circuit")));
        const int point = int(parseNumber(a.value(QStringLiteral("--point")).value_or(QString()), 301, 399, QStringLiteral("--point")));
        const int period = m.options.periodSeconds;
        m.setProtocolPoint(*dat, circuit, point);
        m.options.periodSeconds = period;   // the command line's period wins over the protocol's
    }
    m.start();
    try {
        runUntilStopped(m);
    } catch (const ElvorError &e) {
        // Only an incomplete measurement gets the extra message and state=incomplete; any
        // ElvorError is rethrown so the command still fails.
        if (m.state() == SumsMeasurement::State::Incomplete) {
            session.err() << "measurement incomplete: " << e.message() << '\n';
            out << "state=incomplete\n";
        }
        throw;
    }
    // Results are computed only after the loop stopped without an error.
    m.compute();
    out << "state=stopped\n"
        << "start=" << PkTimeToText(m.startTime()) << '\n'
        << "stop=" << PkTimeToText(m.stopTime()) << '\n'
        << "measured_seconds=" << m.measuredSeconds() << '\n';
    // Counter 0 gives the operating time and counter 1 the time out of parameters, each as stop
    // minus start; both lists need at least two counters.
    if (m.options.operatingTime && m.startCounters().size() >= 2 && m.stopCounters().size() >= 2)
        out << "operating_time=" << counterText(qint64(m.stopCounters()[0]) - m.startCounters()[0]) << '\n'
            << "out_of_parameters=" << counterText(qint64(m.stopCounters()[1]) - m.startCounters()[1]) << '\n';
    // A protocol point is present only when --dat was given.
    if (m.protocolPoint())
        out << "protocol_values=" << m.writeToProtocol() << '\n';
    // The file printed is the serial's ".mit" in the chosen folder.
    if (a.flag(QStringLiteral("--save")))
        out << "saved=" << m.save(folder) << '\n' << "file=" << sumsFileBase(folder, m.serial) << ".mit\n";
    printSumRows(m, out);
    return ExitOk;
}

} // namespace

int protocolSumsCommand(Session &session, const QStringList &args, QTextStream &out)
{
    // The first word picks the action; measure receives the whole list, with its own word as the
    // positional.
    const QString sub = args.value(0);
    if (sub == QLatin1String("measure"))
        return sumsMeasure(session, args, out);
    if (sub == QLatin1String("read")) {
        // read takes no options, only its own word.
        CommandArgs(args, {}, {}).requirePositional(1, kSumsUsage);
        session.open();
        SumsMeasurement m(session.commands());
        m.prepare();
        out << "time=" << PkTimeToText(m.lastTime()) << '\n';
        for (const SumRowState &r : m.rows())
            out << r.name << '\t' << r.valueText(r.value).trimmed() << '\n';
        return ExitOk;
    }
    if (sub == QLatin1String("delete-last")) {
        const CommandArgs a(args, {QStringLiteral("--folder"), QStringLiteral("--serial")}, {QStringLiteral("--yes")});
        a.requirePositional(1, kSumsUsage);
        // --yes is accepted here or as the global option.
        if (!a.flag(QStringLiteral("--yes")) && !session.options().yes)
            throw UsageError(QStringLiteral("deleting the last saved measurement needs --yes"));
        QString serial = a.value(QStringLiteral("--serial")).value_or(QString());
        // The device is opened only to read the serial when --serial is not given.
        if (serial.isEmpty()) {
            session.open();
            QString type;
            readMeasuredDevice(session.commands(), serial, type);
        }
        const QString mit = sumsFileBase(folderOption(a), serial) + QStringLiteral(".mit");
        // deleteLast's result is printed first, then the number of measurements still saved in the
        // same file.
        out << "deleted=" << SumsMeasurement::deleteLast(mit) << '\n'
            << "remaining=" << SumsMeasurement::savedCount(mit) << '\n';
        return ExitOk;
    }
    throw UsageError(kSumsUsage);
}

int protocolMaximaCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--expected"), QStringLiteral("--folder")},
                        {QStringLiteral("--zero"), QStringLiteral("--save")});
    // maxima takes no positional word.
    a.requirePositional(0, kMaximaUsage);
    const QString folder = folderOption(a);
    session.open();
    MaximaMeasurement m(session.commands());
    readMeasuredDevice(session.commands(), m.serial, m.type);
    m.prepare();
    // --zero is applied before expected values are set and before evaluate.
    if (a.flag(QStringLiteral("--zero")))
        m.zero();
    // Splitting by ',' comes first, so each part needs its own grid prefix: "max:1=5,min:2=3" sets
    // maxima row 1 and minute-peak row 2, while "max:1=5,2=3" fails on "2=3".
    for (const QString &part : a.value(QStringLiteral("--expected")).value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        const QString grid = part.left(colon);
        QList<MaximumRow> *rows = grid == QLatin1String("max") ? &m.maxima()
                                 : grid == QLatin1String("min") ? &m.minutePeaks()
                                 : grid == QLatin1String("sec") ? &m.secondPeaks()
                                                                 : nullptr;
        // Without ':' indexOf gives -1, left(-1) gives the whole part, which matches no grid, and
        // colon <= 0 also rejects an empty prefix.
        if (colon <= 0 || !rows)
            throw UsageError(QStringLiteral("--expected: \"%1\" is not max|min|sec:INDEX=VALUE").arg(part));
        // Row indexes are checked against the size of the chosen grid.
        for (const auto &[row, value] : indexedList(part.mid(colon + 1), int(rows->size()), QStringLiteral("--expected")))
            (*rows)[row - 1].expected = value;
    }
    m.evaluate();
    out << "zeroed=" << PkTimeToText(m.zeroedAt()) << '\n' << "time=" << PkTimeToText(m.readAt()) << '\n'
        << "count=" << m.countText() << '\n';
    if (a.flag(QStringLiteral("--save")))
        out << "file=" << m.save(folder) << '\n';
    // Rows are printed per grid in the order max, min, sec, with name, value, expected and error.
    const auto print = [&out](const char *kind, const QList<MaximumRow> &rows) {
        for (const MaximumRow &r : rows)
            out << kind << '\t' << r.name << '\t' << r.value << '\t' << r.expected << '\t' << r.error << '\n';
    };
    print("max", m.maxima());
    print("min", m.minutePeaks());
    print("sec", m.secondPeaks());
    return ExitOk;
}

} // namespace elvor::cli

namespace elvor::cli {

namespace {

const QString kPrintUsage = QLatin1String(kProtocolPrintUsage);
const QString kReportUsage = QLatin1String(kProtocolReportUsage);

// Shared by print and report. Each --off number (0 to PrintSwitchCount - 1) clears one switch bit,
// and other bits keep their defaults; --built sets the time from "d.M.yyyy H:mm:ss" and an
// unparsable text is a usage error.
void commonPrintOptions(const CommandArgs &a, PrintOptions &o)
{
    o.mode = a.flag(QStringLiteral("--minmax")) ? CheckMode::MinMax : CheckMode::Normal;
    for (const QString &k : a.value(QStringLiteral("--off")).value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts))
        o.switches.clearBit(int(parseNumber(k.trimmed(), 0, PrintSwitchCount - 1, QStringLiteral("--off"))));
    if (const auto built = a.value(QStringLiteral("--built"))) {
        o.now = QDateTime::fromString(*built, QStringLiteral("d.M.yyyy H:mm:ss"));
        if (!o.now.isValid())
            throw UsageError(QStringLiteral("--built: \"%1\" is not D.M.YYYY H:MM:SS").arg(*built));
    }
}

int protocolPrint(const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--format"), QStringLiteral("--out"), QStringLiteral("--separator"), QStringLiteral("--tab"),
                         QStringLiteral("--tab-sums"), QStringLiteral("--mit"), QStringLiteral("--off"), QStringLiteral("--built")},
                        {QStringLiteral("--frame"), QStringLiteral("--minmax")});
    a.requirePositional(1, kPrintUsage);
    PrintOptions o;
    // --format has no default; a missing or unknown format is a usage error.
    const QString format = a.value(QStringLiteral("--format")).value_or(QString());
    if (format == QLatin1String("txt"))
        o.format = PrintFormat::Txt;
    else if (format == QLatin1String("html"))
        o.format = PrintFormat::Html;
    else if (format == QLatin1String("csv"))
        o.format = PrintFormat::Csv;
    else
        throw UsageError(QStringLiteral("--format must be txt, html or csv"));
    const QString sep = a.value(QStringLiteral("--separator")).value_or(QStringLiteral(";"));
    // ',' maps to 0, ';' to 1 (the default) and "tab" to 2; any other text gives -1 and the usage
    // error.
    o.separator = sep == QLatin1String(",") ? 0 : sep == QLatin1String("tab") ? 2 : sep == QLatin1String(";") ? 1 : -1;
    if (o.separator < 0)
        throw UsageError(QStringLiteral("--separator must be ',', ';' or tab"));
    // --tab defaults to 9 and --tab-sums to 16, both within 1 to 99.
    o.tab = int(parseNumber(a.value(QStringLiteral("--tab")).value_or(QStringLiteral("9")), 1, 99, QStringLiteral("--tab")));
    o.tabSums = int(parseNumber(a.value(QStringLiteral("--tab-sums")).value_or(QStringLiteral("16")), 1, 99, QStringLiteral("--tab-sums")));
    o.frame = a.flag(QStringLiteral("--frame"));
    o.mitFile = a.value(QStringLiteral("--mit")).value_or(QString());
    commonPrintOptions(a, o);
    const ProtocolDocument doc = ProtocolDocument::open(a.positional().at(0));
    const QStringList lines = assembleProtocol(doc, o);
    // With --out the lines go to the file and only its path is printed; otherwise the lines
    // themselves go to stdout.
    if (const auto file = a.value(QStringLiteral("--out"))) {
        savePrintFile(*file, lines);
        out << "file=" << *file << '\n';
    } else {
        for (const QString &l : lines)
            out << l << '\n';
    }
    return ExitOk;
}

int protocolReport(const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--circuit"), QStringLiteral("--xml"), QStringLiteral("--pdf"), QStringLiteral("--off"),
                         QStringLiteral("--built")},
                        {QStringLiteral("--minmax")});
    a.requirePositional(1, kReportUsage);
    const auto xml = a.value(QStringLiteral("--xml"));
    if (!xml)
        throw UsageError(QStringLiteral("--xml is required"));
    // The circuit has no default here and must lie in 1 to 4.
    const int circuit = int(parseNumber(a.value(QStringLiteral("--circuit")).value_or(QString()), 1, 4, QStringLiteral("--circuit")));
    PrintOptions o;
    commonPrintOptions(a, o);
    const ProtocolDocument doc = ProtocolDocument::open(a.positional().at(0));
    const auto pdf = a.value(QStringLiteral("--pdf"));
    // The XML is always written before any PDF work, so it remains even when PDF production is
    // skipped.
    saveReportXml(buildReportInput(doc, circuit, o), *xml);
    out << "xml=" << *xml << '\n';
    if (!pdf)
        return ExitOk;
    // The documents are named after the given PDF name: NAME_kal.pdf, NAME_over.pdf, ...
    QString base = *pdf;
    // The extension is dropped case-insensitively, so "out/Report.PDF" gives the base
    // "out/Report".
    if (base.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        base.chop(4);
    const ReportTools tools = findReportTools(QCoreApplication::applicationDirPath());
    // reportNumbers and reportKinds pick which documents are wanted for the circuit; skipped ones
    // are listed after the produced ones.
    const ReportOutcome r = produceReportDocuments(*xml, base, reportKinds(reportNumbers(doc, circuit)), tools);
    out << "documents=" << r.documents.size() << '\n';
    for (const QString &d : r.documents)
        out << "pdf=" << d << '\n';
    for (const QString &s : r.skipped)
        out << "skipped=" << s << '\n';
    return ExitOk;
}

} // namespace

// The session is not used.
int protocolPrintCommand(Session &, const QStringList &args, QTextStream &out)
{
    return protocolPrint(args, out);
}

int protocolReportCommand(Session &, const QStringList &args, QTextStream &out)
{
    return protocolReport(args, out);
}

} // namespace elvor::cli
