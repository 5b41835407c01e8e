#pragma once

#include <QStringList>
#include <QTextStream>

namespace elvor::cli {

// `elvorctl table ...`: args are the words after "table". Returns the exit status
// (0 success, 2 usage error, 1 any other failure).
int tableCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace elvor::cli
