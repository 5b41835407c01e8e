#pragma once

#include <QString>
#include <QStringList>

namespace elvor {

// The history lists of the protocol header's combo boxes: one entry per line in a text file
// (code page 1250) - customers "Zakaznici.dat", etalons "Etalony.dat", locations
// "Umisteni.dat", metrologists "Metrolog.dat". They are kept in the per-user application data
// folder, which the program can always write (the program's own folder often is not).
enum class HistoryKind { Customers, Etalons, Locations, Metrologists };

QString historyPath(HistoryKind kind);
// The entries of the file; empty when it does not exist.
QStringList readHistory(const QString &path);
// Adds the text (trimmed, on one line) when it is not empty and not yet listed, and writes the
// file atomically. Returns the list. Throws InputError when the file cannot be written.
QStringList addToHistory(const QString &path, const QString &text);

} // namespace elvor
