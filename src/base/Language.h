#pragma once

#include <QString>

namespace elvor {

struct Settings;

// Language files lie in the program's folder (programFolder()); the setting Main/Language names
// one of them. Only the file-name part of the setting counts, so a setting with a folder (or
// one written on Windows with backslashes) still opens the file beside the program.
QString languageFileName(const QString &setting);
// programFolder() + languageFileName(setting); empty when the setting names no file.
QString languageFilePath(const QString &setting);

// Loads the language file named by the setting into currentLanguage(), replacing its texts:
// captions and hints of the windows created from now on, the link and system messages
// (`LangStr`, `IDCasy`), the help file name (`LanguageHelp`) and the platform texts
// (`ResourceConsts`). A missing file leaves every text at its default. A file that exists but
// cannot be read raises InputError and keeps the texts in force.
void loadLanguage(const QString &setting);

// The help file named by the language file (`LanguageHelp`/`Help`, default "QVS82002.chm").
QString helpFileName();

// The language change of the main window's menu: pickedFile is the file the user chose.
// - The same file name as the current setting: nothing changes, no message (changed false).
// - Another name: the new file's texts are loaded (windows open already keep theirs), the
//   setting becomes the new file name, and message holds the note the user must see, in the
//   new language. If the new file cannot be read, InputError is raised and nothing changes.
struct LanguageChange {
    bool changed = false;
    QString message;
};
LanguageChange changeLanguage(Settings &settings, const QString &pickedFile);

} // namespace elvor
