/*
 * Edits the device's archive configuration for four blocks, with an ArchiveParamLogic holding the
 * data and the rules while the controls only show and collect one block at a time. load() reads
 * the setup from the device, fills the header, the status-bit list and the four variable grids,
 * then shows the logic's current block. Each control change either stores the shown block back
 * into the logic (storeCurrent via readForm) or refreshes derived labels and visibility, and the
 * showing_ flag mutes those handlers while showBlock fills the controls. Switching blocks stores
 * the old block before showing the new one. apply() stores, asks which blocks to erase through
 * eraseQuestion_ (by default a TBlokErase dialog) and writes with applyArchiveSetup.
 */
#include "archive/ui/TArchParam2.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "device/ItemSelection.h"
#include "device/ui/TFSelector2.h"
#include "link/DeviceCommands.h"
#include "model/PkTime.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Texts of the AParam and AErase sections that the code below fetches by key through kUi, kErase
// and t().
const TextRegistration kTexts{
    {"AParam", "Caption", "Parametry archivace"},
    {"AParam", "LNazevArchivace", "Název archivace"},
    {"AParam", "LCelkemEEPROM", "Celkem EEPROM"},
    {"AParam", "LVolnaEEPROM", "Volná EEPROM :"},
    {"AParam", "LCelkemRAM", "Celkem RAM"},
    {"AParam", "LVolnaRAM", "Volná RAM"},
    {"AParam", "LCasNastaveni", "Minulá změna parametrů :"},
    {"AParam", "CBArchivaceEnabled", "Archivace bloku povolena"},
    {"AParam", "LNazevBloku", "Název souboru:"},
    {"AParam", "HFileName", "Název souboru do kterého se bude archivovat (maximálně 48 znaků)"},
    {"AParam", "HArchivovat", "Archivovat : "},
    {"AParam", "Perioda", "Perioda"},
    {"AParam", "ZmenaPodminek", "Změna podmínek"},
    {"AParam", "StavoveSlovo", "Stavove slovo"},
    {"AParam", "PoZapnuti", "Po zapnutí"},
    {"AParam", "PocetZaznamu", "Počet záznamů"},
    {"AParam", "DostupnyPocetZaznamu", "Dostupný počet záznamů"},
    {"AParam", "CyklickyPrepisovat", "Cyklicky přepisovat"},
    {"AParam", "NulovatMaxima", "Vynulovat po zápisu maxima "},
    {"AParam", "HNulovatMaxima", "Po zaarchivování vynulovat maxima (nelze současně u více bloků)"},
    {"AParam", "GBPerioda", "Perioda"},
    {"AParam", "Dden", "den v týdnu"},
    {"AParam", "mes", "měsíc"},
    {"AParam", "Dmes", "dne v měsíci"},
    {"AParam", "Nedele", "Neděle"},
    {"AParam", "Pondeli", "Pondělí"},
    {"AParam", "Utery", "Úterý"},
    {"AParam", "Streda", "Středa"},
    {"AParam", "Ctvrtek", "Čtvrtek"},
    {"AParam", "Patek", "Pátek"},
    {"AParam", "Sobota", "Sobota"},
    {"AParam", "RTCSync", "Se Startem"},
    {"AParam", "StartPeriody", "Start periody v... nebo perioda opakování v případě trvání chyby"},
    {"AParam", "JednotkaRTC", "hod"},
    {"AParam", "Podminky", "Podmínky"},
    {"AParam", "PodminkaPovolena", "Podminka povolena"},
    {"AParam", "Konstanta", "Konstanta"},
    {"AParam", "Integer", "Integer"},
    {"AParam", "VybratProm", "Vybrat proměnnou z nabídky"},
    {"AParam", "Promene", "Proměnné"},
    {"AParam", "Hodnoty", "Hodnoty"},
    {"AParam", "GBStavoveSlovo", "Stavové slovo"},
    {"AParam", "strPoradi", "Pořadí"},
    {"AParam", "strItem", "Proměnná"},
    {"AParam", "SBlok", "Blok"},
    {"AParam", "BSet", "&Nastavit"},
    {"AErase", "Caption", "Nastavení archivace / vymazat starší záznamy"},
    {"AErase", "BSet", "Dokončit nastavení"},
    {"AErase", "BVycistPuvodni", "Vyčíst původní archivaci"},
    {"AErase", "BZrusit", "&Zrušit"},
};

const WindowBuilder kUi(QStringLiteral("AParam"), {}, WindowBuilder::Lookup::NamesOnly);
const WindowBuilder kErase(QStringLiteral("AErase"), {}, WindowBuilder::Lookup::NamesOnly);

// Shorthand for kUi.text, used for every AParam label, item and tooltip in this file.
QString t(const char *key) { return kUi.text(key); }

} // namespace

// ---- TBlokErase -------------------------------------------------------------------------------

TBlokErase::TBlokErase(const std::array<bool, 4> &forced, QWidget *parent) : QDialog(parent)
{
    kErase.nameWindow(this, "TBlokErase");
    auto *layout = new QVBoxLayout(this);
    // One checkbox per block. A block flagged in forced starts checked and disabled, so the user
    // cannot clear it. Any other block starts unchecked and can be added.
    for (int b = 0; b < 4; ++b) {
        auto *box = kErase.named<QCheckBox>(QStringLiteral("Blok%1").arg(b + 1), eraseBoxText(b, forced[size_t(b)]), this);
        box->setChecked(forced[size_t(b)]);
        box->setEnabled(!forced[size_t(b)]);
        boxes_[size_t(b)] = box;
        layout->addWidget(box);
    }
    auto *set = kErase.named<QPushButton>("BSet", kErase.text("BSet"), this);
    auto *readOld = kErase.named<QPushButton>("BVycistPuvodni", kErase.text("BVycistPuvodni"), this);
    auto *cancel = kErase.named<QPushButton>("BZrusit", kErase.text("BZrusit"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(readOld);
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Only these two buttons close the dialog. The readout button raises readOldRecords and leaves
    // the dialog open, so old records can be read before the erase is confirmed.
    connect(set, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(readOld, &QPushButton::clicked, this, &TBlokErase::readOldRecords);
}

// Reports each box's checked state at the time of the call. Forced blocks stay true because their
// boxes are disabled. Example: forced {true,false,false,false}, and the user also checks block 3,
// gives {true,false,true,false}.
std::array<bool, 4> TBlokErase::marks() const
{
    std::array<bool, 4> m{};
    for (int b = 0; b < 4; ++b)
        m[size_t(b)] = boxes_[size_t(b)]->isChecked();
    return m;
}

// ---- TArchParam2 ------------------------------------------------------------------------------

TArchParam2::TArchParam2(DeviceCommands &commands, QWidget *parent) : QDialog(parent), commands_(commands)
{
    kUi.nameWindow(this, "TArchParam2");
    // Header.
    auto *header = new QGridLayout;
    auto *blocks = new QHBoxLayout;
    blocks->addWidget(new QLabel(t("SBlok"), this));
    // The four block buttons are auto-exclusive. Each passes its zero-based index to selectBlock,
    // so button "1" selects block 0.
    for (int b = 0; b < 4; ++b) {
        auto *button = kUi.named<QToolButton>(QStringLiteral("SpeedButton%1").arg(b + 1), this);
        button->setText(QString::number(b + 1));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        blockButtons_[size_t(b)] = button;
        blocks->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, b] { selectBlock(b); });
    }
    blocks->addStretch();
    name_ = kUi.named<QLineEdit>("EPoznamka", this);
    // Limits the archive name to 48 characters. The block file name below has the same limit.
    name_->setMaxLength(48);
    lastChange_ = kUi.label("PCasDat", this);
    memory_ = kUi.label("PVelPameti", this);
    freeSpace_ = kUi.label("PVolneMisto", this);
    availRam_ = kUi.label("AvailRAM", this);
    freeRam_ = kUi.label("FreeRAM", this);
    header->addLayout(blocks, 0, 0, 1, 4);
    header->addWidget(new QLabel(t("LNazevArchivace"), this), 1, 0);
    header->addWidget(name_, 1, 1, 1, 3);
    header->addWidget(new QLabel(t("LCasNastaveni"), this), 2, 0);
    header->addWidget(lastChange_, 2, 1);
    header->addWidget(new QLabel(t("LCelkemEEPROM"), this), 3, 0);
    header->addWidget(memory_, 3, 1);
    header->addWidget(new QLabel(t("LVolnaEEPROM"), this), 3, 2);
    header->addWidget(freeSpace_, 3, 3);
    header->addWidget(new QLabel(t("LCelkemRAM"), this), 4, 0);
    header->addWidget(availRam_, 4, 1);
    header->addWidget(new QLabel(t("LVolnaRAM"), this), 4, 2);
    header->addWidget(freeRam_, 4, 3);

    // Block.
    enabled_ = kUi.named<QCheckBox>("CBArchivaceEnabled", t("CBArchivaceEnabled"), this);
    // Holds every per-block control. It is visible only while enabled_ is checked, through the
    // toggled connection further down and through showBlock.
    blockPanel_ = kUi.named<QWidget>("PBlok", this);
    fileName_ = kUi.named<QLineEdit>("EFileName", blockPanel_);
    fileName_->setMaxLength(48);
    fileName_->setToolTip(t("HFileName"));
    // Any text containing one of ! * + . / ; ? or a backslash is refused as typed.
    fileName_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^!*+./;?\\\\]*")), fileName_));
    trigger_ = kUi.named<QComboBox>("CBTypArchivace", blockPanel_);
    // readForm stores the index, not the text, as BlockForm::trigger, and blockVisibility receives
    // that index, so the order of these four items is part of the stored value.
    trigger_->addItems({t("Perioda"), t("ZmenaPodminek"), t("StavoveSlovo"), t("PoZapnuti")});
    records_ = kUi.named<QComboBox>("SEPocZaznam", blockPanel_);
    // The counts are kept as text. readForm, updateSpace and showBlock convert them with toInt or
    // findText, so each entry must be the plain decimal form of its count.
    for (qint32 v : ArchiveBlock::RecordCounts)
        records_->addItem(QString::number(v));
    maxRecords_ = kUi.label("PPocetMaxZaznamu", blockPanel_);
    maxRecords_->setToolTip(t("DostupnyPocetZaznamu"));
    reserved_ = kUi.label("PMistoProBlok", blockPanel_);
    blockRam_ = kUi.label("PZabranaRAM", blockPanel_);
    cyclic_ = kUi.named<QCheckBox>("CBCyklickyPrepis", t("CyklickyPrepisovat"), blockPanel_);
    resetMaxima_ = kUi.named<QCheckBox>("CBNulovatMaxima", t("NulovatMaxima"), blockPanel_);
    resetMaxima_->setToolTip(t("HNulovatMaxima"));
    auto *blockForm = new QFormLayout;
    blockForm->addRow(t("LNazevBloku"), fileName_);
    blockForm->addRow(t("HArchivovat"), trigger_);
    blockForm->addRow(t("PocetZaznamu"), records_);
    blockForm->addRow(maxRecords_);
    blockForm->addRow(reserved_);
    blockForm->addRow(blockRam_);
    blockForm->addRow(cyclic_);
    blockForm->addRow(resetMaxima_);

    // Period.
    periodGroup_ = kUi.named<QGroupBox>("GBPerioda", t("GBPerioda"), blockPanel_);
    periodValue_ = kUi.named<QSpinBox>("SEPerioda", periodGroup_);
    // 1..255 is only the starting range. updateVisibility replaces the maximum with
    // BlockVisibility::periodMaximum for the chosen trigger and unit.
    periodValue_->setRange(1, 255);
    unit_ = kUi.named<QComboBox>("CBPerioda", periodGroup_);
    // load() replaces these items with the device's own unit names when the setup supplies any.
    // Only the index is stored.
    unit_->addItems({t("sec"), t("min"), t("hod"), t("den"), t("Dden"), t("mes"), t("Dmes"), t("rok")});
    weekday_ = kUi.named<QComboBox>("CBDTyden", periodGroup_);
    // The weekday list starts at index 0 and maps onto the period value as index + 1. Choosing
    // index 1 sets the period to 2, and updateVisibility maps a period of 2 back to index 1.
    weekday_->addItems({t("Nedele"), t("Pondeli"), t("Utery"), t("Streda"), t("Ctvrtek"), t("Patek"), t("Sobota")});
    startSync_ = kUi.named<QCheckBox>("CBRTCSync", t("RTCSync"), periodGroup_);
    startHour_ = kUi.named<QSpinBox>("SEStartV", periodGroup_);
    // The start hour is one value for the whole setup, not a per-block field. storeCurrent saves
    // it with setStartHour and load reads it from the config.
    startHour_->setRange(0, 255);
    startHour_->setToolTip(t("StartPeriody"));
    startUnit_ = kUi.named<QLabel>("LJednotkaRTC", t("JednotkaRTC"), periodGroup_);
    estimate_ = kUi.label("LPretoceni", periodGroup_);
    estimate_->setWordWrap(true);
    auto *period = new QGridLayout(periodGroup_);
    period->addWidget(periodValue_, 0, 0);
    period->addWidget(weekday_, 0, 1);
    period->addWidget(unit_, 0, 2);
    period->addWidget(startSync_, 1, 0);
    period->addWidget(startHour_, 1, 1);
    period->addWidget(startUnit_, 1, 2);
    period->addWidget(estimate_, 2, 0, 1, 3);

    // Conditions.
    conditionsGroup_ = kUi.named<QGroupBox>("GBPodminky", t("Podminky"), blockPanel_);
    auto *cond = new QGridLayout(conditionsGroup_);
    // Conditions A and B each use three grid rows starting at r = c * 3, so A fills rows 0–2, B
    // fills rows 3–5, and the or/and choice sits below them in row 6.
    for (int c = 0; c < 2; ++c) {
        const QString s = c == 0 ? QStringLiteral("A") : QStringLiteral("B");
        ConditionControls &cc = conditions_[size_t(c)];
        cc.enabled = kUi.named<QCheckBox>(QStringLiteral("Podminka") + s, t("PodminkaPovolena"), conditionsGroup_);
        cc.relop = kUi.named<QComboBox>(QStringLiteral("RelOp") + s, conditionsGroup_);
        cc.relop->addItems({QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("="), QStringLiteral("<>"),
                            QStringLiteral(">="), QStringLiteral(">")});
        cc.left = kUi.named<QLineEdit>(QStringLiteral("EPodm%1L").arg(s), conditionsGroup_);
        cc.right = kUi.named<QLineEdit>(QStringLiteral("EPodm%1P").arg(s), conditionsGroup_);
        // Operands can only be set through chooseOperand, which picks a name from the plain
        // catalogue.
        cc.left->setReadOnly(true);
        cc.right->setReadOnly(true);
        cc.chooseLeft = kUi.named<QPushButton>(QStringLiteral("BPodminka%1L").arg(s), QStringLiteral("..."), conditionsGroup_);
        cc.chooseRight = kUi.named<QPushButton>(QStringLiteral("BPodminka%1P").arg(s), QStringLiteral("..."), conditionsGroup_);
        cc.chooseLeft->setToolTip(t("VybratProm"));
        cc.chooseRight->setToolTip(t("VybratProm"));
        cc.constant = kUi.named<QCheckBox>(QStringLiteral("Konstanta") + s, t("Konstanta"), conditionsGroup_);
        cc.integer = kUi.named<QCheckBox>(QStringLiteral("KonstInteger") + s, t("Integer"), conditionsGroup_);
        cc.value = kUi.named<QDoubleSpinBox>(QStringLiteral("Konstanta%1Val").arg(s), conditionsGroup_);
        cc.value->setRange(-3.4e38, 3.4e38);
        cc.value->setGroupSeparatorShown(true);
        const int r = c * 3;
        cond->addWidget(cc.enabled, r, 0);
        cond->addWidget(cc.constant, r, 1);
        cond->addWidget(cc.integer, r, 2);
        cond->addWidget(cc.left, r + 1, 0);
        cond->addWidget(cc.chooseLeft, r + 1, 1);
        cond->addWidget(cc.relop, r + 1, 2);
        cond->addWidget(cc.right, r + 2, 0);
        cond->addWidget(cc.chooseRight, r + 2, 1);
        cond->addWidget(cc.value, r + 2, 2);
        connect(cc.chooseLeft, &QPushButton::clicked, this, [this, c] { chooseOperand(c, false); });
        connect(cc.chooseRight, &QPushButton::clicked, this, [this, c] { chooseOperand(c, true); });
        // Enabling a condition, or switching between constant and variable or between integer and
        // real, changes which controls are usable, so each of these boxes reruns updateConditions.
        for (QCheckBox *box : {cc.enabled, cc.constant, cc.integer})
            connect(box, &QCheckBox::toggled, this, [this] { updateConditions(); });
    }
    boolCond_ = kUi.named<QComboBox>("BoolCond", conditionsGroup_);
    // Index 0 is or and index 1 is and. readForm stores andJoin as index > 0.
    boolCond_->addItems({QStringLiteral("or"), QStringLiteral("and")});
    cond->addWidget(boolCond_, 6, 0);

    // Status word.
    statusGroup_ = kUi.named<QGroupBox>("GBStavoveSlovo", t("GBStavoveSlovo"), blockPanel_);
    statusBits_ = kUi.named<QListWidget>("RxMsg", statusGroup_);
    (new QVBoxLayout(statusGroup_))->addWidget(statusBits_);

    // Values.
    auto *values = kUi.named<QGroupBox>("GBHodnoty", t("Hodnoty"), blockPanel_);
    auto *selector = kUi.named<QPushButton>("BSelector", t("Promene"), values);
    auto *valuesLayout = new QVBoxLayout(values);
    valuesLayout->addWidget(selector);
    for (int b = 0; b < 4; ++b) {
        // One grid per block, and showBlock leaves only the current block's grid visible.
        // Double-clicking a grid and the selector button both open chooseVariables for the current
        // block.
        auto *grid = kUi.named<QTableWidget>(b == 0 ? QStringLiteral("SGHodnoty") : QStringLiteral("SGHodnoty%1").arg(b), values);
        grid->setColumnCount(2);
        grid->setHorizontalHeaderLabels({t("strPoradi"), t("strItem")});
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grids_[size_t(b)] = grid;
        valuesLayout->addWidget(grid);
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { chooseVariables(); });
    }
    connect(selector, &QPushButton::clicked, this, &TArchParam2::chooseVariables);

    auto *left = new QVBoxLayout;
    left->addLayout(blockForm);
    left->addWidget(periodGroup_);
    left->addWidget(conditionsGroup_);
    left->addWidget(statusGroup_);
    left->addStretch();
    auto *panel = new QHBoxLayout(blockPanel_);
    panel->addLayout(left);
    panel->addWidget(values);

    auto *set = kUi.named<QPushButton>("BSet", t("BSet"), this);
    set->setDefault(true);
    auto *close = kUi.closeButton("BClose", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(enabled_);
    layout->addWidget(blockPanel_);
    layout->addLayout(buttons);

    // The bool result of apply() is dropped, so the window stays open whether or not the write
    // succeeded.
    connect(set, &QPushButton::clicked, this, [this] { apply(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(enabled_, &QCheckBox::toggled, blockPanel_, &QWidget::setVisible);
    connect(trigger_, &QComboBox::currentIndexChanged, this, [this] { updateVisibility(); });
    connect(unit_, &QComboBox::currentIndexChanged, this, [this] { updateVisibility(); updateEstimate(); });
    connect(periodValue_, &QSpinBox::valueChanged, this, [this] { updateEstimate(); });
    // activated fires only on a user choice. updateVisibility's own setCurrentIndex on weekday_
    // therefore does not write back into the period value.
    connect(weekday_, &QComboBox::activated, this, [this](int w) { periodValue_->setValue(w + 1); });
    connect(startSync_, &QCheckBox::toggled, startHour_, &QWidget::setEnabled);
    // The new count is stored first so that fittingRecordCount sees it. updateSpace may then lower
    // it to what fits, and the estimate uses the final count.
    connect(records_, &QComboBox::currentIndexChanged, this, [this] { storeCurrent(); updateSpace(); updateEstimate(); });
    connect(resetMaxima_, &QCheckBox::toggled, this, [this] { storeCurrent(); });

    // The default erase question. forced comes from changedBlocks() in apply(). A rejected dialog
    // yields nullopt, which makes apply() write nothing. The readout connection refers to the
    // local dialog and lasts only until the dialog is destroyed when this lambda returns.
    // openReadout_ receives the erase dialog as its parent.
    eraseQuestion_ = [this](const std::array<bool, 4> &forced) -> std::optional<std::array<bool, 4>> {
        TBlokErase dialog(forced, this);
        connect(&dialog, &TBlokErase::readOldRecords, this, [this, &dialog] {
            if (openReadout_)
                openReadout_(&dialog);
        });
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.marks();
    };
}

TArchParam2::~TArchParam2() = default;

void TArchParam2::load()
{
    // Each load replaces the logic and both selections. A failure in readArchiveSetup leaves the
    // previous logic in place. Variables are chosen from the archive catalogue and condition
    // operands from the plain catalogue.
    logic_ = std::make_unique<ArchiveParamLogic>(readArchiveSetup(commands_));
    variableSelection_ = std::make_unique<ItemSelection>(logic_->archiveCatalogue());
    operandSelection_ = std::make_unique<ItemSelection>(logic_->plainCatalogue());
    const ArchiveSetup &s = logic_->setup();
    name_->setText(logic_->archiveName());
    // Signals are blocked so that clearing and refilling the list does not run updateVisibility,
    // updateEstimate or storeCurrent with a half-built list.
    if (!s.periodUnits.isEmpty()) {
        const QSignalBlocker block(unit_);
        unit_->clear();
        unit_->addItems(s.periodUnits);
    }
    statusBits_->clear();
    // Every bit starts unchecked. showBlock then checks the ones set in the block's statusMask.
    for (const QString &bit : s.statusBits) {
        auto *item = new QListWidgetItem(bit, statusBits_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    memory_->setText(QString::number(s.memorySize) + QStringLiteral(" B"));
    availRam_->setText(QString::number(s.ramSize) + QStringLiteral(" B"));
    lastChange_->setText(PkTimeToText(s.config.lastChange()));
    startHour_->setValue(s.config.startHour());
    for (int b = 0; b < 4; ++b) {
        QTableWidget *grid = grids_[size_t(b)];
        const QStringList vars = logic_->variables(b);
        // A grid keeps at least one row, even for a block with no variables.
        grid->setRowCount(int(qMax<qsizetype>(1, vars.size())));
        for (int r = 0; r < vars.size(); ++r) {
            grid->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
            grid->setItem(r, 1, new QTableWidgetItem(vars.at(r)));
        }
    }
    showBlock(logic_->currentBlock());
}

void TArchParam2::selectBlock(int b)
{
    // Ignored until load() has created the logic.
    if (!logic_)
        return;
    // Must run before setCurrentBlock, because storeCurrent writes to the logic's current block.
    // Without it the shown block's edits would be lost or stored under the new block.
    storeCurrent();
    logic_->setCurrentBlock(b);
    showBlock(b);
}

void TArchParam2::showBlock(int b)
{
    // While showing_ is true, storeCurrent, updateSpace, updateEstimate, updateVisibility and
    // updateConditions return at once. The signals raised below by setChecked and setCurrentIndex
    // therefore cannot write a half-filled form back into the logic.
    showing_ = true;
    for (int k = 0; k < 4; ++k) {
        blockButtons_[size_t(k)]->setChecked(k == b);
        blockButtons_[size_t(k)]->setStyleSheet(k == b ? QStringLiteral("color: red") : QStringLiteral("color: black"));
        grids_[size_t(k)]->setVisible(k == b);
    }
    const BlockForm f = logic_->form(b);
    fileName_->setText(f.fileName);
    enabled_->setChecked(f.enabled);
    blockPanel_->setVisible(f.enabled);
    cyclic_->setChecked(f.cyclic);
    startSync_->setChecked(f.startSync);
    startHour_->setEnabled(f.startSync);
    resetMaxima_->setChecked(f.resetMaxima);
    resetMaxima_->setEnabled(logic_->resetMaximaEnabled(b));
    // A count missing from the list leaves the previous selection in place.
    const int recordIndex = records_->findText(QString::number(f.recordCount));
    if (recordIndex >= 0)
        records_->setCurrentIndex(recordIndex);
    // Out-of-range stored indices are clamped into the item range. Example: trigger 7 with four
    // items shows item 3. A relop of -1 shows item 0, and a relop above 5 shows item 5, the last
    // of the six operators.
    trigger_->setCurrentIndex(qBound(0, f.trigger, trigger_->count() - 1));
    periodValue_->setValue(qMax(1, f.periodValue));
    unit_->setCurrentIndex(qBound(0, f.periodUnit, unit_->count() - 1));
    boolCond_->setCurrentIndex(f.andJoin ? 1 : 0);
    for (int c = 0; c < 2; ++c) {
        const ConditionForm &cf = f.conditions[size_t(c)];
        ConditionControls &cc = conditions_[size_t(c)];
        cc.enabled->setChecked(cf.enabled);
        cc.relop->setCurrentIndex(qBound(0, cf.relop, 5));
        cc.left->setText(cf.left);
        cc.right->setText(cf.right);
        cc.constant->setChecked(cf.constant);
        cc.integer->setChecked(cf.integer);
        // Decimals are set before the value, because the spin box rounds the value to the current
        // decimals. An integer condition therefore shows 2.7 as 3.
        cc.value->setDecimals(cf.integer ? 0 : 6);
        cc.value->setValue(cf.value);
    }
    for (int i = 0; i < statusBits_->count(); ++i)
        statusBits_->item(i)->setCheckState(i < 32 && (f.statusMask & (1u << i)) ? Qt::Checked : Qt::Unchecked);
    // The flag is cleared before the updates below so that they actually run, once, on the fully
    // filled controls.
    showing_ = false;
    updateVisibility();
    updateConditions();
    updateSpace();
    updateRam();
    updateEstimate();
}

// The reverse of showBlock, except that the start hour is left out because it is stored
// separately. An empty record-count text gives 0 through toInt.
BlockForm TArchParam2::readForm() const
{
    BlockForm f;
    f.fileName = fileName_->text();
    f.enabled = enabled_->isChecked();
    f.cyclic = cyclic_->isChecked();
    f.resetMaxima = resetMaxima_->isChecked();
    f.startSync = startSync_->isChecked();
    f.andJoin = boolCond_->currentIndex() > 0;
    f.trigger = trigger_->currentIndex();
    f.recordCount = records_->currentText().toInt();
    f.periodValue = periodValue_->value();
    f.periodUnit = unit_->currentIndex();
    for (int c = 0; c < 2; ++c) {
        const ConditionControls &cc = conditions_[size_t(c)];
        ConditionForm &cf = f.conditions[size_t(c)];
        cf.enabled = cc.enabled->isChecked();
        cf.constant = cc.constant->isChecked();
        cf.integer = cc.integer->isChecked();
        cf.relop = cc.relop->currentIndex();
        cf.left = cc.left->text();
        cf.right = cc.right->text();
        cf.value = cc.value->value();
    }
    // Only the first 32 items become mask bits, matching showBlock.
    for (int i = 0; i < statusBits_->count() && i < 32; ++i)
        if (statusBits_->item(i)->checkState() == Qt::Checked)
            f.statusMask |= 1u << i;
    return f;
}

void TArchParam2::storeCurrent()
{
    // Does nothing before load() and while showBlock is filling the controls.
    if (!logic_ || showing_)
        return;
    logic_->store(logic_->currentBlock(), readForm());
    logic_->setStartHour(startHour_->value());
}

void TArchParam2::updateSpace()
{
    if (!logic_ || showing_)
        return;
    const int b = logic_->currentBlock();
    const qint32 wanted = records_->currentText().toInt();
    // The logic returns how many records of this block fit in the memory. Example: wanted 1000 and
    // a result of 500 switch the combo to 500 and store that.
    const qint32 fitting = logic_->fittingRecordCount(b, wanted);
    if (fitting != wanted) {
        // Signals are blocked so that the index change does not re-enter this method through the
        // records_ connection. The new count is then stored explicitly.
        const QSignalBlocker block(records_);
        records_->setCurrentIndex(records_->findText(QString::number(fitting)));
        storeCurrent();
    }
    freeSpace_->setText(logic_->freeSpaceText());
    maxRecords_->setText(logic_->maxRecordsText(b));
    reserved_->setText(logic_->reservedText(b));
}

void TArchParam2::updateEstimate()
{
    if (showing_)
        return;
    // Works from the controls alone, so it needs no logic and can run before load().
    estimate_->setText(wrapAroundEstimate(unit_->currentIndex(), periodValue_->value(), records_->currentText().toInt()));
}

void TArchParam2::updateRam()
{
    if (!logic_)
        return;
    // Not guarded by showing_, since it only reads the logic. showBlock calls it once at the end
    // anyway.
    blockRam_->setText(logic_->blockRamText(logic_->currentBlock()));
    freeRam_->setText(logic_->freeRamText());
}

void TArchParam2::updateVisibility()
{
    if (showing_)
        return;
    // Which groups and controls are shown follows from the trigger and unit indices alone.
    const BlockVisibility v = blockVisibility(trigger_->currentIndex(), unit_->currentIndex());
    periodGroup_->setVisible(v.periodGroup);
    conditionsGroup_->setVisible(v.conditionsGroup);
    statusGroup_->setVisible(v.statusGroup);
    resetMaxima_->setVisible(v.resetMaxima);
    periodValue_->setVisible(v.periodValue);
    weekday_->setVisible(v.weekday);
    if (v.weekday)
        weekday_->setCurrentIndex(qBound(0, periodValue_->value() - 1, 6));
    startSync_->setVisible(v.startControls);
    startHour_->setVisible(v.startControls);
    startUnit_->setVisible(v.startControls);
    // Lowering the maximum clamps a larger current value. The valueChanged that follows reruns
    // updateEstimate.
    periodValue_->setMaximum(v.periodMaximum);
}

void TArchParam2::updateConditions()
{
    if (showing_)
        return;
    for (ConditionControls &cc : conditions_) {
        const bool on = cc.enabled->isChecked();
        // A disabled condition greys out all its controls, whatever their visibility.
        for (QWidget *w : std::initializer_list<QWidget *>{cc.left, cc.right, cc.chooseLeft, cc.chooseRight, cc.relop,
                                                           cc.constant, cc.integer, cc.value})
            w->setEnabled(on);
        // A constant condition compares against the number in value, so the right operand and its
        // chooser are hidden, and the integer box and value are shown instead.
        const bool constant = cc.constant->isChecked();
        cc.value->setVisible(constant);
        cc.integer->setVisible(constant);
        cc.right->setVisible(!constant);
        cc.chooseRight->setVisible(!constant);
        cc.value->setDecimals(cc.integer->isChecked() ? 0 : 6);
    }
    // Choosing or or and only matters when both conditions are enabled.
    boolCond_->setEnabled(conditions_[0].enabled->isChecked() && conditions_[1].enabled->isChecked());
}

void TArchParam2::chooseVariables()
{
    if (!logic_)
        return;
    // The shown block is stored first because prepareSelector works on the logic's data.
    storeCurrent();
    const int b = logic_->currentBlock();
    const ArchiveParamLogic::SelectorLimits lim = logic_->prepareSelector(b);
    {
        const QSignalBlocker block(records_);
        // prepareSelector may change the block's record count in the working setup. The combo is
        // synced with signals blocked so that this does not store or recheck the space.
        records_->setCurrentIndex(records_->findText(QString::number(logic_->working().block(b).recordCount())));
    }
    // A non-empty error aborts before the selector opens, leaving the grid unchanged.
    if (!lim.error.isEmpty()) {
        prompter().message(Prompter::Icon::Error, lim.error);
        return;
    }
    variableSelection_->setAvailableRam(lim.availableRam);
    // The maximum is raised to the full catalogue before presetting, so the block's existing
    // variables are all preselected. The real limit from prepareSelector is applied afterwards.
    variableSelection_->setMaximum(variableSelection_->total());
    variableSelection_->preset(logic_->variables(b));
    variableSelection_->setMaximum(lim.maximum);
    TFSelector2 dialog(*variableSelection_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = variableSelection_->selectedNames();
    // The logic receives the names together with the RAM the selection reports as used. The grid
    // and the space and RAM labels are then rebuilt from that.
    logic_->setVariables(b, chosen, variableSelection_->usedRam());
    QTableWidget *grid = grids_[size_t(b)];
    grid->clearContents();
    grid->setRowCount(int(qMax<qsizetype>(1, chosen.size())));
    for (int r = 0; r < chosen.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QStringLiteral(" %1").arg(r + 1)));
        grid->setItem(r, 1, new QTableWidgetItem(chosen.at(r)));
    }
    updateSpace();
    updateRam();
}

void TArchParam2::chooseOperand(int condition, bool right)
{
    if (!logic_)
        return;
    QLineEdit *edit = right ? conditions_[size_t(condition)].right : conditions_[size_t(condition)].left;
    // Same order as in chooseVariables: preset with no limit, then allow exactly one choice.
    operandSelection_->setMaximum(operandSelection_->total());
    operandSelection_->preset({edit->text()});
    operandSelection_->setMaximum(1);
    TFSelector2 dialog(*operandSelection_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = operandSelection_->selectedNames();
    // An accepted dialog with nothing chosen keeps the previous operand.
    if (!chosen.isEmpty())
        edit->setText(chosen.first());
    storeCurrent();
}

bool TArchParam2::apply()
{
    // Returns false, and writes nothing, if load() has not run, if no erase question is set or it
    // is cancelled, or if the write raises ElvorError, which is shown to the user. Other exception
    // types pass on to the caller.
    if (!logic_)
        return false;
    storeCurrent();
    logic_->setArchiveName(name_->text());
    std::optional<std::array<bool, 4>> marks;
    if (eraseQuestion_)
        marks = eraseQuestion_(logic_->changedBlocks());
    if (!marks)
        return false;
    try {
        // Each caption the writer reports becomes the progress window's title, if one was given.
        applyArchiveSetup(commands_, *logic_, *marks, [this](const QString &caption) {
            if (progressWindow_)
                progressWindow_->setWindowTitle(caption);
        });
    } catch (const ElvorError &e) {
        showError(e);
        return false;
    }
    return true;
}

} // namespace elvor
