/*
 * Implements the gas, correction and lan commands. Each reads the device, writes when asked, then
 * reads it back and prints the result as text lines, so the output always shows what the device
 * holds rather than what was requested. Where arguments can be checked without the device (archive
 * flags, correction points, LAN addresses, the erase confirmation), they are checked before
 * session.open(), so a bad command line fails without any device traffic. gas set is the
 * exception: parameter names come from labels read from the device, so it opens first. InputError
 * raised by the parsers and range checks is rethrown as UsageError through refusingInput.
 */
#include "cli/GasCommands.h"

#include "archive/GasArchive.h"
#include "base/Errors.h"
#include "config/GasComposition.h"
#include "config/ServiceRecords.h"
#include "model/Catalogue.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>

namespace elvor::cli {

namespace {

const char kGasUsage[] =
    "gas show | gas set NAME=VALUE... | gas archive --out FILE.dbf [--append|--replace] | gas erase";
const char kCorrectionUsage[] = "correction show | correction set SET:ERROR...";
const char kLanUsage[] = "lan [--set IP MASK GATEWAY]";

// A value the dialog would not take is a wrong command line: its message, exit status 2.
template <typename F>
auto refusingInput(F &&f)
{
    try {
        // The lambda's return type passes straight through, so a parsed value can be used in
        // place; only InputError is converted, and any other exception propagates unchanged.
        return f();
    } catch (const InputError &e) {
        throw UsageError(e.message());
    }
}

// The parameter's name on the command line: its label up to the unit in brackets.
QString parameterName(const GasParameters &p, int i)
{
    // Keeps the text before the first '[', trims it and removes inner spaces; for example, a label
    // "N 2 [%]" gives "N2". QList::value returns an empty string for an index past the end.
    const QString name = p.labels.value(i).section(u'[', 0, 0).trimmed().remove(u' ');
    // An empty name falls back to "p" plus the 1-based index, so parameter 0 is p1.
    return name.isEmpty() ? QStringLiteral("p%1").arg(i + 1) : name;
}

void printGas(const GasParameters &p, QTextStream &out)
{
    out << "method=" << int(p.current.method) << '\n'
        << "method-name=" << p.methodName << '\n'
        << "time=" << PkTimeToText(p.current.time) << '\n'
        << "records=" << int(p.current.count) << '\n'
        << "reference-density=" << gasReferenceText(p.densityT, p.densityP) << '\n'
        << "reference-viscosity=" << gasReferenceText(p.viscosityT, p.viscosityP) << '\n';
    // Only parameters the rules mark visible are printed, the same set that gas set accepts.
    const auto rules = p.rules();
    for (int i = 0; i < GasObjects::ParameterCount; ++i)
        if (rules[size_t(i)].visible)
            out << parameterName(p, i) << '=' << formatVariableValue(p.current.params[size_t(i)]).trimmed() << '\n';
}

int gasSet(Session &session, const QStringList &assignments, QTextStream &out)
{
    if (assignments.isEmpty())
        throw UsageError(QStringLiteral("gas set needs at least one NAME=VALUE"));
    // The device is opened before any assignment is parsed because the names to match come from
    // the labels read here.
    session.open();
    GasComposition logic(session.commands());
    const GasParameters p = logic.read();
    const auto rules = p.rules();
    GasValues values;
    // Starts from the device's current values, so parameters that are not named are written back
    // unchanged.
    std::copy(p.current.params.begin(), p.current.params.end(), values.begin());
    for (const QString &a : assignments) {
        const qsizetype eq = a.indexOf(u'=');
        // eq is -1 when there is no '=' and 0 when the name is empty, as in "=5"; both are
        // refused. An empty value after '=' is left to the parser.
        if (eq <= 0)
            throw UsageError(QStringLiteral("\"%1\" is not NAME=VALUE").arg(a));
        const QString name = a.left(eq);
        int index = -1;
        // The first match wins. The label name is compared case-sensitively, while "P3" and "p3"
        // both match parameter 3. Naming the same parameter twice keeps the later value.
        for (int i = 0; i < GasObjects::ParameterCount && index < 0; ++i)
            if (name == parameterName(p, i) || name.compare(QStringLiteral("p%1").arg(i + 1), Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0)
            throw UsageError(QStringLiteral("the device has no gas parameter \"%1\"").arg(name));
        // A parameter must be both visible and enabled for the current method; a visible but
        // disabled one is refused here.
        if (!rules[size_t(index)].visible || !rules[size_t(index)].enabled)
            throw UsageError(QStringLiteral("parameter \"%1\" cannot be set with method %2").arg(name).arg(p.current.method));
        // parseVariableValue yields a bit pattern, which floatFromBits turns into the stored
        // value.
        values[size_t(index)] = floatFromBits(refusingInput([&] { return parseVariableValue(a.mid(eq + 1)); }));
    }
    // The whole set of values is checked together after every assignment is parsed and before
    // anything is written, so one out-of-range value means nothing is written.
    refusingInput([&] {
        GasComposition::check(p, values);
        return 0;
    });
    logic.write(p, values);
    // Prints a fresh read, not the values that were sent.
    printGas(logic.read(), out);
    return ExitOk;
}

int gasArchive(Session &session, const CommandArgs &a, QTextStream &out)
{
    const auto file = a.value(QStringLiteral("--out"));
    if (!file)
        throw UsageError(QStringLiteral("gas archive needs --out FILE.dbf"));
    const bool append = a.flag(QStringLiteral("--append"));
    const bool replace = a.flag(QStringLiteral("--replace"));
    if (append && replace)
        throw UsageError(QStringLiteral("give --append or --replace, not both"));
    // Made absolute so that the error message and the printed "table=" line give the full path.
    const QString path = QFileInfo(*file).absoluteFilePath();
    // An existing file needs an explicit choice; this check runs before the device is opened.
    if (QFileInfo::exists(path) && !append && !replace)
        throw UsageError(QStringLiteral("%1 exists: give --append or --replace").arg(path));
    session.open();
    // The device's method is read first because both the downloaded list and the table fields
    // depend on it.
    const int method = GasArchive::readDeviceMethod(session.commands());
    // The temporary folder and its contents are removed when work is destroyed at the end of this
    // function, after save has used them.
    QTemporaryDir work;
    if (!work.isValid())
        throw InputError(QStringLiteral("no temporary folder: %1").arg(work.errorString()));
    const QString temp = work.filePath(QString::fromLatin1(GasArchive::TemporaryName));
    // The device's list is downloaded into a temporary file, which save then copies into the table
    // at path.
    GasArchive::readList(session.commands(), temp, method);
    const qsizetype added = refusingInput([&] {
        // The callback answers Append only when --append was given, and Replace otherwise.
        return GasArchive::save(temp, path, method, [append] {
            return append ? GasArchive::ExistingTable::Append : GasArchive::ExistingTable::Replace;
        });
    });
    out << "table=" << path << '\n' << "rows-added=" << added << '\n';
    return ExitOk;
}

} // namespace

int gasCommand(Session &session, const QStringList &args, QTextStream &out)
{
    // --out takes a value; --append and --replace are bare flags.
    const CommandArgs a(args, {QStringLiteral("--out")}, {QStringLiteral("--append"), QStringLiteral("--replace")});
    const QStringList &p = a.positional();
    const QString verb = p.value(0);
    // set passes every remaining positional on as an assignment; archive, erase and show each
    // require exactly one positional, the verb itself.
    if (verb == QLatin1String("set"))
        return gasSet(session, p.mid(1), out);
    if (verb == QLatin1String("archive") && p.size() == 1)
        return gasArchive(session, a, out);
    if (verb == QLatin1String("erase") && p.size() == 1) {
        // Without --yes, the device's confirmation question becomes the usage error, with its CRLF
        // line breaks replaced by spaces.
        if (!session.options().yes)
            throw UsageError(GasArchive::eraseQuestion().replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                             + QStringLiteral(" (confirm with --yes)"));
        session.open();
        GasArchive::eraseDeviceList(session.commands());
        return ExitOk;
    }
    // Anything else, including an empty command line, prints the usage line.
    if (verb != QLatin1String("show") || p.size() != 1)
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kGasUsage)));
    session.open();
    printGas(GasComposition(session.commands()).read(), out);
    return ExitOk;
}

int correctionCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {});
    const QStringList &p = a.positional();
    const QString verb = p.value(0);
    // show takes no further arguments; set needs at least one point.
    if (!(verb == QLatin1String("show") && p.size() == 1) && !(verb == QLatin1String("set") && p.size() > 1))
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kCorrectionUsage)));
    CorrectionCurve curve;
    if (verb == QLatin1String("set")) {
        for (const QString &point : p.mid(1)) {
            // Each point must split on ':' into exactly two cells, so "1:2:3" and "5" are refused.
            const QStringList cells = point.split(u':');
            if (cells.size() != 2)
                throw UsageError(QStringLiteral("\"%1\" is not SET:ERROR").arg(point));
            // All points are parsed before the device is opened, so a bad cell writes nothing.
            curve.points.append(refusingInput([&] {
                return CorrectionPoint{CorrectionCurve::parseCell(cells[0]), CorrectionCurve::parseCell(cells[1])};
            }));
        }
    }
    session.open();
    // The written curve replaces the device's curve; the printout always comes from a fresh read.
    if (verb == QLatin1String("set"))
        writeCorrection(session.commands(), curve);
    const CorrectionCurve now = readCorrection(session.commands());
    for (qsizetype i = 0; i < now.points.size(); ++i)
        out << i + 1 << '\t' << CorrectionCurve::cellText(now.points[i].setValue).trimmed() << '\t'
            << CorrectionCurve::cellText(now.points[i].error).trimmed() << '\n';
    return ExitOk;
}

int lanCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {QStringLiteral("--set")});
    const bool set = a.flag(QStringLiteral("--set"));
    // Exactly three positionals are required with --set (IP, MASK, GATEWAY, in that order) and
    // none without it.
    a.requirePositional(set ? 3 : 0, QString::fromLatin1(kLanUsage));
    std::array<quint32, 3> addresses{};
    if (set)
        for (size_t i = 0; i < addresses.size(); ++i)
            addresses[i] = refusingInput([&] { return parseIpv4(a.positional().at(qsizetype(i))); });
    session.open();
    // The current record is read first so that setAddresses changes only the three addresses and
    // the rest, including the MAC, is written back as read.
    LanRecord r = readLan(session.commands());
    if (set) {
        r.setAddresses(addresses[0], addresses[1], addresses[2]);
        writeLan(session.commands(), r);
        r = readLan(session.commands());
    }
    out << "ip=" << ipv4Text(r.ip()) << '\n'
        << "mask=" << ipv4Text(r.mask()) << '\n'
        << "gateway=" << ipv4Text(r.gateway()) << '\n'
        << "mac=" << r.macText() << '\n';
    return ExitOk;
}

} // namespace elvor::cli
