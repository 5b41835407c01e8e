#pragma once

#include "cli/Cli.h"

#include <QStringList>
#include <QTextStream>

namespace elvor::cli {

// elvorctl params save FILE
//     State dump of the device and the parameter file (".e20" added to a name without an
//     extension); prints the path written.
// elvorctl params show FILE
//     The file's and the device's identity as key=value lines, a blank line, then per group of
//     the load "index<TAB>text<TAB>enabled|disabled" for the connected device, followed by
//     "<TAB>reason" when the file lacks the group or holds a value the device does not take.
// elvorctl params load FILE --groups LIST [--yes] [--file-names]
//     Writes the groups of LIST (comma-separated indexes 0 to 15) into the device and prints
//     "index<TAB>OK|Err" per group written; for each Err standard error says why (the device's
//     return code and text, and for a password request which password option is wanted). A
//     group the device does not fit or the file cannot give is refused before anything is
//     written. The archive group (15) erases the device's archive and needs --yes
//     (here or as the global option); the device's archive names are kept unless --file-names
//     takes the file's. Exit status 3 when a group failed.
int paramsCommand(Session &session, const QStringList &args, QTextStream &out);

// "0,1,15" -> {0, 1, 15}; throws UsageError for anything else.
QList<int> parseLoadGroups(const QString &text);

} // namespace elvor::cli
