/*
 * Finds the help file named by the current language beside the program and opens it through the
 * prompter. helpDocumentUrl() checks that the file is a help document and adds the context as a
 * fragment for HTML only. showHelp() builds on it and reports either a missing file or a failed
 * open in a message that shows the file's native path.
 */
#include "base/Help.h"

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace elvor {

namespace {

// The keys and default texts of the two messages in section Main; text() below looks them up by
// key.
const TextRegistration kTexts{
    {"Main", "StrNapovedaNenalezena", "Soubor nápovědy nebyl nalezen:"},
    {"Main", "StrNapovedaNelzeOtevrit", "Soubor nápovědy nelze otevřít:"},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("Main"), QLatin1String(key));
}

// Where the help file should be: beside the program, under the file name the language names.
QFileInfo helpFile()
{
    return QFileInfo(programFolder() + languageFileName(helpFileName()));
}

bool isHelpDocument(const QFileInfo &file)
{
    static const QStringList suffixes = {QStringLiteral("chm"), QStringLiteral("htm"), QStringLiteral("html"),
                                         QStringLiteral("pdf")};
    // The suffix test ignores case, and isFile() refuses a folder or a missing file of that name.
    // An empty file name, as when the language names no help file, fails first.
    return !file.fileName().isEmpty() && suffixes.contains(file.suffix().toLower()) && file.isFile();
}

} // namespace

QUrl helpDocumentUrl(const QString &context)
{
    const QFileInfo file = helpFile();
    if (!isHelpDocument(file))
        return {};
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    const QString suffix = file.suffix().toLower();
    // Only HTML takes an anchor, so a context given for CHM or PDF is dropped without notice.
    if (!context.isEmpty() && (suffix == QLatin1String("htm") || suffix == QLatin1String("html")))
        url.setFragment(context);
    return url;
}

bool showHelp(const QString &context)
{
    const QUrl url = helpDocumentUrl(context);
    const QString where = QDir::toNativeSeparators(helpFile().absoluteFilePath());
    if (url.isEmpty()) {
        prompter().message(Prompter::Icon::Information,
                           text("StrNapovedaNenalezena") + QLatin1Char('\n') + where);
        return false;
    }
    // A file that exists but that no handler opens gets a warning, not the information message
    // used for a missing file.
    if (!prompter().openDocument(url)) {
        prompter().message(Prompter::Icon::Warning,
                           text("StrNapovedaNelzeOtevrit") + QLatin1Char('\n') + where);
        return false;
    }
    return true;
}

} // namespace elvor
