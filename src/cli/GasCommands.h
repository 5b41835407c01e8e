#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl gas show: the method, the time of the last setting, the number of recorded changes,
// the two reference conditions and one NAME=VALUE line per parameter the dialog shows, NAME
// being the parameter's label up to its unit ("Tc", "CO2", "Ro_g").
// elvorctl gas set NAME=VALUE...: NAME as shown or p1..p8; the dialog's ranges apply, and a
// parameter the method does not let the user edit is refused. Prints what gas show prints.
// elvorctl gas archive --out FILE.dbf [--append|--replace]: the device's change list appended
// to FILE (created with the method's fields when missing); an existing FILE needs --append or
// --replace and is refused when it was made for another method. Prints "table=PATH" and
// "rows-added=N".
// elvorctl --yes gas erase: empties the device's change list (both questions answered yes).
int gasCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl correction show: "INDEX<TAB>SET<TAB>ERROR" per point, from 1, cells as the grid shows
// them (trimmed). elvorctl correction set SET:ERROR...: writes that curve ("NAN" allowed).
int correctionCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl lan: "ip=", "mask=", "gateway=", "mac=" lines. lan --set IP MASK GATEWAY writes the
// three addresses (the other bytes as read) and prints the same lines.
int lanCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
