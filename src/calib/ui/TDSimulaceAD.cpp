/*
 * A dialog that reads a device's named input values into a two-column table, lets the user edit
 * the value column and sends the values back. AdSimulation (logic_) does the device work: read
 * gives values and a time, names gives row names, write takes the parsed cells and off ends the
 * simulation. readValues sets the row count, and load then fills in the names. The count of rows
 * that came from the device is kept in values_, so the set button sends only those rows. The read
 * button, the set button, the off button and a plain Esc catch ElvorError and show it; load lets
 * errors through.
 */
#include "calib/ui/TDSimulaceAD.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "model/PkTime.h"
#include "ui/DialogTexts.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SimulaceAD", "Caption", "Simulace AD"},
    {"SimulaceAD", "Nastavit", "&Nastavit"},
};

// Pairs the control name BNastavit with the registered text key Nastavit of this window's section.
const WindowBuilder kUi(QStringLiteral("SimulaceAD"), {{QStringLiteral("BNastavit"), QStringLiteral("Nastavit")}});

// Looks up a text in the shared "Common" section rather than this window's own.
QString common(const char *key)
{
    return registeredText(QStringLiteral("Common"), QLatin1String(key));
}

// The value cells take digits, ',' and '.' only: no sign, no exponent.
class DigitsValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Every character must pass adSimulationKeyAccepted or be a space. Intermediate is never
    // returned, so any such string, the empty one included, is Acceptable.
    State validate(QString &input, int &) const override
    {
        for (QChar c : input) {
            if (!adSimulationKeyAccepted(c) && c != u' ')
                return Invalid;
        }
        return Acceptable;
    }
};

class ValueDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The validator is attached only when the default editor is a QLineEdit, and that editor is
    // its parent.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setValidator(new DigitsValidator(edit));
        return w;
    }
};

} // namespace

TDSimulaceAD::TDSimulaceAD(DeviceCommands &commands, QWidget *parent) : QDialog(parent), logic_(commands)
{
    kUi.nameWindow(this, "TDSimulaceAD");
    grid_ = kUi.named<QTableWidget>("SGSysProm", this);
    grid_->setColumnCount(2);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setDefaultSectionSize(140);
    // The delegate is set on column 1 only, so only value cells are restricted and the name column
    // is not.
    grid_->setItemDelegateForColumn(1, new ValueDelegate(grid_));
    count_ = kUi.label("LHNY", this);
    time_ = kUi.label("LDatCas", this);
    time_->setToolTip(common("HDatCas"));
    auto *precist = kUi.named<QPushButton>("BPrecist", common("Precist"), this);
    precist->setToolTip(common("HPrecist"));
    auto *nastavit = kUi.named<QPushButton>("BNastavit", this);
    auto *vypnout = kUi.named<QPushButton>("BitBtn1", QStringLiteral("&Vypnout"), this);
    auto *help = kUi.named<QPushButton>("BHelp", common("Help"), this);
    help->setVisible(false);
    help->setEnabled(false);
    auto *close = kUi.closeButton("BClose", this);
    // With no auto-default button, Enter in a cell editor does not press any of these buttons.
    for (QPushButton *b : {precist, nastavit, vypnout, help, close})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(common("Pocet") + QStringLiteral(" :"), this));
    top->addWidget(count_);
    top->addStretch();
    top->addWidget(time_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {precist, nastavit, vypnout, help, close})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    resize(420, 360);

    // Errors from readValues are caught here, whereas load lets them reach its caller.
    connect(precist, &QPushButton::clicked, this, [this] {
        try {
            readValues();
        } catch (const ElvorError &e) {
            showError(e);
        }
    });
    connect(nastavit, &QPushButton::clicked, this, &TDSimulaceAD::nastavitClick);
    connect(vypnout, &QPushButton::clicked, this, &TDSimulaceAD::vypnoutClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// Esc is the window's cancel key: it ends the simulation, as "&Vypnout" does; the window stays.
// Closing the window by its button or title bar leaves the simulation on.
void TDSimulaceAD::keyPressEvent(QKeyEvent *event)
{
    // Returning here without calling QDialog keeps the base class from closing the dialog on Esc.
    // A modified Esc goes on to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        vypnoutClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDSimulaceAD::load()
{
    // This must run first: readValues sets the row count that the name loop below walks.
    // names.value(r) yields an empty string when there are fewer names than rows.
    readValues();
    const QStringList names = logic_.names();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        auto *item = new QTableWidgetItem(names.value(r));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, item);
    }
}

TDSimulaceAD *TDSimulaceAD::open(DeviceCommands &commands, QWidget *parent)
{
    return openLoadedView<TDSimulaceAD>(commands, parent);
}

void TDSimulaceAD::readValues()
{
    const AdSimulationValues v = logic_.read();
    // A reply without values still shows one (empty) row.
    const int rows = std::max<int>(1, int(v.values.size()));
    const int oldRows = grid_->rowCount();
    // setRowCount keeps the existing rows. Only rows added now get a fresh read-only name item, so
    // column 0 always holds an item.
    grid_->setRowCount(rows);
    for (int r = oldRows; r < rows; ++r) {
        auto *name = new QTableWidgetItem;
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, name);
    }
    for (int r = 0; r < rows; ++r) {
        // setItem replaces, and deletes, the previous value item. Rows past the received values
        // get an empty cell.
        auto *item = new QTableWidgetItem(r < v.values.size() ? formatAdSimulationCell(v.values[r]) : QString());
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 1, item);
    }
    // For example, a reply without values gives rows 1, values_ 0 and a count label of "1", and
    // nastavitClick would then send an empty list.
    values_ = int(v.values.size());
    count_->setText(QString::number(rows));
    time_->setText(PkTimeToText(v.time));
}

void TDSimulaceAD::nastavitClick()
{
    QStringList cells;
    // Only the first values_ rows are collected. A row without an item contributes an empty
    // string.
    for (int r = 0; r < values_; ++r)
        cells << (grid_->item(r, 1) ? grid_->item(r, 1)->text() : QString());
    try {
        // If parsing throws, write is never called and nothing is sent.
        logic_.write(parseAdSimulationCells(cells, Locale::current()));
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TDSimulaceAD::vypnoutClick()
{
    try {
        logic_.off();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
