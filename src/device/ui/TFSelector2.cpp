/*
 * Shows an ItemSelection as a dialog: one checkable list per catalogue group, each on a tab named
 * after its group, beside the ordered list of chosen items with buttons to reorder and remove them
 * and labels for the counts and RAM. Every user action goes to the selection and is followed by
 * refresh(), which rebuilds the chosen list and copies the selection's state back into the check
 * marks and labels. The refreshing_ flag is shared by fillLists() and refresh(): while either
 * runs, the item changes it causes itself are ignored, so setting a check mark never toggles an
 * entry.
 */
#include "device/ui/TFSelector2.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "device/ItemSelection.h"
#include "ui/WindowBuilder.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"Selector", "Caption", "Výběr položek"},
    {"Selector", "VybratVse", "Vybrat vše"},
    {"Selector", "ZrusVse", "Zrušit vše"},
    {"Selector", "Poradi", "Pořadí"},
    {"Selector", "Celkem", "Celkem:"},
    {"Selector", "Vybrano", "Vybráno:"},
    {"Selector", "Maximalne", "Maximálně:"},
    {"Selector", "pouzitaRAM", "použitá RAM"},
    {"Selector", "maximalneRAM", "dostupná RAM"},
    {"Selector", "SeznamVybranych", "Seznam vybraných položek"},
    {"Selector", "SmazatItem", "Vyjmout"},
    {"Selector", "HSmazatItem", "Vyjmout položku z výběru"},
};

const WindowBuilder kUi(QStringLiteral("Selector"), {}, WindowBuilder::Lookup::NamesOnly);

// Item data role that holds the catalogue index of the entry behind a check-list item; fillLists()
// sets it on every item of every group list.
constexpr int EntryRole = Qt::UserRole + 1;

} // namespace

TFSelector2::TFSelector2(ItemSelection &selection, QWidget *parent) : QDialog(parent), selection_(selection)
{
    kUi.nameWindow(this, "TFSelector2");
    tabs_ = kUi.named<QTabWidget>("PageControl1", this);
    // The group lists are created once here and only refilled later; the tabs show just those
    // whose group has a caption.
    for (int g = 0; g < MaxCatalogueGroups; ++g) {
        auto *list = kUi.named<QListWidget>(QStringLiteral("RX%1").arg(g + 1), this);
        list->setObjectName(QStringLiteral("RX%1").arg(g + 1));
        lists_.append(list);
        connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
            // Check marks set by fillLists() or refresh() also emit itemChanged; without this
            // return, each refresh would toggle entries again.
            if (refreshing_)
                return;
            // Remembered so the itemClicked handler below can tell that this click already toggled
            // the entry through the check mark.
            checkClicked_ = item;
            toggleEntry(item->data(EntryRole).toInt());
        });
        // The lists of the 12th and the 16th page toggle an item wherever it is clicked.
        if (g == 11 || g == 15)
            connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
                // A click on the check mark has already toggled the entry through itemChanged, so
                // the marker is cleared and the click is not toggled a second time; a click on the
                // text reaches the toggle below.
                if (checkClicked_ == item) {
                    checkClicked_ = nullptr;
                    return;
                }
                toggleEntry(item->data(EntryRole).toInt());
            });
    }
    chosen_ = kUi.named<QListWidget>("ListSeznam", this);
    auto *chosenLabel = kUi.label("LSeznam", this);
    chosenLabel->setText(kUi.text("SeznamVybranych"));
    auto *all = kUi.named<QPushButton>("BVyberVse", kUi.text("VybratVse"), this);
    auto *none = kUi.named<QPushButton>("BZrusVse", kUi.text("ZrusVse"), this);
    remove_ = kUi.named<QPushButton>("BSmazat", kUi.text("SmazatItem"), this);
    remove_->setToolTip(kUi.text("HSmazatItem"));
    later_ = kUi.named<QToolButton>("SBPoradiDozadu", this);
    later_->setArrowType(Qt::DownArrow);
    earlier_ = kUi.named<QToolButton>("SBPoradiDopredu", this);
    earlier_->setArrowType(Qt::UpArrow);
    total_ = kUi.label("LHCelkem", this);
    selected_ = kUi.label("LHVybrano", this);
    maximum_ = kUi.label("LHMax", this);
    usedRam_ = kUi.label("LVolnaRAM", this);
    availableRam_ = kUi.label("LdostupnaRAM", this);
    ramPanel_ = kUi.named<QWidget>("PRAM", this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *counts = new QGridLayout;
    const auto row = [&](int r, const char *key, QLabel *value) {
        auto *l = new QLabel(kUi.text(key), this);
        counts->addWidget(l, r, 0);
        counts->addWidget(value, r, 1);
    };
    row(0, "Celkem", total_);
    row(1, "Vybrano", selected_);
    row(2, "Maximalne", maximum_);
    // The RAM rows get their own grid inside ramPanel_, so fillLists() can show or hide both of
    // them together.
    auto *ram = new QGridLayout(ramPanel_);
    ram->setContentsMargins(0, 0, 0, 0);
    ram->addWidget(new QLabel(kUi.text("pouzitaRAM"), ramPanel_), 0, 0);
    ram->addWidget(usedRam_, 0, 1);
    ram->addWidget(new QLabel(kUi.text("maximalneRAM"), ramPanel_), 1, 0);
    ram->addWidget(availableRam_, 1, 1);

    auto *order = new QHBoxLayout;
    order->addWidget(new QLabel(kUi.text("Poradi"), this));
    order->addWidget(earlier_);
    order->addWidget(later_);
    order->addStretch();
    order->addWidget(remove_);
    auto *right = new QVBoxLayout;
    right->addWidget(chosenLabel);
    right->addWidget(chosen_);
    right->addLayout(order);
    right->addLayout(counts);
    right->addWidget(ramPanel_);
    auto *main = new QHBoxLayout;
    // Stretch factors 2 and 1 give the tabs two thirds of the width and the chosen list one third.
    main->addWidget(tabs_, 2);
    main->addLayout(right, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(all);
    bottom->addWidget(none);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(main);
    layout->addLayout(bottom);

    connect(all, &QPushButton::clicked, this, [this] { selection_.selectAll(); refresh(); });
    connect(none, &QPushButton::clicked, this, [this] { selection_.clearAll(); refresh(); });
    // The remove button is enabled only while a row is current, so selectedPosition() gives a
    // 1-based position here and not 0.
    connect(remove_, &QPushButton::clicked, this, [this] { selection_.removeAt(selectedPosition()); refresh(); });
    connect(later_, &QToolButton::clicked, this, [this] {
        const int p = selectedPosition();
        if (selection_.moveLater(p)) {
            refresh();
            // Positions are 1-based and rows 0-based: the item at position 3 (row 2) moves to
            // position 4, which is row 3, that is p. Setting the row emits currentRowChanged,
            // which refreshes again so the arrow buttons match the new row.
            chosen_->setCurrentRow(p);
        }
    });
    connect(earlier_, &QToolButton::clicked, this, [this] {
        const int p = selectedPosition();
        if (selection_.moveEarlier(p)) {
            refresh();
            // The item at position 3 (row 2) moves to position 2, which is row 1, that is p - 2.
            chosen_->setCurrentRow(p - 2);
        }
    });
    // Refreshing on a new current row keeps the arrow and remove buttons in step with it; the
    // clear() inside refresh() also emits this signal, and the refreshing_ guard cuts that call
    // short.
    connect(chosen_, &QListWidget::currentRowChanged, this, [this] { refresh(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // fillLists() must come first so that refresh() finds the items whose check marks it sets.
    fillLists();
    refresh();
}

void TFSelector2::fillLists()
{
    // Set for the whole fill: the new items and their check states emit itemChanged, which must
    // not reach toggleEntry().
    refreshing_ = true;
    const ItemCatalogue &cat = selection_.catalogue();
    const QPalette pal = palette();
    // Removing every tab lets a group whose caption became empty drop out; the lists themselves
    // stay in lists_ and are reused.
    tabs_->clear();
    for (int g = 0; g < MaxCatalogueGroups; ++g) {
        QListWidget *list = lists_[g];
        list->clear();
        const int first = cat.firstEntryOfGroup(g);
        for (int k = 0; k < cat.entriesOfGroup(g); ++k) {
            auto *item = new QListWidgetItem(cat.entries().at(first + k).name, list);
            // Catalogue indices run on across groups: if group 2 starts at entry 40, its third
            // item stores 42.
            item->setData(EntryRole, first + k);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            item->setForeground(Qt::black);
            // The band colour is chosen per entry by the selection: light grey where
            // alternateBand() is true, the palette's base colour otherwise.
            item->setBackground(selection_.alternateBand(first + k) ? QBrush(Qt::lightGray) : pal.base());
        }
        // value() yields an empty string for an index beyond groupNames(), so such a group's list
        // is hidden like one with an empty caption.
        const QString caption = cat.groupNames().value(g);
        if (!caption.isEmpty())
            tabs_->addTab(list, caption);
        else
            list->hide();
    }
    if (tabs_->count() > 0)
        tabs_->setCurrentIndex(0);
    // The RAM rows appear only in archive mode.
    ramPanel_->setVisible(selection_.archiveMode());
    refreshing_ = false;
}

int TFSelector2::selectedPosition() const
{
    const QListWidgetItem *item = chosen_->currentItem();
    // The position is read from the first four characters of the line: "  3 Name" gives 3. A line
    // that does not start with a number gives 0, just as no current item does.
    return item ? item->text().left(4).trimmed().toInt() : 0;
}

void TFSelector2::toggleEntry(int entry)
{
    // An empty string means the toggle was accepted; otherwise the text is shown as an error, and
    // refresh() below sets the check mark back to what the selection holds.
    const QString error = selection_.toggle(entry);
    if (!error.isEmpty())
        prompter().message(Prompter::Icon::Error, error);
    refresh();
}

void TFSelector2::refresh()
{
    // Returning here stops the recursion that the list and check-mark updates below would start
    // through currentRowChanged and itemChanged.
    if (refreshing_)
        return;
    refreshing_ = true;
    const int row = chosen_->currentRow();
    chosen_->clear();
    chosen_->addItems(selection_.listLines());
    // The previous row is kept if it still exists after the rebuild; row 4 survives only when
    // there are at least five lines, otherwise no row is current.
    if (row >= 0 && row < chosen_->count())
        chosen_->setCurrentRow(row);
    const int current = chosen_->currentRow();
    const bool show = selection_.orderButtonsVisible();
    later_->setVisible(show);
    earlier_->setVisible(show);
    // With three lines and row 2 current, the later button is disabled and the earlier one
    // enabled; with no current row (-1), all three buttons are disabled.
    later_->setEnabled(current >= 0 && current < chosen_->count() - 1);
    earlier_->setEnabled(current > 0);
    remove_->setEnabled(current >= 0);
    for (QListWidget *list : lists_)
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            // Every check mark of every group is rewritten from the selection, so single, refused
            // and bulk changes all show the same way.
            item->setCheckState(selection_.isSelected(item->data(EntryRole).toInt()) ? Qt::Checked : Qt::Unchecked);
        }
    total_->setText(QString::number(selection_.total()));
    selected_->setText(QString::number(selection_.selectedCount()));
    maximum_->setText(QString::number(selection_.maximum()));
    usedRam_->setText(QString::number(selection_.usedRam()));
    availableRam_->setText(QString::number(selection_.availableRam()));
    refreshing_ = false;
}

} // namespace elvor
