#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// collect --config FILE.iNet [--table FILE.dbf] [--cycles N|--duration S]
// collect --make-config FILE.iNet --period S [--table FILE.dbf] ITEM...
int collectCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
