/*
 * Turns a block name from the device into a file name. reduce replaces refused characters with
 * "_", trims blanks and dots from both ends, and cuts the result to 100 characters. It then
 * prefixes "_" to a name reserved for a device. plainTableFileName falls back to the reduced
 * fallback and then to "archiv", and blockTablePath adds ".dbf" and the folder.
 */
#include "archive/TableFileName.h"

#include <QDir>
#include <QRegularExpression>

namespace elvor {

namespace {

constexpr int MaxFileNameLength = 100;

QString reduce(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool refused = u < 0x20 || u == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c)
            || c.category() == QChar::Other_Format || c.category() == QChar::Other_Surrogate;
        out.append(refused ? QChar(u'_') : c);
    }
    qsizetype from = 0, to = out.size();
    while (from < to && (out.at(from).isSpace() || out.at(from) == u'.'))
        ++from;
    while (to > from && (out.at(to - 1).isSpace() || out.at(to - 1) == u'.'))
        --to;
    out = out.mid(from, to - from);
    // Cutting can leave a blank or a dot at the end, so these are trimmed again.
    if (out.size() > MaxFileNameLength) {
        out.truncate(MaxFileNameLength);
        while (!out.isEmpty() && (out.back().isSpace() || out.back() == u'.'))
            out.chop(1);
    }
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Checked after trimming, so " con.txt." becomes "con.txt" and then "_con.txt".
    if (reserved.match(out).hasMatch())
        out.prepend(u'_');
    return out;
}

} // namespace

QString plainTableFileName(const QString &name, const QString &fallback)
{
    QString out = reduce(name);
    if (out.isEmpty())
        out = reduce(fallback);
    if (out.isEmpty())
        out = QStringLiteral("archiv");
    return out;
}

QString blockTablePath(const QString &folder, const QString &blockName, int block)
{
    // Block 0 falls back to "blok1", block 3 to "blok4".
    return QDir(folder).filePath(plainTableFileName(blockName, QStringLiteral("blok%1").arg(block + 1)) + QStringLiteral(".dbf"));
}

} // namespace elvor
