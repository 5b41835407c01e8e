#pragma once

#include "config/OutputRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>

namespace elvor {

// What sits at an output position: the codes of the parameter file's iTypOut and iTypOut2.
enum class OutputKind : int { None = 0, Current = 1, Pulse = 2 };

// Parts of a device configuration that a state dump reads in steps some devices cannot answer.
// A part whose step failed is absent: the file leaves its keys out and names it, so that neither
// the file nor a later load takes another device's values for it.
enum class ImagePart : int {
    Identity, MenuLength, Settings, CircuitName, Menu1, ErrorFlags, Balance,
    MbusA, MbusB, ModbusA, ModbusB, UserSums,
    Count
};

// The program's one in-memory copy of a device configuration: filled by the state dump of a
// connected device or by reading a parameter file, written to a file or (group by group) to a
// device. Records are kept as the device sends them. A state dump starts from an empty image;
// reading a file leaves fields the file does not carry as the image held them, and a load never
// sends those: it puts the file's fields over the device's own record.
struct DeviceStateImage {
    static constexpr int SettingsSize = 40;
    static constexpr int SerialLinesSize = 24;
    // Menu records are copied into buffers of this size: N + 3 bytes of the XOR form and 2N + 2
    // of the pair form fit for every N a record can have.
    static constexpr int MenuCapacity = 256;
    static constexpr int UserGasSize = 40;
    static constexpr int BalanceSize = 20;
    static constexpr int OperatingTimesSize = 12;
    static constexpr int ExtendedSize = 10;

    // Identity (texts of at most 16 characters) and the output positions.
    QString serial;
    QString typ;
    QString calcVersion;
    OutputKind output1Kind = OutputKind::None;
    OutputKind output2Kind = OutputKind::None;
    bool output1Newer = false;   // output 1 answered at the newer Subcodes
    RecordForm output1Form() const { return output1Newer ? RecordForm::Newer : RecordForm::Older; }

    QByteArray settings = QByteArray(SettingsSize, '\0');        // general settings, 9/0
    int serialLineLength = 16;                                    // length of the line record 8/0
    QByteArray serialLines = QByteArray(SerialLinesSize, '\0');  // that record, zero-filled to 24

    QString circuitName1;        // at most 64 characters each
    QString circuitName2;
    int circuitEncoding = 0;     // encoding index a load writes the name with

    int menuEntries = 0;         // P: operating pages (lines of 12/0x44000000)
    bool menuXor = true;         // XOR form; otherwise the successor/predecessor form
    bool menu2Read = false;
    bool menu3Read = false;
    std::array<QByteArray, 3> menus{QByteArray(MenuCapacity, '\0'), QByteArray(MenuCapacity, '\0'),
                                    QByteArray(MenuCapacity, '\0')};

    QByteArray errorFlags;       // one byte per error message

    QByteArray currentOutput1 = QByteArray(CurrentOutputRecord::Size, '\0');   // form: output1Form()
    QByteArray currentOutput2 = QByteArray(CurrentOutputRecord::Size, '\0');   // newer form
    QByteArray pulseOutput1 = QByteArray(PulseOutputRecord::Size, '\0');       // form: output1Form()
    QByteArray pulseOutput2 = QByteArray(PulseOutputRecord::Size, '\0');       // newer form

    QByteArray userConstants;    // floats without the time stamp
    QByteArray metroConstants;
    QByteArray userSums;         // ten-byte extended values
    QByteArray sums;             // ten-byte extended values, whatever format the device sent

    // Telegram item lists: M-Bus A, M-Bus B, Modbus A, Modbus B (one byte per item).
    std::array<QByteArray, 4> telegrams;
    static constexpr std::array<quint32, 4> TelegramSubcodes{0x40000000u, 0x41000000u, 0x60000000u, 0x61000000u};

    QByteArray userGas = QByteArray(UserGasSize, '\0');          // 14/0x01000000
    QByteArray balance = QByteArray(BalanceSize, '\0');          // 7/0x70000000, five 32-bit values
    QStringList archiveNames = QStringList(5, QString());        // archive name, four block names
    quint32 archiveMemory = 0;                                    // EEPROM for the archive, bytes
    QByteArray archiveConfig = QByteArray(168, '\0');            // ArchiveConfig
    QByteArray archiveVariables = QByteArray(248, '\0');         // ArchiveVariableList, zero-filled
    QByteArray operatingTimes = QByteArray(OperatingTimesSize, '\0');   // 22/0x20000000
    QByteArray adConfig = QByteArray(4, '\0');                   // A/D configuration, 0/0

    // Parts the last state dump could not read (see ImagePart).
    std::bitset<size_t(ImagePart::Count)> absent;
    bool has(ImagePart part) const { return !absent.test(size_t(part)); }
    static ImagePart telegramPart(int t) { return ImagePart(int(ImagePart::MbusA) + t); }
};

// The image the program's commands share.
DeviceStateImage &deviceStateImage();

} // namespace elvor
