#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl protocol sums|maxima|print|report ...: the sums and maxima measurements, the printed
// protocol and the calibration report (see usage in `elvorctl help`).
int protocolSumsCommand(Session &session, const QStringList &args, QTextStream &out);
int protocolMaximaCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli

namespace elvor::cli {

// Dispatches "protocol sums|maxima ..." (the first word chooses); false when the word is not one
// of these, so that another protocol dispatcher can go on.
bool isProtocolReportWord(const QString &word);
int protocolReportCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
