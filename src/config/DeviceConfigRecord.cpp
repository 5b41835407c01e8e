/*
 * Holds the 40-byte general settings record as raw bytes and reads or writes each field at its
 * fixed offset, so encode() returns the read bytes with only the fields set since then changed.
 * Fields without a setter (ticks per second at 4, last clock setting at 8) and bytes 2 and 3 go
 * back untouched.
 */
#include "config/DeviceConfigRecord.h"

#include "app/Texts.h"
#include "link/LinkError.h"
#include "model/Bytes.h"

namespace elvor {

DeviceConfigRecord::DeviceConfigRecord() : bytes_(Size, '\0') {}

DeviceConfigRecord DeviceConfigRecord::decode(const QByteArray &bytes)
{
    // Shorter and longer replies are refused alike; nothing of them is kept.
    if (bytes.size() != Size)
        throw InputError(langText(QStringLiteral("SetElvorBox"), QStringLiteral("Str1"),
                                  QStringLiteral("Přijata neočekávana délka dat")));
    DeviceConfigRecord r;
    r.bytes_ = bytes;
    return r;
}

// The byte is read as signed: 0xFD gives -3, and setAgingOffset(-3) writes 0xFD back.
qint8 DeviceConfigRecord::agingOffset() const { return qint8(readU8(bytes_, 0)); }
void DeviceConfigRecord::setAgingOffset(qint8 v) { writeU8(bytes_, 0, quint8(v)); }
quint8 DeviceConfigRecord::temperatureCompensation() const { return readU8(bytes_, 1); }
void DeviceConfigRecord::setTemperatureCompensation(quint8 v) { writeU8(bytes_, 1, v); }
quint32 DeviceConfigRecord::ticksPerSecond() const { return readU32(bytes_, 4); }
PkTime DeviceConfigRecord::lastClockSetting() const { return readU32(bytes_, 8); }
quint8 DeviceConfigRecord::language() const { return readU8(bytes_, 12); }
void DeviceConfigRecord::setLanguage(quint8 v) { writeU8(bytes_, 12, v); }
quint8 DeviceConfigRecord::textEncoding() const { return readU8(bytes_, 13); }
void DeviceConfigRecord::setTextEncoding(quint8 v) { writeU8(bytes_, 13, v); }
quint8 DeviceConfigRecord::flags() const { return readU8(bytes_, 14); }
void DeviceConfigRecord::setFlags(quint8 v) { writeU8(bytes_, 14, v); }
// Stored as a signed byte like the aging offset; any qint8 is written as given.
qint8 DeviceConfigRecord::contrast() const { return qint8(readU8(bytes_, 15)); }
void DeviceConfigRecord::setContrast(qint8 v) { writeU8(bytes_, 15, quint8(v)); }
// Offsets 16 to 36 hold six 32-bit tick values, each read and written whole.
quint32 DeviceConfigRecord::backlight() const { return readU32(bytes_, 16); }
void DeviceConfigRecord::setBacklight(quint32 v) { writeU32(bytes_, 16, v); }
quint32 DeviceConfigRecord::refreshPeriod() const { return readU32(bytes_, 20); }
void DeviceConfigRecord::setRefreshPeriod(quint32 v) { writeU32(bytes_, 20, v); }
quint32 DeviceConfigRecord::scrollPeriod() const { return readU32(bytes_, 24); }
void DeviceConfigRecord::setScrollPeriod(quint32 v) { writeU32(bytes_, 24, v); }
quint32 DeviceConfigRecord::balancePeriod() const { return readU32(bytes_, 28); }
void DeviceConfigRecord::setBalancePeriod(quint32 v) { writeU32(bytes_, 28, v); }
quint32 DeviceConfigRecord::menuRotationDelay() const { return readU32(bytes_, 32); }
void DeviceConfigRecord::setMenuRotationDelay(quint32 v) { writeU32(bytes_, 32, v); }
quint32 DeviceConfigRecord::menuRotationPeriod() const { return readU32(bytes_, 36); }
void DeviceConfigRecord::setMenuRotationPeriod(quint32 v) { writeU32(bytes_, 36, v); }

} // namespace elvor
