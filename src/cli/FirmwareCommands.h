/*
 * Declares four command handlers, each taking the session, its argument list and an output stream
 * and returning an int exit status.
 */
#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

int firmwareCommand(Session &session, const QStringList &args, QTextStream &out);
int rawCommand(Session &session, const QStringList &args, QTextStream &out);
int broadcastTimeCommand(Session &session, const QStringList &args, QTextStream &out);
int diagCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
