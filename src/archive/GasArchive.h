#pragma once

#include "model/GasRecord.h"

#include <QString>
#include <functional>
#include <optional>

namespace elvor {

class DeviceCommands;
class Prompter;
struct Settings;

// The device's list of past gas parameter settings, copied into a dBASE table on the PC and
// appended to an archive table of the user's choice. Every table of one archive holds the
// changes of one compressibility method: the names of its fields say which.
namespace GasArchive {

constexpr char TemporaryName[] = "tempap.dbf";
constexpr char DefaultArchiveName[] = "tempPLYN.dbf";

// What the device list brought.
struct DeviceList {
    QString methodName;
    int method = 1;          // of the first record; 1 when the list is empty
    PkTime time = 0;         // of the first record
    int count = 0;           // the list length the first record gives
    qsizetype rows = 0;      // rows written to the temporary table
};

// Creates an empty change table with the fields of the method, replacing a table of that name.
void createTable(const QString &path, int method);
// The method of an existing table, from its field names.
int tableMethod(const QString &path);
// The 10 texts of every row, in storage order (for showing a table and for tests).
QList<QStringList> tableRows(const QString &path);

// Reads the method name (text 14/0x01000000); nullopt when the device cannot be reached or
// refuses, the dialog's cue to show the archive file offline.
std::optional<QString> readMethodName(DeviceCommands &commands);
// Reads the change list into a new temporary table at `temporaryPath` (made with the method
// `deviceMethod`, the one the application uses) and returns what the list said. Link and device
// errors pass on; the table then holds the rows written so far.
DeviceList readList(DeviceCommands &commands, const QString &temporaryPath, int deviceMethod);
// The device's method without reading the list: byte 37 of the current record.
int readDeviceMethod(DeviceCommands &commands);

// What to do with an archive table that already exists and fits.
enum class ExistingTable { Append, Replace, Cancel };

// Appends every row of the temporary table to `archivePath`. A new file is created with the
// fields of `deviceMethod`. An existing one of another method is refused with its name and
// "je pro jinou kompresibilitu - vyberte jiný soubor."; for one of the same method `ask`
// decides; Cancel throws "Data nebyly uloženy". Returns the number of rows appended.
qsizetype save(const QString &temporaryPath, const QString &archivePath, int deviceMethod,
               const std::function<ExistingTable()> &ask);

// The archive table the dialog shows: the file the settings name when it exists and is not the
// default one; otherwise the setting goes back to `documentsFolder` + "tempPLYN.dbf", which is
// made anew with the fields of `method`. Returns the path.
QString openArchiveTable(Settings &settings, const QString &documentsFolder, int method);

// The dialog's save: asks for the file (nothing happens when the user cancels), asks whether to
// append to an existing one, saves, and makes the chosen file the setting. Refusals come as
// InputError. Returns the chosen path, or an empty text when nothing was saved.
QString saveInteractive(Prompter &prompter, Settings &settings, const QString &temporaryPath, int deviceMethod);

// The dialog's erase: "Jste si jist..." (Yes goes on), then "Opravdu staré záznamy
// nepotřebujete?", whose No empties the device's list: the second question is put so that the
// quick Yes of a user who clicks through keeps the records. True when the list was emptied.
bool eraseInteractive(Prompter &prompter, DeviceCommands &commands);

// The two erase questions and the message texts of the dialog.
QString eraseQuestion();        // "Jste si jist, že chcete vymazat..." + CR LF + "o změnách..."
QString eraseSecondQuestion();  // "Opravdu staré záznamy nepotřebujete?"
QString appendQuestion();       // "Soubor  záznamy  již  obsahuje." + CR LF + "Připojit seznam..."
QString offlineMessage();       // "Chyba komunikace. Nastaven režim offline prohlížení"
// Writes 0 bytes to 14/0x01000000: the device empties its list.
void eraseDeviceList(DeviceCommands &commands);

} // namespace GasArchive

} // namespace elvor
