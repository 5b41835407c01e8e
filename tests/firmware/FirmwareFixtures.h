#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace elvor {

// An image of `size` bytes with the header at offset 188: family, variant, an unused byte and
// the option byte. The bytes around it vary, so a block sent twice or out of order shows.
inline QByteArray makeImage(qsizetype size, char family, char variant = ' ', quint8 optionByte = 0)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    if (size >= 192) {
        b[188] = family;
        b[189] = variant;
        b[190] = 0;
        b[191] = char(optionByte);
    }
    return b;
}

// Writes bytes as the file `name` in dir and gives its path.
inline QString writeImage(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", name);
    return path;
}

} // namespace elvor
