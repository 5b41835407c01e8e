#pragma once

#include <QString>

namespace elvor {

class ElvorError;

// The text in force for a registered key of a window's section: the language file's, else the
// Czech default registered with the key (TextRegistration). Windows build their controls with it
// and then run applyWindowTexts, so one table holds each default.
QString registeredText(const char *section, const char *key);

// Shows a failure of a device or of the user's input in the error box of the prompter.
void showError(const ElvorError &error);

} // namespace elvor
