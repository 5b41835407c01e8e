#include "cli/Cli.h"

namespace elvor::cli {

int simCommand(const GlobalOptions &, const QStringList &, QTextStream &, QTextStream &) { throw UsageError(QStringLiteral("sim: not available yet")); }
std::shared_ptr<void> startInProcessSimulator(const GlobalOptions &) { return {}; }

} // namespace elvor::cli
