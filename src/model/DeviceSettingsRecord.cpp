/*
 * Maps the device settings record onto named fields and back. decode accepts only a record of
 * exactly Size bytes and keeps the whole of it in raw_. encode starts from that copy, so bytes
 * 2..3 and the unnamed bits of the flags byte go back as the device sent them. encode therefore
 * needs a record that came from decode.
 */
#include "model/DeviceSettingsRecord.h"

#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "model/Bytes.h"

namespace elvor {

namespace {

// The settings dialogs of the device say it in their own sections.
const TextRegistration kTexts{
    {"SetElvorBox", "Str1", "Přijata neočekávana délka dat"},
    {"SetELVOR", "Str1", "Přijata neočekávana délka dat"},
};

constexpr quint8 kSummerTimeBit = 0x01;
constexpr quint8 kMenuRotationBit = 0x02;

} // namespace

// The section picks the dialog whose text is shown; both sections are registered with the same
// Czech default.
InputError unexpectedLengthError(const QString &section)
{
    return InputError(registeredText(section, QStringLiteral("Str1")));
}

DeviceSettingsRecord DeviceSettingsRecord::decode(const QByteArray &bytes)
{
    // Any other length, longer ones included, is refused before a field is read.
    if (bytes.size() != Size)
        throw unexpectedLengthError();
    DeviceSettingsRecord r;
    r.raw_ = bytes;
    // Read as signed, so a stored 0xFF is a correction of -1.
    r.rtcCorrection = static_cast<qint8>(readU8(bytes, 0));
    r.compensationIndex = readU8(bytes, 1);
    r.ticksPerSecond = readU32(bytes, 4);
    r.lastClockSetting = readU32(bytes, 8);
    r.language = readU8(bytes, 12);
    r.encoding = readU8(bytes, 13);
    const quint8 flags = readU8(bytes, 14);
    // Bit 0 is summer time and bit 1 menu rotation; the other bits are not decoded.
    r.summerTime = flags & kSummerTimeBit;
    r.menuRotation = flags & kMenuRotationBit;
    r.contrast = static_cast<qint8>(readU8(bytes, 15));
    r.backlight = readU32(bytes, 16);
    r.refreshPeriod = readU32(bytes, 20);
    r.scrollPeriod = readU32(bytes, 24);
    r.balancePeriod = readU32(bytes, 28);
    r.rotationDelay = readU32(bytes, 32);
    r.rotationPeriod = readU32(bytes, 36);
    return r;
}

QByteArray DeviceSettingsRecord::encode() const
{
    // Copying raw_ keeps every byte the fields do not cover, and its size stays Size because the
    // writes work in place.
    QByteArray b = raw_;
    writeU8(b, 0, static_cast<quint8>(rtcCorrection));
    writeU8(b, 1, compensationIndex);
    writeU32(b, 4, ticksPerSecond);
    writeU32(b, 8, lastClockSetting);
    writeU8(b, 12, language);
    writeU8(b, 13, encoding);
    // The other bits of the flags byte are the device's: they go back as read.
    quint8 flags = readU8(b, 14) & ~(kSummerTimeBit | kMenuRotationBit);
    if (summerTime)
        flags |= kSummerTimeBit;
    if (menuRotation)
        flags |= kMenuRotationBit;
    writeU8(b, 14, flags);
    writeU8(b, 15, static_cast<quint8>(contrast));
    writeU32(b, 16, backlight);
    writeU32(b, 20, refreshPeriod);
    writeU32(b, 24, scrollPeriod);
    writeU32(b, 28, balancePeriod);
    writeU32(b, 32, rotationDelay);
    writeU32(b, 36, rotationPeriod);
    return b;
}

} // namespace elvor
