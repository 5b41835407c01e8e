/*
 * Byte-level views over the device's archive configuration. ArchiveConfig holds the 168-byte
 * record and ArchiveBlock a 40-byte slice of it; each keeps the raw bytes and reads or writes
 * fields at fixed offsets through the Bytes helpers. block() copies a slice out into an
 * independent ArchiveBlock and setBlock() writes an encoded block back, so edits to a block count
 * only after setBlock. Because every accessor works on the stored bytes, bytes with no accessor
 * survive a decode and encode unchanged.
 */
#include "archive/ArchiveConfig.h"

#include "base/TextRegistry.h"

#include "base/Texts.h"
#include "base/Errors.h"
#include "model/Bytes.h"

namespace elvor {

namespace {

const TextRegistration kMessageTexts{
    {"AParam", "NEHlavniKonfiguraciArchivace", "Nepodařilo se načíst hlavní konfiguraci archivace!"},
};

} // namespace

// A default block is 40 zero bytes, so every field reads 0.
ArchiveBlock::ArchiveBlock() : bytes_(Size, '\0') {}

ArchiveBlock ArchiveBlock::decode(const QByteArray &bytes)
{
    // Only the exact length is accepted; a short or long slice throws instead of being padded or
    // cut.
    if (bytes.size() != Size)
        throw InputError(QStringLiteral("Blok archivace musí mít %1 B, ne %2 B").arg(Size).arg(bytes.size()));
    ArchiveBlock b;
    b.bytes_ = bytes;
    return b;
}

quint8 ArchiveBlock::flags() const { return readU8(bytes_, 0); }
void ArchiveBlock::setFlags(quint8 v) { writeU8(bytes_, 0, v); }
quint8 ArchiveBlock::archType() const { return readU8(bytes_, 1); }
void ArchiveBlock::setArchType(quint8 v) { writeU8(bytes_, 1, v); }
quint8 ArchiveBlock::periodValue() const { return readU8(bytes_, 2); }
void ArchiveBlock::setPeriodValue(quint8 v) { writeU8(bytes_, 2, v); }
quint8 ArchiveBlock::periodUnit() const { return readU8(bytes_, 3); }
void ArchiveBlock::setPeriodUnit(quint8 v) { writeU8(bytes_, 3, v); }

ArchiveCondition ArchiveBlock::condition(int which) const
{
    // Condition A starts at byte 4 and B at byte 16; any value of which other than 0 selects B.
    // Offsets 1 and 2 inside a condition are never touched, so they keep what the device sent.
    const int at = which == 0 ? 4 : 16;
    ArchiveCondition c;
    c.flags = readU8(bytes_, at);
    c.relop = readU8(bytes_, at + 3);
    c.leftGroup = readU8(bytes_, at + 4);
    c.leftItem = readU8(bytes_, at + 5);
    c.rightGroup = readU8(bytes_, at + 6);
    c.rightItem = readU8(bytes_, at + 7);
    c.constantBits = readU32(bytes_, at + 8);
    return c;
}

void ArchiveBlock::setCondition(int which, const ArchiveCondition &c)
{
    const int at = which == 0 ? 4 : 16;
    writeU8(bytes_, at, c.flags);
    writeU8(bytes_, at + 3, c.relop);
    writeU8(bytes_, at + 4, c.leftGroup);
    writeU8(bytes_, at + 5, c.leftItem);
    writeU8(bytes_, at + 6, c.rightGroup);
    writeU8(bytes_, at + 7, c.rightItem);
    writeU32(bytes_, at + 8, c.constantBits);
}

quint32 ArchiveBlock::errWordBitMask() const { return readU32(bytes_, 28); }
void ArchiveBlock::setErrWordBitMask(quint32 v) { writeU32(bytes_, 28, v); }
// A signed count at byte 32; reservedSpace multiplies it by the record size, e.g. 1024 records of
// 5 variables take 1024 × (5 × 4 + 10) = 30720 bytes.
qint32 ArchiveBlock::recordCount() const { return readI32(bytes_, 32); }
void ArchiveBlock::setRecordCount(qint32 v) { writeI32(bytes_, 32, v); }
quint8 ArchiveBlock::variableCount() const { return readU8(bytes_, 36); }
void ArchiveBlock::setVariableCount(quint8 v) { writeU8(bytes_, 36, v); }

ArchiveConfig::ArchiveConfig() : bytes_(Size, '\0') {}

ArchiveConfig ArchiveConfig::decode(const QByteArray &bytes)
{
    if (bytes.size() != Size)
        throw InputError(registeredText(QStringLiteral("AParam"), QStringLiteral("NEHlavniKonfiguraciArchivace")));
    ArchiveConfig c;
    c.bytes_ = bytes;
    return c;
}

ArchiveBlock ArchiveConfig::block(int b) const
{
    // The index is 0-based but the message shows it 1-based, so block(4) reports block 5.
    if (b < 0 || b > 3)
        throw InputError(QStringLiteral("Blok archivace %1 neexistuje").arg(b + 1));
    return ArchiveBlock::decode(bytes_.mid(b * ArchiveBlock::Size, ArchiveBlock::Size));
}

void ArchiveConfig::setBlock(int b, const ArchiveBlock &block)
{
    if (b < 0 || b > 3)
        throw InputError(QStringLiteral("Blok archivace %1 neexistuje").arg(b + 1));
    // Replacing exactly Size bytes keeps the configuration at 168 bytes, because a block from the
    // constructor or from decode always holds 40 bytes.
    bytes_.replace(b * ArchiveBlock::Size, ArchiveBlock::Size, block.encode());
}

// The time of the last change has no setter here, so it goes back to the device as read.
PkTime ArchiveConfig::lastChange() const { return readU32(bytes_, 160); }
quint8 ArchiveConfig::startHour() const { return readU8(bytes_, 164); }
void ArchiveConfig::setStartHour(quint8 v) { writeU8(bytes_, 164, v); }
quint8 ArchiveConfig::shownBlock() const { return readU8(bytes_, 165); }
void ArchiveConfig::setShownBlock(quint8 v) { writeU8(bytes_, 165, v); }
quint8 ArchiveConfig::formatVersion() const { return readU8(bytes_, 167); }

int ArchiveConfig::totalVariables() const
{
    int n = 0;
    for (int b = 0; b < 4; ++b)
        n += block(b).variableCount();
    return n;
}

qint64 ArchiveConfig::usedSpace() const
{
    qint64 s = 0;
    // Each reserved space is computed in 64 bits: even 32768 records of 57 variables give 32768 ×
    // 238 = 7798784 bytes per block, far from any overflow.
    for (int b = 0; b < 4; ++b)
        s += block(b).reservedSpace();
    return s;
}

int ArchiveConfig::variableListBytes() const
{
    // Example: format 2 with 10, 5, 0 and 0 variables sends 2 × 15 = 30 bytes; versions 0 and 1
    // send 248 bytes whatever the counts are.
    return formatVersion() >= 2 ? 2 * totalVariables() : FixedListBytes;
}

QStringList padArchiveNames(QStringList names)
{
    // Only pads; a list longer than five comes back with all its entries.
    while (names.size() < 5)
        names.append(QString());
    return names;
}

} // namespace elvor
