#pragma once

#include "device/ItemCatalogue.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace elvor {

// One chosen item as the users of a selection take it.
struct SelectedItem {
    QString name;
    int kind = 0;
    int item = 0;
};

// The choice of catalogue items in order, with the rules of the selection window: a maximum
// number of items (a new choice beyond it replaces the newest), in archive mode the RAM the
// chosen items may cost, "select all" stopping at the first item that does not fit, and the
// order buttons. The catalogue must outlive the selection and stay unchanged while it is used;
// rebuild() after the catalogue was filled again.
class ItemSelection {
public:
    explicit ItemSelection(const ItemCatalogue &catalogue);

    // Forgets the choice and takes the catalogue's current entries (maximum = total).
    void rebuild();

    const ItemCatalogue &catalogue() const { return catalogue_; }
    bool archiveMode() const { return catalogue_.mode() == CatalogueMode::Archive; }
    int total() const { return catalogue_.total(); }
    int selectedCount() const { return selected_; }
    int maximum() const { return maximum_; }
    // maximum = min(total, n); entries ordered beyond it lose their place.
    void setMaximum(int n);
    // The order buttons are offered only when more than one item may be chosen.
    bool orderButtonsVisible() const { return requestedMaximum_ > 1; }
    int availableRam() const { return availableRam_; }
    void setAvailableRam(int bytes) { availableRam_ = bytes; }
    int usedRam() const;

    // 0 = not chosen, else the position from 1.
    int order(int entry) const { return orders_.value(entry); }
    bool isSelected(int entry) const { return order(entry) > 0; }

    // Clears the choice, then gives the entry named like the k-th name position k (names the
    // catalogue lacks are skipped; at most the maximum are taken).
    void preset(const QStringList &names);

    // A click on an entry's check mark. Returns the message to show when the entry cannot be
    // chosen (archive mode: not enough RAM for it at all); empty otherwise.
    QString toggle(int entry);
    // "Vybrat vše": walks the catalogue, choosing until the maximum is reached or, in archive
    // mode, until the next entry would make the used RAM reach the available RAM.
    void selectAll();
    // "Zrušit vše".
    void clearAll();
    // Takes the entry at `position` (from 1) out of the choice.
    void removeAt(int position);
    // Swap the entry at `position` with the next / previous one; false when there is none.
    bool moveLater(int position);
    bool moveEarlier(int position);

    // The chosen entries in order of their position, at most `capacity`.
    QVector<int> selectedEntries() const;
    QVector<SelectedItem> selection(int capacity = 0x7FFFFFFF) const;
    QStringList selectedNames() const;
    // "%3d " + name per chosen entry, in order: the lines of the list of chosen items.
    QStringList listLines() const;
    // Banding of the check lists in archive mode: the sub-values of one quantity share a
    // background; false = window colour, true = the alternate colour. Plain mode: always false.
    bool alternateBand(int entry) const;

private:
    void deselect(int entry);
    int entryAt(int position) const;

    const ItemCatalogue &catalogue_;
    QVector<int> orders_;
    int selected_ = 0;
    int maximum_ = 0;
    int requestedMaximum_ = 0;
    int availableRam_ = 0;
};

// The message shown when an item's RAM cost exceeds what is available.
QString notEnoughRamText(const QString &name);

} // namespace elvor
