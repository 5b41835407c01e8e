/*
 * Scans the station addresses between two limits and paints each probe in a table laid out by
 * AddressMap. AddressSearch does the probing. The constructor hooks its onProbe and onResult
 * callbacks so that a cell turns yellow and bold while it is probed, and green or blank
 * afterwards; each result is also re-emitted as probed. hledejClick runs the search, repeating it
 * while Opakovat is checked, and a second click while it runs stops it. The range, timeout and
 * chosen address are written to the settings; the timeout and the address also go straight to the
 * link.
 */
#include "link/ui/TFindAdress.h"

#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"FindAdress", "Caption", "Hledání přístrojů"},
    {"FindAdress", "LMin", "Od adresy:"},
    {"FindAdress", "LMax", "Do adresy:"},
    {"FindAdress", "LTimeOut", "Timeout [ms]:"},
    {"FindAdress", "Hledej", "&Hledat"},
    {"FindAdress", "StrStop", "&Stop"},
    {"FindAdress", "CheckBox1", "Opakovat hledaní"},
    {"FindAdress", "PPAdresa", "Nastavit adresu"},
    {"FindAdress", "HPPAdresa", "Pro celý program nastaví vybranou adresu"},
};

const WindowBuilder kUi(QStringLiteral("FindAdress"));

const QColor kProbing(255, 255, 0);   // yellow
const QColor kPresent(0, 255, 0);     // lime

QColor windowColour()
{
    // Background for cells inside the search range and for addresses found absent.
    return QApplication::palette().color(QPalette::Base);
}

QColor buttonFaceColour()
{
    // Background for the title row and column and for addresses outside the range.
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

TFindAdress::TFindAdress(Settings &settings, DeviceLink &link, DeviceCommands &commands, QWidget *parent)
    : QDialog(parent), settings_(settings), link_(link), search_(commands)
{
    kUi.nameWindow(this, "TFindAdress");

    // The table is Size × Size cells. Row 0 and column 0 hold titles and get the button-face
    // background below.
    map_ = kUi.named<QTableWidget>("SGAdresy", AddressMap::Size, AddressMap::Size, this);
    map_->horizontalHeader()->hide();
    map_->verticalHeader()->hide();
    // Cells are read-only and unselectable. The custom context menu policy set below makes right
    // clicks arrive as customContextMenuRequested.
    map_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    map_->setSelectionMode(QAbstractItemView::NoSelection);
    map_->horizontalHeader()->setDefaultSectionSize(34);
    map_->verticalHeader()->setDefaultSectionSize(20);
    map_->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int r = 0; r < AddressMap::Size; ++r) {
        for (int c = 0; c < AddressMap::Size; ++c) {
            auto *item = new QTableWidgetItem(AddressMap::initialText(r, c));
            if (r == 0 || c == 0)
                item->setBackground(buttonFaceColour());
            map_->setItem(r, c, item);
        }
    }

    min_ = kUi.named<QSpinBox>("SEmin", this);
    // Both limits stop at AddressMap::LastSearchable, the last address that recolour paints.
    min_->setRange(0, AddressMap::LastSearchable);
    max_ = kUi.named<QSpinBox>("SEMax", this);
    max_->setRange(0, AddressMap::LastSearchable);
    timeout_ = kUi.named<QSpinBox>("SETimeOutGetStatus", this);
    timeout_->setRange(100, 10000);
    timeout_->setSingleStep(100);
    hledej_ = kUi.named<QPushButton>("Hledej", this);
    hledej_->setAutoDefault(false);
    repeat_ = kUi.named<QCheckBox>("CheckBox1", this);

    menu_ = kUi.named<QMenu>("PopupMenu1", this);

    auto *form = new QFormLayout;
    form->addRow(kUi.label("LMin", this), min_);
    form->addRow(kUi.label("LMax", this), max_);
    form->addRow(kUi.label("LTimeOut", this), timeout_);
    form->addRow(repeat_);
    form->addRow(hledej_);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(map_, 1);
    layout->addLayout(form);
    resize(760, 420);

    kUi.applyTexts(this);

    // Saved values are clamped to the fields' ranges before any connection exists, so loading
    // writes nothing back. rangeChanged then puts the limits in order and paints the range once.
    timeout_->setValue(qBound(100, settings_.SetPCAdv.TimeSlotStatus, 10000));
    min_->setValue(qBound(0, settings_.SetPC.SearchMinAdress, AddressMap::LastSearchable));
    max_->setValue(qBound(0, settings_.SetPC.SearchMaxAdress, AddressMap::LastSearchable));
    rangeChanged(true);

    connect(min_, &QSpinBox::valueChanged, this, [this] { rangeChanged(true); });
    connect(max_, &QSpinBox::valueChanged, this, [this] { rangeChanged(false); });
    // A new timeout is stored and passed to the link at once. This also happens during a search,
    // because only the limits are disabled then.
    connect(timeout_, &QSpinBox::valueChanged, this, [this](int ms) {
        settings_.SetPCAdv.TimeSlotStatus = ms;
        link_.setTimeSlotStatus(quint32(ms));
    });
    connect(hledej_, &QPushButton::clicked, this, &TFindAdress::hledejClick);
    connect(map_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = map_->indexAt(pos);
        if (!index.isValid())
            return;
        // cellMenu returns null for title cells and while a search runs, so no popup appears in
        // those cases.
        if (QMenu *m = cellMenu(index.row(), index.column()))
            m->popup(map_->viewport()->mapToGlobal(pos));
    });

    search_.onProbe = [this](int a) { paintProbe(a); };
    search_.onResult = [this](int a, bool present) {
        paintResult(a, present);
        Q_EMIT probed(a, present);
    };
    search_.processEvents = [] { QCoreApplication::processEvents(); };
}

void TFindAdress::rangeChanged(bool minimumMoved)
{
    // The start never exceeds the end: the field not being changed follows.
    if (min_->value() > max_->value()) {
        // Signals are blocked so that the corrected field does not call rangeChanged again.
        // Example: with max 40, raising min to 50 sets max to 50; with min 50, lowering max to 30
        // sets min to 30.
        const QSignalBlocker a(min_), b(max_);
        if (minimumMoved)
            max_->setValue(min_->value());
        else
            min_->setValue(max_->value());
    }
    recolour();
}

void TFindAdress::recolour()
{
    // Resets the background of every addressed cell, which replaces yellow or green left from an
    // earlier search. Texts and bold fonts are left unchanged.
    for (int a = 0; a <= AddressMap::LastSearchable; ++a) {
        const AddressMap::Cell c = AddressMap::cellOf(a);
        const bool inRange = a >= min_->value() && a <= max_->value();
        map_->item(c.row, c.column)->setBackground(inRange ? windowColour() : buttonFaceColour());
    }
}

void TFindAdress::paintProbe(int address)
{
    const AddressMap::Cell c = AddressMap::cellOf(address);
    QTableWidgetItem *item = map_->item(c.row, c.column);
    item->setBackground(kProbing);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    // The address is shown while the cell is probed. paintResult keeps it for a present station
    // and blanks it otherwise.
    item->setText(QString::number(address));
}

void TFindAdress::paintResult(int address, bool present)
{
    const AddressMap::Cell c = AddressMap::cellOf(address);
    QTableWidgetItem *item = map_->item(c.row, c.column);
    // A present station keeps its bold number and gets a green background.
    if (present) {
        item->setBackground(kPresent);
        return;
    }
    item->setBackground(windowColour());
    QFont f = item->font();
    f.setBold(false);
    item->setFont(f);
    item->setText(QStringLiteral("   "));
}

void TFindAdress::hledejClick()
{
    // A click while search_ reports running acts as Stop. It stops the search and unchecks
    // Opakovat, so the do-while loop below does not start another pass.
    if (search_.running()) {
        search_.stop();
        repeat_->setChecked(false);
        return;
    }
    hledej_->setText(kUi.text("StrStop"));
    // The limits are locked while searching; the timeout field stays live.
    min_->setEnabled(false);
    max_->setEnabled(false);
    try {
        // Runs at least one pass, and more while Opakovat is checked and no stop was requested. An
        // ElvorError ends all passes and is shown, and the controls are then restored just as
        // after a normal end.
        do {
            search_.run(min_->value(), max_->value());
        } while (repeat_->isChecked() && !search_.stopRequested());
    } catch (const ElvorError &e) {
        showError(e);
    }
    min_->setEnabled(true);
    max_->setEnabled(true);
    hledej_->setText(kUi.text("Hledej"));
}

QMenu *TFindAdress::cellMenu(int row, int column)
{
    // addressAt returns a negative value for a cell that has no address, such as a title cell.
    const int a = AddressMap::addressAt(row, column);
    if (a < 0 || search_.running())
        return nullptr;
    // The menu is rebuilt on each call, so it holds exactly one action, bound to this cell's
    // address. clear deletes the menu's earlier actions, and their lambda connections go with
    // them.
    menu_->clear();
    QAction *action = menu_->addAction(kUi.text("PPAdresa") + QStringLiteral(": ") + QString::number(a));
    action->setObjectName(QStringLiteral("PPAdresa"));
    action->setStatusTip(kUi.text("HPPAdresa"));
    action->setToolTip(kUi.text("HPPAdresa"));
    connect(action, &QAction::triggered, this, [this, a] { setAddress(a); });
    return menu_;
}

void TFindAdress::setAddress(int address)
{
    // The address takes effect on the link at once and is stored as SetPC.DA in the settings.
    link_.setStationAddress(quint8(address));
    settings_.SetPC.DA = address;
}

// Runs for accept, reject and window closing alike. Unchecking repeat_ keeps the do-while loop in
// hledejClick from starting another pass.
void TFindAdress::done(int result)
{
    if (search_.running()) {
        search_.stop();
        repeat_->setChecked(false);
    }
    settings_.SetPC.SearchMinAdress = min_->value();
    settings_.SetPC.SearchMaxAdress = max_->value();
    QDialog::done(result);
}

} // namespace elvor
