/*
 * Declares the board-test command entry point, returning its exit status.
 */
#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

int boardTestCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
