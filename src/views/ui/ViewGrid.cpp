#include "views/ui/ViewGrid.h"

#include "base/Prompter.h"
#include "base/Errors.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace elvor {

namespace {

// Height of the header of a grid without column titles: enough to find the column handles.
constexpr int kHandleStripHeight = 6;
// The narrowest a column gives way to: an empty column still shows that it is there.
constexpr int kLeastColumnWidth = 24;

class NameColumnFit : public QObject {
public:
    explicit NameColumnFit(QTableWidget *grid) : QObject(grid), grid_(grid), viewport_(grid->viewport())
    {
        QHeaderView *header = grid_->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->show();
        rememberWidths();
        showTitlesOrStrip();
        viewport_->installEventFilter(this);
        QAbstractItemModel *model = grid_->model();
        connect(model, &QAbstractItemModel::dataChanged, this, &NameColumnFit::refitLater);
        connect(model, &QAbstractItemModel::rowsInserted, this, &NameColumnFit::refitLater);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &NameColumnFit::refitLater);
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] {
            rememberWidths();
            showTitlesOrStrip();
            refitLater();
        });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
            showTitlesOrStrip();
            refitLater();
        });
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int oldSize) {
            // A column that changes while no fit runs was sized by the user, whose widths then
            // stand; but a stretching last column follows the grid's width by itself, and a
            // new column gets its first width.
            const bool followsTheGrid =
                grid_->horizontalHeader()->stretchLastSection() && column == grid_->columnCount() - 1;
            if (!fitting_ && !followsTheGrid && oldSize > 0)
                userSized_ = true;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The viewport is remembered: while the grid is being destroyed it no longer is one.
        if (event->type() == QEvent::Resize && watched == viewport_)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // Texts arrive cell by cell: one fit after the last of them.
    void refitLater()
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            pending_ = false;
            fit();
        }, Qt::QueuedConnection);
    }

    void rememberWidths()
    {
        for (int c = int(made_.size()); c < grid_->columnCount(); ++c)
            made_.append(grid_->columnWidth(c));
    }

    bool hasTitles() const
    {
        for (int c = 0; c < grid_->columnCount(); ++c) {
            const QTableWidgetItem *item = grid_->horizontalHeaderItem(c);
            if (item && !item->text().isEmpty())
                return true;
        }
        return false;
    }

    // Without titles the header would show column numbers: blank, and only as high as needed.
    void showTitlesOrStrip()
    {
        QHeaderView *header = grid_->horizontalHeader();
        if (hasTitles()) {
            header->setMinimumHeight(0);
            header->setMaximumHeight(QWIDGETSIZE_MAX);
            return;
        }
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (!grid_->horizontalHeaderItem(c))
                grid_->setHorizontalHeaderItem(c, new QTableWidgetItem);
        header->setFixedHeight(kHandleStripHeight);
    }

    // The width a column's texts (and its title) need.
    int contentWidth(int column) const
    {
        const QAbstractItemView *view = grid_;
        int width = view->sizeHintForColumn(column);
        if (hasTitles())
            width = std::max(width, grid_->horizontalHeader()->sectionSizeHint(column));
        return width;
    }

    void fit()
    {
        // A new width can bring or take a scroll bar and so resize the viewport within the fit:
        // the fit is then made once more for the viewport's new width.
        if (fitting_) {
            resizedWhileFitting_ = true;
            return;
        }
        for (int round = 0; round < 2; ++round) {
            resizedWhileFitting_ = false;
            fitOnce();
            if (!resizedWhileFitting_)
                break;
        }
    }

    void fitOnce()
    {
        const int columns = grid_->columnCount();
        if (userSized_ || columns < 2 || grid_->rowCount() == 0)
            return;
        // A stretching last column never becomes narrower than it was made.
        const bool stretch = grid_->horizontalHeader()->stretchLastSection();
        QList<int> least(columns);
        int othersLeast = 0;
        for (int c = 1; c < columns; ++c) {
            least[c] = stretch && c == columns - 1
                           ? made_.value(c)
                           : std::min(made_.value(c), std::max(contentWidth(c), kLeastColumnWidth));
            othersLeast += least[c];
        }
        const int room = grid_->viewport()->width();
        const int names = std::max(made_.value(0), std::min(contentWidth(0), room - othersLeast));

        fitting_ = true;
        grid_->setColumnWidth(0, names);
        // The other columns give up their extra width as far as the names need it; a stretching
        // last column takes what is left by itself.
        const int last = stretch ? columns - 2 : columns - 1;
        int left = room - names;
        for (int c = 1; c <= last; ++c) {
            int after = 0;
            for (int d = c + 1; d < columns; ++d)
                after += least[d];
            const int width = std::clamp(left - after, least[c], made_.value(c));
            grid_->setColumnWidth(c, width);
            left -= width;
        }
        fitting_ = false;
    }

    QTableWidget *grid_;
    QWidget *viewport_;
    QList<int> made_;   // the widths the grid was made with
    bool pending_ = false;
    bool fitting_ = false;
    bool resizedWhileFitting_ = false;
    bool userSized_ = false;
};

} // namespace

QTableWidget *makeViewGrid(QWidget *parent, const QString &objectName, const QList<int> &widths,
                           const QStringList &titles)
{
    auto *grid = new QTableWidget(0, int(widths.size()), parent);
    grid->setObjectName(objectName);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    if (titles.isEmpty())
        grid->horizontalHeader()->hide();
    else
        grid->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->viewport()->setMouseTracking(true);
    return grid;
}

void fitNameColumn(QTableWidget *grid)
{
    new NameColumnFit(grid);
}

void setCellText(QTableWidget *grid, int row, int column, const QString &text)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

void setRowHint(QTableWidget *grid, int row, const QString &hint)
{
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->item(row, c))
            setCellText(grid, row, c, QString());
        grid->item(row, c)->setToolTip(hint);
    }
}

void setColumnTexts(QTableWidget *grid, int column, const QStringList &texts)
{
    if (grid->rowCount() < texts.size())
        grid->setRowCount(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        setCellText(grid, i, column, texts.at(i));
}

bool runReported(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const ElvorError &e) {
        prompter().message(Prompter::Icon::Error, e.message());
        return false;
    }
}

} // namespace elvor
