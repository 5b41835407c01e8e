#pragma once

#include <QByteArray>

namespace elvor {

// The flags of the device's error messages (command 13, Subcode 0x40000000): one byte per message
// in the order of the message texts (the text object of the same Subcode). Bit 0: the message is
// reported; bit 1: it is held; bit 2: it flashes. Other bits go back as read.
class ErrorMessageFlags {
public:
    static constexpr quint32 Subcode = 0x40000000u;
    static constexpr quint32 ReadOnlyMaskSubcode = 0x20000000u;   // 4 bytes, bit i: message i fixed
    enum Bit : quint8 { Reported = 0x01, Held = 0x02, Flashing = 0x04 };

    explicit ErrorMessageFlags(int count = 0) : bytes_(count, '\0') {}
    static ErrorMessageFlags decode(const QByteArray &bytes);
    QByteArray encode() const { return bytes_; }
    int count() const { return int(bytes_.size()); }

    quint8 byte(int i) const;
    void setByte(int i, quint8 value);
    bool has(int i, Bit bit) const { return byte(i) & bit; }
    void set(int i, Bit bit, bool on);

    // The read-only mask (exactly 4 bytes, else InputError "Nelze nacist RO priznaky").
    static quint32 decodeReadOnlyMask(const QByteArray &bytes);

private:
    QByteArray bytes_;
};

} // namespace elvor
