#include "device/ItemCatalogue.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"AParam", "NEPametovouNarocnostVypoctu", "Nelze získat paměťovou náročnost výpočtu!"},
    {"AParam", "NEDruhVypoctuSkupiny", "Nelze ziskat druh výpočtu pro každou skupinu proměnných!"},
};

// The per-list and per-group objects are reached by adding n × 0x01000000 to these base subcodes.
constexpr quint8 ArchiveCommand = 6;
constexpr quint32 GroupNamesSubcode = 0x40000000u;
constexpr quint32 SubValuesSubcode = 0x30000000u;
constexpr quint32 CostTableSubcode = 0x08000000u;
constexpr quint32 CalcTypesSubcode = 0x04000000u;
constexpr quint32 ItemNamesSubcode = 0x60000000u;
constexpr quint8 UserConstantsCommand = 10;
constexpr quint32 UserConstantsSubcode = 0x41000000u;

// The plain kinds and their archive-only counterparts share a prefix, so both name an entry "max."
// followed by the item name.
QString prefixOf(int kind)
{
    switch (kind) {
    case KindMaxima: case KindArchiveMaxima: return QStringLiteral("max.");
    case KindAverages: case KindArchiveAverages: return QStringLiteral("avg.");
    case KindPeaks: case KindArchivePeaks: return QStringLiteral("peak.");
    default: return QString();
    }
}

// Kinds 12 to 14, which plain mode leaves out.
bool archiveOnly(int kind) { return kind >= KindArchiveMaxima && kind <= KindArchivePeaks; }

} // namespace

QString costTableError() { return registeredText(QStringLiteral("AParam"), QStringLiteral("NEPametovouNarocnostVypoctu")); }
QString calculationTypeError() { return registeredText(QStringLiteral("AParam"), QStringLiteral("NEDruhVypoctuSkupiny")); }

int kindOfGroup(int group, int groupCount)
{
    // With exactly 15 groups, group 7 gets kind 12 and group 8 gets kind 7; any other count passes
    // the group number through unchanged, including numbers out of range.
    static const int fixed[16] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 8, 14, 9, 10, 11, 255};
    if (groupCount == 15)
        return group >= 0 && group < 16 ? fixed[group] : 255;
    return group;
}

quint16 makeItemCode(int group, quint8 calculationType, int subValue, int item)
{
    // Example: group 3, type 0x04, sub-value 1, item 10 gives high byte 0x30 | 0x04 | 0x01 = 0x35
    // and code 0x350A.
    const int high = ((group & 0x0F) << 4) | (calculationType & 0x0F) | (subValue & 0x03);
    return quint16((high << 8) | (item & 0xFF));
}

ItemCodeParts splitItemCode(quint16 code)
{
    const int high = code >> 8;
    // 0x350A splits back into group 0x35 / 16 = 3, sub-value 0x35 & 3 = 1 and item 10; only the
    // low six bits of the item survive.
    return {high / 16, high & 3, (code & 0xFF) & 0x3F};
}

CatalogueSource ItemCatalogue::read(DeviceCommands &commands)
{
    CatalogueSource s;
    // Lines past the sixteenth are dropped.
    s.groupNames = readTextObject(commands, ArchiveCommand, GroupNamesSubcode).lines().mid(0, MaxCatalogueGroups);
    for (int t = 0; t < 4; ++t)
        s.subValues[size_t(t)] = readTextObject(commands, ArchiveCommand, SubValuesSubcode + quint32(t) * 0x01000000u).lines();
    s.costTable = commands.readBlock(ArchiveCommand, CostTableSubcode);
    if (s.costTable.size() != 16)
        throw InputError(costTableError());
    s.calculationTypes = commands.readBlock(ArchiveCommand, CalcTypesSubcode);
    if (s.calculationTypes.size() != 16)
        throw InputError(calculationTypeError());
    for (int g = 0; g < s.groupNames.size(); ++g)
        s.itemNames.append(readTextObject(commands, ArchiveCommand, ItemNamesSubcode + quint32(g) * 0x01000000u).lines());
    try {
        // Only a DeviceError whose return code means "not present" is swallowed; userConstantBits
        // then stays empty, so no constant is skipped.
        s.userConstantBits = ValueObject::decode(commands.readBlock(UserConstantsCommand, UserConstantsSubcode)).bits;
    } catch (const DeviceError &e) {
        // A device without user constants offers none; nothing to leave out.
        if (!isNotPresent(e.returnCode()))
            throw;
    }
    return s;
}

void ItemCatalogue::build(const CatalogueSource &source, CatalogueMode mode)
{
    // Both tables are checked again because a source may come from elsewhere; the checks come
    // before any member changes, so a failed build keeps the previous catalogue.
    if (source.costTable.size() != 16)
        throw InputError(costTableError());
    if (source.calculationTypes.size() != 16)
        throw InputError(calculationTypeError());
    mode_ = mode;
    entries_.clear();
    calcTypes_ = source.calculationTypes;
    const int groupCount = int(qMin<qsizetype>(source.groupNames.size(), MaxCatalogueGroups));
    groupNames_ = source.groupNames.mid(0, groupCount);
    // Every build starts these tables over; a group that never reaches the count line below keeps
    // 0 entries.
    subCounts_.fill(1);
    firstEntry_.fill(0);
    groupEntries_.fill(0);
    for (int g = 0; g < groupCount; ++g) {
        const int kind = kindOfGroup(g, groupCount);
        const quint8 type = quint8(source.calculationTypes.at(g));
        // Bits 2 and 3 of the group's calculation type select the sub-value list: type 0x09 gives
        // (9 >> 2) & 3 = 2.
        const QStringList &subs = source.subValues[size_t((type >> 2) & 3)];
        // The reported count never drops below 1, while the entry loop uses the list's real size,
        // so an empty list yields no entries for the group.
        subCounts_[size_t(g)] = mode == CatalogueMode::Archive ? int(qMax<qsizetype>(1, subs.size())) : 1;
        // This is set before a plain-mode skip, so a skipped group points at the next entry and
        // has 0 entries.
        firstEntry_[size_t(g)] = int(entries_.size());
        if (mode == CatalogueMode::Plain && archiveOnly(kind))
            continue;
        // value() gives an empty list when itemNames has no element for g, which means no entries.
        const QStringList items = source.itemNames.value(g);
        const int subCount = mode == CatalogueMode::Archive ? int(subs.size()) : 1;
        for (int i = 0; i < items.size(); ++i) {
            // A skipped constant keeps its item number i, so the constants after it keep their
            // line numbers.
            if (kind == KindUserConstants && i < source.userConstantBits.size()
                && isNanBits(source.userConstantBits.at(i)))
                continue;   // a constant not in use
            for (int s = 0; s < subCount; ++s) {
                // At the cap each remaining inner pass breaks at once, so no more entries are
                // added, though the loops still run to their end.
                if (entries_.size() >= MaxCatalogueEntries)
                    break;
                CatalogueEntry e;
                e.name = prefixOf(kind) + items.at(i);
                if (mode == CatalogueMode::Archive)
                    e.name += QStringLiteral(" (") + subs.at(s) + u')';
                e.name.truncate(MaxCatalogueNameLength);
                e.group = g;
                e.item = i;
                e.subValue = s;
                // The cost index wraps at 16: type 0x0E with sub-value 3 gives 17 & 15 = 1.
                const int costIndex = ((type & 0x0F) + s) & 0x0F;
                e.ramCost = quint8(source.costTable.at(costIndex));
                e.kind = kind;
                entries_.append(e);
            }
        }
        groupEntries_[size_t(g)] = int(entries_.size()) - firstEntry_[size_t(g)];
    }
    // Groups past the device's count point at the end of the list.
    for (int g = groupCount; g < MaxCatalogueGroups; ++g)
        firstEntry_[size_t(g)] = int(entries_.size());
}

int ItemCatalogue::subValueCount(int group) const
{
    return group >= 0 && group < MaxCatalogueGroups ? subCounts_[size_t(group)] : 1;
}

int ItemCatalogue::firstEntryOfGroup(int group) const
{
    // An out-of-range group starts at total() and has 0 entries (next method).
    return group >= 0 && group < MaxCatalogueGroups ? firstEntry_[size_t(group)] : total();
}

int ItemCatalogue::entriesOfGroup(int group) const
{
    return group >= 0 && group < MaxCatalogueGroups ? groupEntries_[size_t(group)] : 0;
}

quint8 ItemCatalogue::calculationType(int group) const
{
    // Before any build, calcTypes_ holds 16 zero bytes, so every type reads 0.
    return group >= 0 && group < calcTypes_.size() ? quint8(calcTypes_.at(group)) : 0;
}

std::optional<int> ItemCatalogue::indexOfName(const QString &name) const
{
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).name == name)
            return i;
    return std::nullopt;
}

std::optional<int> ItemCatalogue::indexOfCode(quint16 code) const
{
    const ItemCodeParts p = splitItemCode(code);
    // The first entry matching on all three parts wins; in plain mode every entry has sub-value 0.
    for (int i = 0; i < entries_.size(); ++i) {
        const CatalogueEntry &e = entries_.at(i);
        if (e.group == p.group && e.subValue == p.subValue && e.item == p.item)
            return i;
    }
    return std::nullopt;
}

QString ItemCatalogue::nameOfCode(quint16 code) const
{
    const auto i = indexOfCode(code);
    return i ? entries_.at(*i).name : QStringLiteral("??");
}

QString ItemCatalogue::nameOfPair(int group, int item) const
{
    // Sub-value is ignored, so in archive mode the group's first sub-value entry is returned.
    for (const CatalogueEntry &e : entries_)
        if (e.group == group && e.item == item)
            return e.name;
    return QStringLiteral("??");
}

std::optional<quint16> ItemCatalogue::codeOfName(const QString &name) const
{
    const auto i = indexOfName(name);
    if (!i)
        return std::nullopt;
    const CatalogueEntry &e = entries_.at(*i);
    // The code is rebuilt with the group's stored calculation type, so the same name gives the
    // same code for as long as the catalogue is unchanged.
    return makeItemCode(e.group, calculationType(e.group), e.subValue, e.item);
}

std::optional<std::pair<int, int>> ItemCatalogue::pairOfName(const QString &name) const
{
    const auto i = indexOfName(name);
    if (!i)
        return std::nullopt;
    return std::make_pair(entries_.at(*i).group, entries_.at(*i).item);
}

std::optional<int> ItemCatalogue::kindOfName(const QString &name) const
{
    const auto i = indexOfName(name);
    return i ? std::optional<int>(entries_.at(*i).kind) : std::nullopt;
}

std::optional<int> ItemCatalogue::itemOfName(const QString &name) const
{
    const auto i = indexOfName(name);
    return i ? std::optional<int>(entries_.at(*i).item) : std::nullopt;
}

int ItemCatalogue::ramCostOfCode(quint16 code) const
{
    const auto i = indexOfCode(code);
    // A code that names no entry costs 0.
    return i ? entries_.at(*i).ramCost : 0;
}

} // namespace elvor
