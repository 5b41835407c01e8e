#include "cli/TableCommand.h"

namespace elvor::cli {

int tableCommand(const QStringList &, QTextStream &, QTextStream &err)
{
    err << "table: not available yet\n";
    return 2;
}

} // namespace elvor::cli
