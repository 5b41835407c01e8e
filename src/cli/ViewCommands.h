#pragma once

#include "cli/Cli.h"

#include <QStringList>
#include <QTextStream>

namespace elvor::cli {

// elvorctl vars system|instant|aux|fixed|user|metro: the reading time ("time=" and the device
// time of the value object), then "name<TAB>value" per entry, the value as the views show it
// without the leading blanks ("NAN" for a value that is none; empty for an entry the value
// object does not reach).
int varsCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl pat FILE: the circuits an application description file describes: "circuits=N",
// then per circuit its number, medium, measurement kind and title, separated by tabs.
int patCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
