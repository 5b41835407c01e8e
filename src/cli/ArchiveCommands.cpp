/*
 * Implements the "archive", "catalogue" and "values" commands of the command-line tool. Each
 * handler checks its arguments with CommandArgs and throws UsageError before opening the session,
 * so a bad command line never reaches the device. Each then reads from the device and prints
 * tab-separated lines, with every device text flattened by oneLine. archiveCommand sends "read"
 * and "erase" to the readout module and looks up any other subcommand in its table.
 */
#include "cli/ArchiveCommands.h"
#include "cli/ArchiveReadCommands.h"

#include "archive/ArchiveSetup.h"
#include "device/ItemCatalogue.h"
#include "device/ValueCache.h"

#include <QHash>

namespace elvor::cli {

namespace {

const char kArchiveUsage[] = "archive config";
const char kCatalogueUsage[] = "catalogue [--mode archive|collect]";
const char kValuesUsage[] = "values ITEM...";

// Replaces tabs and line breaks with spaces so that a name cannot split a field or a line, turning
// "a\tb" into "a b".
QString oneLine(QString text)
{
    return text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
}

} // namespace

int archiveCommand(Session &session, const QStringList &args, QTextStream &out)
{
    using Handler = int (*)(Session &, const QStringList &, QTextStream &);
    // One line per subcommand.
    static const QHash<QString, Handler> subcommands = {
        {QStringLiteral("config"), archiveConfigCommand},
    };
    // Reading and erasing the records live with the readout.
    if (args.value(0) == QLatin1String("read") || args.value(0) == QLatin1String("erase"))
        return archiveReadoutCommand(session, args, out);
    // An empty argument list or an unknown word gives a null handler, which leads to the usage
    // error.
    const Handler h = args.isEmpty() ? nullptr : subcommands.value(args.first());
    if (!h)
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kArchiveUsage)));
    return h(session, args.mid(1), out);
}

int archiveConfigCommand(Session &session, const QStringList &args, QTextStream &out)
{
    // The command accepts no options or flags, and any positional word is rejected.
    const CommandArgs a(args, {}, {});
    if (!a.positional().isEmpty())
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kArchiveUsage)));
    session.open();
    const ArchiveParamLogic logic(readArchiveSetup(session.commands()));
    const QStringList names = logic.names();
    // Index 0 of names is the archive's own name and indexes 1 to 4 are the block names. value()
    // returns an empty string for a missing entry.
    out << "name=" << oneLine(names.value(0)) << '\n';
    // The four blocks are printed numbered from 1. enabled shows only the Enabled bit of the
    // flags.
    for (int b = 0; b < 4; ++b) {
        const ArchiveBlock blk = logic.working().block(b);
        out << "block=" << b + 1 << "\tname=" << oneLine(names.value(b + 1))
            << "\tenabled=" << ((blk.flags() & ArchiveBlock::Enabled) ? 1 : 0) << "\trecords=" << blk.recordCount()
            << "\tvariables=" << blk.variableCount() << '\n';
    }
    // The variable lines follow all the block lines, with the block and the variable each numbered
    // from 1.
    for (int b = 0; b < 4; ++b) {
        const QStringList vars = logic.variables(b);
        for (int i = 0; i < vars.size(); ++i)
            out << b + 1 << '\t' << i + 1 << '\t' << oneLine(vars.at(i)) << '\n';
    }
    return ExitOk;
}

int catalogueCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--mode")}, {});
    // The default mode is collect, and collect fills the catalogue in CatalogueMode::Plain.
    const QString mode = a.value(QStringLiteral("--mode")).value_or(QStringLiteral("collect"));
    if (!a.positional().isEmpty() || (mode != QLatin1String("archive") && mode != QLatin1String("collect")))
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kCatalogueUsage)));
    session.open();
    ItemCatalogue cat;
    cat.fill(session.commands(), mode == QLatin1String("archive") ? CatalogueMode::Archive : CatalogueMode::Plain);
    for (int i = 0; i < cat.total(); ++i) {
        const CatalogueEntry &e = cat.entries().at(i);
        const quint16 code = makeItemCode(e.group, cat.calculationType(e.group), e.subValue, e.item);
        // arg pads the code to four hex digits and toUpper also capitalises the prefix, which
        // replace then turns back into "0x". The code 0x0a1f therefore prints as "0x0A1F".
        out << i << '\t' << QStringLiteral("0x%1").arg(code, 4, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"))
            << '\t' << oneLine(e.name) << '\t' << e.ramCost << '\n';
    }
    return ExitOk;
}

int valuesCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {});
    if (a.positional().isEmpty())
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(QLatin1String(kValuesUsage)));
    session.open();
    ItemCatalogue cat;
    cat.fill(session.commands(), CatalogueMode::Plain);
    QVector<int> wanted;
    for (const QString &item : a.positional()) {
        bool number = false;
        // An argument that parses as a number is always taken as an index, even if some item is
        // named "5". A name goes through indexOfName.
        const int index = item.toInt(&number);
        const std::optional<int> i = number ? std::optional<int>(index) : cat.indexOfName(item);
        // Every argument is checked before any value is read, so one bad item stops the command
        // with no output.
        if (!i || *i < 0 || *i >= cat.total())
            throw UsageError(QStringLiteral("no catalogue item \"%1\"").arg(item));
        wanted << *i;
    }
    ValueCache cache(session.commands());
    int status = ExitOk;
    for (int i : wanted) {
        const CatalogueEntry &e = cat.entries().at(i);
        const double v = cache.value(e.kind, e.item);
        // The value is printed with 15 significant digits. The device-time and operating-time
        // kinds replace this text below.
        QString text = QString::number(v, 'g', 15);
        if (e.kind == KindDeviceTime)
            text = cache.deviceTime().toString(QStringLiteral("d.M.yyyy H:mm:ss"));
        else if (e.kind == KindOperatingTimes)
            text = QString::number(cache.operatingTime(e.item));
        // lastError is checked after each read. A failed item prints the marker with 8 digits and
        // sets ExitLink, and the loop carries on so the remaining items still print.
        if (!cache.lastError().isEmpty()) {
            session.err() << oneLine(e.name) << ": " << cache.lastError() << '\n';
            text = QString::number(ReadFailedMarker, 'g', 8);
            status = ExitLink;
        }
        out << i << '\t' << oneLine(e.name) << '\t' << text << '\n';
    }
    return status;
}

} // namespace elvor::cli
