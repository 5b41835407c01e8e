#pragma once

#include <QString>

#include <span>

namespace elvor {

// The texts of the platform layer: message-box titles and buttons, conversion, file and
// clipboard errors. Each has a Czech default and a key of the language file's section
// `ResourceConsts`; the message boxes and error texts of the program take them from here so
// that a language file translates them too.
struct ResourceConst {
    const char *key;            // "rs_SMsgDlgYes"
    const char *czechDefault;   // UTF-8; placeholders as formatText() reads them
};

// All 125 keys in their fixed order.
std::span<const ResourceConst> resourceConsts();

// The text in force for a key of `ResourceConsts` (the language file's, else the Czech default).
// An unknown key gives the key itself, so a misspelt key shows up instead of an empty text.
QString platformText(const char *key);

} // namespace elvor
