#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QTableWidget;
class QWidget;

namespace elvor {

// Read-only grids of the device views: rows of text cells, column widths in pixels, the row
// header hidden; the column header shows `titles` or is hidden when there are none.
QTableWidget *makeViewGrid(QWidget *parent, const QString &objectName, const QList<int> &widths,
                           const QStringList &titles = {});
// Grids whose first column holds names (sums, maxima, operating times, variable views): the
// name column takes the width of its longest text as far as the grid leaves room for the other
// columns at the width of their own texts; those give up their extra width first, and no column
// becomes narrower than it was made. The fit is made again when the texts change or the grid is
// resized, until the user sizes a column himself: every column can be widened at its header,
// which the grid shows for that (a slim strip while the columns have no titles).
void fitNameColumn(QTableWidget *grid);
// The cell's text (creating a read-only item when there is none yet).
void setCellText(QTableWidget *grid, int row, int column, const QString &text);
QString cellText(const QTableWidget *grid, int row, int column);
// The hint of every cell of a row.
void setRowHint(QTableWidget *grid, int row, const QString &hint);
// One column of texts from row 0 on; the grid gets at least as many rows.
void setColumnTexts(QTableWidget *grid, int column, const QStringList &texts);

// Runs a device action; a failure (link, device or input error) is shown through prompter() as
// an error message. Returns false when it failed.
bool runReported(const std::function<void()> &action);

} // namespace elvor
