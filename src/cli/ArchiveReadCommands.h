#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl archive read --block K|all --dir DIR [--period all|day|week|month|year|custom]
//   [--date D.M.YYYY] [--week N] [--from 'D.M.YYYY H:MM:SS'] [--to 'D.M.YYYY H:MM:SS'] [--no-filter]
//   [--name-choice 0|1] [--no-group] [--yes]
// reads blocks into tables in DIR; a table whose fields differ from the device's columns is kept
// (nothing read, exit 3) unless --yes makes it anew. Per block "table=", "rows-added=",
// "rows-skipped=", "status-table=" (only when written) and "status-events=" lines. A read cut
// short keeps the whole records received, says so on standard error and exits 1.
// elvorctl archive erase --block K --yes: erases block K (refused without --yes, exit 2).
// Returns the exit status; verbs other than read and erase are a usage error.
int archiveReadoutCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
