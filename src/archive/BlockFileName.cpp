/*
 * Turns a name the device or user gave a block into a plain file name inside the table directory.
 * It drops a trailing ".dbf" and replaces refused characters with "_". It then trims the name,
 * strips trailing dots and blanks, puts "_" before a leading dot or a reserved device name, caps
 * the base at 120 characters, falls back to "blok" plus the block number, and finally appends
 * ".dbf".
 */
#include "archive/BlockFileName.h"

#include <QRegularExpression>

namespace elvor {

namespace {

constexpr int kMaxBaseLength = 120;

bool isRefused(QChar c)
{
    // Control characters below 0x20 and DEL are refused like the punctuation below.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return true;
    switch (c.unicode()) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return false;
    }
}

bool isReservedDeviceName(const QString &base)
{
    // The optional "\..*" group makes "nul.txt" or "COM3.dbf" match as well, in any letter case.
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(base).hasMatch();
}

} // namespace

QString archiveFileNameFor(const QString &name, int block)
{
    QString base = name;
    // The suffix is chopped first so the cleaning acts on the base alone and ".dbf" is added
    // exactly once; "Data.DBF" becomes "Data.dbf".
    if (base.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
        base.chop(4);
    for (QChar &c : base)
        if (isRefused(c))
            c = QLatin1Char('_');
    base = base.trimmed();
    while (!base.isEmpty() && (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char(' '))))
        base.chop(1);
    // Runs after trailing dots are chopped, so "." and ".." have already become empty (then "blok"
    // plus the number), while ".x" becomes "_.x".
    if (base.startsWith(QLatin1Char('.')) || isReservedDeviceName(base))
        base.prepend(QLatin1Char('_'));
    if (base.size() > kMaxBaseLength) {
        base.truncate(kMaxBaseLength);
        // Truncating can leave a new trailing dot or blank at position 120, so the chop is
        // repeated.
        while (!base.isEmpty() && (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char(' '))))
            base.chop(1);
    }
    if (base.isEmpty())
        base = QStringLiteral("blok%1").arg(block);
    return base + QStringLiteral(".dbf");
}

} // namespace elvor
