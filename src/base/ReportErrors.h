#pragma once

#include <functional>

namespace elvor {

// Runs a user command and shows any failure it raises in an error box (through prompter()):
// the one place where a window's event handler turns exceptions into messages, so that none
// escapes into the toolkit's event loop. Returns false when the action failed.
bool runReportingErrors(const std::function<void()> &action);

} // namespace elvor
