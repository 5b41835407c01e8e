#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl lines: one line per serial line, "A<TAB>address=N<TAB>speed=TEXT<TAB>parity=TEXT
// <TAB>protocol=TEXT<TAB>active=0|1" followed by the telegram lengths the record generation
// carries. "protocol" is the line's Modbus byte order (empty where the record has none).
// elvorctl lines set A|B|C|D [--address N] [--speed INDEX] [--parity INDEX] [--protocol INDEX]
// [--active 0|1]: the dialog's checks, then the write; when the line the PC is on changed, the
// link follows it and the device is asked for its clock over the new settings.
int linesCommand(Session &session, const QStringList &args, QTextStream &out);
// elvorctl output show N | set-current N --var INDEX --min X --max Y [--inverse]
// | set-pulse N --var INDEX --constant X --width MS (N = 1..4).
int outputCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
