/*
 * Drives the measurement of one protocol point against a connected device. Three grids show the
 * inputs to apply (each with a calibrator choice), the result rows (reference, measured value,
 * device variable) and a fixed number of current outputs. The ProtocolMeasurement logic_ holds all
 * the values, and source_ reads them from the device. load or preparePoint prepares a circuit and
 * point in logic_, refills the grids, applies the calibrators and reads. readPoint can be
 * repeated, by hand or by the one-second timer in automatic mode. The filling_ flag tells
 * cell-change handlers that the grid is being written by code rather than edited by the user.
 */
#include "protocol/ui/TDProtMer.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "device/ItemSelection.h"
#include "device/ui/TFSelector2.h"
#include "link/CalibratorLink.h"
#include "protocol/ProtocolHeader.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"DProtMer", "Caption", "Protokol - měření"},
    {"DProtMer", "LSG", "  Změřené   "},
    {"DProtMer", "LSGI", "  Vstupy  "},
    {"DProtMer", "LSGIoutM", "  Proudové výstupy  "},
    {"DProtMer", "BAuto", "Automaticky"},
    {"DProtMer", "BPrecist", "&Přečíst"},
    {"DProtMer", "BSave", "&Uložit"},
    {"DProtMer", "BUlozitVystupy", "Uložit proudové výstupy"},
    {"DProtMer", "HZadana", "Žádaná"},
    {"DProtMer", "HMerena", "Měřená"},
    {"DProtMer", "HProm", "Prom."},
    {"DProtMer", "HPromenna", "Proměnná"},
    {"DProtMer", "HSignal", "Signál"},
    {"DProtMer", "HHodnota", "Hodnota"},
    {"DProtMer", "HMeatest", "Meatest"},
    {"DProtMer", "HJmeno", "Jméno"},
    {"DProtMer", "HUloz", "Ulož."},
    {"DProtMer", "HZadanaI", "Žádaná:"},
    {"DProtMer", "HMerenaI", "Měřená:"},
    {"DProtMer", "HJedn", "Jedn."},
    {"DProtMer", "NeniPromenna", "Není proměnná"},
    {"DProtMer", "Nic", "nic"},
};

const WindowBuilder kUi(QStringLiteral("DProtMer"));

// Cells built this way can be selected but not edited. Only the output cells in columns 3 to 5 are
// made editable, in fillOutputs.
QTableWidgetItem *fixedItem(const QString &text)
{
    auto *i = new QTableWidgetItem(text);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

QString valueText(double v, int decimals, const QString &unit, int precision)
{
    // An absent value gives an empty cell rather than a number.
    if (isAbsent(v))
        return QString();
    // The precision argument is 18 for references and input signals and 14 for measured values.
    // The decimal count comes from the caller.
    return fixedText(v, precision, decimals) + QLatin1Char(' ') + unit;
}

} // namespace

TDProtMer::TDProtMer(ProtocolDocument &document, Settings &settings, DeviceCommands &commands, QWidget *parent)
    : QWidget(parent), document_(document), settings_(settings),
      logic_(document.dat, {document.measurement(1), document.measurement(2), document.measurement(3), document.measurement(4)}),
      source_(commands)
{
    kUi.nameWindow(this, "TDProtMer");
    // This makes the widget a separate top-level window even though it has a parent.
    setWindowFlag(Qt::Window);
    // Restores the position that closeEvent stored in the settings.
    move(settings_.MPol.MLeft, settings_.MPol.MTop);
    logic_.setWholeTemperatures(settings_.MPol.CeleTeploty);

    rows_ = kUi.named<QTableWidget>("SG", 0, 4, this);
    rows_->setHorizontalHeaderLabels({QString(), kUi.text("HZadana"), kUi.text("HMerena"), kUi.text("HProm")});
    inputs_ = kUi.named<QTableWidget>("SGI", 0, 4, this);
    inputs_->setHorizontalHeaderLabels({kUi.text("HPromenna"), kUi.text("HSignal"), kUi.text("HHodnota"), kUi.text("HMeatest")});
    // The outputs grid has a fixed row count, OutputCount. fillInputs and fillRows, by contrast,
    // resize their grids to the logic's lists.
    outputs_ = kUi.named<QTableWidget>("SGIoutM", OutputCount, 6, this);
    outputs_->setHorizontalHeaderLabels({kUi.text("HJmeno"), kUi.text("HPromenna"), kUi.text("HUloz"), kUi.text("HZadanaI"),
                                         kUi.text("HMerenaI"), kUi.text("HJedn")});
    for (QTableWidget *t : {rows_, inputs_, outputs_})
        t->horizontalHeader()->setStretchLastSection(true);

    auto_ = kUi.named<QPushButton>("BAuto", this);
    // Being checkable lets the button's checked state itself serve as the automatic flag read by
    // automatic().
    auto_->setCheckable(true);
    auto *read = kUi.named<QPushButton>("BPrecist", this);
    auto *save = kUi.named<QPushButton>("BSave", this);
    auto *outputsSave = kUi.named<QPushButton>("BUlozitVystupy", this);
    timer_ = new QTimer(this);
    // One tick per second. tick only reads on every second tick, as traced there.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TDProtMer::tick);
    connect(auto_, &QPushButton::toggled, this, &TDProtMer::setAutomatic);
    connect(read, &QPushButton::clicked, this, &TDProtMer::readPoint);
    connect(save, &QPushButton::clicked, this, &TDProtMer::insertIntoProtocol);
    connect(outputsSave, &QPushButton::clicked, this, &TDProtMer::saveOutputs);
    // Columns 2 and 3 of a result row choose its device variable.
    connect(rows_, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Clicks on the heading or reference columns are ignored.
        if (column >= 2)
            chooseVariable(row);
    });
    connect(outputs_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Changes made while fillOutputs runs are skipped. Only the unit column, 5, is sent to the
        // logic at once. Columns 3 and 4 are read only when saveOutputs runs.
        if (filling_ || item->column() != 5)
            return;
        // Outputs are numbered from 1 in the logic, so grid row 0 is output 1.
        logic_.setOutputUnit(item->row() + 1, item->text());
    });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {auto_, read, save, outputsSave})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(kUi.label("LSG", this));
    layout->addWidget(rows_);
    layout->addWidget(kUi.label("LSGI", this));
    layout->addWidget(inputs_);
    layout->addWidget(kUi.label("LSGIoutM", this));
    layout->addWidget(outputs_);
    kUi.applyTexts(this);
}

TDProtMer::~TDProtMer() = default;

bool TDProtMer::load()
{
    try {
        // The selector is made once, over the catalogue the device listed.
        if (!selection_)
            selection_ = std::make_unique<ItemSelection>(source_.catalogue());
        // Circuit 1, point 1 is the starting point until the protocol window calls preparePoint.
        logic_.prepare(1, 1);
        logic_.read(source_);
    } catch (const ElvorError &e) {
        // On failure nothing is filled and the title is not set. The caller sees false.
        showError(e);
        return false;
    }
    setWindowTitle(logic_.caption());
    fillInputs();
    fillRows();
    fillOutputs();
    return true;
}

void TDProtMer::preparePoint(int circuit, int point)
{
    // Read again from the settings on every point, so a change made since the window opened takes
    // effect.
    logic_.setWholeTemperatures(settings_.MPol.CeleTeploty);
    logic_.prepare(circuit, point);
    setWindowTitle(logic_.caption());
    fillInputs();
    fillRows();
    // The calibrators are set after the grids are refilled and before the reading, so the reading
    // sees the applied inputs.
    applyCalibrators();
    readPoint();
}

void TDProtMer::applyCalibrators()
{
    // A calibrator that is disabled in the settings is passed as null, and the sink receives only
    // the enabled ones.
    CalibratorLink *first = settings_.Meatest1.Enabled ? &CalibratorLink::instance(1) : nullptr;
    CalibratorLink *second = settings_.Meatest2.Enabled ? &CalibratorLink::instance(2) : nullptr;
    LinkCalibratorSink sink(first, second);
    try {
        logic_.applyCalibrators(sink);
    } catch (const ElvorError &e) {
        // The error is shown but not passed on, so preparePoint still goes on to read.
        showError(e);
    }
}

void TDProtMer::readPoint()
{
    source_.clear();
    try {
        logic_.read(source_);
    } catch (const ElvorError &e) {
        // After a failed read the grids are still refilled. Rows without a value keep their
        // earlier measured text, as handled in fillRows.
        showError(e);
    }
    fillRows();
    fillOutputs();
}

void TDProtMer::insertIntoProtocol()
{
    // The signal fires only when at least one value was inserted, so an empty insert does not mark
    // the protocol as changed.
    if (logic_.insertIntoProtocol() > 0)
        Q_EMIT protocolChanged();
}

void TDProtMer::saveOutputs()
{
    // A copy of the outputs list is filled with the typed set and measured texts. A missing cell
    // gives an empty string.
    QList<MeasurementOutput> typed = logic_.outputs();
    for (int k = 0; k < OutputCount && k < typed.size(); ++k) {
        typed[k].setText = outputs_->item(k, 3) ? outputs_->item(k, 3)->text() : QString();
        typed[k].measuredText = outputs_->item(k, 4) ? outputs_->item(k, 4)->text() : QString();
    }
    // The heading changes colour with every save, so that a second save is seen to happen.
    auto *head = outputs_->horizontalHeaderItem(4);
    const bool yellow = head->background().color() == QColor(Qt::yellow);
    // The first save turns the heading yellow, because it starts without that colour. Later saves
    // alternate between green and yellow.
    head->setBackground(yellow ? QColor(Qt::green) : QColor(Qt::yellow));
    // The signal fires only when saveOutputs returns a non-empty list.
    if (!logic_.saveOutputs(typed).isEmpty())
        Q_EMIT protocolChanged();
    // fillOutputs leaves columns 3 and 4 in place, so the typed texts stay visible after a save.
    fillOutputs();
}

void TDProtMer::tick()
{
    if (!automatic())
        return;
    // Counting from 3, the first tick gives 2 (yellow, "(2)"), and the second gives 1, which
    // triggers a read and a reset to 3 (lime, "(3)"). A read therefore happens every two seconds.
    --countdown_;
    if (countdown_ <= 1) {
        auto_->setStyleSheet(QStringLiteral("background-color: lime"));
        readPoint();
        countdown_ = 3;
    } else {
        auto_->setStyleSheet(QStringLiteral("background-color: yellow"));
    }
    auto_->setText(kUi.text("BAuto") + QStringLiteral(" (%1)").arg(countdown_));
}

void TDProtMer::setAutomatic(bool on)
{
    // The button is synchronised when the call comes from code, such as closeEvent. The toggled
    // signal then re-enters this method once, where the state already matches, so the recursion
    // stops there.
    if (auto_->isChecked() != on)
        auto_->setChecked(on);
    // Every switch, on or off, restarts the countdown at 3.
    countdown_ = 3;
    if (on) {
        timer_->start();
        auto_->setStyleSheet(QStringLiteral("background-color: yellow"));
    } else {
        timer_->stop();
        auto_->setStyleSheet(QString());
        // Restores the plain caption without the countdown suffix.
        auto_->setText(kUi.text("BAuto"));
    }
}

bool TDProtMer::automatic() const
{
    return auto_->isChecked();
}

void TDProtMer::fillInputs()
{
    // Set for the whole fill, so that handlers reacting to cell changes ignore what this method
    // writes.
    filling_ = true;
    const QList<MeasurementInput> &ins = logic_.inputs();
    inputs_->setRowCount(int(ins.size()));
    for (int r = 0; r < ins.size(); ++r) {
        const MeasurementInput &in = ins.at(r);
        inputs_->setItem(r, 0, fixedItem(in.desc.caption + QStringLiteral(" (") + in.desc.signalPrefix + QString::number(in.point) + QLatin1Char(')')));
        // The decimal count is the definition's dm1 plus the extra protocol decimals from the
        // settings.
        inputs_->setItem(r, 1, fixedItem(valueText(in.signal, logic_.definition().dm1 + settings_.MPol.PlusDesetineMistaNaProtokol,
                                                   in.desc.unit, 18)));
        inputs_->setItem(r, 2, fixedItem(isAbsent(in.set) ? QString() : Locale::current().formatFloat(in.set)));
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("CBMeatest%1").arg(r));
        // Index 0 (empty) means no calibrator, and indexes 1 and 2 select calibrator 1 or 2.
        // in.calibrator is used directly as the index.
        combo->addItems({QString(), QStringLiteral("1"), QStringLiteral("2")});
        // The index is set before the connection is made, so showing the stored choice does not
        // call setCalibrator again.
        combo->setCurrentIndex(in.calibrator);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, r](int i) { logic_.setCalibrator(r, i); });
        // A new combo box is made on every fill. The grid takes ownership and replaces the widget
        // that was in that cell.
        inputs_->setCellWidget(r, 3, combo);
    }
    filling_ = false;
}

void TDProtMer::fillRows()
{
    filling_ = true;
    const QList<MeasurementRow> &rows = logic_.rows();
    const int plus = settings_.MPol.PlusDesetineMistaNaProtokol;
    rows_->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const MeasurementRow &row = rows.at(r);
        rows_->setItem(r, 0, fixedItem(row.desc.heading + QStringLiteral(" (") + row.key() + QLatin1Char(')')));
        rows_->setItem(r, 1, fixedItem(valueText(row.reference, row.desc.decimals + plus, row.desc.unit, 18)));
        QTableWidgetItem *measured;
        // Four cases are checked in order: no variable and not an unknown one (grey
        // "NeniPromenna"), an unknown variable ("?"), a fresh value (black when inside is true,
        // otherwise red), and otherwise the previous text of the cell.
        if (!row.assigned() && !row.unknownVariable()) {
            measured = fixedItem(kUi.text("NeniPromenna"));
            measured->setForeground(QColor(Qt::gray));
        } else if (row.unknownVariable()) {
            measured = fixedItem(QStringLiteral("?"));
        } else if (row.hasValue) {
            measured = fixedItem(valueText(row.value, row.desc.decimals + plus, row.desc.unit, 14));
            measured->setForeground(row.inside ? QColor(Qt::black) : QColor(Qt::red));
        } else {
            // The old item is read before setItem replaces it, which is how a failed or partial
            // read keeps the last shown value.
            measured = fixedItem(rows_->item(r, 2) ? rows_->item(r, 2)->text() : QString());
        }
        rows_->setItem(r, 2, measured);
        // The variable name is shown for both assigned and unknown variables. Only a row with
        // neither shows "Nic".
        rows_->setItem(r, 3, fixedItem(row.assigned() || row.unknownVariable() ? row.variable : kUi.text("Nic")));
    }
    filling_ = false;
}

bool TDProtMer::chooseVariable(int row)
{
    // The choice is refused during automatic reading, before load has created the selector, and
    // for rows outside the logic's list.
    if (automatic() || !selection_ || row < 0 || row >= logic_.rows().size())
        return false;
    const MeasurementRow &current = logic_.rows().at(row);
    selection_->rebuild();
    selection_->preset(current.assigned() ? QStringList{current.variable} : QStringList{});
    // Limits the dialog to a single selection, so a row gets at most one variable.
    selection_->setMaximum(1);
    TFSelector2 dialog(*selection_, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // When nothing is selected, value(0) gives an empty string, which clears the row's variable.
    const QString chosen = selection_->selectedNames().value(0);
    // Choosing the same variable again, or leaving an unassigned row empty, changes nothing, and
    // the method returns false without emitting.
    if (chosen == (current.assigned() ? current.variable : QString()))
        return false;
    logic_.setVariable(row, chosen);
    Q_EMIT protocolChanged();
    fillRows();
    return true;
}

void TDProtMer::fillOutputs()
{
    filling_ = true;
    // The list is held by value because the output cells are rebuilt from it.
    const QList<MeasurementOutput> outs = logic_.outputs();
    for (int k = 0; k < outs.size(); ++k) {
        const MeasurementOutput &o = outs.at(k);
        outputs_->setItem(k, 0, fixedItem(o.name));
        outputs_->setItem(k, 1, fixedItem(o.variable.isEmpty() ? QStringLiteral("---") : o.variable));
        outputs_->setItem(k, 2, fixedItem(QString::number(o.saved)));
        // Columns 3 and 4 are created only when missing, so text the user typed there is kept
        // across refills.
        for (int c : {3, 4})
            if (!outputs_->item(k, c))
                outputs_->setItem(k, c, new QTableWidgetItem);
        // The unit cell is recreated each time. The itemChanged this would cause is ignored
        // because filling_ is set.
        outputs_->setItem(k, 5, new QTableWidgetItem(o.unit));
    }
    filling_ = false;
}

void TDProtMer::closeEvent(QCloseEvent *event)
{
    // Automatic reading stops before the window closes, so the timer cannot read from a closed
    // window.
    setAutomatic(false);
    // The position is stored so the constructor can restore it next time.
    settings_.MPol.MTop = y();
    settings_.MPol.MLeft = x();
    QWidget::closeEvent(event);
}

} // namespace elvor
