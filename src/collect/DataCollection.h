#pragma once

#include "archive/TableLayouts.h"
#include "archive/dbf/DbfTable.h"
#include "collect/CollectionConfig.h"
#include "collect/CollectionSchedule.h"
#include "device/ItemCatalogue.h"
#include "device/ValueCache.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace elvor {

class DeviceCommands;
class Prompter;

// One item of the collection as found in the device's catalogue; kind and item are empty when
// the catalogue no longer knows the name (firmware changed since the configuration was saved).
struct ResolvedItem {
    QString name;
    std::optional<int> kind;
    int item = 0;
};

// What one cycle wrote.
struct CycleOutcome {
    QDateTime rowTime;        // CAS_ELVOR of the row
    QStringList failures;     // reads that failed; their fields hold the failure marker
    bool complete() const { return failures.isEmpty(); }
};

// The texts of the collection (language section SberDat).
QString collectionText(const char *key);

// The structure of a collection table as the items give it: CAS_ELVOR, then one field per item
// (kind 9 date-time, kind 10 text of 30 characters, other kinds and unknown items float).
QVector<FieldDef> collectionFields(const QVector<ResolvedItem> &items, QVector<NamedField> *labels = nullptr);
// Whether an open table has exactly these fields: count, names (ignoring letter case) and types.
bool sameStructure(const DbfTable &table, const QVector<FieldDef> &fields);

// Saving the settings dialog (also creating the table at the switch-on when it is missing).
// Refuses a table name without the extension ".dbf" before anything is written or deleted; asks
// whether an existing table of another structure may be deleted (No: nothing saved), writes the
// configuration, asks whether an existing table of the same structure is to be emptied (No:
// new rows are appended to it) and otherwise creates the table with its label file. Returns
// false when the dialog is to stay open (the user declined, or the extension was refused, which
// has been told); file errors throw.
bool saveCollectionSetup(const CollectionConfig &config, const QVector<ResolvedItem> &items, const QString &configPath,
                         Prompter &prompter);

// The data collection: reads the chosen items from the device once per period and appends one
// row per cycle to the table. It lives as long as the program; the settings dialog, the main
// window's timer and the command line all work on the same object.
//
// A cycle reads every device object at most once through the value cache. A read that fails
// does not fail the cycle: its float fields get the failure marker, operating-time texts stay
// empty and the time fields repeat the last device time read; an object that failed is not asked
// again in the same cycle, so a silent device costs one timeout per object, not one per item.
// The cycle fails (no row is written) only when no device time has been read since the object
// was created, or when the table cannot be written; the next second then tries again.
class DataCollection {
public:
    using Clock = std::function<QDateTime()>;

    explicit DataCollection(DeviceCommands &commands, Clock clock = {});
    ~DataCollection();
    DataCollection(const DataCollection &) = delete;
    DataCollection &operator=(const DataCollection &) = delete;

    // Reads the configuration file and the device's catalogue (plain mode) and looks up every
    // item. A catalogue that cannot be read raises "Chyba při načtení selectoru" with the reason.
    void load(const QString &configPath);
    const QString &configPath() const { return configPath_; }
    const CollectionConfig &config() const { return config_; }
    const QVector<ResolvedItem> &items() const { return items_; }
    // The configuration just saved by the settings dialog (items looked up in the catalogue of
    // the last load).
    void adopt(const CollectionConfig &config);
    // Looks up names in the catalogue of the last load.
    QVector<ResolvedItem> resolve(const QStringList &names) const;
    const ItemCatalogue &catalogue() const { return catalogue_; }

    // Switch-on: loads the configuration, opens the table (creates it when missing; refuses one
    // whose structure differs from the items), starts the schedule. Throws and stays off on
    // failure. A table path given here replaces the configuration's.
    void start(const QString &configPath, const QString &tablePath = QString());
    // Switch-off: closes the table.
    void stop();
    bool enabled() const { return enabled_; }
    bool busy() const { return busy_; }

    // The check of one new second. A cycle is not due while another transaction holds the link
    // or a window's long transfer is running (it pumps the window messages between its requests,
    // so the timer comes while the link is free for a moment): the cycle waits for the end of
    // the transfer instead of failing or cutting into it.
    bool due();
    void setTransferCheck(std::function<bool()> transferRunning) { transferRunning_ = std::move(transferRunning); }
    // One cycle; throws when no row could be written.
    CycleOutcome runCycle();

    const CollectionSchedule &schedule() const { return schedule_; }
    QString tablePath() const { return tablePath_; }
    const DbfTable &table() const { return table_; }
    const ValueCache &cache() const { return cache_; }
    QDateTime now() const { return clock_(); }

private:
    void openTable();
    void writeRow(CycleOutcome &outcome);

    DeviceCommands &commands_;
    Clock clock_;
    ItemCatalogue catalogue_;
    ValueCache cache_;
    CollectionConfig config_;
    QString configPath_;
    QVector<ResolvedItem> items_;
    QString tablePath_;
    DbfTable table_;
    CollectionSchedule schedule_;
    std::function<bool()> transferRunning_;
    bool enabled_ = false;
    bool busy_ = false;
};

} // namespace elvor
