#pragma once

#include "link/LinkInterfaces.h"

namespace elvor {

// The confirmation a write asks for (device return code 10), as a warning with OK and Cancel
// through the prompt interface.
class PrompterConfirm final : public ConfirmPrompt {
public:
    bool confirm(const QString &question) override;
};

} // namespace elvor
