/*
 * Calibrates the device's D/A outputs through command 17 and keeps their constants in a file.
 * DaRecord wraps the 28-byte output record in its newer or older layout and edits only the
 * constants and the force mark. DaCalibration forces one output to a point's constant while the
 * current is measured, writes constants corrected by daCorrect, and clears the mark again.
 * saveDaConstants and loadDaConstants move the newer records' constants between device and file.
 */
#include "calib/DaCalibration.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"
#include "model/Bytes.h"

#include <cmath>
#include <optional>

namespace elvor {

namespace {

const TextRegistration texts{
    {"LangStr", "DAKonstantaChybna", "Soubor %1: hodnota %2/%3 \"%4\" není číslo od 0 do 1."},
    {"LangStr", "DAKratkyZaznam", "Přijata neočekávaná délka záznamu výstupu (%1 B)."},
};

constexpr int RecordSize = 28;
constexpr int NewerMark = 24, NewerValue = 8;
constexpr int OlderMark = 23, OlderValue = 24;

QString text(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

bool notPresent(const DeviceError &e)
{
    // These two return codes mean "no such output" rather than a failure; readNewerOutput rethrows
    // every other device error.
    return e.returnCode() == 16 || e.returnCode() == 52;
}

QString sectionOf(int n)
{
    return QStringLiteral("DA%1").arg(n);
}

// The newer record of output n, or nothing when the device has no such output.
std::optional<QByteArray> readNewerOutput(DeviceCommands &commands, int n)
{
    try {
        return commands.readBlock(DaCommand, newerOutputSubcode(n));
    } catch (const DeviceError &e) {
        if (!notPresent(e))
            throw;
        return std::nullopt;
    }
}

} // namespace

DaRecord DaRecord::decode(const QByteArray &bytes, RecordForm form)
{
    // Any length but 28 is refused before the bytes are kept. Every later access, up to the float
    // at offset 24, then stays inside the record.
    if (bytes.size() != RecordSize)
        throw InputError(text("DAKratkyZaznam").arg(bytes.size()));
    DaRecord r;
    r.form_ = form;
    r.bytes_ = bytes;
    return r;
}

float DaRecord::constant4() const { return readF32(bytes_, 0); }
float DaRecord::constant20() const { return readF32(bytes_, 4); }

void DaRecord::setConstants(float c4, float c20)
{
    writeF32(bytes_, 0, c4);
    writeF32(bytes_, 4, c20);
}

bool DaRecord::forced() const
{
    return form_ == RecordForm::Newer ? (readU8(bytes_, NewerMark) & 0x80) != 0 : readU8(bytes_, OlderMark) != 0;
}

float DaRecord::forcedValue() const
{
    return readF32(bytes_, form_ == RecordForm::Newer ? NewerValue : OlderValue);
}

void DaRecord::force(float value)
{
    if (form_ == RecordForm::Newer) {
        writeF32(bytes_, NewerValue, value);
        writeU8(bytes_, NewerMark, quint8(readU8(bytes_, NewerMark) | 0x80));
    } else {
        writeF32(bytes_, OlderValue, value);
        writeU8(bytes_, OlderMark, 1);
    }
}

void DaRecord::release()
{
    if (form_ == RecordForm::Newer)
        writeU8(bytes_, NewerMark, quint8(readU8(bytes_, NewerMark) & 0x7F));
    else
        writeU8(bytes_, OlderMark, 0);
}

std::optional<DaConstants> daCorrect(double c4, double c20, double m4, double m20)
{
    // Equal constants would divide by zero in 16 / (c20 − c4); the second check guards the same
    // division after c4 is corrected.
    if (c20 == c4)
        return std::nullopt;
    // Each step moves a constant by the current error over the mA per unit of constant. With c4 =
    // 0.1, c20 = 0.9, and 4.2 mA and 19.8 mA measured, the rate is 16 / 0.8 = 20, so c4 becomes
    // 0.1 − 0.2 / 20 = 0.09. The span is then 0.81, and c20 becomes 0.9 + 0.2 / 19.75 ≈ 0.9101.
    const double c4n = (4 - m4) / (16 / (c20 - c4)) + c4;
    if (c20 == c4n)
        return std::nullopt;
    const double c20n = (20 - m20) / (16 / (c20 - c4n)) + c20;
    return DaConstants{float(c4n), float(c20n)};
}

DaCalibration::DaCalibration(DeviceCommands &commands, int output) : commands_(commands), output_(output) {}

DaCalibration::~DaCalibration()
{
    // A destructor must not throw, so any ElvorError from the release write stops here.
    try {
        release();
    } catch (const ElvorError &) {
        // The window is gone; the device keeps the mark until the next calibration releases it.
    }
}

void DaCalibration::read()
{
    QByteArray bytes;
    RecordForm form = RecordForm::Newer;
    try {
        bytes = commands_.readBlock(DaCommand, newerOutputSubcode(output_));
    } catch (const DeviceError &) {
        if (output_ != 0)
            throw;
        form = RecordForm::Older;
        bytes = commands_.readBlock(DaCommand, OlderOutputSubcode);
    }
    record_ = DaRecord::decode(bytes, form);
    // Set only after decoding succeeds, so a failed read leaves loaded_ false and the destructor
    // writes nothing.
    loaded_ = true;
}

void DaCalibration::write()
{
    commands_.writeBlock(DaCommand, daWriteSubcode(output_, record_.form()), record_.encode());
}

void DaCalibration::force(bool at20mA)
{
    record_.force(at20mA ? record_.constant20() : record_.constant4());
    write();
}

void DaCalibration::setConstants(float c4, float c20, bool at20mA)
{
    // The constants go out in a write with the mark cleared. force then writes a second time, so
    // the forced value is the new constant of the chosen point.
    record_.setConstants(c4, c20);
    record_.release();
    write();
    force(at20mA);
}

void DaCalibration::release()
{
    // No write happens when nothing was read or the output is not forced. A second call, or the
    // destructor's call after an explicit release, therefore does nothing.
    if (!loaded_ || !record_.forced())
        return;
    record_.release();
    write();
}

DaConstantsFile DaConstantsFile::read(const QString &path)
{
    const IniFile ini(path);
    const Locale &locale = Locale::current();
    DaConstantsFile f;
    for (int n = 0; n < DaOutputCount; ++n) {
        const QString section = sectionOf(n);
        float values[2];
        const char *keys[2] = {"i4mA", "i20mA"};
        const float defaults[2] = {0.1f, 0.9f};
        for (int k = 0; k < 2; ++k) {
            const QString key = QLatin1String(keys[k]);
            if (!ini.hasKey(section, key)) {
                values[k] = defaults[k];
                continue;
            }
            const QString raw = ini.readString(section, key);
            bool ok = false;
            const double v = locale.parseFloatAnySeparator(raw, &ok);
            // The negated range test also rejects NaN; the first bad value throws before any later
            // section is read.
            if (!ok || !(v >= 0 && v <= 1))
                throw InputError(text("DAKonstantaChybna").arg(path, section, key, raw));
            values[k] = float(v);
        }
        // Every output gets a value, read or default, so loadDaConstants can dereference all four.
        f.outputs[size_t(n)] = DaConstants{values[0], values[1]};
    }
    return f;
}

void DaConstantsFile::write(const QString &path) const
{
    IniFile ini(path);
    const Locale &locale = Locale::current();
    for (int n = 0; n < DaOutputCount; ++n) {
        const auto &c = outputs[size_t(n)];
        if (!c)
            continue;
        ini.writeString(sectionOf(n), QStringLiteral("i4mA"), locale.formatSingle(c->c4));
        ini.writeString(sectionOf(n), QStringLiteral("i20mA"), locale.formatSingle(c->c20));
    }
    ini.save();
}

int saveDaConstants(DeviceCommands &commands, const QString &path)
{
    DaConstantsFile f;
    int saved = 0;
    for (int n = 0; n < DaOutputCount; ++n) {
        const std::optional<QByteArray> bytes = readNewerOutput(commands, n);
        // The count ends at the first missing output: with three outputs present it returns 3, and
        // section DA3 gets no keys.
        if (!bytes)
            break;
        const DaRecord r = DaRecord::decode(*bytes, RecordForm::Newer);
        f.outputs[size_t(n)] = DaConstants{r.constant4(), r.constant20()};
        ++saved;
    }
    f.write(path);
    return saved;
}

int loadDaConstants(DeviceCommands &commands, const QString &path)
{
    const DaConstantsFile f = DaConstantsFile::read(path);
    int loaded = 0;
    for (int n = 0; n < DaOutputCount; ++n) {
        const std::optional<QByteArray> bytes = readNewerOutput(commands, n);
        if (!bytes)
            break;
        DaRecord r = DaRecord::decode(*bytes, RecordForm::Newer);
        r.setConstants(f.outputs[size_t(n)]->c4, f.outputs[size_t(n)]->c20);
        r.release();
        commands.writeBlock(DaCommand, daWriteSubcode(n, RecordForm::Newer), r.encode());
        ++loaded;
    }
    return loaded;
}

} // namespace elvor
