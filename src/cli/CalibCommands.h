#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

int calibratorCommand(Session &session, const QStringList &args, QTextStream &out);
int adCommand(Session &session, const QStringList &args, QTextStream &out);
int daCommand(Session &session, const QStringList &args, QTextStream &out);
int simulateAdCommand(Session &session, const QStringList &args, QTextStream &out);
// Serves a virtual calibrator on a pseudo-terminal until killed.
int simCalibratorCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace elvor::cli
