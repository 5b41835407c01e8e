#pragma once

#include <QString>

namespace elvor {

class DeviceCommands;
class Prompter;
struct DeviceStateImage;
struct Settings;

// The file name offered for a device's parameters: its serial as a file name (serialFileStem) +
// ".e20".
QString parameterFileNameFor(const QString &serial);

// A chosen name without an extension gets ".e20".
QString withParameterSuffix(const QString &path);

// The state dump of the connected device into the image, then the file. Errors pass on; when
// the dump fails no file is written.
void saveParameters(DeviceCommands &commands, DeviceStateImage &image, const QString &path);

// The menu command "Uložit parametry...": the save dialog in the folder of the last parameter
// file with the device's serial as the name, the dump, the file and the information message.
// Errors are shown through the prompter. Returns the path written, or an empty text when the
// user cancelled or an error was shown. The chosen path becomes the last parameter file path.
QString saveParametersCommand(DeviceCommands &commands, Settings &settings, Prompter &prompter,
                              DeviceStateImage &image);

// Texts and filters of the two file dialogs.
QString saveDialogTitle();
QString saveDialogFilter();
QString openDialogTitle();
QString openDialogFilter();

} // namespace elvor
