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
// The cell's text (creating a read-only item when there is none yet).
void setCellText(QTableWidget *grid, int row, int column, const QString &text);
QString cellText(const QTableWidget *grid, int row, int column);
// The hint of every cell of a row.
void setRowHint(QTableWidget *grid, int row, const QString &hint);
// One column of texts from row 0 on; the grid gets at least as many rows.
void setColumnTexts(QTableWidget *grid, int column, const QStringList &texts);

// The caption a view's read button "BPrecist" starts from: the shared Czech text, which the
// view's own section may translate.
QString readButtonCaption();

// Runs a device action; a failure (link, device or input error) is shown through prompter() as
// an error message. Returns false when it failed.
bool runReported(const std::function<void()> &action);

} // namespace elvor
