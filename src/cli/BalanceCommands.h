#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl balance --page years|months|days|hours|quarters [--format F] [--delta]
//   [--from 'D.M.YYYY H:MM:SS'] [--to ...] [--csv FILE | --xls FILE] [--separator ';'|','|tab]:
// the page's grid as the balance window shows it, a header line and one tab-separated line per
// record; --delta the increase view. With --csv or --xls the grid goes into that file instead
// (under the window's name rule) and `file=PATH` is printed.
int balanceCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
