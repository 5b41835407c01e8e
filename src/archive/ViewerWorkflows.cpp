/*
 * Runs the viewer's deletion by period and its export against a TableModel, asking and informing
 * through a Prompter and reporting long steps to a ViewerWorkflowView. WorkScope pairs workStarted
 * with workEnded around a step and supplies the progress callback handed to the model or the
 * exporter. Errors pass through to the caller, after the scope has ended.
 */
#include "archive/ViewerWorkflows.h"

#include "archive/DatabaseViewerLogic.h"
#include "archive/TableExport.h"
#include "archive/TableMaintenance.h"
#include "archive/TableModel.h"
#include "base/Errors.h"
#include "base/Prompter.h"

#include <QFileInfo>

namespace elvor {

namespace {

// Brackets a long step for the view, also when the step throws.
class WorkScope {
public:
    WorkScope(ViewerWorkflowView &view, ViewerWorkflowView::Work work, const QString &caption)
        : view_(view), work_(work)
    {
        view_.workStarted(work_, caption);
    }
    // Runs during stack unwinding too, so the progress window closes when the step throws.
    ~WorkScope() { view_.workEnded(work_); }
    WorkScope(const WorkScope &) = delete;
    WorkScope &operator=(const WorkScope &) = delete;

    ExportProgress progress() const
    {
        // The callback captures this, so it may only be called while the scope is alive, as it is
        // for the calls made inside the scope's braces.
        return [this](qint64 done, qint64 total) { view_.workProgress(done, total); };
    }

private:
    ViewerWorkflowView &view_;
    ViewerWorkflowView::Work work_;
};

bool confirmed(Prompter &prompter, const QString &question)
{
    // Any answer other than Yes counts as No.
    return prompter.ask(Prompter::Icon::Question, question, Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
}

} // namespace

ViewerWorkflows::ViewerWorkflows(TableModel &model, ViewerWorkflowView &view, Prompter &prompter, const Locale &locale)
    : model_(model), view_(view), prompter_(prompter), locale_(locale)
{
}

ViewerWorkflows::Deletion ViewerWorkflows::deletePeriod(const QDateTime &start, const QDateTime &end)
{
    if (!model_.isOpen())
        return Deletion::Cancelled;
    if (isWholeTablePeriod(start, end)) {
        if (!confirmed(prompter_, DatabaseViewerLogic::deleteFileQuestion()))
            return Deletion::Cancelled;
        // Read before the model closes the table to delete the file.
        const QString path = model_.table().path();
        try {
            model_.deletePeriod(start, end);
        } catch (const ElvorError &) {
            // The table was closed for the deletion: it stays shown when the file stays.
            if (QFileInfo::exists(path))
                model_.openTable(path);
            // Rethrown after the attempt to reopen, so the caller still shows the error.
            throw;
        }
        view_.tableDeleted();
        return Deletion::TableDeleted;
    }
    if (!confirmed(prompter_, DatabaseViewerLogic::deletionQuestion(start, end, locale_)))
        return Deletion::Cancelled;
    qint64 deleted = 0;
    {
        const WorkScope work(view_, ViewerWorkflowView::Work::Deletion, DatabaseViewerLogic::deletionProgressCaption());
        deleted = model_.deletePeriod(start, end, work.progress());
    }
    // Called after the work scope has ended, so the progress window is gone before the view
    // updates and the count is shown.
    view_.rowsDeleted();
    prompter_.message(Prompter::Icon::Information, DatabaseViewerLogic::deletedMessage(deleted));
    return Deletion::RowsDeleted;
}

QString ViewerWorkflows::exportTable(int separatorIndex)
{
    if (!model_.isOpen())
        return {};
    const QString target = prompter_.saveFileName(DatabaseViewerLogic::exportDialogTitle(),
                                                  DatabaseViewerLogic::exportStartPath(model_.table().path()),
                                                  DatabaseViewerLogic::exportDialogFilter());
    // An empty name means the dialog was cancelled.
    if (target.isEmpty())
        return {};
    // Here the name only chooses the progress caption; the exporter is handed the target path.
    const bool xls = DatabaseViewerLogic::isXlsName(target);
    ExportResult result;
    {
        const WorkScope work(view_, ViewerWorkflowView::Work::Export, DatabaseViewerLogic::exportProgressCaption(xls));
        result = elvor::exportTable(model_.table(), target, csvSeparator(separatorIndex),
                                    DatabaseViewerLogic::textForm(locale_), work.progress());
    }
    // An empty message means nothing was cut.
    const QString cut = DatabaseViewerLogic::truncationMessage(result);
    if (!cut.isEmpty())
        prompter_.message(Prompter::Icon::Warning, cut);
    return target;
}

} // namespace elvor
