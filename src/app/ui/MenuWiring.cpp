#include "app/ui/MenuWiring.h"

#include "app/ui/AppContext.h"
#include "app/ui/TDMonitor.h"
#include "app/ui/TFMain99.h"

namespace elvor {

// One line per menu item: window.setMenuHandler("ObjectName", [&] { ... });
// Items without a line tell the user that the function is not available yet. The main window
// serves some items itself (data collection switches, processor load, language, help); a line
// here replaces its own handling.
void wireMenus(TFMain99 &window, AppContext &context)
{
    // "Testy"
    window.setMenuHandler(QStringLiteral("Monitorkomunikace1"), [&context] {
        if (!context.monitor)
            return;
        context.monitor->show();
        context.monitor->raise();
        context.monitor->activateWindow();
    });
}

} // namespace elvor
