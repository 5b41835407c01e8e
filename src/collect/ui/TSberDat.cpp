/*
 * Builds the collection settings dialog from named widgets and fills it from the configuration
 * that DataCollection has loaded. The item grid is the only store of the chosen names: chooseItems
 * seeds the selector from it and writes the selection back, and save reads it again. save builds a
 * new CollectionConfig and resolves its names in the catalogue of the last load. It passes
 * everything to saveCollectionSetup, and only after that succeeds does it adopt the configuration
 * and accept the dialog.
 */
#include "collect/ui/TSberDat.h"

#include "base/Errors.h"
#include "base/Help.h"
#include "base/Prompter.h"
#include "collect/DataCollection.h"
#include "device/ItemSelection.h"
#include "device/ui/TFSelector2.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SberDat", "Caption", "Nastavení parametrů sběru dat"},
    {"SberDat", "Konfig", "Konfigurace : "},
    {"SberDat", "Database", "Databáze : "},
    {"SberDat", "Perioda", "Perioda : "},
    {"SberDat", "FNdbf", "Databáse pro sběr dat"},
    {"SberDat", "FiltrDbf", "Dbf (*.dbf)|*.dbf"},
    {"SberDat", "VyberHodnot", "Výběr hodnot"},
    {"SberDat", "Off", " off"},
    {"SberDat", "sec", " sec"},
    {"SberDat", "min", " min"},
    {"SberDat", "hod", " hod"},
    {"SberDat", "Selector", "&Proměnné"},
    {"SberDat", "OKBtn", "OK"},
};

const WindowBuilder kUi(QStringLiteral("SberDat"));

} // namespace

TSberDat::TSberDat(DataCollection &collection, QWidget *parent)
    : QDialog(parent), collection_(collection),
      selection_(std::make_unique<ItemSelection>(collection.catalogue()))
{
    kUi.nameWindow(this, "TSberDat");
    config_ = kUi.named<QLabel>("LKonfigurace", this);
    table_ = kUi.named<QLineEdit>("FNdbf", this);
    auto *browse = kUi.named<QToolButton>("SBdbf", this);
    browse->setText(QStringLiteral("..."));
    period_ = kUi.named<QSpinBox>("SEPerioda", this);
    unit_ = kUi.named<QComboBox>("CBPerioda", this);
    // The combo index is the unit value: showConfiguration sets it from CollectionConfig::unit,
    // and save stores it back.
    for (const char *key : {"Off", "sec", "min", "hod"})
        unit_->addItem(kUi.text(key));
    grid_ = kUi.named<QTableWidget>("SG", this);
    grid_->setColumnCount(1);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Names change only through the selector, never by typing in the grid.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *selector = kUi.named<QPushButton>("BSelector", kUi.text("Selector"), this);
    auto *ok = kUi.named<QPushButton>("OKBtn", kUi.text("OKBtn"), this);
    auto *help = kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    auto *close = kUi.closeButton("BClose", this);
    // This leaves OK as the only auto-default button, so Enter in the table edit presses OK rather
    // than the selector, Help or Close.
    for (QPushButton *b : {selector, help, close})
        b->setAutoDefault(false);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(kUi.text("Database"), this), 0, 0);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(table_, 1);
    tableRow->addWidget(browse);
    form->addLayout(tableRow, 0, 1);
    form->addWidget(new QLabel(kUi.text("Perioda"), this), 1, 0);
    auto *periodRow = new QHBoxLayout;
    periodRow->addWidget(period_);
    periodRow->addWidget(unit_);
    periodRow->addStretch();
    form->addLayout(periodRow, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(selector);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(config_);
    layout->addLayout(form);
    layout->addWidget(new QLabel(kUi.text("VyberHodnot"), this));
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    kUi.applyTexts(this);

    connect(unit_, &QComboBox::currentIndexChanged, this, &TSberDat::unitChanged);
    connect(browse, &QToolButton::clicked, this, [this] {
        // The dialog starts from the current text; a cancelled dialog returns an empty name and
        // the edit keeps its text.
        const QString chosen = prompter().saveFileName(kUi.text("FNdbf"), table_->text(), kUi.text("FiltrDbf"));
        if (!chosen.isEmpty())
            table_->setText(chosen);
    });
    connect(selector, &QPushButton::clicked, this, &TSberDat::chooseItems);
    // The result is dropped here because save itself accepts the dialog on success.
    connect(ok, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QStringLiteral("1350")); });
    showConfiguration();
}

TSberDat::~TSberDat() = default;

void TSberDat::showConfiguration()
{
    const CollectionConfig &c = collection_.config();
    config_->setText(kUi.text("Konfig") + QFileInfo(collection_.configPath()).fileName());
    table_->setText(c.dbfFile);
    unit_->setCurrentIndex(c.unit);
    // Called directly because setting an index equal to the current one emits no
    // currentIndexChanged, and the limits must still be applied.
    unitChanged(c.unit);
    // Set after the limits, so the spin box clamps the value to this unit's range and not the
    // previous unit's.
    period_->setValue(c.period);
    setGridItems(c.items);
    selection_->rebuild();
}

void TSberDat::unitChanged(int unit)
{
    const PeriodLimits l = periodLimits(unit);
    // Off hides the edit but still applies its limits, so the stored value stays within them.
    period_->setVisible(unit != int(PeriodUnit::Off));
    period_->setRange(l.minimum, l.maximum);
    period_->setSingleStep(1);
    // Re-clamps the value carried over from the previous unit when it lies outside the new limits.
    period_->setValue(clampPeriod(unit, period_->value()));
}

QStringList TSberDat::gridItems() const
{
    QStringList out;
    for (int r = 0; r < grid_->rowCount(); ++r)
        out << (grid_->item(r, 0) ? grid_->item(r, 0)->text() : QString());
    return out;
}

void TSberDat::setGridItems(const QStringList &names)
{
    // The old items are deleted before the rows are resized; an empty list leaves no rows.
    grid_->clearContents();
    grid_->setRowCount(int(names.size()));
    for (int r = 0; r < names.size(); ++r)
        grid_->setItem(r, 0, new QTableWidgetItem(names.at(r)));
}

void TSberDat::chooseItems()
{
    selection_->rebuild();
    // The selector may not pick more items than a configuration can hold.
    selection_->setMaximum(CollectionConfig::MaxItems);
    selection_->preset(gridItems());
    TFSelector2 dialog(*selection_, this);
    dialog.exec();
    // The grid takes the selection whatever button closed the selector, so cancelling there still
    // replaces the grid with the selection's names.
    setGridItems(selection_->selectedNames());
}

bool TSberDat::save()
{
    CollectionConfig c;
    c.dbfFile = table_->text().trimmed();
    // qMax turns the -1 of a combo with no current item into unit 0.
    c.unit = qMax(0, unit_->currentIndex());
    // Clamped again so the configuration never takes a period outside the unit's limits.
    c.period = clampPeriod(c.unit, period_->value());
    c.items = gridItems();
    try {
        // false means the user declined or the table name was refused; the dialog stays open and
        // the collection keeps its old configuration.
        if (!saveCollectionSetup(c, collection_.resolve(c.items), collection_.configPath(), prompter()))
            return false;
        // Adopted only after the setup was written, so a failed save leaves the collection on what
        // it had loaded.
        collection_.adopt(c);
    } catch (const ElvorError &e) {
        // File errors are shown and the dialog stays open for another try.
        showError(e);
        return false;
    }
    accept();
    return true;
}

} // namespace elvor
