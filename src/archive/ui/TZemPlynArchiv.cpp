/*
 * Shows gas composition parameters in two tabs: the list read from the device and the archive
 * table on disk. Reading calls readElvor, then openArchive. readElvor sets offline_ and
 * deviceMethod_ from the device, writes its list to a temporary table in the documents folder and
 * shows it. openArchive then opens the archive chosen for that method. Saving copies the temporary
 * list into the archive and reopens it, and is refused while offline. Erasing clears the device's
 * list and reads the device again.
 */
#include "archive/ui/TZemPlynArchiv.h"

#include "archive/GasArchive.h"
#include "archive/ui/RowNavigator.h"
#include "base/Errors.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Default texts of section "PlynArchiv". The H-prefixed keys pair with the three button names.
const TextRegistration kTexts{
    {"PlynArchiv", "Caption", "Archiv parametrů složení plynu"},
    {"PlynArchiv", "BReadElvor", "&Přečíst"},
    {"PlynArchiv", "HBReadElvor", "Přečtení seznamu"},
    {"PlynArchiv", "BSaveElvor", "&Uložit"},
    {"PlynArchiv", "HBSaveElvor", "Uložení seznamu"},
    {"PlynArchiv", "BEraseElvor", "&Vymazat"},
    {"PlynArchiv", "HBEraseElvor", "Uvolnění seznamu"},
    {"PlynArchiv", "TSElvor", "Data Elvor"},
    {"PlynArchiv", "TSSoubor", "Soubor"},
    {"PlynArchiv", "LLKompresibilita", "Kompresibilita:"},
    {"PlynArchiv", "LCasDat", "Poslední nastavení:"},
    {"PlynArchiv", "LPocZaznam", "Počet záznamů:"},
    {"PlynArchiv", "LFPlyn", "Kompresibilita souboru:"},
};

const WindowBuilder kUi(QStringLiteral("PlynArchiv"));

// Tab indices, which match the order of the addTab calls below.
constexpr int DevicePage = 0;
constexpr int FilePage = 1;

// Auto-default is turned off so Enter does not press read, save or erase.
QPushButton *button(const char *name, QWidget *parent)
{
    auto *b = kUi.named<QPushButton>(name, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TZemPlynArchiv::TZemPlynArchiv(Settings &settings, DeviceCommands &commands, QString documentsFolder, QWidget *parent)
    : QDialog(parent), settings_(settings), commands_(commands), documents_(std::move(documentsFolder))
{
    kUi.nameWindow(this, "TZemPlynArchiv");
    method_ = kUi.label("LKompresibilita", this);
    time_ = kUi.label("PCasDat", this);
    count_ = kUi.label("PPocZaznam", this);
    fileMethod_ = kUi.label("FPlyn", this);
    fileName_ = kUi.named<QLineEdit>("EFile", this);
    fileName_->setReadOnly(true);
    deviceGrid_ = makeViewGrid(this, QStringLiteral("DBGridElvor"), {});
    fileGrid_ = makeViewGrid(this, QStringLiteral("DBGridSoubor"), {});
    pages_ = kUi.named<QTabWidget>("PageControl", this);
    auto *devicePage = kUi.named<QWidget>("TSElvor");
    auto *filePage = kUi.named<QWidget>("TSSoubor");
    (new QVBoxLayout(devicePage))->addWidget(deviceGrid_);
    auto *fileLayout = new QVBoxLayout(filePage);
    fileLayout->addWidget(fileName_);
    fileLayout->addWidget(makeGridNavigator(fileGrid_, QStringLiteral("DBNavigator1"), filePage));
    fileLayout->addWidget(fileMethod_);
    fileLayout->addWidget(fileGrid_);
    pages_->addTab(devicePage, kUi.text("TSElvor"));
    pages_->addTab(filePage, kUi.text("TSSoubor"));

    auto *read = button("BReadElvor", this);
    auto *save = button("BSaveElvor", this);
    auto *erase = button("BEraseElvor", this);
    auto *close = kUi.closeButton("Close_BB", this);
    close->setAutoDefault(false);

    auto *head = new QGridLayout;
    head->addWidget(kUi.label("LLKompresibilita", this), 0, 0);
    head->addWidget(method_, 0, 1);
    head->addWidget(kUi.label("LCasDat", this), 1, 0);
    head->addWidget(time_, 1, 1);
    head->addWidget(kUi.label("LPocZaznam", this), 2, 0);
    head->addWidget(count_, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {read, save, erase})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(pages_);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    resize(760, 420);

    connect(read, &QPushButton::clicked, this, [this] { runReported([this] { load(); }); });
    connect(save, &QPushButton::clicked, this, &TZemPlynArchiv::saveClick);
    connect(erase, &QPushButton::clicked, this, &TZemPlynArchiv::eraseClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QString TZemPlynArchiv::temporaryPath() const
{
    // The device's list is always written to, and shown from, this one file in the documents
    // folder.
    return QDir(documents_).filePath(QString::fromLatin1(GasArchive::TemporaryName));
}

void TZemPlynArchiv::load()
{
    readElvor();
    openArchive();
}

void TZemPlynArchiv::readElvor()
{
    // A missing method name means the device did not answer. The dialog then works offline.
    const std::optional<QString> name = GasArchive::readMethodName(commands_);
    offline_ = !name.has_value();
    if (offline_) {
        method_->clear();
        // Offline, method 1 is assumed so openArchive can still choose a table. The file tab is
        // shown.
        deviceMethod_ = 1;
        pages_->setCurrentIndex(FilePage);
        prompter().message(Prompter::Icon::Warning, GasArchive::offlineMessage());
        return;
    }
    method_->setText(*name);
    deviceMethod_ = GasArchive::readDeviceMethod(commands_);
    // The method the list reports replaces the one read from the device, and later steps use it.
    const GasArchive::DeviceList list = GasArchive::readList(commands_, temporaryPath(), deviceMethod_);
    deviceMethod_ = list.method;
    time_->setText(PkTimeToText(list.time));
    count_->setText(QString::number(list.count));
    showTable(deviceGrid_, temporaryPath(), deviceMethod_);
    pages_->setCurrentIndex(DevicePage);
}

void TZemPlynArchiv::openArchive()
{
    const QString path = GasArchive::openArchiveTable(settings_, documents_, deviceMethod_);
    // The file's method is read from the archive table itself and may differ from deviceMethod_.
    const int method = GasArchive::tableMethod(path);
    fileName_->setText(path);
    fileMethod_->setText(gasMethodName(method));
    showTable(fileGrid_, path, method);
}

void TZemPlynArchiv::showTable(QTableWidget *grid, const QString &path, int method)
{
    const QList<QStringList> rows = GasArchive::tableRows(path);
    QStringList titles = gasArchiveFieldNames(method);
    // Column 0 and the last column take registered texts. Columns 1 to 4 take the method's labels
    // where a label is non-empty, trimmed. All other columns keep the method's field names.
    titles[0] = registeredText(kUi.section(), QStringLiteral("Str1"));
    const QStringList labels = gasArchiveLabels(method);
    for (int f = 1; f <= 4; ++f)
        if (!labels.value(f - 1).isEmpty())
            titles[f] = labels.value(f - 1).trimmed();
    titles[GasArchiveFields::Count - 1] = registeredText(kUi.section(), QStringLiteral("Zmenil"));
    grid->clear();
    grid->setColumnCount(GasArchiveFields::Count);
    grid->setHorizontalHeaderLabels(titles);
    grid->horizontalHeader()->setVisible(true);
    grid->setRowCount(int(rows.size()));
    // Missing fields in a short row give empty cells, through value().
    for (int r = 0; r < int(rows.size()); ++r)
        for (int f = 0; f < GasArchiveFields::Count; ++f)
            setCellText(grid, r, f, rows[r].value(f));
    // Hiding depends on the method, so a grid is re-hidden each time it is shown.
    for (int f = 0; f < GasArchiveFields::Count; ++f)
        grid->setColumnHidden(f, !gasArchiveFieldVisible(f, method));
}

void TZemPlynArchiv::saveClick()
{
    if (offline_)
        return;
    try {
        // An empty result means the save was cancelled, and nothing is reopened.
        if (GasArchive::saveInteractive(prompter(), settings_, temporaryPath(), deviceMethod_).isEmpty())
            return;
    } catch (const ElvorError &e) {
        // After a save error is shown, the archive is still reopened below.
        showError(e);
    }
    runReported([this] { openArchive(); });
}

void TZemPlynArchiv::eraseClick()
{
    // Only the device list is read again after erasing. The archive tab is left as it was.
    runReported([this] {
        GasArchive::eraseInteractive(prompter(), commands_);
        readElvor();
    });
}

} // namespace elvor
