#pragma once

#include <QString>

namespace elvor {

// The file name of a block's table, made from a name the device (or the user) gave the block.
// The name is a plain file name inside the table directory, whatever the device sends:
// - every folder separator ("/", "\"), drive colon, the characters file systems refuse
//   (* ? " < > |) and control characters become "_";
// - blanks at both ends are dropped, and dots and blanks at the end too (Windows drops them
//   silently, which would name another file); a name starting with a dot gets "_" in front,
//   so "." and ".." (and hidden files) cannot result;
// - a name that Windows reserves for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9,
//   also with an extension) gets "_" in front;
// - at most 120 characters before the extension;
// - an empty result becomes "blok" followed by the block number (1 to 4).
// The extension ".dbf" is added unless the name already ends in it (any letter case).
QString archiveFileNameFor(const QString &name, int block);

} // namespace elvor
