#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl menu show 1|2|3: the user menu's entries in keyboard order, one "INDEX<TAB>TEXT" line
// each, INDEX the page's number from 0 as the window shows it. A damaged record prints what its
// walk found and says so on standard error.
// elvorctl menu set 1|2|3 [INDEX...]: writes that list (pages of the catalogue, each once; none
// empties the menu) in the device's form, then shows the menu.
int menuCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl circuit-name: "line1=", "line2=" (special characters 16..31 as \0..\F) and
// "encoding=" (the index the window selects at first).
// elvorctl circuit-name --set LINE1 LINE2 [--encoding N]: writes the name for encoding N (default
// as the window selects), the escapes \0..\F replaced, then shows it.
int circuitNameCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl errors show: one line per error message, "INDEX<TAB>FLAGS<TAB>ro|rw<TAB>TEXT", INDEX
// from 0, FLAGS the flag byte in two hexadecimal digits (1 reported, 2 held, 4 flashing), ro a
// message the device does not let change.
// elvorctl errors set MASKHEX: one flag byte per message (as "errors show" prints them); a
// read-only message must keep its byte. Then shows the messages.
int errorsCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
