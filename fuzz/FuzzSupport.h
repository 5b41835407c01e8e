#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: a broken promise aborts (libFuzzer then keeps the input as a
// crash), and readers that take a path get the input through a file in a temporary folder.
namespace fuzzing {

inline void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// A file of the given name in a temporary folder that lives as long as the process.
inline QString scratchFile(const char *name)
{
    static const QTemporaryDir dir;
    require(dir.isValid(), "no temporary folder");
    return dir.filePath(QString::fromLatin1(name));
}

inline void writeFile(const QString &path, const char *data, qint64 size)
{
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data, size) == size,
            "a file cannot be written");
}

} // namespace fuzzing
