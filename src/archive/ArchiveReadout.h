#pragma once

#include "archive/ArchiveConfig.h"
#include "archive/PeriodSelection.h"
#include "archive/TableLayouts.h"
#include "link/LinkInterfaces.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace elvor {

class DeviceCommands;
class DbfTable;
class Prompter;
struct Settings;

// Copies the records of the device's archive blocks into one table per block and derives the
// status events of a block with a status-word column into a second table.
//
// A read asks only for what the table does not hold yet and never damages a table: records go
// first into the temporary table, ordered there by the device's monotonic column (KEY), and are
// appended to the block table as whole rows afterwards. When the link fails or the user cancels
// in the middle of the transfer, the whole records received so far are kept the same way and the
// read reports that it is incomplete; the next read continues where the stored rows end. Records
// the device sends again (it may include the record of the last stored time) are recognised by
// their stored values and not stored twice.
namespace ArchiveReadout {

// File-name choices of "Jméno souboru".
enum FileNameChoice { NameFromDevice = 0, NameFromDeviceAndDate = 1, NameChosenByUser = 2 };

// The request's two parameters: records after `from`, up to `to` (-1: no end).
struct RecordRange {
    qint32 from = 0;
    qint32 to = -1;
    bool operator==(const RecordRange &) const = default;
};

// The range of a read: records after `from`, packed times compared as numbers. An empty table
// (no `lastStored`) asks for records after the period's start minus one; a table that holds rows
// asks from just before its newest row (its packed time minus one), so that a record stored in
// the same second as that row after the last read is not lost whether or not the device sends
// records equal to `from` (the rows already stored are recognised and dropped). The end is sent
// unless it is 31.12.2063 23:59:59 or later.
RecordRange recordRange(const std::optional<QDateTime> &lastStored, const QDateTime &start, const QDateTime &end);

// The table file name of block k (1 to 4) for a file-name choice: the block's name (line k of
// ArchiveNames), for choice 1 followed by "_" start "-" end in the short date form; always
// reduced to a plain file name by archiveFileNameFor. Choice 2 keeps `current`.
QString tableFileName(const QStringList &archiveNames, int block, int choice, const QDate &start, const QDate &end,
                      const QString &current);

// The fields of a block table, from the device's column types, names and group names.
struct BlockLayout {
    QVector<int> types;              // 0..3 per column
    QVector<FieldDef> fields;
    QVector<NamedField> labels;
};
BlockLayout blockLayout(const QByteArray &typeBytes, const QStringList &names, const QStringList &groups,
                        bool groupInLabel);
// Whether an existing table has exactly these field names in this order.
bool tableMatchesLayout(const DbfTable &table, const BlockLayout &layout);

// Stores one 4-byte column value into field `field` of the row being appended, by column type.
void storeColumn(DbfTable &table, int field, int type, quint32 raw);

// The number of a records' KEY: column 1 as a signed 32-bit number plus the count of equal
// neighbours met so far in this read.
class KeyCounter {
public:
    qint32 next(quint32 column1);

private:
    bool first_ = true;
    quint32 previous_ = 0;
    qint32 extra_ = 0;
};

// What a read of one block did.
struct BlockResult {
    int block = 0;
    QString table;             // path of the block table ("" when nothing was opened)
    qint64 received = 0;       // whole records the device sent
    qint64 rowsAdded = 0;
    qint64 rowsSkipped = 0;    // dropped by the discontinuity filter
    qint64 alreadyStored = 0;  // sent again by the device: already in the table or earlier in this read
    QString statusTable;       // path when status events were derived
    qint64 statusEvents = 0;
    bool structureRefused = false;   // the table did not fit and was kept: nothing read
    bool complete = false;     // the device's records were read to their end
    QString failure;           // why not, when the read was cut short
};

// What decides a read of one block.
struct BlockOptions {
    QString directory;         // the table directory
    QString fileName;          // the table's file name in it
    QDateTime start, end;      // the period in effect
    bool filter = true;        // drop records whose real time does not advance
    bool groupInLabel = true;
    QString temporaryFolder;   // where temp20.dbf is made
    int codePage = 1250;       // of the device texts
};

// The texts of this Part's messages.
QString structureQuestion(int block);
QString structureSecondQuestion(int block);
QString structureRefusedMessage(int block);
QString skippedMessage(qint64 count);
QString interruptedMessage(const BlockResult &result);
QString progressCaption(int block);

// Reads block k (1 to 4) with `recordCount` as the progress total (from ArchiveConfig). A table
// whose fields differ asks the two structure questions through `prompter`. Errors before the
// records arrive (the column objects, table files) pass on with nothing changed; a failure or
// cancel during the transfer keeps the whole records received and is reported in the result.
BlockResult readBlock(DeviceCommands &commands, Prompter &prompter, int block, qint32 recordCount,
                      const BlockOptions &options);

// Shows the messages a finished read of a block owes the user: the skipped records and, for an
// incomplete read, what happened and what was kept.
void reportResult(Prompter &prompter, const BlockResult &result);

// The archive names (five lines) and the configuration, as the dialog reads them when it opens.
// A configuration of another length than 168 bytes raises "Nepodařilo se načíst hlavní
// konfiguraci archivace!".
struct DeviceArchive {
    QStringList names;
    ArchiveConfig config;
};
DeviceArchive readDeviceArchive(DeviceCommands &commands, int codePage = 1250);

// Start and end of a period choice for a read: the choice's own, and for "vše" the whole range
// from 1.1.2000 0:00:00 to 31.12.2063 23:59:59.999.
QDateTime readoutStart(const PeriodSelection &period);
QDateTime readoutEnd(const PeriodSelection &period);

// The period of the readout dialog as kept in the settings (section ArchivVycteni).
PeriodSelection periodFromSettings(const Settings &settings, const QDateTime &now);
void periodToSettings(const PeriodSelection &period, Settings &settings);
// What the dialog leaves in the settings after it opened: everything from 1.1.2000 to the end
// of 2063, shown as "vše" at the next opening, year 2000, January, day 1, this week.
void resetPeriodSettings(Settings &settings, const QDateTime &now);

// Progress of a long read with the records done and the time left: wraps the progress window.
class ReadoutProgress final : public ProgressSink {
public:
    explicit ReadoutProgress(ProgressSink *window, std::function<void(const QString &)> showText = {});
    void progressStart(qint32 start, qint32 length) override;
    void progressUpdate(qint32 value) override;
    void progressFinish() override;
    bool cancelRequested() override;

    // "Záznam 120 z 4096, zbývá 0:42" for `done` of `total` after `elapsedMs`.
    static QString text(qint64 done, qint64 total, qint64 elapsedMs);

private:
    ProgressSink *window_;
    std::function<void(const QString &)> showText_;
    QElapsedTimer timer_;
    qint32 total_ = 0;
};

} // namespace ArchiveReadout

} // namespace elvor
