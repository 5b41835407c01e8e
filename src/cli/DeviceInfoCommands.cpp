#include "cli/Cli.h"

namespace elvor::cli {

int identifyCommand(Session &, const QStringList &, QTextStream &) { throw UsageError(QStringLiteral("identify: not available yet")); }
int clockCommand(Session &, const QStringList &, QTextStream &) { throw UsageError(QStringLiteral("clock: not available yet")); }

} // namespace elvor::cli
