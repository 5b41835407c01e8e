/*
 * Asks the question as a warning prompt; true only when the user picks OK.
 */
#include "link/PrompterConfirm.h"

#include "base/Prompter.h"

namespace elvor {

bool PrompterConfirm::confirm(const QString &question)
{
    return prompter().ask(Prompter::Icon::Warning, question, Prompter::Buttons::OkCancel) == Prompter::Answer::Ok;
}

} // namespace elvor
