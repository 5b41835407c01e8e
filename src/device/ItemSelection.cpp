/*
 * Keeps the ordered choice of catalogue entries as one number per catalogue entry: 0 for not
 * chosen, otherwise the entry's position from 1. selected_ counts the chosen entries, and every
 * change keeps the positions running 1..selected_ without gaps. toggle, preset, selectAll,
 * setMaximum and the move methods edit that vector. selectedEntries turns it back into entry
 * indices in position order, which selection, selectedNames and listLines build on. In archive
 * mode each entry's ramCost is summed against availableRam_, which the caller sets before toggle
 * or selectAll.
 */
#include "device/ItemSelection.h"

#include "base/TextRegistry.h"

#include <algorithm>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"Selector", "NeniRAM", "Pro výpočet položky \"%S\" není dostatek místa v RAM"},
};

} // namespace

// Both the upper- and lower-case placeholder of the registered template are replaced by the item's
// name.
QString notEnoughRamText(const QString &name)
{
    QString text = registeredText(QStringLiteral("Selector"), QStringLiteral("NeniRAM"));
    return text.replace(QStringLiteral("%S"), name).replace(QStringLiteral("%s"), name);
}

ItemSelection::ItemSelection(const ItemCatalogue &catalogue) : catalogue_(catalogue) { rebuild(); }

void ItemSelection::rebuild()
{
    // One slot per catalogue entry; order() uses QVector::value, so an index outside the vector
    // reads as 0, not chosen.
    orders_ = QVector<int>(catalogue_.total(), 0);
    selected_ = 0;
    // The requested maximum starts at total too, so the order buttons show whenever the catalogue
    // has more than one entry.
    maximum_ = requestedMaximum_ = catalogue_.total();
}

// Recomputed from the vector on each call rather than kept up to date alongside it.
int ItemSelection::usedRam() const
{
    int used = 0;
    for (int i = 0; i < orders_.size(); ++i)
        if (orders_.at(i) > 0)
            used += catalogue_.entries().at(i).ramCost;
    return used;
}

void ItemSelection::setMaximum(int n)
{
    requestedMaximum_ = n;
    // Clamped to 0..total while requestedMaximum_ keeps n as given; e.g. total 5 and n 8 give
    // maximum 5 but requested 8.
    maximum_ = qMax(0, qMin(total(), n));
    // Only the highest positions are dropped, so 1..maximum stays without gaps; e.g. positions
    // 1..4 with maximum 2 clear 3 and 4, and selected_ goes from 4 to 2.
    for (int i = 0; i < orders_.size(); ++i)
        if (orders_.at(i) > maximum_) {
            orders_[i] = 0;
            --selected_;
        }
}

void ItemSelection::preset(const QStringList &names)
{
    orders_.fill(0);
    selected_ = 0;
    for (const QString &name : names) {
        if (selected_ >= maximum_)
            break;
        const auto i = catalogue_.indexOfName(name);
        // Unknown names and names already placed are skipped without using up a position.
        if (!i || orders_.at(*i) > 0)
            continue;
        orders_[*i] = ++selected_;
    }
}

void ItemSelection::deselect(int entry)
{
    if (entry < 0 || entry >= orders_.size())
        return;
    const int own = orders_.at(entry);
    if (own == 0)
        return;
    // Later positions move down by one to close the gap; e.g. removing position 2 of 1,2,3 turns 3
    // into 2.
    for (int &o : orders_)
        if (o > own)
            --o;
    orders_[entry] = 0;
    --selected_;
}

// Gives -1 for positions 0 or below, since 0 marks entries that are not chosen, and, through
// indexOf, for a position no entry holds.
int ItemSelection::entryAt(int position) const
{
    if (position <= 0)
        return -1;
    return int(orders_.indexOf(position));
}

QString ItemSelection::toggle(int entry)
{
    if (entry < 0 || entry >= orders_.size())
        return QString();
    if (orders_.at(entry) > 0) {
        deselect(entry);
        return QString();
    }
    const int cost = catalogue_.entries().at(entry).ramCost;
    const bool ram = archiveMode();
    // An entry whose cost alone exceeds the available RAM can never fit, so the message is
    // returned and the choice stays unchanged.
    if (ram && availableRam_ < cost)
        return notEnoughRamText(catalogue_.entries().at(entry).name);
    if (maximum_ <= 0)
        return QString();
    // E.g. available 100, chosen costs 40 then 50, new cost 30: the newest (50) is dropped, 40 +
    // 30 = 70 fits, and the loop stops.
    if (selected_ >= maximum_ || (ram && usedRam() + cost > availableRam_)) {
        // The newest choice makes room, as many times as the RAM needs.
        do {
            const int newest = entryAt(selected_);
            if (newest < 0)
                break;
            deselect(newest);
        } while (ram && selected_ > 0 && usedRam() + cost > availableRam_);
    }
    // The new entry always takes the last position.
    orders_[entry] = ++selected_;
    return QString();
}

void ItemSelection::selectAll()
{
    int used = usedRam();
    // Walks in catalogue order and keeps entries already chosen; used is carried along instead of
    // calling usedRam for each entry.
    for (int i = 0; i < orders_.size() && selected_ < maximum_; ++i) {
        if (orders_.at(i) > 0)
            continue;
        const int cost = catalogue_.entries().at(i).ramCost;
        // Here reaching the available RAM exactly already stops the walk, while toggle accepts a
        // total equal to it.
        if (archiveMode() && used + cost >= availableRam_)
            break;   // the first item that does not fit ends the walk
        orders_[i] = ++selected_;
        used += cost;
    }
}

void ItemSelection::clearAll()
{
    orders_.fill(0);
    selected_ = 0;
}

void ItemSelection::removeAt(int position)
{
    const int e = entryAt(position);
    if (e >= 0)
        deselect(e);
}

bool ItemSelection::moveLater(int position)
{
    // Needs a next position; e.g. with 3 chosen, position 3 returns false.
    if (position < 1 || position >= selected_)
        return false;
    const int a = entryAt(position), b = entryAt(position + 1);
    std::swap(orders_[a], orders_[b]);
    return true;
}

bool ItemSelection::moveEarlier(int position)
{
    // Position 1 has no earlier neighbour.
    if (position <= 1 || position > selected_)
        return false;
    const int a = entryAt(position), b = entryAt(position - 1);
    std::swap(orders_[a], orders_[b]);
    return true;
}

QVector<int> ItemSelection::selectedEntries() const
{
    // Slots are filled by position; any slot left at -1 is removed, so only found entries remain.
    QVector<int> out(selected_, -1);
    for (int i = 0; i < orders_.size(); ++i)
        if (orders_.at(i) > 0 && orders_.at(i) <= selected_)
            out[orders_.at(i) - 1] = i;
    out.removeAll(-1);
    return out;
}

QVector<SelectedItem> ItemSelection::selection(int capacity) const
{
    QVector<SelectedItem> out;
    for (int i : selectedEntries()) {
        if (out.size() >= capacity)
            break;
        const CatalogueEntry &e = catalogue_.entries().at(i);
        out.append({e.name, e.kind, e.item});
    }
    return out;
}

QStringList ItemSelection::selectedNames() const
{
    QStringList out;
    for (int i : selectedEntries())
        out << catalogue_.entries().at(i).name;
    return out;
}

QStringList ItemSelection::listLines() const
{
    QStringList out;
    // "%3d " right-aligns the position in three columns, e.g. position 7 gives "  7 " before the
    // name.
    for (int i : selectedEntries())
        out << QString::asprintf("%3d ", orders_.at(i)) + catalogue_.entries().at(i).name;
    return out;
}

bool ItemSelection::alternateBand(int entry) const
{
    if (!archiveMode() || entry < 0 || entry >= orders_.size())
        return false;
    const int g = catalogue_.entries().at(entry).group;
    const int inGroup = entry - catalogue_.firstEntryOfGroup(g);
    // Entries of a group, counted from its first entry, form runs of subValueCount; odd runs are
    // true. E.g. 3 sub-values: entries 0-2 false, 3-5 true, 6-8 false. qMax keeps a count of 0
    // from dividing by zero.
    return (inGroup / qMax(1, catalogue_.subValueCount(g))) % 2 == 1;
}

} // namespace elvor
