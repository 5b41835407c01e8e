/*
 * Builds the shared two-list editor on a TelegramListLogic. Each button calls one logic operation,
 * then show refills both list widgets from the logic and reselects rows. setButtons enables the
 * buttons from the logic's can* checks and runs the dialog's callback. The widgets hold only
 * display copies; the logic's lists are the state, so every change goes through the logic and is
 * followed by show.
 */
#include "config/ui/ListPairEditor.h"

#include "base/Help.h"
#include "base/TextRegistry.h"
#include "config/TelegramLists.h"
#include "ui/WindowBuilder.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"MenuUser", "Vybrat", "Vybrat"},
    {"MenuUser", "VybratAll", "Vybrat vše "},
    {"MenuUser", "Vyjmout", "Vyjmout"},
    {"MenuUser", "VyjmoutAll", "Vyjmout vše"},
    {"MenuUser", "Nahoru", "Nahoru"},
    {"MenuUser", "Dolu", "Dolů"},
    {"MenuUser", "Default", "&Default"},
    {"MenuUser", "HDefault", "Výchozí nastavení"},
    {"MenuUser", "Nastavit", "&Nastavit"},
};

QString menuUser(const char *key) { return registeredText(QStringLiteral("MenuUser"), QLatin1String(key)); }

QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (const QListWidgetItem *item : list->selectedItems())
        rows.append(list->row(item));
    return rows;
}

// Clearing drops the selection; a row of -1 or past the end, such as 0 in a list just emptied,
// leaves nothing selected.
void fill(QListWidget *list, const QStringList &entries, int row)
{
    list->clear();
    list->addItems(entries);
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }
}

} // namespace

QPushButton *dialogButton(const WindowBuilder &ui, const char *name, const QString &text, QWidget *parent)
{
    auto *b = ui.named<QPushButton>(name, text, parent);
    b->setAutoDefault(false);
    return b;
}

ListPairEditor::ListPairEditor(TelegramListLogic &logic, const WindowBuilder &ui, QDialog *dialog,
                               std::function<void()> changed)
    : logic_(logic), ui_(ui), dialog_(dialog), changed_(std::move(changed))
{
    listData_ = ui.named<QListWidget>("ListData", dialog);
    listUser_ = ui.named<QListWidget>("ListUser", dialog);
    for (QListWidget *l : {listData_, listUser_})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    include_ = dialogButton(ui, "IncludeBtn", menuUser("Vybrat"), dialog);
    incAll_ = dialogButton(ui, "IncAllBtn", menuUser("VybratAll"), dialog);
    exclude_ = dialogButton(ui, "ExcludeBtn", menuUser("Vyjmout"), dialog);
    exAll_ = dialogButton(ui, "ExAllBtn", menuUser("VyjmoutAll"), dialog);
    up_ = dialogButton(ui, "SBNahoru", menuUser("Nahoru"), dialog);
    down_ = dialogButton(ui, "SBDolu", menuUser("Dolu"), dialog);
    default_ = dialogButton(ui, "BDefault", menuUser("Default"), dialog);
    default_->setToolTip(menuUser("HDefault"));

    QObject::connect(include_, &QPushButton::clicked, dialog, [this] {
        const int dataRow = logic_.include(selectedRows(listData_));
        // The chosen list's current row is read before show refills it, and it stays valid because
        // included entries go to the end of that list.
        show(listUser_->currentRow(), dataRow);
    });
    QObject::connect(exclude_, &QPushButton::clicked, dialog, [this] {
        const int userRow = logic_.exclude(selectedRows(listUser_));
        show(userRow, listData_->currentRow());
    });
    QObject::connect(incAll_, &QPushButton::clicked, dialog, [this] {
        logic_.includeAll();
        // After including everything the available list is empty, so row 0 selects nothing there.
        show(listUser_->currentRow(), 0);
    });
    QObject::connect(exAll_, &QPushButton::clicked, dialog, [this] {
        logic_.excludeAll();
        // Likewise the chosen list is empty after excluding everything, so row 0 selects nothing
        // in it.
        show(0, listData_->currentRow());
    });
    QObject::connect(up_, &QPushButton::clicked, dialog, [this] { moveClick(true); });
    QObject::connect(down_, &QPushButton::clicked, dialog, [this] { moveClick(false); });
    QObject::connect(default_, &QPushButton::clicked, dialog, [this] {
        logic_.setDefault();
        // The default telegram is selected from its first row; the available list gets no
        // selection.
        show(0, -1);
    });
    // Up and down depend on the chosen list's current row, so the buttons are re-enabled on every
    // row change, including the changes that show's refill causes; the changed callback runs then
    // too.
    QObject::connect(listUser_, &QListWidget::currentRowChanged, dialog, [this] { setButtons(); });
}

void ListPairEditor::arrange(QLabel *availableLabel, QLabel *chosenLabel, const QList<QPushButton *> &buttons,
                             int helpTopic)
{
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {include_, incAll_, exclude_, exAll_})
        moves->addWidget(b);
    moves->addStretch();
    auto *order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(up_);
    order->addWidget(down_);
    order->addStretch();

    // Column 0 holds the available list, 1 the move buttons, 2 the chosen list and 3 the order
    // buttons; row 0 holds the labels above the two lists.
    auto *lists = new QGridLayout;
    lists->addWidget(availableLabel, 0, 0);
    lists->addWidget(chosenLabel, 0, 2);
    lists->addWidget(listData_, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(listUser_, 1, 2);
    lists->addLayout(order, 1, 3);

    auto *help = dialogButton(ui_, "BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), dialog_);
    auto *close = ui_.closeButton("BClose", dialog_);
    close->setAutoDefault(false);
    // The topic is captured by value because the slot runs long after arrange has returned.
    QObject::connect(help, &QPushButton::clicked, dialog_, [helpTopic] { showHelp(QString::number(helpTopic)); });
    QObject::connect(close, &QPushButton::clicked, dialog_, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(default_);
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    row->addWidget(help);
    row->addWidget(close);

    // Passing dialog_ installs this layout on the dialog; the nested layouts become its children
    // when they are added.
    auto *layout = new QVBoxLayout(dialog_);
    layout->addLayout(lists);
    layout->addLayout(row);
}

void ListPairEditor::show(int userRow, int dataRow)
{
    fill(listUser_, logic_.telegram(), userRow);
    fill(listData_, logic_.available(), dataRow);
    setButtons();
}

void ListPairEditor::setButtons()
{
    include_->setEnabled(logic_.canInclude());
    incAll_->setEnabled(logic_.canInclude());
    exclude_->setEnabled(logic_.canExclude());
    exAll_->setEnabled(logic_.canExclude());
    // A current row of -1 disables both order buttons.
    up_->setEnabled(logic_.canMoveUp(listUser_->currentRow()));
    down_->setEnabled(logic_.canMoveDown(listUser_->currentRow()));
    if (changed_)
        changed_();
}

void ListPairEditor::moveClick(bool up)
{
    const int row = listUser_->currentRow();
    // The chosen list is reselected at the row the moved entry now occupies, so repeated clicks
    // keep moving the same entry.
    show(up ? logic_.moveUp(row) : logic_.moveDown(row), listData_->currentRow());
}

} // namespace elvor
