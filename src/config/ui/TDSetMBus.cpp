#include "config/ui/TDSetMBus.h"

#include "base/Errors.h"
#include "base/Help.h"
#include "base/Texts.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetMBus", "Caption", "M-Bus telegram - nastavení"},
    {"SetMBus", "ModBus", "ModBus telegram - nastavení"},
    {"SetMBus", "Kdispozici", "K dispozici (nezobrazují se)"},
    {"SetMBus", "Vybrane", "Vytvořený seznam"},
    {"SetMBus", "Nastavit2", "Druhou linku %s nastavit stejně"},
    // Shared with the user menu dialog.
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

const WindowBuilder kUi(QStringLiteral("SetMBus"));

QString menuUser(const char *key) { return registeredText(QStringLiteral("MenuUser"), QLatin1String(key)); }

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = kUi.named<QPushButton>(name, text, parent);
    b->setAutoDefault(false);
    return b;
}

QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (const QListWidgetItem *item : list->selectedItems())
        rows.append(list->row(item));
    return rows;
}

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

TDSetMBus::TDSetMBus(DeviceCommands &commands, TelegramProtocol protocol, int line, QWidget *parent)
    : QDialog(parent), commands_(commands), protocol_(protocol), line_(line)
{
    kUi.nameWindow(this, "TDSetMBus");

    listData_ = kUi.named<QListWidget>("ListData", this);
    listUser_ = kUi.named<QListWidget>("ListUser", this);
    for (QListWidget *l : {listData_, listUser_})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);

    include_ = button("IncludeBtn", menuUser("Vybrat"), this);
    incAll_ = button("IncAllBtn", menuUser("VybratAll"), this);
    exclude_ = button("ExcludeBtn", menuUser("Vyjmout"), this);
    exAll_ = button("ExAllBtn", menuUser("VyjmoutAll"), this);
    up_ = button("SBNahoru", menuUser("Nahoru"), this);
    down_ = button("SBDolu", menuUser("Dolu"), this);
    auto *bDefault = button("BDefault", menuUser("Default"), this);
    bDefault->setToolTip(menuUser("HDefault"));
    nastavit_ = button("BNastavit", menuUser("Nastavit"), this);
    // Two lines: the placeholder of the text becomes the line break.
    nastavitDruhou_ = button("BNastavitDruhouLinku",
                             formatText(kUi.text("Nastavit2"), {QStringLiteral("\n")}), this);
    auto *help = button("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    auto *close = kUi.closeButton("BClose", this);
    close->setAutoDefault(false);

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

    auto *lists = new QGridLayout;
    lists->addWidget(kUi.label("Kdispozici", this), 0, 0);
    lists->addWidget(kUi.label("Vybrane", this), 0, 2);
    lists->addWidget(listData_, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(listUser_, 1, 2);
    lists->addLayout(order, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bDefault);
    buttons->addStretch();
    buttons->addWidget(nastavitDruhou_);
    buttons->addWidget(nastavit_);
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    kUi.applyTexts(this);
    setWindowTitle(kUi.text(protocol_ == TelegramProtocol::MBus ? "Caption" : "ModBus") + QLatin1Char(' ')
                   + telegramLineLetter(line_));

    connect(include_, &QPushButton::clicked, this, &TDSetMBus::includeClick);
    connect(exclude_, &QPushButton::clicked, this, &TDSetMBus::excludeClick);
    connect(incAll_, &QPushButton::clicked, this, [this] {
        logic_.includeAll();
        showLists(listUser_->currentRow(), 0);
    });
    connect(exAll_, &QPushButton::clicked, this, [this] {
        logic_.excludeAll();
        showLists(0, listData_->currentRow());
    });
    connect(up_, &QPushButton::clicked, this, [this] { moveClick(true); });
    connect(down_, &QPushButton::clicked, this, [this] { moveClick(false); });
    connect(bDefault, &QPushButton::clicked, this, [this] {
        logic_.setDefault();
        showLists(0, -1);
    });
    connect(nastavit_, &QPushButton::clicked, this, [this] { write(line_); });
    connect(nastavitDruhou_, &QPushButton::clicked, this, [this] { write(pairedTelegramLine(line_)); });
    connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(listUser_, &QListWidget::currentRowChanged, this, [this] { setButtons(); });
    setButtons();
}

void TDSetMBus::load()
{
    const QStringList catalogue = readTelegramCatalogue(commands_);
    const QByteArray telegram = readTelegram(commands_, protocol_, line_);
    logic_.load(catalogue, telegram);
    showLists(-1, -1);
}

void TDSetMBus::showLists(int userRow, int dataRow)
{
    fill(listUser_, logic_.telegram(), userRow);
    fill(listData_, logic_.available(), dataRow);
    setButtons();
}

void TDSetMBus::setButtons()
{
    include_->setEnabled(logic_.canInclude());
    incAll_->setEnabled(logic_.canInclude());
    exclude_->setEnabled(logic_.canExclude());
    exAll_->setEnabled(logic_.canExclude());
    nastavit_->setEnabled(logic_.canWrite());
    nastavitDruhou_->setEnabled(logic_.canWrite());
    up_->setEnabled(logic_.canMoveUp(listUser_->currentRow()));
    down_->setEnabled(logic_.canMoveDown(listUser_->currentRow()));
}

void TDSetMBus::includeClick()
{
    const int dataRow = logic_.include(selectedRows(listData_));
    showLists(listUser_->currentRow(), dataRow);
}

void TDSetMBus::excludeClick()
{
    const int userRow = logic_.exclude(selectedRows(listUser_));
    showLists(userRow, listData_->currentRow());
}

void TDSetMBus::moveClick(bool up)
{
    const int row = listUser_->currentRow();
    showLists(up ? logic_.moveUp(row) : logic_.moveDown(row), listData_->currentRow());
}

void TDSetMBus::write(int line)
{
    try {
        writeTelegram(commands_, protocol_, line, logic_.telegramBytes());
    } catch (const ElvorError &e) {
        // The lists stay as they are, so the user can try again.
        showError(e);
    }
}

} // namespace elvor
