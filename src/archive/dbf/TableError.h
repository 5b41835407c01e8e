#pragma once

#include "base/Errors.h"

#include <QString>

namespace elvor {

// A failure of the table engine: a missing, locked or malformed table, an unknown field, a
// write that did not reach the disk. The message is the one the user sees.
class TableError : public ElvorError {
public:
    using ElvorError::ElvorError;
};

// The text of a table failure in force: the language file's under its key of the section
// `LangStr` ("DbfZapisSelhal"), else the Czech default the key is registered with (the engine's
// messages beside this function, a reader's reasons in the reader's file). The caller fills the
// placeholders "%1", "%2".
QString tableMessage(const char *key);

} // namespace elvor
