#pragma once

#include "base/Errors.h"
#include "base/Texts.h"

namespace elvor {

// A failure of the table engine: a missing, locked or malformed table, an unknown field, a
// write that did not reach the disk. The message is the one the user sees.
class TableError : public ElvorError {
public:
    using ElvorError::ElvorError;
};

// A message of the table engine in the language in force (section LangStr).
inline QString tableText(const char *key, const char *czech)
{
    return langText(QStringLiteral("LangStr"), QString::fromLatin1(key), QString::fromUtf8(czech));
}

} // namespace elvor
