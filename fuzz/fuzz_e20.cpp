// The device parameter file reader (".e20"): the input is the file. Besides not crashing it must
// keep two promises:
// - after an error the image is as it was (written out, it gives the same file as before);
// - what it read is stable: writing the image, reading that file and writing again gives the
//   same file twice.

#include "base/Errors.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace elvor;

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_e20: %s\n", what);
        std::abort();
    }
}

const QTemporaryDir &folder()
{
    static const QTemporaryDir dir;
    require(dir.isValid(), "no temporary folder");
    return dir;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
            "the input cannot be stored");
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    require(f.open(QIODevice::ReadOnly), "a written file cannot be read");
    return f.readAll();
}

// The file the writer makes of an image, in a fresh file (the writer keeps keys of an old one).
QByteArray written(const DeviceStateImage &image)
{
    const QString path = folder().filePath(QStringLiteral("written.e20"));
    QFile::remove(path);
    WriteParameterFile(image, path);
    return readBytes(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray untouched = written(DeviceStateImage());
    const QString input = folder().filePath(QStringLiteral("input.e20"));
    writeBytes(input, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    DeviceStateImage image;
    try {
        ReadParameterFile(image, input);
    } catch (const ElvorError &) {
        require(written(image) == untouched, "a failed read changed the image");
        return 0;
    }
    const QByteArray first = written(image);
    const QString again = folder().filePath(QStringLiteral("again.e20"));
    writeBytes(again, first);
    DeviceStateImage second;
    try {
        ReadParameterFile(second, again);
    } catch (const ElvorError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        require(false, "the file the writer made cannot be read");
    }
    require(written(second) == first, "writing what was read does not give the same file");
    return 0;
}
