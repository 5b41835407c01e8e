#pragma once

// Windows look their texts up by key with registeredText.
#include "base/TextRegistry.h"

namespace elvor {

class ElvorError;

// Shows a failure of a device or of the user's input in the error box of the prompter.
void showError(const ElvorError &error);

} // namespace elvor
