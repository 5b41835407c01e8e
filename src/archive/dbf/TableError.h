#pragma once

#include "base/Errors.h"

namespace elvor {

// A failure of the table engine: a missing, locked or malformed table, an unknown field, a
// write that did not reach the disk. The message is the one the user sees.
class TableError : public ElvorError {
public:
    using ElvorError::ElvorError;
};

} // namespace elvor
