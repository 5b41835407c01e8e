/*
 * Turns the Main/Language setting into a file beside the program and loads it into
 * currentLanguage(). languageFileName strips any folder part, languageFilePath and loadLanguage
 * build on it, and changeLanguage compares file names and loads the new file before it touches the
 * setting, so a load that throws leaves the settings as they were.
 */
#include "base/Language.h"

#include "base/Folders.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"

namespace elvor {

// Keeps what follows the last '/', '\\' or ':' of the trimmed setting. For example,
// "C:\\lang\\english.lang" has its last separator at index 7, so the result is "english.lang"; a
// text without separators keeps cut at -1 and stays whole.
QString languageFileName(const QString &setting)
{
    const QString trimmed = setting.trimmed();
    qsizetype cut = -1;
    for (QChar sep : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        cut = std::max(cut, trimmed.lastIndexOf(sep));
    const QString name = trimmed.mid(cut + 1);
    // "." and ".." would name a folder, not a file.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QString languageFilePath(const QString &setting)
{
    const QString name = languageFileName(setting);
    return name.isEmpty() ? QString() : programFolder() + name;
}

void loadLanguage(const QString &setting)
{
    const QString path = languageFilePath(setting);
    // A setting that names no file clears the current language instead of loading anything.
    if (path.isEmpty()) {
        currentLanguage().clear();
        return;
    }
    currentLanguage().load(path);
}

QString helpFileName()
{
    return registeredText(QStringLiteral("LanguageHelp"), QStringLiteral("Help"));
}

LanguageChange changeLanguage(Settings &settings, const QString &pickedFile)
{
    const QString name = languageFileName(pickedFile);
    // Only file names are compared, so "lang/czech.lang" against the setting "czech.lang" counts
    // as no change, and an empty pick changes nothing.
    if (name.isEmpty() || name == languageFileName(settings.Main.Language))
        return {};
    loadLanguage(name);   // throws before anything changes when the file cannot be read
    settings.Main.Language = name;
    return {true, registeredText(QStringLiteral("Main"), QStringLiteral("StrZmenaJazyka"))};
}

} // namespace elvor
