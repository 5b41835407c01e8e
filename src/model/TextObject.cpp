/*
 * Splits device text bytes into decoded lines and joins lines back into CR LF–terminated bytes,
 * using the given code page in both directions.
 */
#include "model/TextObject.h"

#include "base/CodePage.h"

namespace elvor {

TextObject TextObject::decode(const QByteArray &bytes, int codePage)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(decodeCodePage(bytes.mid(start, i - start), codePage));
        // A CR directly followed by LF is one break, so the LF does not end a second, empty line.
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // Only bytes after the last break make a final line, so a break at the very end adds no line.
    if (start < n)
        lines.append(decodeCodePage(bytes.mid(start), codePage));
    return TextObject(std::move(lines));
}

QByteArray TextObject::encode(int codePage) const
{
    QByteArray out;
    for (const QString &l : lines_)
        out += encodeCodePage(l, codePage) + "\r\n";
    return out;
}


} // namespace elvor
