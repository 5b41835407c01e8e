#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl protocol SUBCOMMAND ...: the verification protocol of a ".pat"/".dat" pair.
//   protocol show FILE.pat [--minmax]
//       header rows, then per table its points with reference, measured value, tolerance and
//       verdict (ok, fail, "-" not measured, error), the current outputs and the conclusion.
//   protocol measure FILE.pat --table T --point P [--circuit N] [--calibrator-port NAME]
//                    [--calibrator2-port NAME] [--yes]
//       sets the calibrators to the point's set values, reads the device's variables of the
//       point, prints measured value, limit and verdict; stores into the ".dat" with --yes.
int protocolCommand(Session &session, const QStringList &args, QTextStream &out);

// The subcommands and their usage lines, for help and errors.
QStringList protocolUsage();

} // namespace elvor::cli
