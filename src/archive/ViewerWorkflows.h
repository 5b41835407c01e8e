#pragma once

#include <QDateTime>
#include <QString>

namespace elvor {

class Locale;
class Prompter;
class TableModel;

// What the table viewer's window does around its workflows: a progress window while a long
// step runs, and what it shows once rows or the whole table are gone.
class ViewerWorkflowView {
public:
    enum class Work { Deletion, Export };

    virtual ~ViewerWorkflowView() = default;
    // A long step begins (caption of its progress window); workEnded() follows on every path,
    // also when the step fails.
    virtual void workStarted(Work work, const QString &caption) = 0;
    virtual void workProgress(qint64 done, qint64 total) = 0;
    virtual void workEnded(Work work) = 0;
    // Rows of a period were deleted; the model already shows the rows left.
    virtual void rowsDeleted() = 0;
    // The table file itself was deleted (the period "vše"); the model is closed.
    virtual void tableDeleted() = 0;
};

// The viewer's deletion by period and its export to CSV or XLS, without widgets: the questions,
// the file dialog and the messages go through the prompter, the table through the model. Errors
// of the table pass on to the caller, which shows them.
class ViewerWorkflows {
public:
    enum class Deletion { Cancelled, RowsDeleted, TableDeleted };

    ViewerWorkflows(TableModel &model, ViewerWorkflowView &view, Prompter &prompter, const Locale &locale);

    // The period "vše" (start and end unset): after Yes to deleting the file the file is deleted
    // and the view told; when that fails while the file stays, the table is opened again.
    // Any other period: after Yes to the question with its bounds the rows of the period are
    // deleted with progress, the view told, and the number deleted is shown. Nothing happens
    // without an open table or after No.
    Deletion deletePeriod(const QDateTime &start, const QDateTime &end);

    // Asks for the target in the save dialog (starting beside the table as "*.xls") and writes
    // CSV with the separator of the index, or XLS for a name ending in ".xls"; an XLS that could
    // not hold every row or every field is followed by a warning. Returns the path written, empty when there
    // was no open table or the dialog was cancelled.
    QString exportTable(int separatorIndex);

private:
    TableModel &model_;
    ViewerWorkflowView &view_;
    Prompter &prompter_;
    const Locale &locale_;
};

} // namespace elvor
