#pragma once

#include <QStringList>
#include <QTextStream>

namespace elvor::cli {

// The whole of elvorctl: runs one command line (without the program name), writes its output
// and every failure's reason, and returns the exit status (0 ok, 1 link, 2 usage, 3 device).
int runElvorctl(const QStringList &argv, QTextStream &out, QTextStream &err);

// The usage text that "help" prints.
const char *usageText();

} // namespace elvor::cli
