#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl telegram show mbus|modbus A|B|C|D: the telegram's entries in order, one
// "INDEX<TAB>TEXT" line each, INDEX the item's number in the catalogue (from 1, as the window
// shows it) and TEXT the item without tabs.
// elvorctl telegram set mbus|modbus A|B|C|D INDEX...: writes that list; as in the window, only
// catalogue items, each once, and at least one.
int telegramCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl modbus-map [--decimal] [--no-date]: the register report as the window shows it,
// hexadecimal unless --decimal; --no-date leaves out the closing date line.
int modbusMapCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
