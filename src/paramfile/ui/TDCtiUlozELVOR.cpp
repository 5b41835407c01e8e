/*
 * Runs the dialog that loads chosen parameter groups from a file into the connected device. The
 * constructor lays out the device and file identity labels, the group list, a narrow result memo
 * and the buttons, then creates a ParameterLoad over the shared device state image. exec() asks
 * for a file and stores its path in the settings, and prepare() lets the load read the device and
 * the file under a wait cursor. Only after that succeeds does fill() populate the widgets and the
 * modal dialog open. BZapisClick passes the ticked row numbers to the load as group numbers and
 * mirrors each group's outcome in the memo.
 */
#include "paramfile/ui/TDCtiUlozELVOR.h"

#include "base/Help.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "base/Errors.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterSave.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration texts{
    {"SetParamELVOR", "Caption", "Nastavit parametry ELVORu ze souboru"},
    {"SetParamELVOR", "GBElvor", "  ELVOR  "},
    {"SetParamELVOR", "GBSoubor", "  Soubor  "},
    {"SetParamELVOR", "BZapis", "&Nastavit"},
    {"SetParamELVOR", "HBZapis", "Nastavit vybrané hodnoty do ELVORu"},
    {"SetParamELVOR", "BHelp", "&Nápověda"},
    {"SetParamELVOR", "BClose", "&Zavřít"},
};
const WindowBuilder kUi(QStringLiteral("SetParamELVOR"));

constexpr int HelpTopic = 1650;

// The destructor restores the cursor, so the override is also undone when the load throws out of
// the guarded block.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Value labels can be selected with the mouse, so a serial or version can be copied from the
// dialog.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = kUi.label(name, parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TDCtiUlozELVOR::TDCtiUlozELVOR(DeviceCommands &commands, Settings &settings, QWidget *parent)
    : QDialog(parent), commands_(commands), settings_(settings)
{
    kUi.nameWindow(this, "TDCtiUlozELVOR");

    auto *device = kUi.named<QGroupBox>("GBElvor", this);
    auto *deviceLayout = new QVBoxLayout(device);
    elvorSerial_ = valueLabel("LElvorVyrCislo", device);
    elvorTyp_ = valueLabel("LElvorTyp", device);
    elvorCalc_ = valueLabel("LElvorCalc", device);
    for (QLabel *l : {elvorSerial_, elvorTyp_, elvorCalc_})
        deviceLayout->addWidget(l);

    auto *file = kUi.named<QGroupBox>("GBSoubor", this);
    auto *fileLayout = new QVBoxLayout(file);
    fileSerial_ = valueLabel("LFileVyrCislo", file);
    fileTyp_ = valueLabel("LFileTyp", file);
    fileCalc_ = valueLabel("LFileCalc", file);
    for (QLabel *l : {fileSerial_, fileTyp_, fileCalc_})
        fileLayout->addWidget(l);

    groups_ = kUi.named<QListWidget>("ChNastavit", this);
    memo_ = kUi.named<QPlainTextEdit>("OK", this);
    memo_->setReadOnly(true);
    // The memo only receives the per-group lines of ParameterLoad::memoLines, hence the fixed
    // narrow width.
    memo_->setFixedWidth(48);
    security_ = kUi.label("Panel1", this);
    security_->setFrameShape(QFrame::Panel);
    security_->setAlignment(Qt::AlignCenter);

    write_ = kUi.named<QPushButton>("BZapis", this);
    auto *help = kUi.named<QPushButton>("BHelp", this);
    auto *close = kUi.named<QPushButton>("BClose", this);

    auto *top = new QHBoxLayout;
    top->addWidget(device);
    top->addWidget(file);
    auto *middle = new QHBoxLayout;
    middle->addWidget(groups_, 1);
    middle->addWidget(memo_);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(security_);
    buttons->addStretch(1);
    buttons->addWidget(write_);
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(560, 440);

    kUi.applyTexts(this);
    // This is taken after applyTexts, so prepare() can rebuild the title from the registered
    // caption plus the current path each time instead of stacking paths.
    caption_ = windowTitle();

    connect(write_, &QPushButton::clicked, this, &TDCtiUlozELVOR::BZapisClick);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // load_ is created at the end of construction and never reset, so setProgressCaption and
    // prepare can rely on it for the dialog's whole life.
    load_ = std::make_unique<ParameterLoad>(commands_, deviceStateImage());
}

TDCtiUlozELVOR::~TDCtiUlozELVOR() = default;

void TDCtiUlozELVOR::setProgressCaption(std::function<void(const QString &)> caption)
{
    load_->setProgressCaption(std::move(caption));
}

int TDCtiUlozELVOR::exec()
{
    const QString path = prompter().openFileName(openDialogTitle(), settings_.AdresarHW.Adresar, openDialogFilter());
    if (path.isEmpty())
        return Rejected;
    // The path is remembered before prepare(), so the next file dialog starts there even when
    // reading the file fails.
    settings_.AdresarHW.Adresar = path;
    if (!prepare(path))
        return Rejected;
    return QDialog::exec();
}

bool TDCtiUlozELVOR::prepare(const QString &path)
{
    setWindowTitle(caption_ + QStringLiteral(" \"") + QDir::toNativeSeparators(path) + QLatin1Char('"'));
    try {
        const WaitCursor wait;
        load_->prepare(path);
    } catch (const ElvorError &e) {
        prompter().message(Prompter::Icon::Error, e.message());
        return false;
    }
    // fill() runs only after the load's prepare returned without an error, since it shows the
    // device and file images that prepare read.
    fill();
    return true;
}

void TDCtiUlozELVOR::fill()
{
    const DeviceIdentity &id = load_->device().identity;
    const DeviceStateImage &f = load_->file();
    elvorSerial_->setText(id.serial);
    elvorTyp_->setText(id.typ);
    elvorCalc_->setText(id.calcVersion);
    fileSerial_->setText(f.serial);
    fileTyp_->setText(f.typ);
    fileCalc_->setText(f.calcVersion);
    security_->setText(securityText(id));
    groups_->clear();
    // Row g of the list is group g; BZapisClick relies on this to turn ticked rows into group
    // numbers.
    for (int g = 0; g < LoadGroupCount; ++g) {
        // A group the file lacks or holds with a value the device does not take says why.
        const QString refusal = load_->groupRefusal(g);
        auto *item = new QListWidgetItem(refusal.isEmpty() ? load_->groupText(g)
                                                           : load_->groupText(g) + QStringLiteral("  (nedostupné: ")
                                                                 + refusal + QLatin1Char(')'),
                                         groups_);
        // The tooltip holds the refusal reason, which is empty for an available group.
        item->setToolTip(refusal);
        item->setCheckState(Qt::Unchecked);
        // A group that does not fit the device cannot be ticked.
        item->setFlags(load_->groupEnabled(g) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
    }
    memo_->clear();
}

void TDCtiUlozELVOR::BZapisClick()
{
    QSet<int> ticked;
    for (int g = 0; g < groups_->count(); ++g)
        if (groups_->item(g)->checkState() == Qt::Checked)
            ticked.insert(g);
    // The memo shows each group's outcome as soon as it is known.
    QList<ParameterLoad::Result> shown(LoadGroupCount, ParameterLoad::Result::NotRun);
    const WaitCursor wait;
    const auto results = load_->run(ticked, prompter(), [&](int g, ParameterLoad::Result r) {
        shown[g] = r;
        memo_->setPlainText(ParameterLoad::memoLines(shown).join(QLatin1Char('\n')));
        // repaint() draws the memo at once, because the load runs inside this handler and the
        // event loop would not paint it before the load finishes.
        memo_->repaint();
    });
    // When run returns a result list, the memo ends with it; otherwise it keeps the last progress
    // state the callback showed.
    if (results)
        memo_->setPlainText(ParameterLoad::memoLines(*results).join(QLatin1Char('\n')));
}

void loadParametersInteractive(DeviceCommands &commands, Settings &settings, QWidget *parent)
{
    // The dialog lives on the stack: exec() blocks until it closes, and a cancelled file dialog
    // returns before the dialog is ever shown.
    TDCtiUlozELVOR dialog(commands, settings, parent);
    dialog.exec();
}

} // namespace elvor
