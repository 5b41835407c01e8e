#pragma once

#include "archive/dbf/DbfTable.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace elvor {

// What an export wrote. An XLS worksheet holds at most 65535 data rows and 256 columns: a larger
// table is written up to that row (truncated set) and that column (columnsTruncated set), so
// that the caller can tell the user.
struct ExportResult {
    qint64 rowsInTable = 0;
    qint64 rowsWritten = 0;
    bool truncated = false;
    int columnsInTable = 0;
    int columnsWritten = 0;
    bool columnsTruncated = false;
};

using ExportProgress = std::function<void(qint64 done, qint64 total)>;

// CSV separators by the viewer's index: 0 ";", 1 ",", 2 tab.
char csvSeparator(int index);

// CSV: a header line of the field names, then one line per row; each field is followed by the
// separator (so it also ends the line) and lines end with CR LF. In every value's text the
// first "," becomes "." (a decimal comma becomes a point); field names stay as they are. A name
// or value that then holds the separator, a double quote or a line break is quoted, its quotes
// doubled, so columns never shift. Texts stay in the table's code page. The file is written through a temporary file
// and replaces the target only when complete.
ExportResult exportTableToCsv(const DbfTable &table, const QString &path, char separator,
                              const TextForm &form = TextForm(), const ExportProgress &progress = {});

// Excel worksheet in the BIFF record format: labels for texts and date-times, 16-bit integer
// cells for integers 0..65535, 64-bit numbers for floats and for integers outside that range.
ExportResult exportTableToXls(const DbfTable &table, const QString &path,
                              const TextForm &form = TextForm(), const ExportProgress &progress = {});

// CSV, or XLS when the name ends in ".xls" in any letter case.
ExportResult exportTable(const DbfTable &table, const QString &path, char separator,
                         const TextForm &form = TextForm(), const ExportProgress &progress = {});

// A grid of texts as a worksheet of labels (rows 0 to at most 65535, columns 0 to at most 255),
// without a code page record. Returns whether rows or columns were left out.
bool exportGridToXls(const QVector<QStringList> &grid, const QString &path, int codePage = 1250);

// A grid of texts as CSV in the same form as a table: each text followed by the separator,
// lines ending in CR LF, a text holding the separator, a quote or a line break quoted. The texts
// are written as they stand (no decimal comma becomes a point). Written atomically.
void exportGridToCsv(const QVector<QStringList> &grid, const QString &path, char separator, int codePage = 1250);

// CSV, or XLS when the name ends in ".xls" in any letter case.
void exportGrid(const QVector<QStringList> &grid, const QString &path, char separator, int codePage = 1250);

} // namespace elvor
