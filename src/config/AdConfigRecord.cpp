/*
 * Keeps the A/D configuration as the raw bytes read from the device and reads or writes single
 * fields in place, so every byte no accessor touches is encoded back unchanged. Header fields sit
 * at fixed offsets 0 to 3; per-input fields go through at(), which checks the input index against
 * the whole inputs present and turns input plus field offset into a byte position.
 */
#include "config/AdConfigRecord.h"

#include "base/Errors.h"
#include "model/Bytes.h"

namespace elvor {

// A negative count gives a header only; 3 inputs give 4 + 3 × 20 = 64 bytes, 6 give 124.
AdConfigRecord::AdConfigRecord(int inputs) : bytes_(HeaderSize + InputSize * qMax(0, inputs), '\0') {}

AdConfigRecord AdConfigRecord::decode(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize)
        throw InputError(QStringLiteral("Konfigurace A/D převodníku je příliš krátká (%1 B)").arg(bytes.size()));
    // Any length from 4 bytes up is kept as is: 70 bytes give inputCount() 3, and the last 6 bytes
    // stay in bytes_.
    AdConfigRecord r;
    r.bytes_ = bytes;
    return r;
}

void AdConfigRecord::resize(int inputs)
{
    // The length becomes exactly header plus whole inputs, so a partial tail is cut off when the
    // count does not grow; when it grows, that tail becomes the start of the next input and the
    // rest is zero.
    bytes_.resize(HeaderSize + InputSize * qMax(0, inputs), '\0');
}

int AdConfigRecord::at(int i, int field) const
{
    // Input 1, field 12 gives 4 + 20 + 12 = 36; an index at or past inputCount() throws with the
    // 1-based number.
    if (i < 0 || i >= inputCount())
        throw InputError(QStringLiteral("Vstup %1 v konfiguraci A/D převodníku není").arg(i + 1));
    return HeaderSize + InputSize * i + field;
}

quint8 AdConfigRecord::flags() const { return readU8(bytes_, 0); }
void AdConfigRecord::setFlags(quint8 v) { writeU8(bytes_, 0, v); }
quint8 AdConfigRecord::medium() const { return readU8(bytes_, 1); }
quint16 AdConfigRecord::filterWord() const { return readU16(bytes_, 2); }
void AdConfigRecord::setFilterWord(quint16 v) { writeU16(bytes_, 2, v); }

bool AdConfigRecord::inputEnabled(int i) const { return readU8(bytes_, at(i, 0)) & 0x01; }
void AdConfigRecord::setInputEnabled(int i, bool on)
{
    const quint8 b = readU8(bytes_, at(i, 0));
    // Only bit 0 changes; the other bits of the byte are kept.
    writeU8(bytes_, at(i, 0), on ? quint8(b | 1) : quint8(b & ~1));
}
bool AdConfigRecord::currentInput(int i) const { return readU8(bytes_, at(i, 1)) != 0; }
quint8 AdConfigRecord::modeByte(int i) const { return readU8(bytes_, at(i, 3)); }
void AdConfigRecord::setModeByte(int i, quint8 v) { writeU8(bytes_, at(i, 3), v); }
quint32 AdConfigRecord::zeroScale(int i) const { return readU32(bytes_, at(i, 4)); }
quint32 AdConfigRecord::fullScale(int i) const { return readU32(bytes_, at(i, 8)); }
void AdConfigRecord::setZeroScale(int i, quint32 v) { writeU32(bytes_, at(i, 4), v); }
void AdConfigRecord::setFullScale(int i, quint32 v) { writeU32(bytes_, at(i, 8), v); }
float AdConfigRecord::offset(int i) const { return readF32(bytes_, at(i, 12)); }
void AdConfigRecord::setOffset(int i, float v) { writeF32(bytes_, at(i, 12), v); }
float AdConfigRecord::gain(int i) const { return readF32(bytes_, at(i, 16)); }
void AdConfigRecord::setGain(int i, float v) { writeF32(bytes_, at(i, 16), v); }

} // namespace elvor
