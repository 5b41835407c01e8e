/*
 * Resolves the program's folders from three sources in turn: test overrides, the ELVOR_HOME
 * environment variable, then QStandardPaths. The overrides live in one function-local static
 * shared by the setters and every lookup. Nothing is cached, so a change takes effect on the next
 * call. The data and documents folders come back with one trailing '/', or empty when their base
 * is empty.
 */
#include "base/Folders.h"

#include "base/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace elvor {
namespace {

struct Overrides {
    QString appDataBase;
    QString documentsBase;
    QString programFolder;
};

Overrides &overrides()
{
    // A function-local static is constructed on the first call.
    static Overrides o;
    return o;
}

QString withSlash(const QString &folder)
{
    // An empty folder stays empty instead of becoming "/", the filesystem root.
    if (folder.isEmpty())
        return folder;
    // cleanPath removes doubled and trailing separators, so "/home/u//docs/" becomes
    // "/home/u/docs" and then gets one '/'; the root "/" keeps its single slash.
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

QString base(const QString &overridden, QStandardPaths::StandardLocation location)
{
    if (!overridden.isEmpty())
        return overridden;
    // ELVOR_HOME serves both folders, so under it QVS820/ and ELVOR/ sit side by side.
    const QString home = qEnvironmentVariable("ELVOR_HOME");
    if (!home.isEmpty())
        return home;
    return QStandardPaths::writableLocation(location);
}

QString under(const QString &base, const QString &name)
{
    // An empty base gives an empty path, which ensureFolder() then refuses.
    return base.isEmpty() ? QString() : withSlash(base) + name + QLatin1Char('/');
}

} // namespace

void ensureFolder(const QString &folder)
{
    // On Windows both parents always exist; elsewhere ~/Documents or ~/.local/share may not
    // exist yet on a fresh account, so the parents are created too.
    if (!folder.isEmpty() && (QFileInfo(folder).isDir() || QDir().mkpath(folder)))
        return;
    throw InputError(QDir::toNativeSeparators(folder) + QStringLiteral("  Not Exists"));
}

QString AppDataFolder()
{
    return under(base(overrides().appDataBase, QStandardPaths::GenericDataLocation), QStringLiteral("QVS820"));
}

QString DocumentsFolder()
{
    return under(base(overrides().documentsBase, QStandardPaths::DocumentsLocation), QStringLiteral("ELVOR"));
}

void EnsureFolders()
{
    ensureFolder(DocumentsFolder());
    ensureFolder(AppDataFolder());
}

QString settingsFilePath()
{
    return AppDataFolder() + QStringLiteral("QVS82002.set");
}

QString programFolder()
{
    if (!overrides().programFolder.isEmpty())
        return withSlash(overrides().programFolder);
    // applicationDirPath() needs a QCoreApplication; before one exists, the current working
    // directory is used instead.
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

void setFolderRoots(const QString &appDataBase, const QString &documentsBase)
{
    overrides().appDataBase = appDataBase;
    overrides().documentsBase = documentsBase;
}

void setProgramFolder(const QString &folder)
{
    overrides().programFolder = folder;
}

} // namespace elvor
