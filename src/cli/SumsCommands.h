#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl sums [--user] [--format 0..6]: the device time, the format that finally worked, then
// one "name<TAB>value" line per sum.
int sumsCommand(Session &session, const QStringList &args, QTextStream &out);
// elvorctl maxima [--previous]: the time of the last zeroing and of the reading, then
// "max|minpeak|secpeak<TAB>name<TAB>value<TAB>time" lines.
int maximaCommand(Session &session, const QStringList &args, QTextStream &out);
// elvorctl times: one "name<TAB>counter" line per operating-time counter.
int timesCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
