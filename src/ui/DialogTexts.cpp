/*
 * Passes only the error's message to the prompter's error box, without a title.
 */
#include "ui/DialogTexts.h"

#include "base/Prompter.h"
#include "base/Errors.h"

namespace elvor {

void showError(const ElvorError &error)
{
    prompter().message(Prompter::Icon::Error, error.message());
}

} // namespace elvor
