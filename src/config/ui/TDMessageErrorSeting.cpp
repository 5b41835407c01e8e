/*
 * Edits three flags per device error message (reported, held, flashing) as three parallel check
 * lists whose row i is message i. load reads the settings and builds one checkable item per
 * message in every list, with text only in the message list. Each tick goes through itemChanged
 * into settings_, which may refuse it, and a refused tick is reset to the stored state. alignTo
 * keeps all lists at the same top row when one is scrolled or clicked, and the Nastavit button
 * writes the whole settings_ back. filling_ marks check changes made by the code itself so that
 * itemChanged ignores them.
 */
#include "config/ui/TDMessageErrorSeting.h"

#include "base/Errors.h"
#include "base/Help.h"
#include "config/ui/ListPairEditor.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"MessageErrorSeting", "Caption", "Chybová hlášení"},
    {"MessageErrorSeting", "LMsg", "Msg"},
    {"MessageErrorSeting", "LHold", "Hold"},
    {"MessageErrorSeting", "LBlik", "! "},
    {"MessageErrorSeting", "BNastavit", "&Nastavit"},
};

const WindowBuilder kUi(QStringLiteral("MessageErrorSeting"));

} // namespace

TDMessageErrorSeting::TDMessageErrorSeting(DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), commands_(commands)
{
    kUi.nameWindow(this, "TDMessageErrorSeting");
    msg_ = kUi.named<QListWidget>("RXMsg", this);
    hold_ = kUi.named<QListWidget>("RxHold", this);
    blik_ = kUi.named<QListWidget>("RxBlik", this);
    auto *nastavit = dialogButton(kUi, "BNastavit", kUi.text("BNastavit"), this);
    auto *help = dialogButton(kUi, "BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    auto *close = kUi.closeButton("BClose", this);
    close->setAutoDefault(false);

    auto *lists = new QGridLayout;
    lists->addWidget(kUi.label("LMsg", this), 0, 0);
    lists->addWidget(kUi.label("LHold", this), 0, 1);
    lists->addWidget(kUi.label("LBlik", this), 0, 2);
    lists->addWidget(msg_, 1, 0);
    lists->addWidget(hold_, 1, 1);
    lists->addWidget(blik_, 1, 2);
    // Only the message column stretches; the other two hold check boxes without text.
    lists->setColumnStretch(0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nastavit);
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    kUi.applyTexts(this);

    for (const auto &column : columns()) {
        QListWidget *list = column.first;
        const ErrorMessageFlags::Bit bit = column.second;
        // Each connection captures its list and flag, so one handler serves all three columns.
        connect(list, &QListWidget::itemChanged, this,
                [this, list, bit](QListWidgetItem *item) { itemChanged(list, item, bit); });
        connect(list, &QListWidget::itemClicked, this, [this, list] { alignTo(list); });
        // Scrolling any list realigns the others to its top row.
        connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, list] { alignTo(list); });
    }
    connect(nastavit, &QPushButton::clicked, this, &TDMessageErrorSeting::write);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

std::array<std::pair<QListWidget *, ErrorMessageFlags::Bit>, 3> TDMessageErrorSeting::columns() const
{
    // Column order matches the header labels placed in row 0 of the grid.
    return {{{msg_, ErrorMessageFlags::Reported}, {hold_, ErrorMessageFlags::Held}, {blik_, ErrorMessageFlags::Flashing}}};
}

void TDMessageErrorSeting::load()
{
    // If the read throws, the lists and settings_ stay as they were.
    settings_ = readErrorMessages(commands_);
    // Setting a check state emits itemChanged; filling_ keeps those emissions from being treated
    // as user edits.
    filling_ = true;
    for (QListWidget *list : {msg_, hold_, blik_})
        list->clear();
    for (int i = 0; i < settings_.count(); ++i) {
        for (const auto &[list, bit] : columns()) {
            auto *item = new QListWidgetItem(list == msg_ ? settings_.messages().at(i) : QString(), list);
            Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
            if (!settings_.editable(i))
                flags &= ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setFlags(flags);
            item->setCheckState(settings_.has(i, bit) ? Qt::Checked : Qt::Unchecked);
        }
    }
    filling_ = false;
}

void TDMessageErrorSeting::itemChanged(QListWidget *list, QListWidgetItem *item, ErrorMessageFlags::Bit bit)
{
    if (filling_)
        return;
    const int row = list->row(item);
    // set returns false when the message cannot be changed; the item is then put back to what
    // settings_ holds, guarded so the reset does not re-enter this handler.
    if (!settings_.set(row, bit, item->checkState() == Qt::Checked)) {
        // A message the device keeps fixed shows its flags as read.
        filling_ = true;
        item->setCheckState(settings_.has(row, bit) ? Qt::Checked : Qt::Unchecked);
        filling_ = false;
    }
}

void TDMessageErrorSeting::alignTo(QListWidget *list)
{
    // The item at the viewport's top-left corner is the first visible row; an empty list gives row
    // 0.
    const QListWidgetItem *top = list->itemAt(0, 0);
    const int row = top ? list->row(top) : 0;
    for (QListWidget *other : {msg_, hold_, blik_}) {
        // Skips the source list and any list too short to reach that row.
        if (other == list || row >= other->count())
            continue;
        // Blocks the other list's scroll bar signals, so scrolling it does not call alignTo for
        // that list and start a loop.
        const QSignalBlocker block(other->verticalScrollBar());
        other->scrollToItem(other->item(row), QAbstractItemView::PositionAtTop);
    }
}

void TDMessageErrorSeting::write()
{
    try {
        // Sends settings_ as held in memory; on error nothing is reset, so the same state can be
        // sent again.
        writeErrorMessages(commands_, settings_);
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
