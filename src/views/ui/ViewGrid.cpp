#include "views/ui/ViewGrid.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Errors.h"

#include <QHeaderView>
#include <QTableWidget>

namespace elvor {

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
