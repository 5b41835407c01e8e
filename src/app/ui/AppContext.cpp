#include "app/ui/AppContext.h"

#include "base/Settings.h"
#include "app/ui/TFMain99.h"
#include "link/PortSetup.h"

namespace elvor {

void AppContext::applyPortSettings()
{
    struct Refresh {
        TFMain99 *window;
        ~Refresh()
        {
            if (window)
                window->updateHintDisplay();
        }
    } refresh{mainWindow};
    ApplyPortSettings(settings, link);
}

} // namespace elvor
