#pragma once

#include "archive/TableExport.h"
#include "archive/dbf/TextForm.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace elvor {

class Locale;

// The texts and choices of the table viewer that are more than a fixed caption.
class DatabaseViewerLogic {
public:
    // "Prohlížení databáze [ name.dbf ]"
    static QString caption(const QString &tablePath);
    // "12 / 345": the current row (from 1) and the row count; "0 / 0" for an empty table.
    static QString recordCounter(qint64 currentRow, qint64 rowCount);

    // The grid's float formats: "default" (the general form), then "0.0" … 17 decimals.
    static QStringList floatFormats();
    static QString floatFormat(int index);   // "default" for an index outside the list

    // Texts of values as the system shows them: the locale's decimal separator and short date.
    static TextForm textForm(const Locale &locale);

    // The question before rows are deleted: "Odstranit záznamy", "od" and "do" with the bounds
    // (day/month/year with the locale's date separator, hours:minutes:seconds), "včetně?".
    static QString deletionQuestion(const QDateTime &start, const QDateTime &end, const Locale &locale);
    static QString deletedMessage(qint64 count);
    static QString deleteFileQuestion();
    static QString deletionProgressCaption();

    // The save dialog of the export: its title, its filter and the name it starts with.
    static QString exportDialogTitle();
    static QString exportDialogFilter();
    static QString exportStartPath(const QString &tablePath);
    static bool isXlsName(const QString &path);
    // The progress caption: "Převod do CSV" or "Převod do XLS".
    static QString exportProgressCaption(bool xls);
    // The warning after an XLS export that could not hold every row or every field; empty when
    // nothing was cut.
    static QString truncationMessage(const ExportResult &result);

    // The open dialog of the menu command.
    static QString openDialogTitle();
    static QString openDialogFilter();
};

} // namespace elvor
