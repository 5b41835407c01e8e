/*
 * Implements the device side of the frame format: parse checks a received frame's structure,
 * length bytes, checksum and stop byte and returns its C, A, CI and user data, while longFrame,
 * reply and errorReply build the answers. One checksum, a byte sum over C through the end of the
 * user data, serves both parsing and building. readU32 and appendU32 move the little-endian 32-bit
 * values that the continuation and Subcode fields use.
 */
#include "sim/DeviceFrames.h"

namespace elvor::sim {

quint8 DeviceFrames::checksum(const char *bytes, qsizetype n)
{
    quint8 sum = 0;
    // The sum wraps modulo 256, so bytes 0xF0 and 0x20 give 0x10.
    for (qsizetype i = 0; i < n; ++i)
        sum = quint8(sum + quint8(bytes[i]));
    return sum;
}

std::optional<DeviceFrames::Request> DeviceFrames::parse(const QByteArray &frame)
{
    const auto *b = reinterpret_cast<const quint8 *>(frame.constData());
    const qsizetype n = frame.size();
    if (n == 5 && b[0] == ShortStart) {
        // A short frame is start, C, A, the 8-bit sum of C and A, and stop; for example C 0x40
        // with A 0x05 needs 0x45 at byte 3.
        if (b[4] != Stop || quint8(b[1] + b[2]) != b[3])
            return std::nullopt;
        Request r;
        r.isShort = true;
        r.c = b[1];
        r.a = b[2];
        return r;
    }
    // A long frame starts with the start byte, two equal L bytes and the start byte again, and is
    // at least 9 bytes long.
    if (n < 9 || b[0] != LongStart || b[3] != LongStart || b[1] != b[2])
        return std::nullopt;
    // The low nibble of C extends L, so L 0x10 with C 0x53 announces 0x310, which is 784 bytes.
    const int length = requestLength(b[1], b[4]);
    // The length covers at least C, A and CI, and the frame adds four header bytes, the checksum
    // and the stop byte.
    if (length < 3 || n != length + 6 || b[n - 1] != Stop)
        return std::nullopt;
    if (checksum(frame.constData() + 4, length) != b[n - 2])
        return std::nullopt;
    Request r;
    r.c = b[4];
    r.a = b[5];
    r.ci = b[6];
    // The user data follows C, A and CI at offset 7 and is length minus 3 bytes long.
    r.userData = frame.mid(7, length - 3);
    return r;
}

std::optional<quint8> DeviceFrames::station(const QByteArray &frame)
{
    if (frame.size() >= 5 && quint8(frame[0]) == ShortStart)
        return quint8(frame[2]);
    if (frame.size() >= 6 && quint8(frame[0]) == LongStart)
        return quint8(frame[5]);
    return std::nullopt;
}

QByteArray DeviceFrames::longFrame(quint8 c, quint8 a, quint8 ci, const QByteArray &userData)
{
    const int length = int(userData.size()) + 3;
    Q_ASSERT(length <= MaxLength);
    QByteArray f;
    f.reserve(length + 6);
    f.append(char(LongStart));
    f.append(char(length & 0xFF));
    f.append(char(length & 0xFF));
    f.append(char(LongStart));
    // The low three bits of C carry bits 8-10 of the length: 300 bytes (0x12C) put 0x2C in both L
    // bytes and turn C 0x08 into 0x09.
    f.append(char((c & ~7) | ((length >> 8) & 7)));
    f.append(char(a));
    f.append(char(ci));
    f.append(userData);
    // The checksum covers the length bytes that start at C, offset 4.
    f.append(char(checksum(f.constData() + 4, length)));
    f.append(char(Stop));
    return f;
}

QByteArray DeviceFrames::reply(quint8 a, quint8 ci, quint32 continuation, const QByteArray &payload)
{
    QByteArray data;
    data.reserve(4 + payload.size());
    appendU32(data, continuation);
    data.append(payload);
    return longFrame(ReplyControl, a, ci, data);
}

QByteArray DeviceFrames::errorReply(quint8 a, quint32 subcode, quint8 returnCode, const QByteArray &text)
{
    QByteArray data;
    appendU32(data, subcode);
    data.append(char(returnCode));
    // The text is cut to MaxUserData - 6 bytes because the Subcode (4 bytes), the return code (1)
    // and the zero byte (1) share the user data with it.
    if (!text.isEmpty()) {
        // Room for the zero byte within the longest frame.
        data.append(text.left(MaxUserData - 6));
        data.append('\0');
    }
    return longFrame(ReplyControl, a, ErrorCi, data);
}

quint32 DeviceFrames::readU32(const QByteArray &bytes, qsizetype offset)
{
    // An offset that leaves fewer than 4 bytes reads as 0 instead of failing.
    if (offset < 0 || offset + 4 > bytes.size())
        return 0;
    const auto *b = reinterpret_cast<const quint8 *>(bytes.constData() + offset);
    // The bytes are little-endian: 01 02 03 04 read as 0x04030201.
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

void DeviceFrames::appendU32(QByteArray &bytes, quint32 value)
{
    const char b[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    bytes.append(b, 4);
}

} // namespace elvor::sim
