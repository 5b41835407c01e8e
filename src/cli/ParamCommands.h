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
//     the load "index<TAB>text<TAB>enabled|disabled" for the connected device.
// elvorctl params load FILE --groups LIST [--yes] [--file-names]
//     Writes the groups of LIST (comma-separated indexes 0 to 15) into the device and prints
//     "index<TAB>OK|Err" per group written. A group the device does not fit is refused before
//     anything is written. The archive group (15) erases the device's archive and needs --yes
//     (here or as the global option); the device's archive names are kept unless --file-names
//     takes the file's. Exit status 3 when a group failed.
int paramsCommand(Session &session, const QStringList &args, QTextStream &out);

// "0,1,15" -> {0, 1, 15}; throws UsageError for anything else.
QList<int> parseLoadGroups(const QString &text);

} // namespace elvor::cli
