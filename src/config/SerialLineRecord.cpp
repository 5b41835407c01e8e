/*
 * Keeps a serial line record as its raw bytes and reads or writes line fields in place, at the
 * offsets of the layout its length selects, so bytes outside those fields survive a decode, edit
 * and encode round trip. SerialLineExtras does the same for the three fixed-size companion objects
 * of the 8-byte layout, with one slot per line A to D. Lengths are checked only in decode; line
 * numbers are checked on every access.
 */
#include "config/SerialLineRecord.h"

#include "base/Errors.h"
#include "model/Bytes.h"
#include "model/DeviceSettingsRecord.h"

namespace elvor {

namespace {

// The settings windows' own words (section SetELVOR) for a record of the wrong length.
InputError unexpectedLength()
{
    return unexpectedLengthError(QStringLiteral("SetELVOR"));
}

// Line guard shared by both classes. The letter in the message is clamped to A..Z, so an
// out-of-range n still prints a letter.
void requireLine(int n, int count)
{
    if (n < 0 || n >= count)
        throw InputError(QStringLiteral("Linka %1 v záznamu sériových linek není").arg(QChar(u'A' + qBound(0, n, 25))));
}

} // namespace

bool SerialLineRecord::isKnownLength(qsizetype length)
{
    return length == 4 || length == 8 || length == 16 || length == 24;
}

SerialLineRecord::SerialLineRecord() : bytes_(24, '\0') {}

SerialLineRecord SerialLineRecord::decode(const QByteArray &bytes)
{
    // The layout is never stored on its own: every accessor switches on bytes_.size(), so only the
    // four known lengths may get in.
    if (!isKnownLength(bytes.size()))
        throw unexpectedLength();
    SerialLineRecord r;
    r.bytes_ = bytes;
    return r;
}

int SerialLineRecord::lineCount() const
{
    switch (bytes_.size()) {
    case 8: return 4;
    case 24: return 2;
    default: return 1;
    }
}

quint16 SerialLineRecord::basePointer() const
{
    return bytes_.size() == 16 ? readU16(bytes_, 12) : 0;
}

SerialLine SerialLineRecord::line(int n) const
{
    requireLine(n, lineCount());
    SerialLine l;
    switch (bytes_.size()) {
    case 4:
        l.speed = readU8(bytes_, 0);
        l.address = readU8(bytes_, 1);
        l.parity = readU8(bytes_, 2);
        break;
    // Two bytes per line: the address at 2n, then a flag byte with speed in bits 0-4, the PC flag
    // in bit 5 and parity in bits 6-7. For example, flags 0x65 give speed 5, PC connected and
    // parity 1.
    case 8: {
        const quint8 f = readU8(bytes_, 2 * n + 1);
        l.address = readU8(bytes_, 2 * n);
        l.speed = f & 0x1F;
        l.pcConnected = f & 0x20;
        l.parity = f >> 6;
        break;
    }
    case 16: {
        // Lengths are stored as 16-bit buffer end pointers, and subtracting the base at offset 12
        // yields the length. For example, base 0x1000 and pointer 0x1100 give 256.
        const int base = readU16(bytes_, 12);
        l.speed = readU8(bytes_, 0);
        l.address = readU8(bytes_, 1);
        l.parity = readU8(bytes_, 2) & 0x03;
        l.byteOrder = (readU8(bytes_, 2) >> 4) & 0x03;
        l.mbusPlus = readU16(bytes_, 4) - base;
        l.mbus = readU16(bytes_, 6) - base;
        l.modbus = readU16(bytes_, 8) - base;
        break;
    }
    // Eight bytes per line at 8n: speed, address, flag byte, M-Bus length byte, then two 16-bit
    // lengths. Bytes 16 to 23 are never touched.
    default: {
        const int at = 8 * n;
        const quint8 p = readU8(bytes_, at + 2);
        l.speed = readU8(bytes_, at);
        l.address = readU8(bytes_, at + 1);
        l.parity = p & 0x03;
        l.pcConnected = p & 0x04;
        l.byteOrder = (p >> 4) & 0x03;
        l.mbus = readU8(bytes_, at + 3);
        l.mbusPlus = readU16(bytes_, at + 4);
        l.modbus = readU16(bytes_, at + 6);
        break;
    }
    }
    return l;
}

void SerialLineRecord::setLine(int n, const SerialLine &l)
{
    requireLine(n, lineCount());
    switch (bytes_.size()) {
    case 4:
        writeU8(bytes_, 1, quint8(l.address));
        writeU8(bytes_, 2, quint8(l.parity));
        writeU8(bytes_, 0, quint8(l.speed));
        break;
    case 8:
        writeU8(bytes_, 2 * n, quint8(l.address));
        // Only speed and parity go into the flag byte, so bit 5 is written as 0. This layout's
        // byte order and lengths are written to SerialLineExtras instead.
        writeU8(bytes_, 2 * n + 1, quint8((l.speed & 0x1F) | ((l.parity & 0x03) << 6)));
        break;
    case 16: {
        const int base = readU16(bytes_, 12);
        writeU8(bytes_, 1, quint8(l.address));
        writeU8(bytes_, 2, quint8((l.parity & 0x03) | ((l.byteOrder & 0x03) << 4)));
        writeU8(bytes_, 0, quint8(l.speed));
        // The inverse of line(): for example, mbus 64 with base 0x1000 is stored as 0x1040. The
        // sum is cut to 16 bits.
        writeU16(bytes_, 6, quint16(l.mbus + base));
        writeU16(bytes_, 4, quint16(l.mbusPlus + base));
        writeU16(bytes_, 8, quint16(l.modbus + base));
        break;
    }
    default: {
        const int at = 8 * n;
        writeU8(bytes_, at + 1, quint8(l.address));
        writeU8(bytes_, at + 2, quint8((l.parity & 0x03) | ((l.byteOrder & 0x03) << 4)));
        writeU8(bytes_, at, quint8(l.speed));
        writeU8(bytes_, at + 3, quint8(l.mbus));
        writeU16(bytes_, at + 4, quint16(l.mbusPlus));
        writeU16(bytes_, at + 6, quint16(l.modbus));
        break;
    }
    }
}

SerialLineExtras::SerialLineExtras() : byteOrders_(4, '\0'), mbusPlus_(10, '\0'), mbus_(4, '\0') {}

SerialLineExtras SerialLineExtras::decode(const QByteArray &byteOrders, const QByteArray &mbusPlus,
                                          const QByteArray &mbus)
{
    if (byteOrders.size() != 4 || mbusPlus.size() != 10 || mbus.size() != 4)
        throw unexpectedLength();
    SerialLineExtras e;
    e.byteOrders_ = byteOrders;
    e.mbusPlus_ = mbusPlus;
    e.mbus_ = mbus;
    return e;
}

int SerialLineExtras::byteOrder(int n) const
{
    requireLine(n, 4);
    // Only bits 0-1 are read as the order, while setByteOrder stores the whole value.
    return readU8(byteOrders_, n) & 0x03;
}

void SerialLineExtras::setByteOrder(int n, int order)
{
    requireLine(n, 4);
    writeU8(byteOrders_, n, quint8(order));
}

int SerialLineExtras::mbusPlus(int n) const
{
    requireLine(n, 4);
    return readU16(mbusPlus_, 2 * n);
}

void SerialLineExtras::setMbusPlus(int n, int length)
{
    requireLine(n, 4);
    writeU16(mbusPlus_, 2 * n, quint16(length));
}

// The fifth word, after the four line lengths. With no setter it is sent back as read.
int SerialLineExtras::uartTotal() const { return readU16(mbusPlus_, 8); }

int SerialLineExtras::mbus(int n) const
{
    requireLine(n, 4);
    return readU8(mbus_, n);
}

void SerialLineExtras::setMbus(int n, int length)
{
    requireLine(n, 4);
    writeU8(mbus_, n, quint8(length));
}

} // namespace elvor
