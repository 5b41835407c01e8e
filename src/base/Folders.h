#pragma once

#include <QString>

namespace elvor {

// The program's folders. Both paths end with a '/' (Qt's separator on every platform).
//
// - AppDataFolder(): the per-user application data folder + "QVS820/", home of the settings
//   file (on Linux ~/.local/share/QVS820/).
// - DocumentsFolder(): the user's documents folder + "ELVOR/", the default place of every data
//   file (parameter files, tables, firmware images, exports). Empty when the platform names no
//   documents folder.
//
// The bases come, in this order, from setFolderRoots() (tests), from the environment variable
// ELVOR_HOME (both folders under it: scripted runs and end-to-end tests that must not touch the
// real home), or from the platform (QStandardPaths).
QString AppDataFolder();
QString DocumentsFolder();

// Makes sure both folders exist, documents first, creating missing parents as well. A folder
// that is empty or cannot be created raises InputError with its path followed by "  Not Exists".
void EnsureFolders();
// The same rule for one folder.
void ensureFolder(const QString &folder);

// The settings file: AppDataFolder() + "QVS82002.set".
QString settingsFilePath();

// The program's own folder, where the language files lie (with a trailing '/'): the folder of
// the executable, or the one set by setProgramFolder().
QString programFolder();

// Overrides for tests and tools; an empty text returns to the default.
void setFolderRoots(const QString &appDataBase, const QString &documentsBase);
void setProgramFolder(const QString &folder);

} // namespace elvor
