#pragma once

#include "base/Errors.h"
#include "config/SerialLineRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace elvor {

class DeviceCommands;
struct Settings;

// What the serial line dialog reads: the line record, the baud rate lists and, with the 8-byte
// record, its companion objects.
struct SerialLineDevice {
    static constexpr quint32 RatesBSubcode = 0x01000000u;

    QStringList ratesA;                       // command 8, Subcode 0, text: lines A (and B..D of 8 bytes)
    QStringList ratesB;                       // command 8, Subcode 0x01000000, text: 24-byte record only
    SerialLineRecord record;
    std::optional<SerialLineExtras> extras;   // 8-byte record only

    int length() const { return record.length(); }
    int lineCount() const { return record.lineCount(); }
    // The baud rate list line n picks from.
    const QStringList &rates(int n) const { return length() == 24 && n == 1 ? ratesB : ratesA; }
};

// Which parts of the dialog a record generation fills.
struct SerialLineLayout {
    int lines;            // 1, 2 or 4
    bool byteOrder;       // the Modbus byte order list
    bool lengths;         // the group of maximum telegram lengths
    bool modbusLength;    // the Modbus length in that group
    bool maximumBoxes;    // the "maximum" boxes and overhead labels of line B

    static SerialLineLayout of(int recordLength);
};

// One line as the dialog edits it.
struct SerialLineForm {
    int address = 0;
    int speed = 0;         // index into the line's baud rate list
    int parity = 0;        // 0..3
    int byteOrder = 0;     // 0..3
    int mbus = 0;
    int mbusPlus = 0;
    int modbus = 0;
    // Line B of the 24-byte record: the maximum code is written instead of the length.
    bool maxMbus = false;
    bool maxMbusPlus = false;
    bool maxModbus = false;
    // The "Active" panel: the PC talks over this line. The device reports it in the 8- and
    // 24-byte records; the 4- and 16-byte records describe line A only, which the PC is then on.
    bool active = false;

    bool operator==(const SerialLineForm &) const = default;
};

// The limits of the dialog's fields.
namespace SerialLineLimits {
constexpr int MaxAddress = 250;
constexpr int MinLength = 16;
constexpr int MaxMbus = 255;
// Line B's M-Bus length is one byte in which 255 means "maximum": the field stops below it and
// the "maximum" box writes 255.
constexpr int MaxMbusLineB = 254;
constexpr int MaxLongLength = 2053;
constexpr int LengthStep = 16;
constexpr int MbusMaximumCode = 255;
constexpr int LongMaximumCode = 0xFFFF;
} // namespace SerialLineLimits

// The PC link settings taken from a line after the write.
struct PcLineSettings {
    int address = 0;
    int speedIndex = 0;    // into the PC's speed table
    int parity = 0;

    bool operator==(const PcLineSettings &) const = default;
};

// The serial line configuration: reads the record generation the device has, checks and writes
// what the dialog (or elvorctl) edited, and moves the PC's link to the settings of the line it is
// connected over.
class SerialLineSettings {
public:
    explicit SerialLineSettings(DeviceCommands &commands) : commands_(commands) {}

    // Reads the baud rates, the record and, by its length, the companion objects or line B's
    // baud rates. A record of another length throws "Přijata neočekávana délka dat"; device and
    // link errors pass on.
    SerialLineDevice read();

    // The lines as the dialog shows them.
    static QList<SerialLineForm> formOf(const SerialLineDevice &device);
    // The memory and length rules of the 8-byte record; throws InputError with the dialog's
    // message. Other generations have no such rules.
    static void check(const SerialLineDevice &device, const QList<SerialLineForm> &form);
    // The record (and companions) with the form's values, as they are written.
    static SerialLineDevice applied(const SerialLineDevice &device, const QList<SerialLineForm> &form);
    // Checks, then writes the companion objects of the 8-byte record (0x30000000, 0x20000000,
    // 0x10000000) and the record. Nothing is written when a check fails. Returns what was written.
    SerialLineDevice write(const SerialLineDevice &device, const QList<SerialLineForm> &form);

    // The PC settings of the last line marked "Active", in the dialog's order (A, then B of the
    // 24-byte record, or A to D of the 8-byte record); none when no line is marked.
    static std::optional<PcLineSettings> pcLine(const SerialLineDevice &device, const QList<SerialLineForm> &form);

    // The PC follow-up after a write: stores the settings of pcLine (if any), reopens the port
    // with `applyPort` whether or not a line qualified, and reads the clock over the new
    // settings (command 22, Subcode 0x40000000). Throws a FollowUpError naming the settings the
    // PC now uses and the ones it used before, so that the user can go back.
    void followUp(const SerialLineDevice &written, const QList<SerialLineForm> &form, Settings &settings,
                  const std::function<void()> &applyPort);

private:
    DeviceCommands &commands_;
};

// The follow-up could not reach the device: the message says which settings the PC now uses, which
// it used before and how to return to them; `cause` is the error that stopped it.
class FollowUpError : public ElvorError {
public:
    FollowUpError(const PcLineSettings &now, const PcLineSettings &before, const QString &cause);
    PcLineSettings now, before;
};

// The four Modbus byte orders; with `bracketed` the first and the last name big and little endian
// (line A's list).
QStringList byteOrderTexts(bool bracketed);
// The parity list of the line dialog ("Žádná", "Lichá", "Sudá", "ignore").
QStringList lineParityTexts();
// "adresa 5, rychlost 9 600 Bd, parita Žádná": PC link settings as the user is told them.
QString pcLineSettingsText(const PcLineSettings &s);

} // namespace elvor
