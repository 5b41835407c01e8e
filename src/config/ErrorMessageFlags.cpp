/*
 * Wraps one flag byte per error message and the separate 4-byte read-only mask; decode takes any
 * length, so count() follows the reply.
 */
#include "config/ErrorMessageFlags.h"

#include "base/Errors.h"
#include "model/Bytes.h"

namespace elvor {

ErrorMessageFlags ErrorMessageFlags::decode(const QByteArray &bytes)
{
    ErrorMessageFlags f;
    f.bytes_ = bytes;
    return f;
}

quint8 ErrorMessageFlags::byte(int i) const { return readU8(bytes_, i); }
void ErrorMessageFlags::setByte(int i, quint8 value) { writeU8(bytes_, i, value); }

void ErrorMessageFlags::set(int i, Bit bit, bool on)
{
    const quint8 b = byte(i);
    // Only the given bit changes: setting Held on 0x05 gives 0x07.
    setByte(i, on ? quint8(b | bit) : quint8(b & ~bit));
}

quint32 ErrorMessageFlags::decodeReadOnlyMask(const QByteArray &bytes)
{
    if (bytes.size() != 4)
        throw InputError(QStringLiteral("Nelze nacist RO priznaky"));
    return readU32(bytes, 0);
}

} // namespace elvor
