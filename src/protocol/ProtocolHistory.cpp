/*
 * Keeps the combo-box history lists as line files in the application data folder. historyPath
 * picks the file and readHistory decodes it from the code page, dropping blank lines. addToHistory
 * re-reads the file, appends one new entry and rewrites the whole file.
 */
#include "protocol/ProtocolHistory.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/Folders.h"

#include <QFile>
#include <QSaveFile>

namespace elvor {

QString historyPath(HistoryKind kind)
{
    switch (kind) {
    case HistoryKind::Customers: return AppDataFolder() + QStringLiteral("Zakaznici.dat");
    case HistoryKind::Etalons: return AppDataFolder() + QStringLiteral("Etalony.dat");
    case HistoryKind::Locations: return AppDataFolder() + QStringLiteral("Umisteni.dat");
    case HistoryKind::Metrologists: return AppDataFolder() + QStringLiteral("Metrolog.dat");
    }
    // Reached only for a value outside the four enumerators; the caller then gets an empty path.
    return QString();
}

QStringList readHistory(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Splitting on LF and trimming also strips the CR that addToHistory writes, so its CRLF lines
    // read back clean.
    for (QString line : decodeCodePage(f.readAll()).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

QStringList addToHistory(const QString &path, const QString &text)
{
    QStringList list = readHistory(path);
    QString entry = text;
    // Line breaks become spaces, so "a\r\nb" is stored as "a  b" and is compared in that form for
    // duplicates.
    entry.replace(QLatin1Char('\r'), QLatin1Char(' '));
    entry.replace(QLatin1Char('\n'), QLatin1Char(' '));
    entry = entry.trimmed();
    if (entry.isEmpty() || list.contains(entry))
        return list;
    list << entry;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw InputError(path + QStringLiteral(": ") + f.errorString());
    f.write(encodeCodePage(list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!f.commit())
        throw InputError(path + QStringLiteral(": ") + f.errorString());
    return list;
}

} // namespace elvor
