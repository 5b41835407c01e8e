/*
 * Builds one variable view from a VariableViewMember row and leaves the reading, writing and
 * formatting of values to VariableViewLogic, keeping the widgets in step with it. The constructor
 * creates only what the member asks for: a read button, a write button and editing for writable
 * groups, hover hints, rereading on grid focus or click, and modality. load() fills names and
 * limits through showRows, which ends by showing the values. Later readings from the button, the
 * grid or the timer redraw only the value column through showValues. One event filter, on the
 * grid, its viewport and each value editor, serves hints, focus reading and key filtering.
 */
#include "views/ui/VariableViewWindow.h"

#include "base/Help.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "ui/OpenView.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"
#include "base/Errors.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Each view's section: its caption is the Czech name of its group; a writable group's view has
// the write button as well.
const struct ViewTexts {
    // This runs during static initialisation of the file, so each member's caption, and the write
    // texts of the writable groups, are registered before any window of this kind is built.
    ViewTexts()
    {
        TextRegistry &r = TextRegistry::instance();
        for (const VariableViewMember &m : variableViewMembers()) {
            const QString section = QLatin1String(m.section);
            r.add(section, QStringLiteral("Caption"), QString::fromUtf8(m.variableGroup().caption));
            if (m.variableGroup().writable) {
                r.add(section, QStringLiteral("Zapis"), QStringLiteral("&Zápis"));
                r.add(section, QStringLiteral("HZapis"), QStringLiteral("Zapsání hodnot do ELVORu"));
            }
        }
    }
} viewTexts;

constexpr int kRowHeight = 18;
const QColor kSilver(0xC0, 0xC0, 0xC0);

QString common(const char *key)
{
    return registeredText(QStringLiteral("Common"), QLatin1String(key));
}

// Value cells are edited in a line edit whose key presses the window filters.
class ValueDelegate : public QStyledItemDelegate {
public:
    // filter_ is the window, which receives the key presses of each editor; the delegate itself is
    // owned by the grid.
    ValueDelegate(QObject *filter, QObject *parent) : QStyledItemDelegate(parent), filter_(filter) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->setObjectName(QStringLiteral("ValueEditor"));
            // This object name is what openEditor searches for and what eventFilter uses to
            // recognise key presses coming from an editor.
            editor->installEventFilter(filter_);
        }
        return editor;
    }

private:
    QObject *filter_;
};

} // namespace

VariableViewWindow::VariableViewWindow(const VariableViewMember &member, DeviceCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window), logic_(member, commands)
{
    // The write button's key is the short form of its name.
    const WindowBuilder ui(QLatin1String(member.section), {{QStringLiteral("BZapis"), QStringLiteral("Zapis")}});
    ui.nameWindow(this, member.className);
    setAttribute(Qt::WA_DeleteOnClose);
    if (member.modal)
        setWindowModality(Qt::ApplicationModal);

    lPocet_ = ui.named<QLabel>("LPocet", common("Pocet") + QStringLiteral(" :"), this);
    lPocetHodnot_ = ui.label("LPocetHodnot", this);
    lDatCas_ = ui.label("LDatCas", this);
    lDatCas_->setToolTip(common("HDatCas"));

    // The grid starts with no rows; showRows sets the row count once the logic has loaded.
    grid_ = ui.named<QTableWidget>(member.gridName, 0, member.columns, this);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int c = 0; c < member.columns; ++c)
        grid_->setColumnWidth(c, member.columnWidths[size_t(c)]);
    fitNameColumn(grid_);
    const bool writable = member.variableGroup().writable;
    if (writable) {
        grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
        // Only column 1, the values, gets the key-filtering editor; showRows makes the name and
        // limit items read-only one by one.
        grid_->setItemDelegateForColumn(1, new ValueDelegate(this, grid_));
        grid_->installEventFilter(this);   // keys typed straight into a cell
    } else {
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    if (member.variableGroup().hasHints) {
        // Mouse tracking delivers MouseMove to the viewport without a button held, which is what
        // triggers loadHints.
        grid_->viewport()->setMouseTracking(true);
        grid_->viewport()->installEventFilter(this);
    }
    if (member.rereadOnGrid) {
        grid_->installEventFilter(this);
        // Focus that arrives by a mouse press is handled in eventFilter, which reads and sets
        // clickReadByFocus_, so the cellClicked from that same press is skipped; a click on a grid
        // that already has focus reads here.
        connect(grid_, &QTableWidget::cellClicked, this, [this] {
            // A click that brought the focus in has read the values already.
            if (clickReadByFocus_) {
                clickReadByFocus_ = false;
                return;
            }
            BPrecistClick();
        });
    }

    auto *top = new QHBoxLayout;
    top->addWidget(lPocet_);
    top->addWidget(lPocetHodnot_);
    top->addStretch();
    top->addWidget(lDatCas_);

    auto *buttons = new QHBoxLayout;
    if (member.readButton) {
        bPrecist_ = ui.named<QPushButton>("BPrecist", common("Precist"), this);
        bPrecist_->setToolTip(common("HPrecist"));
        connect(bPrecist_, &QPushButton::clicked, this, &VariableViewWindow::BPrecistClick);
        buttons->addWidget(bPrecist_);
    }
    if (writable) {
        bZapis_ = ui.named<QPushButton>("BZapis", this);
        connect(bZapis_, &QPushButton::clicked, this, &VariableViewWindow::BZapisClick);
        buttons->addWidget(bZapis_);
    }
    buttons->addStretch();
    bHelp_ = ui.named<QPushButton>("BHelp", common("Help"), this);
    bClose_ = ui.closeButton("BClose", this);
    buttons->addWidget(bHelp_);
    buttons->addWidget(bClose_);
    connect(bHelp_, &QPushButton::clicked, this, [this] { showHelp(QString::number(logic_.member().helpTopic)); });
    connect(bClose_, &QPushButton::clicked, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    ui.applyTexts(this);

    // The timer runs only after setRefreshInterval starts it; each timeout reads the values again
    // and redraws them.
    connect(&refresh_, &QTimer::timeout, this, [this] {
        // Never over a value being typed, nor into a transfer that the progress window lets the
        // timers interrupt: the reading waits for its next turn.
        if (openEditor() || logic_.linkBusy())
            return;
        try {
            logic_.readValues();
            showValues();
        } catch (const ElvorError &e) {
            // The timer stops before the message is shown, so a failing link is reported once
            // rather than at every interval.
            refresh_.stop();
            report(e.message());
        }
    });
}

VariableViewWindow *VariableViewWindow::open(VariableGroupId group, DeviceCommands &commands, QWidget *parent)
{
    return openLoadedView<VariableViewWindow>(variableViewMember(group), commands, parent);
}

void VariableViewWindow::load()
{
    logic_.load();
    showRows();
    resize(logic_.windowWidth(), logic_.windowHeight());
}

void VariableViewWindow::setRefreshInterval(int ms)
{
    // A zero or negative interval stops the timer, and refreshInterval then reports 0.
    if (ms > 0)
        refresh_.start(ms);
    else
        refresh_.stop();
}

void VariableViewWindow::BPrecistClick()
{
    try {
        logic_.readValues();
    } catch (const ElvorError &e) {
        report(e.message());
        return;
    }
    showValues();
}

void VariableViewWindow::BZapisClick()
{
    // What is written is what the cells say; an edit still open counts too.
    if (QWidget *editor = openEditor())
        if (QAbstractItemDelegate *delegate = grid_->itemDelegateForColumn(1))
            Q_EMIT delegate->commitData(editor);
    QStringList texts;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem *item = grid_->item(r, 1);
        // A row without a value item adds an empty string, which keeps texts aligned row for row
        // with the logic's rows.
        texts.append(item ? item->text() : QString());
    }
    try {
        // The time label changes only when write returns true; on false nothing is shown and the
        // old time stays.
        if (logic_.write(texts))
            lDatCas_->setText(logic_.timeText());
    } catch (const ElvorError &e) {
        report(e.message());
    }
}

void VariableViewWindow::showRows()
{
    const int n = static_cast<int>(logic_.rowCount());
    grid_->setColumnCount(logic_.columnCount());
    grid_->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const VariableViewLogic::Row &row = logic_.rows().at(r);
        auto *name = new QTableWidgetItem(row.name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, name);
        // Limits go into column 2 only for views with more than two columns; a two-column view has
        // just a name and a value.
        if (logic_.columnCount() > 2) {
            auto *limits = new QTableWidgetItem(row.limits);
            limits->setFlags(limits->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(r, 2, limits);
        }
    }
    showValues();
}

void VariableViewWindow::showValues()
{
    const bool writable = logic_.group().writable;
    // Both counts bound the loop, so a reading with a different number of rows than the grid never
    // indexes past either of them.
    for (int r = 0; r < grid_->rowCount() && r < logic_.rowCount(); ++r) {
        const VariableViewLogic::Row &row = logic_.rows().at(r);
        // Each reading replaces the value item, so its tooltip comes again from row.hint, not from
        // the item it replaces.
        auto *value = new QTableWidgetItem(row.value);
        if (!row.editable)
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        // Grey text marks read-only values only in writable views; in a read-only view all values
        // look the same.
        if (writable && !row.editable)
            value->setForeground(kSilver);
        if (!row.hint.isEmpty())
            value->setToolTip(row.hint);
        grid_->setItem(r, 1, value);
    }
    lPocetHodnot_->setText(logic_.countText());
    lDatCas_->setText(logic_.timeText());
    // Views that size by rows at every reading follow the row count here, but only once visible,
    // because load sizes the window itself beforehand.
    if (logic_.member().height == ViewHeight::RowsAtEveryReading && isVisible())
        resize(width(), logic_.windowHeight());
}

void VariableViewWindow::loadHints()
{
    // Unhooked first: whatever happens, the hints are asked for once.
    grid_->viewport()->removeEventFilter(this);
    grid_->viewport()->setMouseTracking(false);
    try {
        if (!logic_.loadHintsOnce())
            return;
    } catch (const ElvorError &e) {
        report(e.message());
        return;
    }
    const int columns = grid_->columnCount();
    for (int r = 0; r < grid_->rowCount() && r < logic_.rowCount(); ++r) {
        const QString hint = logic_.rows().at(r).hint;
        // Each row's hint goes on every cell of that row, names and limits included.
        for (int c = 0; c < columns; ++c) {
            if (QTableWidgetItem *item = grid_->item(r, c))
                item->setToolTip(hint);
        }
    }
}

QWidget *VariableViewWindow::openEditor() const
{
    // A hidden editor is treated as no editor, so only an edit actually on screen blocks the timer
    // or gets committed.
    auto *editor = grid_->findChild<QLineEdit *>(QStringLiteral("ValueEditor"));
    return editor && editor->isVisible() ? editor : nullptr;
}

void VariableViewWindow::report(const QString &message)
{
    prompter().message(Prompter::Icon::Error, message);
}

bool VariableViewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) {
        loadHints();
        return false;
    }
    if (watched == grid_ && event->type() == QEvent::FocusIn && logic_.member().rereadOnGrid) {
        // Only a mouse reason marks the reading as made by a click; focus by Tab or a shortcut
        // reads here without suppressing a later click.
        clickReadByFocus_ = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        BPrecistClick();
        return false;
    }
    // Keys come either from the grid, where typing a key starts an edit, or from a value editor
    // made by the delegate.
    if (event->type() == QEvent::KeyPress && (watched == grid_ || watched->objectName() == QLatin1String("ValueEditor"))) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Control keys (backspace, tab, Enter, Escape, cursor keys) pass; of the characters only
        // those of a number do.
        if (!text.isEmpty() && text.at(0).isPrint() && !VariableViewLogic::acceptsCharacter(text.at(0)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace elvor
