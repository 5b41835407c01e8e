#include "paramfile/ui/SaveParameters.h"

#include "base/Prompter.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterSave.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace elvor {

void saveParametersInteractive(DeviceCommands &commands, Settings &settings, QWidget *parent)
{
    Q_UNUSED(parent);
    // The dump takes a few dozen transactions: the wait cursor shows the program is busy.
    struct WaitCursor {
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    };
    WaitCursor wait;
    saveParametersCommand(commands, settings, prompter(), deviceStateImage());
}

} // namespace elvor
