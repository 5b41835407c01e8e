// The device parameter file reader (".e20"): the input is the file. Besides not crashing it must
// keep two promises:
// - after an error the image is as it was (written out, it gives the same file as before);
// - what it read is stable: writing the image, reading that file and writing again gives the
//   same file twice.

#include "FuzzSupport.h"

#include "base/Errors.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterFile.h"

using namespace elvor;
using fuzzing::require;

namespace {

// The file the writer makes of an image, in a fresh file (the writer keeps keys of an old one).
QByteArray written(const DeviceStateImage &image)
{
    const QString path = fuzzing::scratchFile("written.e20");
    QFile::remove(path);
    WriteParameterFile(image, path);
    QFile f(path);
    require(f.open(QIODevice::ReadOnly), "a written file cannot be read");
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QByteArray untouched = written(DeviceStateImage());
    const QString input = fuzzing::scratchFile("input.e20");
    fuzzing::writeFile(input, reinterpret_cast<const char *>(data), qint64(size));

    DeviceStateImage image;
    try {
        ReadParameterFile(image, input);
    } catch (const ElvorError &) {
        require(written(image) == untouched, "a failed read changed the image");
        return 0;
    }
    const QByteArray first = written(image);
    const QString again = fuzzing::scratchFile("again.e20");
    fuzzing::writeFile(again, first.constData(), first.size());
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
