#pragma once

#include <QString>
#include <QUrl>

namespace elvor {

// The program's help: the file named by the language file (`LanguageHelp`/`Help`), looked for
// beside the program; only its file name counts, and only a help document (CHM, HTML, PDF) is
// handed on. The menu item "O&bsah..." opens it at its start; a help button opens it at the
// help context of its window (the window's context number, or its name where it has none).
//
// An HTML help file takes the context as the anchor of the page ("…/QVS82002.html#1210"). The
// system's handler cannot be told a topic inside a CHM or PDF file, so those open at their
// start whatever the context.
//
// Empty when no such file is installed.
QUrl helpDocumentUrl(const QString &context = {});

// Opens the help through prompter().openDocument(); says so in a message when no help file is
// installed or nothing could open it. Returns true when the help was opened.
bool showHelp(const QString &context = {});

} // namespace elvor
