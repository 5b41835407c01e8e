/*
 * Reads archive blocks from the device into database files, and opens those files or the archive
 * service dialog. load() fetches the device's block names and configuration into archive_,
 * restores the period and options from settings, and applies the stored file-name choice. Period
 * changes, file-name choice changes and directory edits all end in updateFileNames, which
 * recomputes the four block file names from archive_, the choice and the period dates held in
 * settings. Options are written to settings_ as the user changes them. updating_ stops the period
 * control's changed signal from feeding back while the dialog itself sets the period.
 */
#include "archive/ui/TDArchivaceVycteni2.h"

#include "archive/BlockFileName.h"
#include "archive/ui/PeriodControls.h"
#include "archive/ui/TAMazatArchiv.h"
#include "archive/ui/TDDatabaze.h"
#include "base/Errors.h"
#include "base/Help.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "link/DeviceCommands.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QAbstractButton>
#include <QColor>
#include <QPalette>

#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWidget>

namespace elvor {

namespace {

// Texts of the CteniArch section that kUi looks up by key.
const TextRegistration kTexts{
    {"CteniArch", "Blok", "Blok"},
    {"CteniArch", "HSoubor", "Jméno souboru = název bloku v parametry archivace"},
    {"CteniArch", "BPrecist", "&Přečíst"},
    {"CteniArch", "HBPrecist1", "Přečíst blok 1 podle nastavení"},
    {"CteniArch", "HBPrecist2", "Přečíst blok 2 podle nastavení"},
    {"CteniArch", "HBPrecist3", "Přečíst blok 3 podle nastavení"},
    {"CteniArch", "HBPrecist4", "Přečíst blok 4 podle nastavení"},
    {"CteniArch", "BZobrazit", "Zobrazit"},
    {"CteniArch", "HBZobrazit", "Zobrazit - otevře okno databáze + graf ... jen pokud již soubor existuje"},
    {"CteniArch", "Adresar", "Adresář"},
    {"CteniArch", "HAdresar", "Adresář, do kterého se ukládají databáze"},
    {"CteniArch", "JmenoSouboru", "Jméno souboru"},
    {"CteniArch", "NazevBlokuzElvoru", "Nazev bloku z ELVORu"},
    {"CteniArch", "NazevBlokuzElvoruDatum", "Nazev bloku z ELVORu a datum"},
    {"CteniArch", "VybraneUzivatelem", "Vybrané uživatelem"},
    {"CteniArch", "SaveDialog", "Archivaci uložit do databáze"},
    {"CteniArch", "SaveDialogFilter", "Databaze   *.dbf|*.dbf"},
    {"CteniArch", "FiltrovatDiskontinuitu", "Filtrovat diskontinuitu reálného času v záznamech"},
    {"CteniArch", "NazvyGroup", "Vytvořit v nazvu položky i skupinu"},
    {"CteniArch", "VycistVsechnyNove", "Vyčíst všechny nové záznamy"},
    {"CteniArch", "Vse", "&Vše"},
    {"CteniArch", "HVse", "Přečíst postupně všechny bloky"},
    {"CteniArch", "BDefault", "Defaut"},
    {"CteniArch", "Servis", "Servis"},
};

// Maps control names to text keys. For example, all four read buttons map to BPrecist and all four
// show buttons map to BZobrazit.
const WindowBuilder kUi(QStringLiteral("CteniArch"),
                        {{QStringLiteral("BPrecist1"), QStringLiteral("BPrecist")},
                         {QStringLiteral("BPrecist2"), QStringLiteral("BPrecist")},
                         {QStringLiteral("BPrecist3"), QStringLiteral("BPrecist")},
                         {QStringLiteral("BPrecist4"), QStringLiteral("BPrecist")},
                         {QStringLiteral("BDatabaze1"), QStringLiteral("BZobrazit")},
                         {QStringLiteral("BDatabaze2"), QStringLiteral("BZobrazit")},
                         {QStringLiteral("BDatabaze3"), QStringLiteral("BZobrazit")},
                         {QStringLiteral("BDatabaze4"), QStringLiteral("BZobrazit")},
                         {QStringLiteral("Soubor1"), QStringLiteral("Soubor")},
                         {QStringLiteral("Soubor2"), QStringLiteral("Soubor")},
                         {QStringLiteral("Soubor3"), QStringLiteral("Soubor")},
                         {QStringLiteral("Soubor4"), QStringLiteral("Soubor")},
                         {QStringLiteral("DirectoryEdit1"), QStringLiteral("Adresar")},
                         {QStringLiteral("LAdresar"), QStringLiteral("Adresar")},
                         {QStringLiteral("RGJmenoSouboru"), QStringLiteral("JmenoSouboru")},
                         {QStringLiteral("RBJmeno0"), QStringLiteral("NazevBlokuzElvoru")},
                         {QStringLiteral("RBJmeno1"), QStringLiteral("NazevBlokuzElvoruDatum")},
                         {QStringLiteral("RBJmeno2"), QStringLiteral("VybraneUzivatelem")},
                         {QStringLiteral("CBFiltrovatDisKontinuitu"), QStringLiteral("FiltrovatDiskontinuitu")},
                         {QStringLiteral("CBGroupName"), QStringLiteral("NazvyGroup")},
                         {QStringLiteral("LNoveZaznamy"), QStringLiteral("VycistVsechnyNove")},
                         {QStringLiteral("BPrecitAll"), QStringLiteral("Vse")},
                         {QStringLiteral("BDefaut"), QStringLiteral("BDefault")},
                         {QStringLiteral("BServis"), QStringLiteral("Servis")}});

// Shows the records and the time left in the progress window's caption.
class CaptionedProgress final : public ProgressSink {
public:
    // caption_ is declared before inner_, so it is set before inner_ receives the callback that
    // prefixes the caption to each time-left text.
    CaptionedProgress(ProgressSink *window, QString caption)
        : caption_(std::move(caption)),
          inner_(window, [this](const QString &t) { setCaption(caption_ + QStringLiteral("  ") + t); })
    {
        // A sink that is not a widget gets no caption changes, but progress is still forwarded
        // through inner_.
        window_ = dynamic_cast<QWidget *>(window);
        if (window_) {
            saved_ = window_->windowTitle();
            window_->setWindowTitle(caption_);
        }
    }
    // Restores the saved title when the object is destroyed, including when readBlock leaves by an
    // exception.
    ~CaptionedProgress() override
    {
        if (window_)
            window_->setWindowTitle(saved_);
    }
    void progressStart(qint32 start, qint32 length) override { inner_.progressStart(start, length); }
    void progressUpdate(qint32 value) override { inner_.progressUpdate(value); }
    void progressFinish() override { inner_.progressFinish(); }
    bool cancelRequested() override { return inner_.cancelRequested(); }

private:
    void setCaption(const QString &t)
    {
        if (window_)
            window_->setWindowTitle(t);
    }
    QString caption_;
    ArchiveReadout::ReadoutProgress inner_;
    QWidget *window_ = nullptr;
    QString saved_;
};

} // namespace

TDArchivaceVycteni2::TDArchivaceVycteni2(Settings &settings, DeviceCommands &commands, ProgressSink *progress,
                                         QString documentsFolder, QWidget *parent)
    : QDialog(parent), settings_(settings), commands_(commands), progress_(progress),
      documents_(std::move(documentsFolder))
{
    kUi.nameWindow(this, "TDArchivaceVycteni2");
    auto *blocks = new QGridLayout;
    // Block numbers here are 1-based. files_ and the archive configuration are indexed with k - 1.
    for (int k = 1; k <= 4; ++k) {
        auto *box = kUi.named<QGroupBox>(QStringLiteral("CBBlok%1").arg(k), this);
        box->setTitle(QStringLiteral(" ") + kUi.text("Blok") + QStringLiteral(" %1").arg(k));
        QLineEdit *file = kUi.named<QLineEdit>(QStringLiteral("Soubor%1").arg(k), box);
        file->setReadOnly(true);
        files_[size_t(k - 1)] = file;
        auto *read = kUi.named<QPushButton>(QStringLiteral("BPrecist%1").arg(k), box);
        read->setToolTip(kUi.text(QStringLiteral("HBPrecist%1").arg(k)));
        // The buttons do not become default, so Enter in the directory field does not start a
        // read.
        read->setAutoDefault(false);
        auto *show = kUi.named<QPushButton>(QStringLiteral("BDatabaze%1").arg(k), box);
        show->setAutoDefault(false);
        auto *row = new QHBoxLayout(box);
        row->addWidget(file, 1);
        row->addWidget(read);
        row->addWidget(show);
        // Places the blocks in two columns. k=1 → (0,0), k=2 → (0,1), k=3 → (1,0), k=4 → (1,1).
        blocks->addWidget(box, (k - 1) / 2, (k - 1) % 2);
        connect(read, &QPushButton::clicked, this, [this, k] { runReported([this, k] { readBlock(k); }); });
        connect(show, &QPushButton::clicked, this, [this, k] { showTable(k); });
    }

    directory_ = kUi.named<QLineEdit>("DirectoryEdit1", this);
    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(kUi.label("LAdresar", this));
    dirRow->addWidget(directory_, 1);
    // The directory is saved to settings before the names are recomputed.
    connect(directory_, &QLineEdit::editingFinished, this, [this] {
        settings_.ArchivVycteni.Adresar = directory_->text();
        updateFileNames();
    });

    auto *names = kUi.named<QGroupBox>("RGJmenoSouboru", this);
    nameChoice_ = new QButtonGroup(this);
    auto *namesLayout = new QVBoxLayout(names);
    // Each radio button's id equals the SouborZElvoru value it selects, 0 to 2.
    for (int c = 0; c < 3; ++c) {
        auto *rb = kUi.named<QRadioButton>(QStringLiteral("RBJmeno%1").arg(c), names);
        nameChoice_->addButton(rb, c);
        namesLayout->addWidget(rb);
    }
    connect(nameChoice_, &QButtonGroup::idClicked, this, [this](int id) { setFileNameChoice(id); });

    periodControls_ = new PeriodControls(false, this);
    periodControls_->setObjectName(QStringLiteral("Obdobi_GB"));
    allNew_ = kUi.label("LNoveZaznamy", this);
    // Ignored while applyPeriod is pushing period_ into the control itself.
    connect(periodControls_, &PeriodControls::changed, this, [this] {
        if (updating_)
            return;
        period_ = periodControls_->period();
        applyPeriod();
    });

    filter_ = kUi.named<QCheckBox>("CBFiltrovatDisKontinuitu", this);
    groupName_ = kUi.named<QCheckBox>("CBGroupName", this);
    // The options are written to settings as soon as they toggle.
    connect(filter_, &QCheckBox::toggled, this, [this](bool on) { settings_.ArchivVycteni.FiltrovatDiskontinuituDat = on; });
    connect(groupName_, &QCheckBox::toggled, this, [this](bool on) { settings_.ArchivVycteni.DoNazvuIGroup = on; });

    auto *all = kUi.named<QPushButton>("BPrecitAll", this);
    auto *defaults = kUi.named<QPushButton>("BDefaut", this);
    auto *service = kUi.named<QPushButton>("BServis", this);
    auto *help = kUi.named<QPushButton>("BHelp", registeredText(QStringLiteral("Common"), QStringLiteral("Help")), this);
    auto *close = kUi.closeButton("BClose", this);
    for (QPushButton *b : {all, defaults, service, help, close})
        b->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] { showHelp(QStringLiteral("1320")); });
    connect(all, &QPushButton::clicked, this, [this] { runReported([this] { readAll(); }); });
    // Returns the file-name choice to 0, which also reapplies the period.
    connect(defaults, &QPushButton::clicked, this, [this] { setFileNameChoice(0); });
    connect(service, &QPushButton::clicked, this, &TDArchivaceVycteni2::openService);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *options = new QVBoxLayout;
    options->addWidget(names);
    options->addWidget(filter_);
    options->addWidget(groupName_);
    options->addStretch();
    auto *middle = new QHBoxLayout;
    auto *periodColumn = new QVBoxLayout;
    periodColumn->addWidget(periodControls_);
    periodColumn->addWidget(allNew_);
    middle->addLayout(periodColumn);
    middle->addLayout(options);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(defaults);
    buttons->addWidget(service);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(blocks);
    layout->addLayout(dirRow);
    layout->addLayout(middle);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
}

void TDArchivaceVycteni2::load()
{
    auto &s = settings_.ArchivVycteni;
    directory_->setText(s.Adresar);
    // archive_ supplies the block names used in the file names and the record count of each block
    // for readBlock.
    archive_ = ArchiveReadout::readDeviceArchive(commands_);
    const QDateTime now = QDateTime::currentDateTime();
    period_ = ArchiveReadout::periodFromSettings(settings_, now);
    applyPeriod();
    ArchiveReadout::resetPeriodSettings(settings_, now);
    updating_ = true;
    filter_->setChecked(s.FiltrovatDiskontinuituDat);
    groupName_->setChecked(s.DoNazvuIGroup);
    updating_ = false;
    // The whole range stays in effect until the user changes the period or the file-name
    // choice; a stored choice other than 0 is such a change, so the shown period is in effect.
    const int choice = std::clamp(s.SouborZElvoru, 0, 2);
    if (choice != 0) {
        setFileNameChoice(choice);
    } else {
        nameChoice_->button(0)->setChecked(true);
        updateFileNames();
    }
}

void TDArchivaceVycteni2::applyPeriod()
{
    // updating_ makes the changed handler ignore the signal that setPeriod may raise.
    updating_ = true;
    periodControls_->setPeriod(period_);
    updating_ = false;
    allNew_->setVisible(period_.kind() == PeriodSelection::All);
    // The period is stored in settings before updateFileNames, because the names take their dates
    // from DateTimeStart and DateTimeEnd there.
    ArchiveReadout::periodToSettings(period_, settings_);
    updateFileNames();
}

void TDArchivaceVycteni2::setPeriodChoice(int index)
{
    // Converts the dialog's index into a period kind, then applies it like any other period
    // change.
    period_.setKind(PeriodSelection::fromDialogIndex(index));
    applyPeriod();
}

void TDArchivaceVycteni2::setFileNameChoice(int choice)
{
    settings_.ArchivVycteni.SouborZElvoru = choice;
    // A choice with no button, outside 0..2, is still stored, but no button changes.
    if (QAbstractButton *b = nameChoice_->button(choice))
        b->setChecked(true);
    applyPeriod();
}

void TDArchivaceVycteni2::updateFileNames()
{
    const int choice = settings_.ArchivVycteni.SouborZElvoru;
    for (int k = 1; k <= 4; ++k) {
        QLineEdit *e = files_[size_t(k - 1)];
        // The current text is passed along with the names, the choice and the period dates held in
        // settings.
        e->setText(ArchiveReadout::tableFileName(archive_.names, k, choice,
                                                 settings_.ArchivVycteni.DateTimeStart.date(),
                                                 settings_.ArchivVycteni.DateTimeEnd.date(), e->text()));
    }
}

QString TDArchivaceVycteni2::fileName(int block) const
{
    return files_[size_t(block - 1)]->text();
}

ArchiveReadout::BlockResult TDArchivaceVycteni2::readBlock(int k)
{
    QLineEdit *edit = files_[size_t(k - 1)];
    // With a user-chosen name, a save dialog starts in the current directory. Cancelling returns a
    // default BlockResult without reading. The chosen folder becomes the new directory both in
    // settings and in the field.
    if (settings_.ArchivVycteni.SouborZElvoru == ArchiveReadout::NameChosenByUser) {
        const QString chosen = prompter().saveFileName(kUi.text("SaveDialog"),
                                                       QDir(directory_->text()).filePath(edit->text()),
                                                       kUi.text("SaveDialogFilter"));
        if (chosen.isEmpty())
            return {};
        const QFileInfo info(chosen);
        settings_.ArchivVycteni.Adresar = info.absolutePath();
        directory_->setText(info.absolutePath());
        edit->setText(archiveFileNameFor(info.fileName(), k));
    }
    // An empty name is replaced by archiveFileNameFor with an empty name for block k.
    if (edit->text().isEmpty())
        edit->setText(archiveFileNameFor(QString(), k));

    const QPalette normal = edit->palette();
    QPalette lime = normal;
    lime.setColor(QPalette::Base, QColor(0x00, 0xFF, 0x00));
    edit->setPalette(lime);
    // Paints the highlight at once, since the read below runs without returning to the event loop
    // first.
    edit->repaint();
    struct Restore {
        QLineEdit *e;
        QPalette p;
        // Restores the field's own palette on every exit from readBlock, including an exception
        // thrown by the read.
        ~Restore() { e->setPalette(p); }
    } restore{edit, normal};

    ArchiveReadout::BlockOptions o;
    o.directory = directory_->text();
    o.fileName = edit->text();
    o.start = settings_.ArchivVycteni.DateTimeStart;
    o.end = settings_.ArchivVycteni.DateTimeEnd;
    o.filter = filter_->isChecked();
    o.groupInLabel = groupName_->isChecked();
    o.temporaryFolder = documents_;
    o.codePage = commands_.link().textCodePage();
    CaptionedProgress progress(progress_, ArchiveReadout::progressCaption(k));
    // The device commands report progress through the captioned wrapper during this read. sink is
    // declared after progress, so it is destroyed first and puts progress_ back before the wrapper
    // disappears.
    commands_.setProgressSink(&progress);
    struct Sink {
        DeviceCommands &c;
        ProgressSink *p;
        ~Sink() { c.setProgressSink(p); }
    } sink{commands_, progress_};
    // The record count comes from the device configuration read in load(), block k - 1.
    const ArchiveReadout::BlockResult r =
        ArchiveReadout::readBlock(commands_, prompter(), k, archive_.config.block(k - 1).recordCount(), o);
    ArchiveReadout::reportResult(prompter(), r);
    return r;
}

void TDArchivaceVycteni2::readAll()
{
    for (int k = 1; k <= 4; ++k) {
        const ArchiveReadout::BlockResult r = readBlock(k);
        // Goes on only after a complete read or a refused structure. Any other result stops the
        // loop, so an incomplete block 2 skips blocks 3 and 4.
        if (!r.complete && !r.structureRefused)
            return;
    }
}

void TDArchivaceVycteni2::showTable(int k)
{
    QString dir = directory_->text();
    const QString path = QDir(dir).filePath(fileName(k));
    const QString previous = settings_.Databaze.NameDat;
    // NameDat is set before the existence check and put back if the file is missing, so a failed
    // attempt leaves the setting unchanged.
    settings_.Databaze.NameDat = path;
    if (!QFileInfo(path).isFile()) {
        prompter().message(Prompter::Icon::Error,
                           registeredText(QStringLiteral("CteniArch"), QStringLiteral("SouborNenalezen"))
                               .replace(QLatin1String("%s"), fileName(k)));
        settings_.Databaze.NameDat = previous;
        return;
    }
    TDDatabaze::openViewer(settings_, path, parentWidget());
}

void TDArchivaceVycteni2::openService()
{
    TAMazatArchiv dialog(commands_, progress_, this);
    // The service dialog opens only when runReported returns true for its load.
    if (runReported([&dialog] { dialog.load(); }))
        dialog.exec();
}

} // namespace elvor
