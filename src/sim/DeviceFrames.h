#pragma once

#include <QByteArray>
#include <optional>

namespace elvor::sim {

// The device side of the frame format: what a device accepts as a request and how it builds its
// answers. Written apart from the link layer's frame code on purpose: a fault there must not be
// mirrored here, or the tests that run the link against the virtual device would not see it.
class DeviceFrames {
public:
    static constexpr quint8 ShortStart = 0x10;
    static constexpr quint8 LongStart = 0x68;
    static constexpr quint8 Stop = 0x16;
    static constexpr quint8 Ack = 0xE5;
    static constexpr quint8 ReplyControl = 0x08;   // RSP_UD
    static constexpr quint8 ErrorCi = 0x70;
    // L counts C, A and CI besides the user data. The device's answers use 11 bits of it (bits
    // 8-10 in C). A request may use 12: the loader's firmware blocks are longer, so the device
    // takes every bit of the low nibble of C as L's bits 8-11.
    static constexpr int MaxLength = 2047;
    static constexpr int MaxUserData = MaxLength - 3;
    static constexpr int MaxRequestLength = 4095;
    // The length a request's header announces: L + (C AND 15) * 256.
    static int requestLength(quint8 l, quint8 c) { return l + (c & 0x0F) * 256; }

    // A request as the device sees it, after its checks passed.
    struct Request {
        bool isShort = false;
        quint8 c = 0;
        quint8 a = 0;
        quint8 ci = 0;          // long frames only
        QByteArray userData;    // long frames only: from offset 7 up to the FCS
    };

    static quint8 checksum(const char *bytes, qsizetype n);
    // A complete frame from its start byte to its stop byte. Nothing (the device stays silent)
    // when the structure, the length bytes, the checksum or the stop byte are wrong.
    static std::optional<Request> parse(const QByteArray &frame);
    // The station a frame is addressed to (byte 2 of a short frame, byte 5 of a long one), or
    // nothing for a frame too short to carry one.
    static std::optional<quint8> station(const QByteArray &frame);

    // A long frame; a length above 255 puts its bits 8-10 into C.
    static QByteArray longFrame(quint8 c, quint8 a, quint8 ci, const QByteArray &userData);
    // The answer to an MBus+ request: the continuation value, then the payload.
    static QByteArray reply(quint8 a, quint8 ci, quint32 continuation, const QByteArray &payload);
    // CI 0x70: Subcode, return code and, when given, the text ended by a zero byte.
    static QByteArray errorReply(quint8 a, quint32 subcode, quint8 returnCode, const QByteArray &text = {});
    static QByteArray ack() { return QByteArray(1, char(Ack)); }

    static quint32 readU32(const QByteArray &bytes, qsizetype offset);
    static void appendU32(QByteArray &bytes, quint32 value);
};

} // namespace elvor::sim
