/*
 * Runs an action and shows an ElvorError's message() or another std::exception's what() in an
 * error box. Exceptions of any other type pass on uncaught.
 */
#include "base/ReportErrors.h"

#include "base/Prompter.h"
#include "base/Errors.h"

namespace elvor {

bool runReportingErrors(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const ElvorError &e) {
        prompter().message(Prompter::Icon::Error, e.message());
    } catch (const std::exception &e) {
        prompter().message(Prompter::Icon::Error, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace elvor
