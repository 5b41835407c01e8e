#pragma once

#include <QString>

namespace elvor {

struct Settings;
class DeviceLink;
class DeviceCommands;
class TFMain99;
class TDMonitor;
class TFProgress;
class CollectionController;

// What the windows of the program share: the settings record, the one link to the bus and its
// command layer, and the windows that live as long as the program. Dialogs receive it from the
// menu wiring and reach the device only through `commands`.
struct AppContext {
    Settings &settings;
    DeviceLink &link;
    DeviceCommands &commands;
    TFMain99 *mainWindow = nullptr;
    TDMonitor *monitor = nullptr;
    TFProgress *progress = nullptr;
    CollectionController *collection = nullptr;

    // Copies the saved communication settings into the link and reopens the port (see
    // ApplyPortSettings), then shows the new link state on the main window's status line, also
    // when opening failed. Returns what the user must be told (a saved port that was missing);
    // failures pass on.
    QString applyPortSettings();
};

} // namespace elvor
