/*
 * Reopens the link from the saved port settings; a local guard's destructor refreshes the main
 * window's hints, when one is set, on return or a passing error.
 */
#include "app/ui/AppContext.h"

#include "base/Settings.h"
#include "app/ui/TFMain99.h"
#include "link/PortSetup.h"

namespace elvor {

QString AppContext::applyPortSettings()
{
    struct Refresh {
        TFMain99 *window;
        ~Refresh()
        {
            if (window)
                window->updateHintDisplay();
        }
    } refresh{mainWindow};
    return ApplyPortSettings(settings, link);
}

} // namespace elvor
