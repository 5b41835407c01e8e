/*
 * Shows one table file in a window with two tabs: a grid of its rows and a graph of chosen fields.
 * The constructor builds both pages from named widgets, and openFile fills them. openFile loads
 * the graph settings from the table's .dbg companion, opens the model, restores the column widths
 * and the combo boxes from Settings, and goes to the first row. The graph is drawn lazily:
 * graphDirty_ marks it stale, and it is redrawn when the graph page is shown or refreshed. Row
 * edits run Edit, then Post or Cancel, and every other navigator button posts first. Period
 * deletion and export run through ViewerWorkflows, with a WorkflowView that locks controls and
 * shows a ProgressBox.
 */
#include "archive/ui/TDDatabaze.h"

#include "archive/ui/RowNavigator.h"

#include "base/Locale.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"
#include "archive/DatabaseViewerLogic.h"
#include "archive/GraphPlan.h"
#include "archive/GraphSettingsEditor.h"
#include "archive/TableLayouts.h"
#include "archive/TableModel.h"
#include "archive/ViewerWorkflows.h"
#include "archive/ui/TFANastGraf.h"
#include "archive/ui/TFAObdobi.h"
#include "archive/ui/TableChart.h"
#include "base/Errors.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace elvor {

namespace {

// Default texts of the Databaze section, under the keys that the kUi.text calls below ask for.
const elvor::TextRegistration texts{
    {"Databaze", "Tab1", "Databáze"},
    {"Databaze", "Tab2", "Graf"},
    {"Databaze", "Separator", "Oddělovač v CSV souboru"},
    {"Databaze", "SaveCSV", "Uložení databáze v XLS/ CSV formátu"},
    {"Databaze", "Delete", "Udržba databáze"},
    {"Databaze", "ObnovaDat", "Obnovovat data"},
    {"Databaze", "HObnovaDat", "Periodicky obnovovat data"},
    {"Databaze", "HZaznam", "Záznam / Celkem záznamů"},
    {"Databaze", "HStart", "Na začátek grafu"},
    {"Databaze", "HPrior", "Předcházející"},
    {"Databaze", "HNext", "Následující záznam"},
    {"Databaze", "HEnd", "Na konec "},
    {"Databaze", "Hrefresh", "Refresh grafu"},
    {"Databaze", "HZoomOut", "Oddálit"},
    {"Databaze", "HToomIn", "Přiblížit"},
    {"Databaze", "HZoomWidth", "Celá šířka grafu"},
    {"Databaze", "HZoomHeight", "Celá výška grafu"},
    {"Databaze", "SetGraf", "Nastavení parametrů grafu"},
    {"Databaze", "PrintGraf", "Tisk grafu"},
    {"Databaze", "ObnovovatGraf", "Obnovovat graf"},
    {"Databaze", "ZarovnatVlevo", "zarovnat vlevo"},
    {"Databaze", "ZarovnatVpravo", "zarovnat vpravo"},
    {"Databaze", "ZarovnatNaStred", "centrovat"},
    {"Databaze", "FormatHint", "Formát zobrazení reálných čísel"},
    {"Databaze", "ProgrGraf", "Načítání grafu"},
    {"Databaze", "SmazatZaznam", "Smazat záznam?"},
    {"Databaze", "TiskSelhal", "Graf se nepodařilo vytisknout."},
};

// The check boxes and the graph's progress label have short keys.
const WindowBuilder kUi(QStringLiteral("Databaze"),
                        {{QStringLiteral("CBObnovovatData"), QStringLiteral("ObnovaDat")},
                         {QStringLiteral("CBObnovovatGraf"), QStringLiteral("ObnovovatGraf")},
                         {QStringLiteral("LProgrGraf"), QStringLiteral("ProgrGraf")},
                         // The zoom symbols, the export button's format names and the record
                         // counter are no texts of the language file.
                         {QStringLiteral("ZoomOut"), QString()},
                         {QStringLiteral("ZoomIn"), QString()},
                         {QStringLiteral("ZoomWidth"), QString()},
                         {QStringLiteral("ZoomHeight"), QString()},
                         {QStringLiteral("BCSV"), QString()},
                         {QStringLiteral("LZaznam"), QString()}});

// A text of another section (the navigator's, the deletion's).
QString text(const char *section, const char *key)
{
    // Used for keys outside this window's section, such as the DbfErase dialog texts.
    return registeredText(QLatin1String(section), QLatin1String(key));
}

// A named tool button with a standard style icon. The hint is set both as tooltip and as text, and
// the graph page's icon-only style keeps that text from being drawn.
QToolButton *toolButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const QString &hint)
{
    auto *b = kUi.named<QToolButton>(name, parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setText(hint);
    return b;
}

// A named tool button with no icon: the given text (a symbol or a short label) is drawn, and the
// hint appears only as tooltip.
QToolButton *textButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = kUi.named<QToolButton>(name, parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

// A progress window for a long table operation; it follows done/total in whole percent and
// disappears with the object, on every path.
class ProgressBox {
public:
    // The range is whole percent, 0 to 100. A null cancel text leaves the dialog without a cancel
    // button, so the work cannot be interrupted from here.
    ProgressBox(QWidget *parent, const QString &caption)
        : dialog_(std::make_unique<QProgressDialog>(caption, QString(), 0, 100, parent))
    {
        dialog_->setWindowTitle(caption);
        // Window-modal: the viewer cannot be used while the work runs, but other windows stay
        // usable.
        dialog_->setWindowModality(Qt::WindowModal);
        // Without these, reaching 100 would hide or reset the dialog before the work had really
        // finished; here it stays until the object dies.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setValue(0);
    }
    // Hidden here and then deleted by the unique_ptr, including when the workflow leaves by an
    // exception.
    ~ProgressBox() { dialog_->hide(); }
    void operator()(qint64 done, qint64 total)
    {
        // Example: done 37 of total 200 gives 3700 / 200 = 18 percent. A total of zero or less
        // shows 100, and the clamp keeps an overshoot such as 210 of 200 at 100.
        const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 100;
        // Only real changes reach the dialog, so a table of many rows does not repaint it once per
        // row.
        if (percent != dialog_->value())
            dialog_->setValue(percent);
    }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

} // namespace

// A QPointer, so it becomes null when the last opened viewer is destroyed (viewers delete
// themselves on close), and lastOpened then returns nullptr.
QPointer<TDDatabaze> TDDatabaze::lastOpened_;

// The window's side of the table workflows: the progress window, the controls that wait for the
// step, and what the grid and the graph show afterwards.
class TDDatabaze::WorkflowView final : public ViewerWorkflowView {
public:
    // Lives on the stack only for one workflow call, so the reference to the viewer never outlives
    // it.
    explicit WorkflowView(TDDatabaze &viewer) : viewer_(viewer) {}

    // Each branch here is undone by the same branch in workEnded. Deletion only freezes grid
    // painting, while export disables the table controls.
    void workStarted(Work work, const QString &caption) override
    {
        // Rows change under the grid while they are deleted; an export leaves the table alone
        // but its controls wait for the file.
        if (work == Work::Deletion)
            viewer_.grid_->setUpdatesEnabled(false);
        else
            viewer_.setTableControlsEnabled(false);
        progress_ = std::make_unique<ProgressBox>(&viewer_, caption);
    }
    // Valid only between workStarted and workEnded, which is when progress_ holds a box.
    void workProgress(qint64 done, qint64 total) override { (*progress_)(done, total); }
    // Resetting the box hides and deletes the progress dialog before the controls come back.
    void workEnded(Work work) override
    {
        progress_.reset();
        if (work == Work::Deletion)
            viewer_.grid_->setUpdatesEnabled(true);
        else
            viewer_.setTableControlsEnabled(true);
    }
    // goToRow clamps, so row 0 is still valid after the deletion; on an empty table it only
    // updates the counter. The graph is redrawn at once only when its page is visible, otherwise
    // on the next showing.
    void rowsDeleted() override
    {
        viewer_.goToRow(0);
        viewer_.graphDirty_ = true;
        if (viewer_.tabs_->currentWidget() == viewer_.graphPage_)
            viewer_.drawGraph();
    }
    // The flag is set before close() so that closeEvent neither posts an edit nor writes a .dbg
    // beside a table that is gone.
    void tableDeleted() override
    {
        viewer_.tableDeleted_ = true;
        viewer_.close();
    }

private:
    TDDatabaze &viewer_;
    // Null outside a running workflow step.
    std::unique_ptr<ProgressBox> progress_;
};

// Qt::Window makes this a top-level window even with a parent. The model is a child of this
// widget, and its text form follows the current locale.
TDDatabaze::TDDatabaze(Settings &settings, QWidget *parent) : QWidget(parent), settings_(settings)
{
    setWindowFlag(Qt::Window);
    kUi.nameWindow(this, "TDDatabaze");
    model_ = new TableModel(this);
    model_->setTextForm(DatabaseViewerLogic::textForm(Locale::current()));

    auto *layout = new QVBoxLayout(this);
    tabs_ = kUi.named<QTabWidget>("PageControl1", this);
    layout->addWidget(tabs_);
    tablePage_ = kUi.named<QWidget>("TabSheet1", tabs_);
    graphPage_ = kUi.named<QWidget>("TabSheet2", tabs_);
    buildTablePage(tablePage_);
    buildGraphPage(graphPage_);
    tabs_->addTab(tablePage_, kUi.text("Tab1"));
    tabs_->addTab(graphPage_, kUi.text("Tab2"));
    // Runs after both pages are built, so every named control already exists when the texts are
    // applied.
    applyTexts();
    // Connected after addTab, so selecting the first tab during construction does not reach
    // pageChanged.
    connect(tabs_, &QTabWidget::currentChanged, this, &TDDatabaze::pageChanged);
    // Only the size before showing; openViewer shows the window maximised.
    resize(1000, 700);
}

TDDatabaze::~TDDatabaze() = default;

void TDDatabaze::buildTablePage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);

    navigator_ = kUi.named<QWidget>("DBNavigator1", page);
    // The buttons are looked up by their second key (First, Prior, ...). Edit, Post and Cancel
    // keep their pointers for updateEditButtons.
    const QHash<QString, QToolButton *> byKey = addNavigatorButtons(navigator_, {
        {"NavFirst", "First", QStyle::SP_MediaSkipBackward},
        {"NavPrior", "Prior", QStyle::SP_MediaSeekBackward},
        {"NavNext", "Next", QStyle::SP_MediaSeekForward},
        {"NavLast", "Last", QStyle::SP_MediaSkipForward},
        {"NavDelete", "Delete", QStyle::SP_TrashIcon},
        {"NavEdit", "Edit", QStyle::SP_FileDialogDetailedView},
        {"NavPost", "Post", QStyle::SP_DialogApplyButton},
        {"NavCancel", "Cancel", QStyle::SP_DialogCancelButton},
        {"NavRefresh", "Refresh", QStyle::SP_BrowserReload},
    });
    // The other buttons post a row in edit first, as leaving the row does; when that fails they
    // do nothing.
    const auto afterPost = [this](const std::function<void()> &action) {
        // postEdit returns true when nothing is in edit or the post succeeded. A failed post
        // leaves the row in edit and skips the action, and the action's own errors are shown by
        // guarded.
        return [this, action] {
            if (postEdit())
                guarded(action);
        };
    };
    connect(byKey.value(QStringLiteral("First")), &QToolButton::clicked, this, afterPost([this] { goToRow(0); }));
    // The max stops at row 0. With no current row (-1), Next gives 0, and at the last row goToRow
    // clamps Next back to the last row.
    connect(byKey.value(QStringLiteral("Prior")), &QToolButton::clicked, this,
            afterPost([this] { goToRow(std::max(0, grid_->currentIndex().row() - 1)); }));
    connect(byKey.value(QStringLiteral("Next")), &QToolButton::clicked, this,
            afterPost([this] { goToRow(grid_->currentIndex().row() + 1); }));
    connect(byKey.value(QStringLiteral("Last")), &QToolButton::clicked, this,
            afterPost([this] { goToRow(model_->rowCount() - 1); }));
    connect(byKey.value(QStringLiteral("Delete")), &QToolButton::clicked, this, afterPost([this] { deleteCurrentRow(); }));
    connect(byKey.value(QStringLiteral("Refresh")), &QToolButton::clicked, this, afterPost([this] { refreshTable(); }));
    editButton_ = byKey.value(QStringLiteral("Edit"));
    postButton_ = byKey.value(QStringLiteral("Post"));
    cancelButton_ = byKey.value(QStringLiteral("Cancel"));
    // Edit does not post first, since nothing can be in edit while Edit is enabled. Post reports
    // its own failure, and Cancel discards the edit.
    connect(editButton_, &QToolButton::clicked, this, [this] { guarded([this] { startEdit(); }); });
    connect(postButton_, &QToolButton::clicked, this, [this] { postEdit(); });
    connect(cancelButton_, &QToolButton::clicked, this, &TDDatabaze::cancelEdit);
    bar->addWidget(navigator_);

    delete_ = toolButton(page, "SBDelete", QStyle::SP_DialogDiscardButton, kUi.text("Delete"));
    // Opens the period dialog. SBDelete is separate from the navigator's single-row Delete.
    connect(delete_, &QToolButton::clicked, this, &TDDatabaze::startDeletion);
    bar->addWidget(delete_);

    refreshData_ = kUi.named<QCheckBox>("CBObnovovatData", page);
    bar->addWidget(refreshData_);

    separator_ = kUi.named<QComboBox>("CBSeparator", page);
    // Three items, matching the clamp to 0..2 when the separator setting is restored below.
    separator_->addItems({QStringLiteral("  ;"), QStringLiteral("  ,"), QStringLiteral("tab")});
    separator_->setToolTip(kUi.text("Separator"));
    bar->addWidget(separator_);

    export_ = textButton(page, "BCSV", QStringLiteral("XLS/CSV"), kUi.text("SaveCSV"));
    connect(export_, &QToolButton::clicked, this, [this] { guarded([this] { exportTable(); }); });
    bar->addWidget(export_);

    alignment_ = kUi.named<QComboBox>("CBAlligment", page);
    alignment_->addItems({kUi.text("ZarovnatVlevo"), kUi.text("ZarovnatVpravo"), kUi.text("ZarovnatNaStred")});
    bar->addWidget(alignment_);

    format_ = kUi.named<QComboBox>("CBFormat", page);
    format_->addItems(DatabaseViewerLogic::floatFormats());
    format_->setToolTip(kUi.text("FormatHint"));
    bar->addWidget(format_);

    // The starting text is the counter for zero rows; updateCounter replaces it once a table is
    // open.
    counter_ = kUi.named<QLabel>("LZaznam", DatabaseViewerLogic::recordCounter(0, 0), page);
    counter_->setToolTip(kUi.text("HZaznam"));
    bar->addWidget(counter_);
    bar->addStretch();

    grid_ = kUi.named<QTableView>("DBGrid1", page);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only until startEdit turns edit triggers on; endGridEdit turns them off
    // again.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed row heights: the view never measures rows it does not show.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Example: a font 14 px high gives rows 20 px high.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    layout->addWidget(grid_, 1);
    // Posting on a row change also covers keyboard and mouse moves in the grid, not only the
    // navigator buttons.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        // Leaving the row in edit posts it.
        if (model_->isEditing() && current.row() != model_->editedRow())
            postEdit();
        updateCounter();
    });
    // The model's refusal of an edit appears as an error box.
    connect(model_, &TableModel::editRefused, this,
            [](const QString &message) { prompter().message(Prompter::Icon::Error, message); });
    const auto rowsChanged = [this] {
        updateCounter();
        updateEditButtons();
    };
    // A reset (refresh, open, delete) or appended rows can change both the row count and whether
    // Edit is allowed.
    connect(model_, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(model_, &QAbstractItemModel::rowsInserted, this, rowsChanged);

    // Restored before its signal is connected, so the restore does not write back into the
    // settings.
    separator_->setCurrentIndex(std::clamp(settings_.Databaze.Separator, 0, 2));
    connect(separator_, &QComboBox::currentIndexChanged, this, [this](int i) { settings_.Databaze.Separator = i; });
    // refreshGraph_ is made later, in buildGraphPage, which is fine because the lambda runs only
    // on a later toggle. The graph option makes sense only while data refresh is on.
    connect(refreshData_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.SberDat.RefreshTable = on;
        refreshGraph_->setEnabled(on);
    });
    // The setting and the model change together; openFile restores both from the settings.
    connect(alignment_, &QComboBox::currentIndexChanged, this, [this](int i) {
        settings_.SberDat.ZarovnaniFloat = i;
        model_->setFloatAlignment(i);
    });
    connect(format_, &QComboBox::currentIndexChanged, this, [this](int i) {
        settings_.SberDat.FormatFloat = i;
        model_->setFloatFormat(DatabaseViewerLogic::floatFormat(i));
    });
}

void TDDatabaze::buildGraphPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);
    auto *setGraph = toolButton(page, "SBSetGraf", QStyle::SP_FileDialogContentsView, kUi.text("SetGraf"));
    auto *print = toolButton(page, "SBPrint", QStyle::SP_DialogSaveButton, kUi.text("PrintGraf"));
    // These graph buttons control the chart view only; they never move the grid's current row.
    auto *start = toolButton(page, "GStart", QStyle::SP_MediaSkipBackward, kUi.text("HStart"));
    auto *prior = toolButton(page, "GPrior", QStyle::SP_MediaSeekBackward, kUi.text("HPrior"));
    auto *next = toolButton(page, "GNext", QStyle::SP_MediaSeekForward, kUi.text("HNext"));
    auto *end = toolButton(page, "G_End", QStyle::SP_MediaSkipForward, kUi.text("HEnd"));
    auto *refresh = toolButton(page, "GRefresh", QStyle::SP_BrowserReload, kUi.text("Hrefresh"));
    auto *zoomOut = textButton(page, "ZoomOut", QStringLiteral("−"), kUi.text("HZoomOut"));
    auto *zoomIn = textButton(page, "ZoomIn", QStringLiteral("+"), kUi.text("HToomIn"));
    auto *zoomWidth = textButton(page, "ZoomWidth", QStringLiteral("↔"), kUi.text("HZoomWidth"));
    auto *zoomHeight = textButton(page, "ZoomHeight", QStringLiteral("↕"), kUi.text("HZoomHeight"));
    // Icon-only, so the hint text that toolButton set as text stays hidden.
    for (QToolButton *b : {setGraph, print, start, prior, next, end, refresh})
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Holding the scroll buttons moves the window every 100 ms.
    for (QToolButton *b : {prior, next}) {
        // The first repeat comes 100 ms after the press, then one every 100 ms while the button is
        // held.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(100);
        b->setAutoRepeatInterval(100);
    }
    for (QToolButton *b : {setGraph, print, start, prior, next, end, refresh, zoomOut, zoomIn, zoomWidth, zoomHeight})
        bar->addWidget(b);
    refreshGraph_ = kUi.named<QCheckBox>("CBObnovovatGraf", page);
    bar->addWidget(refreshGraph_);
    bar->addStretch();
    // The label and gauge are hidden and shown only while drawGraph reads the table.
    gaugeLabel_ = kUi.label("LProgrGraf", page);
    gauge_ = kUi.named<QProgressBar>("GaugeGraf", page);
    gauge_->setRange(0, 100);
    gaugeLabel_->hide();
    gauge_->hide();
    bar->addWidget(gaugeLabel_);
    bar->addWidget(gauge_);

    chart_ = new TableChart(page);
    layout->addWidget(chart_, 1);

    connect(setGraph, &QToolButton::clicked, this, &TDDatabaze::openGraphSettings);
    connect(print, &QToolButton::clicked, this, &TDDatabaze::print);
    // Scrolling and zooming go straight to the chart with no guard; only the refresh, which reads
    // the table, is guarded.
    connect(start, &QToolButton::clicked, chart_, &TableChart::goToStart);
    connect(prior, &QToolButton::clicked, chart_, &TableChart::stepBackward);
    connect(next, &QToolButton::clicked, chart_, &TableChart::stepForward);
    connect(end, &QToolButton::clicked, chart_, &TableChart::goToEnd);
    connect(refresh, &QToolButton::clicked, this, [this] { guarded([this] { drawGraph(); }); });
    connect(zoomOut, &QToolButton::clicked, chart_, &TableChart::zoomOutWidth);
    connect(zoomIn, &QToolButton::clicked, chart_, &TableChart::zoomInWidth);
    connect(zoomWidth, &QToolButton::clicked, chart_, &TableChart::restoreWidth);
    connect(zoomHeight, &QToolButton::clicked, chart_, &TableChart::restoreHeight);
    connect(refreshGraph_, &QCheckBox::toggled, this, [this](bool on) { settings_.SberDat.RefreshGraf = on; });
}

void TDDatabaze::applyTexts()
{
    // Captions with their hints; the hint-only keys were applied when the controls were made.
    kUi.applyTexts(this);
}

// ElvorError shows its own message, and another std::exception shows what() decoded in the local
// 8-bit encoding. Other exception types are not caught here.
void TDDatabaze::guarded(const std::function<void()> &action)
{
    // Table failures are shown, never thrown through the event loop.
    try {
        action();
    } catch (const ElvorError &e) {
        prompter().message(Prompter::Icon::Error, e.message());
    } catch (const std::exception &e) {
        prompter().message(Prompter::Icon::Error, QString::fromLocal8Bit(e.what()));
    }
}

// An empty name means the dialog was cancelled, and nothing is opened.
TDDatabaze *TDDatabaze::openFromMenu(Settings &settings, QWidget *parent)
{
    const QString chosen = prompter().openFileName(DatabaseViewerLogic::openDialogTitle(), settings.Databaze.NameDat,
                                                   DatabaseViewerLogic::openDialogFilter());
    if (chosen.isEmpty())
        return nullptr;
    return openViewer(settings, chosen, parent);
}

// NameDat is set before the viewer opens the file and restored only when openFile throws
// ElvorError. The failed viewer is deleted without ever being shown.
TDDatabaze *TDDatabaze::openViewer(Settings &settings, const QString &path, QWidget *parent)
{
    const QString previous = settings.Databaze.NameDat;
    settings.Databaze.NameDat = path;
    auto *viewer = new TDDatabaze(settings, parent);
    // Closing frees the viewer, and that clears lastOpened_.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    try {
        viewer->openFile(path);
    } catch (const ElvorError &e) {
        settings.Databaze.NameDat = previous;
        delete viewer;
        prompter().message(Prompter::Icon::Error, e.message());
        return nullptr;
    }
    viewer->showMaximized();
    return viewer;
}

TDDatabaze *TDDatabaze::lastOpened()
{
    return lastOpened_.data();
}

QString TDDatabaze::dbgPath() const
{
    // The graph settings live in a companion file next to the table, with the extension .dbg.
    return companionPath(path_, QStringLiteral(".dbg"));
}

// Order matters: the old table's settings are saved while path_ still names it, and lastOpened_
// changes only after openTable has succeeded.
void TDDatabaze::openFile(const QString &path)
{
    // Another table in the same window: the one shown so far keeps its graph settings.
    if (model_->isOpen() && !tableDeleted_)
        saveGraphSettings();
    closeTable();
    path_ = path;
    tableDeleted_ = false;
    setWindowTitle(DatabaseViewerLogic::caption(path));
    graph_ = GraphSettings::load(dbgPath());
    model_->openTable(path);
    lastOpened_ = this;

    const DbfTable &table = model_->table();
    // Column widths depend on the field type.
    for (int i = 0; i < table.fieldCount(); ++i)
        grid_->setColumnWidth(i, TableModel::columnWidth(table.field(i).type));
    delete_->setEnabled(canDeleteRows());
    // setChecked fires toggled only when the state changes, so the graph box's enabled state is
    // set explicitly on the next lines too.
    refreshData_->setChecked(settings_.SberDat.RefreshTable);
    refreshGraph_->setChecked(settings_.SberDat.RefreshGraf);
    refreshGraph_->setEnabled(refreshData_->isChecked());
    alignment_->setCurrentIndex(std::clamp(settings_.SberDat.ZarovnaniFloat, 0, 2));
    // An index in the settings beyond the list is clamped, e.g. 7 with 5 formats gives 4.
    format_->setCurrentIndex(std::clamp(settings_.SberDat.FormatFloat, 0, int(format_->count()) - 1));
    // Applied directly because setCurrentIndex emits nothing when the index is already the same,
    // so the model would otherwise keep its defaults.
    model_->setFloatAlignment(alignment_->currentIndex());
    model_->setFloatFormat(DatabaseViewerLogic::floatFormat(format_->currentIndex()));
    goToRow(0);
    updateEditButtons();

    // The graph reads the whole table: it is drawn when its page is shown, not at opening.
    graphDirty_ = true;
    // When the graph page is already current, no tab change will come, so pageChanged is called
    // here to draw the new table.
    chart_->clearChart();
    if (tabs_->currentWidget() == graphPage_)
        pageChanged(tabs_->currentIndex());
}

void TDDatabaze::startEdit()
{
    // -1 when the grid has no current row; then nothing goes into edit.
    const int row = grid_->currentIndex().row();
    if (!model_->isOpen() || row < 0)
        return;
    model_->startEdit(row);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    updateEditButtons();
}

// The text of an editor still open in the grid goes to the model, and the editor closes.
void TDDatabaze::closeOpenEditor(bool commit)
{
    const QList<QWidget *> editors = grid_->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        if (editor->isHidden())   // closed, waiting to be deleted
            continue;
        if (commit)
            QMetaObject::invokeMethod(grid_, "commitData", Q_ARG(QWidget *, editor));
        QMetaObject::invokeMethod(grid_, "closeEditor", Q_ARG(QWidget *, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

bool TDDatabaze::postEdit()
{
    if (!model_->isEditing())
        return true;
    // The open editor's text has to reach the model before it posts, or the last typed value would
    // be lost.
    closeOpenEditor(true);
    guarded([this] {
        model_->postEdit();
        graphDirty_ = true;
    });
    // A failed post was shown by guarded and leaves the model in edit, so the edit triggers stay
    // on and false is returned.
    if (!model_->isEditing())
        endGridEdit();
    return !model_->isEditing();
}

void TDDatabaze::cancelEdit()
{
    // The editor closes without committing, so its text never reaches the model.
    closeOpenEditor(false);
    model_->cancelEdit();
    endGridEdit();
}

void TDDatabaze::endGridEdit()
{
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    updateEditButtons();
}

void TDDatabaze::updateEditButtons()
{
    const bool editing = model_->isEditing();
    // Paradox tables are only read.
    editButton_->setEnabled(!editing && model_->isOpen() && model_->rowCount() > 0
                            && !path_.endsWith(u".db", Qt::CaseInsensitive));
    postButton_->setEnabled(editing);
    cancelButton_->setEnabled(editing);
}

bool TDDatabaze::canDeleteRows() const
{
    // Paradox tables are read only; a table without a date-time field has no periods.
    return model_->isOpen() && model_->timeField() >= 0 && !path_.endsWith(u".db", Qt::CaseInsensitive);
}

void TDDatabaze::closeTable()
{
    if (model_->isOpen())
        model_->closeTable();
    // Runs even when no table is open, so the edit triggers and buttons always end in their idle
    // state.
    endGridEdit();
}

void TDDatabaze::goToRow(int row)
{
    const int rows = model_->rowCount();
    if (rows == 0) {
        updateCounter();
        return;
    }
    // Example: with 10 rows, 12 becomes 9 and -1 becomes 0. The current column is kept, or column
    // 0 when there is none.
    row = std::clamp(row, 0, rows - 1);
    const QModelIndex index = model_->index(row, std::max(0, grid_->currentIndex().column()));
    grid_->setCurrentIndex(index);
    grid_->scrollTo(index);
    updateCounter();
}

QString TDDatabaze::recordCounterText() const
{
    return counter_->text();
}

void TDDatabaze::updateCounter()
{
    const int rows = model_->rowCount();
    const QModelIndex current = grid_->currentIndex();
    // The counter is 1-based: current row 4 of 10 shows (5, 10). With no current row or an empty
    // table it shows 0.
    const qint64 row = rows == 0 ? 0 : (current.isValid() ? current.row() + 1 : 0);
    counter_->setText(DatabaseViewerLogic::recordCounter(row, rows));
}

void TDDatabaze::refreshTable()
{
    if (!model_->isOpen())
        return;
    const int row = grid_->currentIndex().row();
    model_->refresh();
    // The position is kept after the reread; with no current row, the grid goes to row 0.
    goToRow(std::max(0, row));
}

void TDDatabaze::deleteCurrentRow()
{
    const int row = grid_->currentIndex().row();
    // Checked again here because the row may be missing after a refresh or on an empty table.
    if (!model_->isOpen() || row < 0 || row >= model_->rowCount())
        return;
    if (prompter().ask(Prompter::Icon::Question, kUi.text("SmazatZaznam"), Prompter::Buttons::YesNo)
        != Prompter::Answer::Yes)
        return;
    {
        // A separate read-write handle, scoped so that it is gone before the model reads the file
        // again. Its failures propagate to the guarded call around the navigator action.
        DbfTable writable;
        writable.open(path_, DbfTable::OpenMode::ReadWrite);
        writable.goToRow(row);
        writable.deleteRow();
    }
    model_->refresh();
    // goToRow clamps, so deleting the last row selects the new last row.
    goToRow(row);
    graphDirty_ = true;
}

void TDDatabaze::collectionCycleDone(bool redrawGraph)
{
    // Only a viewer with Obnovovat data checked follows the collection.
    if (!model_->isOpen() || !refreshData_->isChecked())
        return;
    guarded([this, redrawGraph] {
        model_->refresh();
        goToRow(model_->rowCount() - 1);
        if (refreshGraph_->isChecked()) {
            // Marked dirty even when not redrawn now, so a later cycle or the next showing of the
            // page draws the new rows.
            graphDirty_ = true;
            if (redrawGraph && tabs_->currentWidget() == graphPage_)
                drawGraph();
        }
    });
}

void TDDatabaze::setTableControlsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{grid_, navigator_, export_, separator_, alignment_, format_})
        w->setEnabled(enabled);
    // Re-enabling restores Delete only where canDeleteRows allows it, not unconditionally.
    delete_->setEnabled(enabled && canDeleteRows());
}

void TDDatabaze::startDeletion()
{
    // An unpostable edit blocks the deletion, so rows cannot change under a pending edit.
    if (!model_->isOpen() || !postEdit())
        return;
    auto *dialog = new TFAObdobi(settings_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCaption(text("DbfErase", "Caption"));
    dialog->setConfirmText(text("DbfErase", "Odstranit"));
    // The dialog is open(), not exec(), and deletes itself on close. The period is read in the
    // accepted slot while the dialog still exists.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QDateTime start = dialog->resultStart();
        const QDateTime end = dialog->resultEnd();
        guarded([&] { deletePeriod(start, end); });
    });
    dialog->open();
}

void TDDatabaze::deletePeriod(const QDateTime &start, const QDateTime &end)
{
    WorkflowView view(*this);
    // The view and the workflow live only for this call, so the progress box and the disabled
    // controls end with it.
    ViewerWorkflows(*model_, view, prompter(), Locale::current()).deletePeriod(start, end);
}

void TDDatabaze::exportTable()
{
    if (!postEdit())
        return;
    WorkflowView view(*this);
    // Uses the separator index stored in the settings, which the combo box keeps up to date.
    ViewerWorkflows(*model_, view, prompter(), Locale::current()).exportTable(settings_.Databaze.Separator);
}

void TDDatabaze::pageChanged(int index)
{
    // Only switching to the graph page with a table open does anything.
    if (tabs_->widget(index) != graphPage_ || !model_->isOpen())
        return;
    if (graphDirty_)
        guarded([this] { drawGraph(); });
    // A table with no .dbg file yet gets the settings dialog, to choose what to plot.
    if (!QFileInfo::exists(dbgPath()))
        openGraphSettings();
}

void TDDatabaze::openGraphSettings()
{
    if (!model_->isOpen())
        return;
    // The dialog's series rows come from the table's fields and its label file. The dialog also
    // receives whether a time field exists.
    const QVector<GraphFieldRow> rows = GraphSettingsEditor::seriesRows(model_->table(), LabelFile::read(path_));
    auto *dialog = new TFANastGraf(graph_, rows, model_->timeField() >= 0, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Accepting saves the new settings to .dbg before drawing; an error in either is shown, and
    // the old graph stays.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        graph_ = dialog->settings();
        guarded([this] {
            saveGraphSettings();
            drawGraph();
        });
    });
    dialog->open();
}

void TDDatabaze::drawGraph()
{
    if (!model_->isOpen())
        return;
    const DbfTable &table = model_->table();
    // Each line of the plan names the field index that loadGraphData has to read.
    const GraphPlan plan = planGraph(graph_, table);
    QVector<int> fields;
    for (const GraphPlan::Line &line : plan.lines)
        fields.append(line.field);
    gauge_->setValue(0);
    gauge_->show();
    gaugeLabel_->show();
    // A destructor object, so the gauge and its label are hidden on every exit, including when
    // loading or drawing throws.
    struct Hide {
        QWidget *a, *b;
        ~Hide()
        {
            a->hide();
            b->hide();
        }
    } hide{gauge_, gaugeLabel_};
    const GraphData data = loadGraphData(table, model_->timeField(), fields, [this](qint64 done, qint64 total) {
        // Example: 250 of 1000 rows gives 25.
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent != gauge_->value()) {
            gauge_->setValue(percent);
            gauge_->repaint();   // the table is read on this thread: paint the gauge now
        }
    });
    chart_->draw(plan, data, graph_, QFileInfo(path_).fileName());
    // Cleared only after a complete draw, so a failure leaves the graph marked for redrawing.
    graphDirty_ = false;
}

bool TDDatabaze::printChart(QPrinter &printer)
{
    return chart_->printTo(printer);
}

void TDDatabaze::print()
{
    // Landscape is only the starting orientation; the user can still change it in the print
    // dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A false result from the chart shows the TiskSelhal message.
    if (!printChart(printer))
        prompter().message(Prompter::Icon::Error, kUi.text("TiskSelhal"));
}

void TDDatabaze::saveGraphSettings()
{
    // With no table, or with a deleted one, nothing is written, so no stray .dbg appears.
    if (path_.isEmpty() || tableDeleted_)
        return;
    graph_.save(dbgPath());
}

void TDDatabaze::closeEvent(QCloseEvent *event)
{
    // A table deleted from disk gets no new settings file beside it.
    if (model_->isOpen() && !tableDeleted_) {
        // The close goes ahead whether or not the post succeeded; a failure was already shown.
        postEdit();
        guarded([this] { saveGraphSettings(); });
    }
    closeTable();
    event->accept();
}

} // namespace elvor
