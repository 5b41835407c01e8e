#pragma once

#include <QByteArray>

namespace elvor {

// The settings of one serial line as the layouts of the line record carry them. Fields a layout
// does not have stay 0 (the 8-byte record keeps byte order and telegram lengths in its companion
// objects, SerialLineExtras).
struct SerialLine {
    int speed = 0;          // index into the line's baud rate list
    int address = 0;
    int parity = 0;         // 0 none, 1 odd, 2 even, 3 ignore (mark)
    int byteOrder = 0;      // Modbus byte order 0..3
    bool pcConnected = false;   // reported by the device: the PC talks over this line
    int mbus = 0;           // maximum M-Bus telegram length (255 = maximum in the 24-byte record)
    int mbusPlus = 0;       // maximum M-Bus+ telegram length (0xFFFF = maximum)
    int modbus = 0;         // maximum Modbus telegram length (0xFFFF = maximum)

    bool operator==(const SerialLine &) const = default;
};

// The serial line record (command 8, Subcode 0). Four generations exist, told apart only by the
// length: 4 bytes (line A), 8 bytes (lines A to D), 16 bytes (line A with telegram buffer
// pointers), 24 bytes (lines A and B with telegram lengths, then a block of the device's own).
// Bytes the layout does not describe go back as they were read.
class SerialLineRecord {
public:
    static constexpr quint32 Subcode = 0;
    static bool isKnownLength(qsizetype length);

    // A 24-byte record of zeros.
    SerialLineRecord();
    // Throws InputError ("Přijata neočekávana délka dat") for any length but 4, 8, 16 and 24.
    static SerialLineRecord decode(const QByteArray &bytes);
    QByteArray encode() const { return bytes_; }
    int length() const { return int(bytes_.size()); }

    // Lines the layout shows: 1 (4 and 16 bytes), 4 (8 bytes), 2 (24 bytes).
    int lineCount() const;
    // Line n (0 = A). Throws InputError for a line the layout does not have.
    SerialLine line(int n) const;
    // Stores the line as the configuration dialog writes it: the PC-connection flag is written as
    // 0 (it is the device's report), the other bits of the parity byte are cleared first.
    // Telegram lengths of the 16-byte layout are stored as end pointers above the base pointer.
    void setLine(int n, const SerialLine &line);
    // 16-byte layout: the base of the telegram buffer pointers (0 in other layouts).
    quint16 basePointer() const;

    bool operator==(const SerialLineRecord &) const = default;

private:
    QByteArray bytes_;
};

// Companion objects of the 8-byte record (command 8): Modbus byte orders of lines A to D (Subcode
// 0x10000000, 4 bytes), M-Bus+ telegram lengths of A to D and the total UART memory (0x20000000,
// five 16-bit words), M-Bus telegram lengths of A to D (0x30000000, 4 bytes).
class SerialLineExtras {
public:
    static constexpr quint32 ByteOrdersSubcode = 0x10000000u;
    static constexpr quint32 MbusPlusSubcode = 0x20000000u;
    static constexpr quint32 MbusSubcode = 0x30000000u;

    SerialLineExtras();
    // Throws InputError ("Přijata neočekávana délka dat") for objects of another length.
    static SerialLineExtras decode(const QByteArray &byteOrders, const QByteArray &mbusPlus, const QByteArray &mbus);
    QByteArray byteOrdersBytes() const { return byteOrders_; }
    QByteArray mbusPlusBytes() const { return mbusPlus_; }
    QByteArray mbusBytes() const { return mbus_; }

    int byteOrder(int n) const;
    void setByteOrder(int n, int order);
    int mbusPlus(int n) const;
    void setMbusPlus(int n, int length);
    int uartTotal() const;                  // read-only for the program; sent back unchanged
    int mbus(int n) const;
    void setMbus(int n, int length);

private:
    QByteArray byteOrders_, mbusPlus_, mbus_;
};

} // namespace elvor
