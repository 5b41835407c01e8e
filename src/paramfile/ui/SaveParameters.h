#pragma once

class QWidget;

namespace elvor {

class DeviceCommands;
struct Settings;

// The menu item "Uložit parametry...": the save dialog (offered name: the device's serial +
// ".e20" in the folder of the last parameter file), the state dump of the device, the file and
// the information message. Errors are shown in a message box; no file is written when the dump
// fails.
void saveParametersInteractive(DeviceCommands &commands, Settings &settings, QWidget *parent);

} // namespace elvor
