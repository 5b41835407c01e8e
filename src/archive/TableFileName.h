#pragma once

#include <QString>

namespace elvor {

// Block names come from the device and become the names of table files. This reduces any text
// to a plain file name that stays inside the table folder and that every file system takes:
// - control characters and / \ : * ? " < > | become "_";
// - blanks and dots at either end are dropped (no "..", no hidden file, no name Windows
//   silently shortens);
// - a name Windows reserves for a device (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, also
//   followed by an extension) gets a leading "_";
// - at most 100 characters;
// - a name left empty becomes `fallback` (itself reduced the same way, "archiv" when that is
//   empty too).
// The extension is not added.
QString plainTableFileName(const QString &name, const QString &fallback);

// The table of a block inside a folder: folder + "/" + the plain name + ".dbf". The fallback
// name of block b (0 to 3) is "blok<b+1>".
QString blockTablePath(const QString &folder, const QString &blockName, int block);

} // namespace elvor
