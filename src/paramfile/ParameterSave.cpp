/*
 * Saves the connected device's parameters to a parameter file. The command reads the device's
 * identity to offer a name built from its serial, in the folder of the last parameter file, and
 * asks the user for a path. It then dumps the device's state into the image and writes the file.
 * Dialog texts come from the SetParamELVOR section registered here, and an error at any step is
 * shown to the user rather than passed on.
 */
#include "paramfile/ParameterSave.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "base/Errors.h"
#include "model/DeviceIdentity.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterFile.h"
#include "paramfile/StateDump.h"
#include "device/IdentityReader.h"

#include <QDir>
#include <QFileInfo>

namespace elvor {

namespace {

const TextRegistration texts{
    {"Main", "KonfiguraceUlozenaDoSouboru", "Konfigurace ELVORu je načtena a uložena do souboru"},
    {"SetParamELVOR", "SaveTitle", "Uložit parametry nastavení ELVORu"},
    {"SetParamELVOR", "SaveFilter", "Nastavení Elvor 20 *.e20|*.e20"},
    {"SetParamELVOR", "OpenTitle", "Nastavit parametry nastavení ELVORu uložené v souboru"},
    {"SetParamELVOR", "OpenFilter", "Nastavení ELVORu  *.e20|*.e20"},
};

QString setParamText(const char *key)
{
    return registeredText(QStringLiteral("SetParamELVOR"), QLatin1String(key));
}

} // namespace

QString saveDialogTitle() { return setParamText("SaveTitle"); }
QString saveDialogFilter() { return setParamText("SaveFilter"); }
QString openDialogTitle() { return setParamText("OpenTitle"); }
QString openDialogFilter() { return setParamText("OpenFilter"); }

QString parameterFileNameFor(const QString &serial)
{
    return serialFileStem(serial) + QLatin1Char('.') + QLatin1String(ParameterFileSuffix);
}

QString withParameterSuffix(const QString &path)
{
    // Only a name with no extension gets the suffix: "dev" becomes "dev.e20", while "dev.txt" is
    // kept as it is.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + QLatin1String(ParameterFileSuffix) : path;
}

void saveParameters(DeviceCommands &commands, DeviceStateImage &image, const QString &path)
{
    // The dump runs first, so a failing read throws before WriteParameterFile is reached and no
    // file is created.
    StateDump(commands, image);
    WriteParameterFile(image, path);
}

QString saveParametersCommand(DeviceCommands &commands, Settings &settings, Prompter &prompter, DeviceStateImage &image)
{
    try {
        const DeviceIdentity id = readDeviceIdentity(commands);
        // absolutePath of the last stored file path gives the folder that holds it.
        const QString folder = QFileInfo(settings.AdresarHW.Adresar).absolutePath();
        const QString offered = QDir(folder).filePath(parameterFileNameFor(id.serial));
        QString path = prompter.saveFileName(saveDialogTitle(), offered, saveDialogFilter());
        // A cancelled dialog gives an empty path, and then nothing is stored or written.
        if (path.isEmpty())
            return {};
        path = withParameterSuffix(path);
        // The path is stored before the dump, so it remains the last path even when the save then
        // fails.
        settings.AdresarHW.Adresar = path;
        saveParameters(commands, image, path);
        prompter.message(Prompter::Icon::Information,
                         registeredText(QStringLiteral("Main"), QStringLiteral("KonfiguraceUlozenaDoSouboru"))
                             + QStringLiteral("\r\n") + path);
        return path;
    } catch (const ElvorError &e) {
        prompter.message(Prompter::Icon::Error, e.message());
        return {};
    }
}

} // namespace elvor
