#pragma once

#include "model/PkTime.h"

#include <QByteArray>
#include <QStringList>

#include <array>

namespace elvor {

// One archive condition of a block (A at offset 4, B at offset 16 of the block).
struct ArchiveCondition {
    quint8 flags = 0;        // bit 0 enabled, bit 1 the right side is a constant, bit 2 integer constant
    quint8 relop = 0;        // index into "<", "<=", "=", "<>", ">=", ">"
    quint8 leftGroup = 0, leftItem = 0;
    quint8 rightGroup = 0, rightItem = 0;
    quint32 constantBits = 0;   // signed 32-bit integer (flag bit 2) or float

    bool operator==(const ArchiveCondition &) const = default;
};

// One of the four archive blocks: 40 bytes inside the ArchiveConfig. Bytes the program does not
// use (5, 6, 17, 18, 37 to 39) go back as read.
class ArchiveBlock {
public:
    static constexpr int Size = 40;
    enum Flag : quint8 { Enabled = 0x01, AndConditions = 0x02, Cyclic = 0x04, ResetMaxima = 0x08, StartSync = 0x10 };

    ArchiveBlock();
    // Throws InputError unless exactly 40 bytes.
    static ArchiveBlock decode(const QByteArray &bytes);
    QByteArray encode() const { return bytes_; }

    quint8 flags() const;
    void setFlags(quint8 v);
    quint8 archType() const;          // 0 period, 1 change of conditions, 2 status word, 3 power-on
    void setArchType(quint8 v);
    quint8 periodValue() const;
    void setPeriodValue(quint8 v);
    quint8 periodUnit() const;
    void setPeriodUnit(quint8 v);
    ArchiveCondition condition(int which) const;   // 0 = A, 1 = B
    void setCondition(int which, const ArchiveCondition &c);
    quint32 errWordBitMask() const;
    void setErrWordBitMask(quint32 v);
    qint32 recordCount() const;       // records reserved for the block
    void setRecordCount(qint32 v);
    quint8 variableCount() const;     // 0..57
    void setVariableCount(quint8 v);

    // What the device takes: a record count from this list, at most MaxVariables variables.
    static constexpr std::array<qint32, 12> RecordCounts{0, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
    static constexpr int MaxVariables = 57;
    static constexpr int TriggerTypes = 4;
    static constexpr int Operators = 6;

    // A record of n variables takes n × 4 + 10 bytes; the block reserves recordCount records.
    static qint64 recordSize(int variables) { return qint64(variables) * 4 + 10; }
    qint64 reservedSpace() const { return qint64(recordCount()) * recordSize(variableCount()); }

    bool operator==(const ArchiveBlock &) const = default;

private:
    QByteArray bytes_;
};

// The archive configuration (command 6, Subcode 0): 168 bytes, the four blocks at 40 × k, then the
// pkTime of the last change of the parameters (160), the start hour of the periods (164), the
// block shown when the dialog opens (165), a byte the program does not use (166) and the format
// version of the variable list (167: 0 or 1 fixed-length list, 2 and above exactly the used
// entries).
class ArchiveConfig {
public:
    static constexpr int Size = 168;
    static constexpr quint8 Command = 6;
    static constexpr quint32 Subcode = 0;
    static constexpr quint32 VariableListSubcode = 0x10000000u;
    static constexpr quint32 NamesSubcode = 0x80000000u;
    static constexpr quint32 MemorySubcode = 0x18000000u;
    static constexpr int FixedListBytes = 248;   // 124 item codes

    ArchiveConfig();
    // Throws InputError ("Nepodařilo se načíst hlavní konfiguraci archivace!") unless 168 bytes.
    static ArchiveConfig decode(const QByteArray &bytes);
    QByteArray encode() const { return bytes_; }

    ArchiveBlock block(int b) const;   // 0..3
    void setBlock(int b, const ArchiveBlock &block);
    PkTime lastChange() const;
    quint8 startHour() const;
    void setStartHour(quint8 v);
    quint8 shownBlock() const;
    void setShownBlock(quint8 v);
    quint8 formatVersion() const;

    int totalVariables() const;        // sum of the four variable counts
    qint64 usedSpace() const;          // sum of the four reserved spaces
    // Bytes of the variable list a write sends: 2 × totalVariables() for format 2 and above,
    // the fixed list for versions 0 and 1.
    int variableListBytes() const;

    bool operator==(const ArchiveConfig &) const = default;

private:
    QByteArray bytes_;
};

// The names of the archive and of its four blocks (command 6, Subcode 0x80000000, CR LF lines):
// always five lines after reading, missing lines empty.
QStringList padArchiveNames(QStringList names);

} // namespace elvor
