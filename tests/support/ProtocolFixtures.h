#pragma once

#include <QFile>
#include <QLatin1String>
#include <QString>
#include <QTemporaryDir>

// The example protocol pairs (".pat" and ".dat" of one name) copied into a test's own folder and
// made writable, so that a test may change them. Returns the path of the copy with the extension
// asked for.
inline QString copyProtocolPair(const QTemporaryDir &dir, const char *base, const char *extension = ".dat")
{
    for (const char *ext : {".pat", ".dat"}) {
        const QString from = QStringLiteral(ELVOR_TEST_DATA "/protocol/") + QLatin1String(base) + QLatin1String(ext);
        const QString to = dir.filePath(QLatin1String(base) + QLatin1String(ext));
        QFile::remove(to);
        if (!QFile::copy(from, to))
            qFatal("cannot copy %s", qPrintable(from));
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return dir.filePath(QLatin1String(base) + QLatin1String(extension));
}
