/*
 * Tests ViewerWorkflows, which deletes periods or the whole table and exports the open TableModel.
 * It reports through a ViewerWorkflowView and asks through a ScriptedPrompter. The prompter hands
 * out the queued answers and file names in order and records the questions and messages it was
 * given. RecordingView turns each window call into a string, so one comparison checks the whole
 * sequence. init rebuilds the prompter, view, locale, temporary directory and an empty model
 * before each test. The tests cover confirmation, failures thrown as TableError that still end the
 * progress, the export formats, cancellation, and a closed table.
 */
#include "support/ScriptedPrompter.h"

#include "archive/TableLayouts.h"
#include "archive/TableModel.h"
#include "archive/ViewerWorkflows.h"
#include "archive/dbf/TableError.h"
#include "base/Locale.h"
#include "base/Texts.h"

#include "archive/ViewerFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace elvor;
using testing::at;

namespace {

// These are at(10, 0) to at(10, 20), five minutes apart; the expected lists below name the
// surviving rows by index 0 to 4.
const QVector<QDateTime> kFiveRows{at(10, 0), at(10, 5), at(10, 10), at(10, 15), at(10, 20)};

// Records what the workflows ask of the window, in order; progress reports are counted.
struct RecordingView : ViewerWorkflowView {
    QStringList events;
    int progressReports = 0;
    // init sets this to the fixture's prompter. rowsDeleted reads it, so it must point at a live
    // prompter whenever a deletion runs.
    const ScriptedPrompter *prompter = nullptr;

    static QString name(Work work) { return work == Work::Deletion ? QStringLiteral("deletion") : QStringLiteral("export"); }
    void workStarted(Work work, const QString &caption) override
    {
        events << QStringLiteral("started %1: %2").arg(name(work), caption);
    }
    // Only counted: the tests check that some progress was reported, not its values.
    void workProgress(qint64, qint64) override { ++progressReports; }
    void workEnded(Work work) override { events << QStringLiteral("ended %1").arg(name(work)); }
    void rowsDeleted() override
    {
        // What is left is shown before the count of deleted rows.
        events << QStringLiteral("rows deleted, %1 messages").arg(prompter->messages.size());
    }
    void tableDeleted() override { events << QStringLiteral("table deleted"); }
};

} // namespace

class TestViewerWorkflows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Cleared before each test so every test compares its texts under the same language state.
        currentLanguage().clear();
        prompter_ = ScriptedPrompter();
        view_ = RecordingView();
        // Set after the assignment, since a freshly built RecordingView has a null prompter.
        view_.prompter = &prompter_;
        locale_ = Locale();
        locale_.setDecimalSeparator(u',');
        locale_.setShortDateFormat(QStringLiteral("d.M.yyyy"));
        // A new temporary directory per test keeps files written by one test from reaching the
        // next; this assignment destroys and removes the old one.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        path_ = dir_->filePath(QStringLiteral("t.dbf"));
        model_ = std::make_unique<TableModel>();
    }
    // Destroying the model here closes its table before the next init removes the directory
    // holding the file.
    void cleanup() { model_.reset(); }

    void rowsOfAPeriodAreDeletedAfterYes_data();
    void rowsOfAPeriodAreDeletedAfterYes();
    void wholeTableIsDeletedOnlyAfterYes_data();
    void wholeTableIsDeletedOnlyAfterYes();
    void failedDeletionPassesOnAndEndsTheProgress();
    void exportWritesTheChosenFormat_data();
    void exportWritesTheChosenFormat();
    void cancelledExportWritesNothing();
    void failedExportPassesOnAndEndsTheProgress();
    void xlsOfAWideTableWarnsOfTheFieldsLeftOut();
    void closedTableAsksNothing();

private:
    // A new ViewerWorkflows is built on each call over the same model, view, prompter and locale,
    // so answers, questions and events carry across calls within one test.
    ViewerWorkflows workflows() { return ViewerWorkflows(*model_, view_, prompter_, locale_); }
    void openFiveRows()
    {
        testing::writeTimedTable(path_, kFiveRows);
        model_->openTable(path_);
    }

    ScriptedPrompter prompter_;
    RecordingView view_;
    Locale locale_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    std::unique_ptr<TableModel> model_;
};

void TestViewerWorkflows::rowsOfAPeriodAreDeletedAfterYes_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QVector<int>>("left");
    QTest::addColumn<QString>("message");
    // Deleting 10:05 to 10:15 removes rows 1, 2 and 3 and leaves 0 and 4, so the message reports
    // 3.
    QTest::newRow("bounds are inclusive") << at(10, 5) << at(10, 15) << true << QVector<int>{0, 4}
                                          << "Bylo odtraněno  3 záznamů";
    // Only the 10:10 row, index 2, matches when start equals end.
    QTest::newRow("start equals end: that instant") << at(10, 10) << at(10, 10) << true << QVector<int>{0, 1, 3, 4}
                                                    << "Bylo odtraněno  1 záznamů";
    QTest::newRow("a period without rows") << at(11, 0) << at(12, 0) << true << QVector<int>{0, 1, 2, 3, 4}
                                           << "Bylo odtraněno  0 záznamů";
    // An empty message stands for no message at all, as the comparison in the test turns it into
    // an empty list.
    QTest::newRow("answered No") << at(10, 5) << at(10, 15) << false << QVector<int>{0, 1, 2, 3, 4} << "";
}

void TestViewerWorkflows::rowsOfAPeriodAreDeletedAfterYes()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, confirm);
    QFETCH(QVector<int>, left);
    QFETCH(QString, message);
    openFiveRows();
    prompter_.answers = {confirm ? Prompter::Answer::Yes : Prompter::Answer::No};
    const ViewerWorkflows::Deletion result = workflows().deletePeriod(start, end);
    // Exactly one confirmation is asked whatever the answer, and its text begins with the period's
    // start.
    QCOMPARE(prompter_.questions.size(), 1);
    QVERIFY2(prompter_.questions[0].startsWith(QStringLiteral("Odstranit záznamy\r\n    od  09.03.2024 ")),
             qPrintable(prompter_.questions[0]));
    // Both the file on disk and the model's row count must reflect the deletion.
    QCOMPARE(testing::remainingN(path_), left);
    QCOMPARE(model_->rowCount(), left.size());
    QCOMPARE(prompter_.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    if (confirm) {
        QCOMPARE(result, ViewerWorkflows::Deletion::RowsDeleted);
        // The view hears that rows were deleted after the progress ends and before the count
        // message is shown, hence 0 messages at that point.
        QCOMPARE(view_.events, (QStringList{QStringLiteral("started deletion: Ostranění záznamů z databáze"),
                                            QStringLiteral("ended deletion"), QStringLiteral("rows deleted, 0 messages")}));
        QVERIFY(view_.progressReports > 0);
    } else {
        QCOMPARE(result, ViewerWorkflows::Deletion::Cancelled);
        QVERIFY(view_.events.isEmpty());
    }
}

void TestViewerWorkflows::wholeTableIsDeletedOnlyAfterYes_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("No keeps the file and the table") << false;
    QTest::newRow("Yes deletes the file") << true;
}

void TestViewerWorkflows::wholeTableIsDeletedOnlyAfterYes()
{
    QFETCH(bool, confirm);
    openFiveRows();
    prompter_.answers = {confirm ? Prompter::Answer::Yes : Prompter::Answer::No};
    // Null start and end ask for the whole table. This brings a different question and, on Yes,
    // removes the file and closes the model.
    const ViewerWorkflows::Deletion result = workflows().deletePeriod(QDateTime(), QDateTime());
    QCOMPARE(prompter_.questions, QStringList{QStringLiteral("Smazat databázi z disku ?")});
    QCOMPARE(QFile::exists(path_), !confirm);
    QCOMPARE(model_->isOpen(), !confirm);
    QCOMPARE(result, confirm ? ViewerWorkflows::Deletion::TableDeleted : ViewerWorkflows::Deletion::Cancelled);
    QCOMPARE(view_.events, confirm ? QStringList{QStringLiteral("table deleted")} : QStringList{});
    QVERIFY(prompter_.messages.isEmpty());
}

void TestViewerWorkflows::failedDeletionPassesOnAndEndsTheProgress()
{
    // A date-time field other than the first lets the viewer offer the deletion, but periods are
    // taken from field 0: the table refuses, and nothing is deleted.
    createLabelledTable(path_,
                        {FieldDef::stringField(QStringLiteral("TXT"), 10), FieldDef::dateTimeField(QStringLiteral("CAS"))},
                        {});
    {
        DbfTable t;
        t.open(path_);
        t.append();
        t.setString(0, QStringLiteral("a"));
        t.setDateTime(1, at(10, 0));
        t.post();
    }
    model_->openTable(path_);
    QCOMPARE(model_->timeField(), 1);
    prompter_.answers = {Prompter::Answer::Yes};
    QVERIFY_THROWS_EXCEPTION(TableError, workflows().deletePeriod(at(9, 0), at(11, 0)));
    // The exception leaves deletePeriod only after the view has been told the work ended.
    QCOMPARE(view_.events, (QStringList{QStringLiteral("started deletion: Ostranění záznamů z databáze"),
                                        QStringLiteral("ended deletion")}));
    QVERIFY(prompter_.messages.isEmpty());
    QCOMPARE(model_->rowCount(), 1);
}

void TestViewerWorkflows::exportWritesTheChosenFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("separator");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("head");
    // Separator index 0, 1 and 2 choose ';', ',' and tab. Each header line ends with a separator
    // before CR LF.
    QTest::newRow("CSV with ;") << "out.csv" << 0 << "Převod do CSV" << QByteArray("CAS_ELVOR;Q;N;TXT;\r\n");
    QTest::newRow("CSV with ,") << "out.csv" << 1 << "Převod do CSV" << QByteArray("CAS_ELVOR,Q,N,TXT,\r\n");
    // A .txt name still yields CSV text; only an .xls extension, in any letter case, selects the
    // worksheet format.
    QTest::newRow("CSV with tab") << "out.txt" << 2 << "Převod do CSV" << QByteArray("CAS_ELVOR\tQ\tN\tTXT\t\r\n");
    // A BIFF worksheet starts with its BOF record whatever the separator.
    QTest::newRow("XLS in any letter case") << "out.XLS" << 0 << "Převod do XLS" << QByteArray::fromHex("0908");
}

void TestViewerWorkflows::exportWritesTheChosenFormat()
{
    QFETCH(QString, name);
    QFETCH(int, separator);
    QFETCH(QString, caption);
    QFETCH(QByteArray, head);
    openFiveRows();
    const QString target = dir_->filePath(name);
    // The prompter answers the save dialog with this path, and exportTable returns it once the
    // file is written.
    prompter_.fileNames = {target};
    QCOMPARE(workflows().exportTable(separator), target);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(head.size()), head);
    QCOMPARE(view_.events, (QStringList{QStringLiteral("started export: ") + caption, QStringLiteral("ended export")}));
    QVERIFY(view_.progressReports > 0);
    QVERIFY(prompter_.messages.isEmpty());
}

void TestViewerWorkflows::cancelledExportWritesNothing()
{
    openFiveRows();
    QCOMPARE(workflows().exportTable(0), QString());   // no file name: the dialog was cancelled
    QVERIFY(view_.events.isEmpty());
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("*.csv"), QStringLiteral("*.xls")}, QDir::Files), QStringList{});
}

void TestViewerWorkflows::failedExportPassesOnAndEndsTheProgress()
{
    openFiveRows();
    // The path lies in a subdirectory that does not exist, so creating the file fails and
    // exportTable throws TableError.
    prompter_.fileNames = {dir_->filePath(QStringLiteral("missing/out.csv"))};
    QVERIFY_THROWS_EXCEPTION(TableError, workflows().exportTable(0));
    // The window's controls come back with the end of the step.
    QCOMPARE(view_.events, (QStringList{QStringLiteral("started export: Převod do CSV"), QStringLiteral("ended export")}));
    QVERIFY(prompter_.messages.isEmpty());
}

void TestViewerWorkflows::xlsOfAWideTableWarnsOfTheFieldsLeftOut()
{
    testing::writeWideTable(path_, 260);
    model_->openTable(path_);
    // The two exports take these names in order: first the CSV, then the XLS.
    prompter_.fileNames = {dir_->filePath(QStringLiteral("wide.csv")), dir_->filePath(QStringLiteral("wide.xls"))};
    workflows().exportTable(0);
    QVERIFY(prompter_.messages.isEmpty());   // a CSV file takes every field
    workflows().exportTable(0);
    QCOMPARE(prompter_.messages.size(), 1);
    // The warning counts the fields written to the worksheet against the table's 260.
    QVERIFY2(prompter_.messages.first().contains(u"256 z 260"), qPrintable(prompter_.messages.first()));
}

void TestViewerWorkflows::closedTableAsksNothing()
{
    // Answers and a file name are queued so the checks below can show that none of them was taken
    // while no table is open.
    prompter_.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
    prompter_.fileNames = {dir_->filePath(QStringLiteral("out.csv"))};
    QCOMPARE(workflows().deletePeriod(QDateTime(), QDateTime()), ViewerWorkflows::Deletion::Cancelled);
    QCOMPARE(workflows().deletePeriod(at(10, 0), at(11, 0)), ViewerWorkflows::Deletion::Cancelled);
    QCOMPARE(workflows().exportTable(0), QString());
    QVERIFY(prompter_.questions.isEmpty());
    QCOMPARE(prompter_.fileNames.size(), 1);
    QVERIFY(view_.events.isEmpty());
}

QTEST_GUILESS_MAIN(TestViewerWorkflows)
#include "tst_viewerworkflows.moc"
