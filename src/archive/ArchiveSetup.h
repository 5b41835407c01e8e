#pragma once

#include "archive/ArchiveConfig.h"
#include "device/ItemCatalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

namespace elvor {

class DeviceCommands;

// Everything the archive configuration reads from the device when it opens.
struct ArchiveSetup {
    std::shared_ptr<ItemCatalogue> archiveCatalogue = std::make_shared<ItemCatalogue>();   // variables
    std::shared_ptr<ItemCatalogue> plainCatalogue = std::make_shared<ItemCatalogue>();     // condition operands
    QStringList names;            // line 0 the archive, lines 1 to 4 the blocks
    QStringList periodUnits;
    QStringList statusBits;
    ArchiveConfig config;
    QByteArray variables;         // the variable list as read
    int listEntries = 0;          // entries of the list that belong to the blocks
    quint32 memorySize = 0;
    quint32 ramSize = 0;
    QByteArray calculationTypes;
};

// Reads in the order the device expects; a failed check raises its message (InputError), link
// and device errors pass on.
ArchiveSetup readArchiveSetup(DeviceCommands &commands);

// The five name lines: when all are empty and the device has a name L, L, L_#1 .. L_#4.
QStringList namesWithDeviceFallback(QStringList names, const QStringList &deviceName);

// The fields of one block as the dialog shows them.
struct ConditionForm {
    bool enabled = false;
    bool constant = false;
    bool integer = false;
    int relop = 0;
    QString left;
    QString right;
    double value = 0.0;
};
struct BlockForm {
    QString fileName;
    bool enabled = false;
    bool cyclic = false;
    bool resetMaxima = false;
    bool startSync = false;
    int trigger = 0;
    qint32 recordCount = 0;
    int periodValue = 1;
    int periodUnit = 0;
    bool andJoin = false;
    std::array<ConditionForm, 2> conditions;
    quint32 statusMask = 0;
};

// Which controls a trigger type and a period unit show.
struct BlockVisibility {
    bool periodGroup, conditionsGroup, statusGroup, resetMaxima;
    bool periodValue, weekday, startControls;
    int periodMaximum;
};
BlockVisibility blockVisibility(int trigger, int unit);

// "Odhad přetočení paměti. Minimálně cca:  ..." for N records of a period (value, unit); empty
// for a unit the estimate does not know.
QString wrapAroundEstimate(int unit, int periodValue, qint64 records);
// Seconds until a block of N records is full; -1 for an unknown unit.
qint64 secondsUntilFull(int unit, int periodValue, qint64 records);

// The erase marks of applying: a block whose layout changed must be erased, and so must every
// block after it (its records move in the archive memory); the others may be added by hand.
struct EraseMarks {
    std::array<bool, 4> forced{};
    std::array<bool, 4> chosen{};
};
QString eraseBoxText(int block, bool forced);   // block 0..3

// The working state of the archive configuration dialog and its rules.
class ArchiveParamLogic {
public:
    explicit ArchiveParamLogic(ArchiveSetup setup);

    const ArchiveSetup &setup() const { return setup_; }
    const ItemCatalogue &archiveCatalogue() const { return *setup_.archiveCatalogue; }
    const ItemCatalogue &plainCatalogue() const { return *setup_.plainCatalogue; }
    const ArchiveConfig &working() const { return working_; }
    QStringList names() const { return names_; }
    QString archiveName() const { return names_.value(0); }
    void setArchiveName(const QString &name) { names_[0] = name; }

    // One start hour for all blocks.
    void setStartHour(int hour) { working_.setStartHour(quint8(qBound(0, hour, 255))); }

    int currentBlock() const { return current_; }
    void setCurrentBlock(int b) { current_ = qBound(0, b, 3); }

    BlockForm form(int b) const;
    void store(int b, const BlockForm &form);

    // The variables of a block by name, in grid order.
    QStringList variables(int b) const { return grids_[size_t(b)]; }
    void setVariables(int b, const QStringList &names, int usedRam);
    int blockRam(int b) const { return ram_[size_t(b)]; }

    // Space: the sizes use the variables as the grids hold them.
    qint64 blockSize(int b) const;
    qint64 freeSpace() const;
    // The largest record count block b could have with its variables; 0 when none.
    qint64 maxRecords(int b) const;
    // The list value to keep: the given count moved down the list while it exceeds maxRecords.
    qint32 fittingRecordCount(int b, qint32 wanted) const;
    QString maxRecordsText(int b) const;        // "Max. zaznamů : N"
    QString reservedText(int b) const;          // "Vyhrazené místo pro blok: N B"
    QString freeSpaceText() const;              // "N B"
    QString blockRamText(int b) const;          // "RAM : N B"
    qint64 freeRam() const;
    QString freeRamText() const;

    // The reset-maxima box of block b may be changed: no block resets the maxima, or b does.
    bool resetMaximaEnabled(int b) const;

    // Opening the variable selection of block b: a record count of 0 becomes 32 first. The
    // limits, or the message that stops the selection.
    struct SelectorLimits {
        int maximum = 0;
        int availableRam = 0;
        int usedRam = 0;
        QString error;
    };
    SelectorLimits prepareSelector(int b);

    // Applying.
    QByteArray buildVariableList() const;       // item codes, blocks in order
    std::array<bool, 4> changedBlocks() const;  // with the blocks after a changed one
    QByteArray configToWrite() const;
    QByteArray variableListToWrite() const;
    QByteArray namesToWrite(int codePage) const;

private:
    int gridRows(int b) const { return int(qMax<qsizetype>(1, grids_[size_t(b)].size())); }

    ArchiveSetup setup_;
    ArchiveConfig working_;
    QStringList names_;
    std::array<QStringList, 4> grids_;
    std::array<int, 4> ram_{};
    int current_ = 0;
};

// Writes what apply sends, in the device's order: the configuration, the erase of every marked
// block (the caption callback names the block before its erase starts), the variable list, the
// names. An error stops at that step; what was sent before stays sent.
void applyArchiveSetup(DeviceCommands &commands, const ArchiveParamLogic &logic, const std::array<bool, 4> &erase,
                       const std::function<void(const QString &)> &caption = {});

} // namespace elvor
