/*
 * Implements `vars` and `pat`. `vars` prints the variable listing of one named group read from the
 * device; `pat` prints the circuit listing of a description file without using the session.
 */
#include "cli/ViewCommands.h"

#include "model/Catalogue.h"
#include "model/PatFile.h"
#include "views/VariableViewLogic.h"

namespace elvor::cli {

namespace {

// Joins the group keys with '|' for the usage text.
QString groupKeys()
{
    QStringList keys;
    for (const VariableGroup &g : variableGroups())
        keys.append(QLatin1String(g.key));
    return keys.join(QLatin1Char('|'));
}

void printLines(QTextStream &out, const QStringList &lines)
{
    for (const QString &line : lines)
        out << line << '\n';
}

} // namespace

int varsCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const QString usage = QStringLiteral("vars ") + groupKeys();
    const CommandArgs a(args, {}, {});
    a.requirePositional(1, usage);
    const VariableGroup *group = variableGroupByKey(a.positional().at(0));
    // An unknown key fails before the session is opened. The error quotes the key and the keys
    // that are accepted.
    if (!group)
        throw UsageError(QStringLiteral("unknown group \"%1\"; usage: %2").arg(a.positional().at(0), usage));
    session.open();
    printLines(out, variableListing(session.commands(), *group));
    return ExitOk;
}

int patCommand(Session &session, const QStringList &args, QTextStream &out)
{
    Q_UNUSED(session);
    const CommandArgs a(args, {}, {});
    a.requirePositional(1, QStringLiteral("pat FILE"));
    printLines(out, PatFile::read(a.positional().at(0)).circuitListing());
    return ExitOk;
}

} // namespace elvor::cli
