#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl protocol sums|maxima|print|report ...: the sums and maxima measurements, the printed
// protocol and the calibration report. Each takes the words after its own name.
int protocolSumsCommand(Session &session, const QStringList &args, QTextStream &out);
int protocolMaximaCommand(Session &session, const QStringList &args, QTextStream &out);
// These two read files only; the session is not opened.
int protocolPrintCommand(Session &session, const QStringList &args, QTextStream &out);
int protocolReportCommand(Session &session, const QStringList &args, QTextStream &out);

extern const char kProtocolSumsUsage[];
extern const char kProtocolMaximaUsage[];
extern const char kProtocolPrintUsage[];
extern const char kProtocolReportUsage[];

} // namespace elvor::cli
