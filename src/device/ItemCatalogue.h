#pragma once

#include "model/Catalogue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>
#include <utility>

namespace elvor {

class DeviceCommands;

// The quantities the device offers for archiving and collection, as it lists them in its archive
// objects (command 6): up to 16 groups of items, each group with a kind that says what its items
// are and how their current value is read, a calculation type that selects the group's list of
// sub-values (average, minimum, ...) and the RAM one archived item costs.
//
// Archive mode lists every item once per sub-value of its group ("T1 [°C] (průměr)"); plain mode
// lists every item once and leaves out the kinds that exist for archiving only.
enum class CatalogueMode { Archive, Plain };

// Group kinds.
enum ItemKind : int {
    KindSums = 0, KindUserSums = 1, KindSystem = 2, KindAuxiliary = 3, KindInstant = 4, KindUserConstants = 5,
    KindMaxima = 6, KindAverages = 7, KindPeaks = 8, KindDeviceTime = 9, KindOperatingTimes = 10,
    KindStatusWord = 11, KindArchiveMaxima = 12, KindArchiveAverages = 13, KindArchivePeaks = 14,
};
constexpr int MaxCatalogueGroups = 16;
constexpr int MaxCatalogueEntries = 766;
constexpr int MaxCatalogueNameLength = 60;

// The kind of group g when the device lists groupCount groups: exactly 15 groups follow a fixed
// table (a 16th would be 255), any other count gives every group its own number.
int kindOfGroup(int group, int groupCount);

// The 16-bit codes the archive variable list holds. High byte: group × 16 OR the group's
// calculation type OR the sub-value; low byte: the item. The calculation type contributes its low
// four bits only, so a device byte with high bits set cannot move an item into another group.
quint16 makeItemCode(int group, quint8 calculationType, int subValue, int item);
struct ItemCodeParts {
    int group = 0;
    int subValue = 0;
    int item = 0;
};
// group = high byte / 16, sub-value = high byte AND 3, item = low byte AND 0x3F.
ItemCodeParts splitItemCode(quint16 code);

struct CatalogueEntry {
    QString name;      // at most 60 characters
    int group = 0;
    int item = 0;      // line of the item within its group
    int subValue = 0;  // 0 in plain mode
    int ramCost = 0;
    int kind = 0;
};

// What the device says about its catalogue, as read (kept apart from the reading so that the
// rules can be checked with any content).
struct CatalogueSource {
    QStringList groupNames;                 // one line per group; an empty line hides the group
    std::array<QStringList, 4> subValues;   // the four sub-value lists
    QByteArray costTable;                   // 16 bytes
    QByteArray calculationTypes;            // 16 bytes, one per group
    QVector<QStringList> itemNames;         // per group
    QList<quint32> userConstantBits;        // values of the user constants (NaN: not in use)
};

class ItemCatalogue {
public:
    ItemCatalogue() = default;

    // Reads the catalogue objects and builds the entries. A memory-cost table or a
    // calculation-type table of another length than 16 bytes raises its message; link and device
    // errors pass on.
    static CatalogueSource read(DeviceCommands &commands);
    void fill(DeviceCommands &commands, CatalogueMode mode) { build(read(commands), mode); }
    // Throws InputError for tables of the wrong length, like the reading.
    void build(const CatalogueSource &source, CatalogueMode mode);

    CatalogueMode mode() const { return mode_; }
    const QVector<CatalogueEntry> &entries() const { return entries_; }
    int total() const { return int(entries_.size()); }
    // Captions of the shown groups by group number (empty: hidden).
    const QStringList &groupNames() const { return groupNames_; }
    // Length of the sub-value list of a group (1 in plain mode): the run length of its banding.
    int subValueCount(int group) const;
    // Index of the first entry of a group and the number of its entries.
    int firstEntryOfGroup(int group) const;
    int entriesOfGroup(int group) const;
    quint8 calculationType(int group) const;

    // Lookups; names are compared exactly and the first match wins.
    std::optional<int> indexOfName(const QString &name) const;
    // Archive mode: by group, sub-value and item; "??" when nothing matches.
    QString nameOfCode(quint16 code) const;
    // By group and item only (condition operands); "??" when nothing matches.
    QString nameOfPair(int group, int item) const;
    // The code of the entry named so; nullopt when there is none.
    std::optional<quint16> codeOfName(const QString &name) const;
    // The (group, item) pair of the entry named so.
    std::optional<std::pair<int, int>> pairOfName(const QString &name) const;
    std::optional<int> kindOfName(const QString &name) const;
    std::optional<int> itemOfName(const QString &name) const;
    // RAM cost of the entry of a code (0 when the code names none).
    int ramCostOfCode(quint16 code) const;
    std::optional<int> indexOfCode(quint16 code) const;

private:
    CatalogueMode mode_ = CatalogueMode::Plain;
    QVector<CatalogueEntry> entries_;
    QStringList groupNames_;
    std::array<int, MaxCatalogueGroups> subCounts_{};
    std::array<int, MaxCatalogueGroups> firstEntry_{};
    std::array<int, MaxCatalogueGroups> groupEntries_{};
    QByteArray calcTypes_ = QByteArray(16, '\0');
};

// The texts shared by the catalogue and the archive configuration.
QString costTableError();        // "Nelze získat paměťovou náročnost výpočtu!"
QString calculationTypeError();  // "Nelze ziskat druh výpočtu pro každou skupinu proměnných!"

} // namespace elvor
