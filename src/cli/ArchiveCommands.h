#pragma once

#include "cli/Cli.h"

namespace elvor::cli {

// elvorctl archive SUBCOMMAND ...: the archive's commands share one word; each subcommand has
// its own function below and one line in archiveCommand's table.
int archiveCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl archive config: "name=" + the archive's name, then per block
// "block=K<TAB>name=TEXT<TAB>enabled=0|1<TAB>records=N<TAB>variables=N", then per block its
// variables as "K<TAB>INDEX<TAB>ITEMNAME" (K and INDEX from 1).
int archiveConfigCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl catalogue [--mode archive|collect]: "INDEX<TAB>CODE<TAB>NAME<TAB>RAM" per item (INDEX
// from 0, CODE as 0xHHHH; in collect mode CODE is the item's code with sub-value 0).
int catalogueCommand(Session &session, const QStringList &args, QTextStream &out);

// elvorctl values ITEM...: ITEM is an INDEX of "catalogue --mode collect" or an item name;
// prints "INDEX<TAB>NAME<TAB>VALUE" per item, each device object read once. A value whose read
// failed prints the failure marker and the reason goes to standard error (exit 1).
int valuesCommand(Session &session, const QStringList &args, QTextStream &out);

} // namespace elvor::cli
