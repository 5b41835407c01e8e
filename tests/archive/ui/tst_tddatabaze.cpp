/*
 * Tests the database viewer TDDatabaze on DBF tables written into a new temporary folder for each
 * test, plus a million-row table built once for the whole case. Covers grid titles, widths and
 * formats, the navigator and its record counter, and editing and deleting rows, periods or the
 * whole file through the scripted prompter. Also covers CSV and XLS export, the graph page with
 * its settings file t.dbg beside the table, printing, and the static opening helpers. init sets a
 * comma decimal separator and d.M.yyyy dates before every test, so expected texts such as "0,50"
 * and "9.3.2024 10:00:00" rely on that order. Questions take prompter_.answers, and file dialogs
 * take prompter_.fileNames, where an empty list reads as a cancel.
 */
#include "base/Locale.h"
#include "support/WindowTest.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/Texts.h"
#include "archive/DatabaseViewerLogic.h"
#include "archive/GraphSettings.h"
#include "archive/SampleTable.h"
#include "archive/TableModel.h"
#include "archive/ui/PeriodControls.h"
#include "archive/ui/TDDatabaze.h"
#include "archive/ui/TFANastGraf.h"
#include "archive/ui/TFAObdobi.h"
#include "archive/ui/TableChart.h"

#include "archive/PythonReaders.h"
#include "archive/ViewerFixtures.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace elvor;
using testing::at;

namespace {

// Finds a named child button of a window or dialog, for navigator, toolbar and dialog buttons
// alike.
QAbstractButton *button(QWidget *w, const char *name)
{
    return child<QAbstractButton>(w, name);
}

// Five rows five minutes apart, 10:00 to 10:20 on 9.3.2024. writeTimedTable numbers them so that
// remainingN reports 0 to 4 while all are present.
const QVector<QDateTime> kFiveRows{at(10, 0), at(10, 5), at(10, 10), at(10, 15), at(10, 20)};

} // namespace

class TestTDDatabaze : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The million-row table is written once into big_, which lives for the whole case, unlike
    // dir_.
    void initTestCase()
    {
        QVERIFY(big_.isValid());
        bigPath_ = big_.filePath(QStringLiteral("million.dbf"));
        writeSampleCollectionTable(bigPath_, 1000000);
    }

    // Each test gets its own folder, a table path t.dbf in it, and Settings rebuilt over that
    // folder.
    void init()
    {
        beginWindowTest(prompter_);
        Locale::current().setDecimalSeparator(u',');
        Locale::current().setShortDateFormat(QStringLiteral("d.M.yyyy"));
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        settings_ = Settings(dir_->path() + QLatin1Char('/'));
        path_ = dir_->filePath(QStringLiteral("t.dbf"));
    }

    void cleanup() { endWindowTest(); }

    void millionRowTableOpensWithoutReadingItsRows()
    {
        TDDatabaze viewer(settings_);
        viewer.openFile(bigPath_);
        viewer.show();
        // Lets the window lay itself out, so the repaint below asks the model only for the rows
        // that fit on screen.
        QCoreApplication::processEvents();   // lays the window out
        viewer.grid()->viewport()->repaint();
        const TableModel *model = viewer.model();
        QCOMPARE(model->rowCount(), 1000000);
        // The model holds only the pages it was asked for, never more than maxCachedRows, although
        // rowCount reports all million.
        QVERIFY(model->cachedRowCount() > 0);   // the rows on screen were read …
        QVERIFY(model->cachedRowCount() <= TableModel::maxCachedRows());   // … and only a few pages
        QVERIFY(!viewer.isGraphDrawn());   // the graph waits for its page
        QCOMPARE(viewer.recordCounterText(), QStringLiteral("1 / 1000000"));
        // Jumping to the last row reads its page, and the cache stays within the same bound.
        button(&viewer, "NavLast")->click();
        viewer.grid()->viewport()->repaint();
        QCOMPARE(viewer.recordCounterText(), QStringLiteral("1000000 / 1000000"));
        // Column 9 of the last row matches the generator's sampleRow for that index.
        QCOMPARE(model->data(model->index(999999, 9)).toString(), sampleRow(999999).operatingTime);
        QVERIFY(model->cachedRowCount() <= TableModel::maxCachedRows());
    }

    void gridTakesTitlesWidthsAndFormats()
    {
        testing::writeTimedTable(path_, {at(10, 0)});
        settings_.SberDat.FormatFloat = 2;   // "0.00"
        settings_.SberDat.ZarovnaniFloat = 0;
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Prohlížení databáze [ t.dbf ]"));
        const QHeaderView *header = viewer.grid()->horizontalHeader();
        const QAbstractItemModel *m = viewer.grid()->model();
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Datum a čas"));
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Průtok (m3/h)"));
        QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("N"));   // no label: the name
        // Columns 1 to 3 get the widths 120, 90 and 140.
        QCOMPARE(header->sectionSize(1), 120);
        QCOMPARE(header->sectionSize(2), 90);
        QCOMPARE(header->sectionSize(3), 140);
        // Format 2 with the locale's comma gives "0,50" for 0.5.
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("0,50"));
        QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("9.3.2024 10:00:00"));
        // Deletion by period is offered because the table has a date-time column, unlike the table
        // in tableWithoutDateTimeCannotBeMaintained.
        QVERIFY(button(&viewer, "SBDelete")->isEnabled());

        // The format combo changes the grid and the setting.
        viewer.findChild<QComboBox *>(QStringLiteral("CBFormat"))->setCurrentIndex(0);
        QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("0,5"));
        QCOMPARE(settings_.SberDat.FormatFloat, 0);
        viewer.findChild<QComboBox *>(QStringLiteral("CBAlligment"))->setCurrentIndex(2);
        QCOMPARE(settings_.SberDat.ZarovnaniFloat, 2);
        // Alignment index 2 centres the float cells horizontally.
        QCOMPARE(Qt::Alignment(m->data(m->index(0, 1), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
    }

    void gridAndChartShowDatesInTheLocaleForm_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("axisForm");
        // A machine without a configured locale: the grid must not read "9 3 2024 10:00:00".
        QTest::newRow("C locale") << QLocale::c() << "9.3.2024 10:00:00" << "d.M.yyyy\nH:mm:ss";
        // The grid and the axis use the system locale's short date: dd/MM/yyyy for British. The
        // axis always adds H:mm:ss on a second line.
        QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "09/03/2024 10:00:00"
                                 << "dd/MM/yyyy\nH:mm:ss";
    }

    void gridAndChartShowDatesInTheLocaleForm()
    {
        QFETCH(QLocale, system);
        QFETCH(QString, cell);
        QFETCH(QString, axisForm);
        // Replaces the application locale before the table is opened, so the grid and axis are
        // built in that form.
        Locale::current() = Locale::fromQLocale(system);
        testing::writeTimedTable(path_, kFiveRows);
        GraphSettings s;
        s.series[0].fieldName = QStringLiteral("Q");
        s.series[0].shown = true;
        // A settings file beside the table lets the graph page draw without opening its dialog.
        s.save(dir_->filePath(QStringLiteral("t.dbg")));

        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        const QAbstractItemModel *m = viewer.grid()->model();
        QCOMPARE(m->data(m->index(0, 0)).toString(), cell);
        // Tab 1 is the graph page, and showing it draws the chart.
        viewer.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        QVERIFY(viewer.isGraphDrawn());
        const auto ticker = viewer.chart()->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
        QVERIFY(ticker);
        QCOMPARE(ticker->dateTimeFormat(), axisForm);
    }

    void tableWithoutDateTimeCannotBeMaintained()
    {
        createLabelledTable(path_, {FieldDef::floatField(QStringLiteral("A")), FieldDef::stringField(QStringLiteral("B"), 5)}, {});
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        QVERIFY(!button(&viewer, "SBDelete")->isEnabled());
        // An empty table shows "0 / 0" in the counter rather than "1 / 0".
        QCOMPARE(viewer.recordCounterText(), QStringLiteral("0 / 0"));
    }

    void refreshCheckBoxesFollowTheSettings()
    {
        testing::writeTimedTable(path_, {at(10, 0)});
        settings_.SberDat.RefreshTable = false;
        settings_.SberDat.RefreshGraf = true;
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        auto *data = viewer.findChild<QAbstractButton *>(QStringLiteral("CBObnovovatData"));
        auto *graph = viewer.findChild<QAbstractButton *>(QStringLiteral("CBObnovovatGraf"));
        QVERIFY(!data->isChecked());
        QVERIFY(graph->isChecked());
        // The graph checkbox is disabled while data refresh is off, even though its setting is on.
        QVERIFY(!graph->isEnabled());
        // Without "Obnovovat data" a collection cycle leaves the grid alone.
        {
            // Appends an 11:00 row through a separate DbfTable, closed at the end of the block
            // before the viewer's cycle runs.
            DbfTable w;
            w.open(path_);
            w.append();
            w.setDateTime(0, at(11, 0));
            w.post();
        }
        viewer.collectionCycleDone();
        QCOMPARE(viewer.model()->rowCount(), 1);
        // Turning data refresh on stores the setting and enables the graph checkbox. The next
        // cycle reloads two rows and moves the counter to the new last row.
        data->click();
        QVERIFY(settings_.SberDat.RefreshTable);
        QVERIFY(graph->isEnabled());
        viewer.collectionCycleDone();
        QCOMPARE(viewer.model()->rowCount(), 2);
        QCOMPARE(viewer.recordCounterText(), QStringLiteral("2 / 2"));
        graph->click();
        QVERIFY(!settings_.SberDat.RefreshGraf);
    }

    void recordCounterFollowsTheNavigator_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("counter");
        QTest::newRow("opened") << QStringList{} << "1 / 5";
        QTest::newRow("next twice") << QStringList{"NavNext", "NavNext"} << "3 / 5";
        QTest::newRow("last") << QStringList{"NavLast"} << "5 / 5";
        // The counter stays within 1 and 5: Next at the last row and Prior at the first change
        // nothing.
        QTest::newRow("next after the last") << QStringList{"NavLast", "NavNext"} << "5 / 5";
        QTest::newRow("prior at the first") << QStringList{"NavPrior"} << "1 / 5";
        QTest::newRow("back from the last") << QStringList{"NavLast", "NavPrior", "NavPrior"} << "3 / 5";
        QTest::newRow("first again") << QStringList{"NavNext", "NavNext", "NavFirst"} << "1 / 5";
    }

    void recordCounterFollowsTheNavigator()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, counter);
        testing::writeTimedTable(path_, kFiveRows);
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        for (const QString &name : clicks)
            button(&viewer, name.toLatin1().constData())->click();
        QCOMPARE(viewer.findChild<QLabel *>(QStringLiteral("LZaznam"))->text(), counter);
        // The counter's first number is the grid's zero-based current row plus one. "3 / 5" means
        // row 2.
        QCOMPARE(viewer.grid()->currentIndex().row() + 1, counter.section(u' ', 0, 0).toInt());
    }

    void navigatorDeletesTheCurrentRowOnlyAfterYes()
    {
        testing::writeTimedTable(path_, kFiveRows);
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        button(&viewer, "NavNext")->click();
        button(&viewer, "NavDelete")->click();   // the script answers No
        // remainingN lists the N values of the rows left in the file, so nothing was deleted.
        QCOMPARE(testing::remainingN(path_), (QVector<int>{0, 1, 2, 3, 4}));
        prompter_.answers = {Prompter::Answer::Yes};
        button(&viewer, "NavDelete")->click();
        QCOMPARE(testing::remainingN(path_), (QVector<int>{0, 2, 3, 4}));
        // After deleting the row with N 1, position 2 now holds the row with N 2, and the
        // navigator is back in browse state.
        QCOMPARE(viewer.recordCounterText(), QStringLiteral("2 / 4"));
        QCOMPARE(viewer.model()->data(viewer.model()->index(1, 2)).toInt(), 2);
        QVERIFY(button(&viewer, "NavEdit")->isEnabled());
        QVERIFY(!button(&viewer, "NavPost")->isEnabled());
    }

    void navigatorEditsOneRowThroughTheGrid()
    {
        testing::writeTimedTable(path_, kFiveRows);
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        QVERIFY(!button(&viewer, "NavPost")->isEnabled() && !button(&viewer, "NavCancel")->isEnabled());
        button(&viewer, "NavNext")->click();
        button(&viewer, "NavEdit")->click();
        QVERIFY(button(&viewer, "NavPost")->isEnabled() && button(&viewer, "NavCancel")->isEnabled());
        QVERIFY(!button(&viewer, "NavEdit")->isEnabled());
        // Opens the grid editor on row 1 at the given column and types into the visible line edit.
        // Hidden editors left from earlier edits are skipped.
        const auto type = [&](int column, const QString &text) {
            viewer.grid()->edit(viewer.model()->index(1, column));
            QLineEdit *editor = nullptr;
            for (QLineEdit *e : viewer.grid()->viewport()->findChildren<QLineEdit *>())
                if (!e->isHidden())
                    editor = e;
            QVERIFY(editor);
            editor->setText(text);
        };
        // An open editor is taken before posting; the value is typed in the locale's form.
        type(1, QStringLiteral("2,25"));
        button(&viewer, "NavPost")->click();
        QVERIFY(!viewer.model()->isEditing());
        QVERIFY(!button(&viewer, "NavPost")->isEnabled() && button(&viewer, "NavEdit")->isEnabled());
        // A separate read-only table checks the file itself, not the model.
        DbfTable t;
        t.open(path_, DbfTable::OpenMode::ReadOnly);
        t.goToRow(1);
        // "2,25", typed with the locale comma, is stored as 2.25.
        QCOMPARE(t.asFloat(1), 2.25);

        // A value that is no integer is refused with the field's name; Cancel drops the rest.
        button(&viewer, "NavEdit")->click();
        type(2, QStringLiteral("dva"));
        button(&viewer, "NavPost")->click();
        QCOMPARE(prompter_.messages.size(), 1);
        // The refusal names the integer field N in quotes.
        QVERIFY(prompter_.messages.first().contains(u"\"N\""));
        button(&viewer, "NavEdit")->click();
        type(3, QStringLiteral("zrušeno"));
        button(&viewer, "NavCancel")->click();
        QCOMPARE(testing::remainingN(path_), (QVector<int>{0, 1, 2, 3, 4}));
        // The table is reread before checking that Cancel left row 1's text at "r1" in the file.
        t.refresh();
        t.goToRow(1);
        QCOMPARE(t.asString(3), QStringLiteral("r1"));

        // Paradox tables are only read.
        viewer.openFile(QStringLiteral(ELVOR_TEST_DATA "/paradox/tabulka.db"));
        // Reopening the same viewer on a Paradox table turns editing off.
        QVERIFY(!button(&viewer, "NavEdit")->isEnabled());
    }

    void deletionByPeriodThroughTheDialog_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDateTime>("start");   // for "volba"
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("day");           // for "den"
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QVector<int>>("left");
        QTest::addColumn<QString>("message");
        // Empty date-times for the day rows, which take only the day number.
        const QDateTime none;
        QTest::newRow("bounds are inclusive") << int(PeriodSelection::Custom) << at(10, 5) << at(10, 15) << 0 << true
                                              << QVector<int>{0, 4} << "Bylo odtraněno  3 záznamů";
        QTest::newRow("answered No") << int(PeriodSelection::Custom) << at(10, 5) << at(10, 15) << 0 << false
                                     << QVector<int>{0, 1, 2, 3, 4} << "";
        QTest::newRow("start equals end: that instant") << int(PeriodSelection::Custom) << at(10, 10) << at(10, 10) << 0
                                                       << true << QVector<int>{0, 1, 3, 4} << "Bylo odtraněno  1 záznamů";
        // Day 9 of March covers all five rows. Day 10 covers none, yet the question and the count
        // still appear.
        QTest::newRow("the day of the rows") << int(PeriodSelection::Day) << none << none << 9 << true << QVector<int>{}
                                             << "Bylo odtraněno  5 záznamů";
        QTest::newRow("another day") << int(PeriodSelection::Day) << none << none << 10 << true
                                     << QVector<int>{0, 1, 2, 3, 4} << "Bylo odtraněno  0 záznamů";
    }

    void deletionByPeriodThroughTheDialog()
    {
        QFETCH(int, kind);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, day);
        QFETCH(bool, confirm);
        QFETCH(QVector<int>, left);
        QFETCH(QString, message);
        testing::writeTimedTable(path_, kFiveRows);
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        button(&viewer, "SBDelete")->click();
        auto *dialog = viewer.findChild<TFAObdobi *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Odstranění záznamů z databaze"));
        // The shared period dialog is titled and labelled here for deletion.
        QCOMPARE(button(dialog, "BVyber")->text(), QStringLiteral("&Odstranit"));
        PeriodControls *period = dialog->periodControls();
        period->choiceButton(PeriodSelection::Kind(kind))->click();
        if (kind == PeriodSelection::Custom) {
            // The pickers hold local date-times; the rows are compared by their wall-clock time.
            dialog->findChild<QDateTimeEdit *>(QStringLiteral("DateTimeStart_DTP"))
                ->setDateTime(QDateTime(start.date(), start.time()));
            dialog->findChild<QDateTimeEdit *>(QStringLiteral("DateTimeEnd_DTP"))->setDateTime(QDateTime(end.date(), end.time()));
        } else {
            dialog->findChild<QSpinBox *>(QStringLiteral("ObdobiYear_SE"))->setValue(2024);
            // Month index 2 with day 9 is the rows' date 9.3.2024, as the "the day of the rows"
            // case shows.
            dialog->findChild<QComboBox *>(QStringLiteral("ObdobiMonth_CB"))->setCurrentIndex(2);
            dialog->findChild<QSpinBox *>(QStringLiteral("ObdobiDay_SE"))->setValue(day);
        }
        prompter_.answers = {confirm ? Prompter::Answer::Yes : Prompter::Answer::No};
        button(dialog, "BVyber")->click();
        // Exactly one question is asked, even when no row falls in the period.
        QCOMPARE(prompter_.questions.size(), 1);
        QVERIFY(prompter_.questions[0].startsWith(QStringLiteral("Odstranit záznamy\r\n    od  ")));
        QVERIFY(prompter_.questions[0].endsWith(QStringLiteral("\r\nvčetně?")));
        QCOMPARE(testing::remainingN(path_), left);
        QCOMPARE(viewer.model()->rowCount(), left.size());
        QCOMPARE(prompter_.messages, message.isEmpty() ? QStringList{} : QStringList{message});
        // The chosen kind is stored: Custom as 4, Day as 0. The whole-table test stores All as 5.
        QCOMPARE(settings_.ParDBFErase.ObdobiIx, kind == PeriodSelection::Custom ? 4 : 0);
    }

    void deletionQuestionShowsTheBounds()
    {
        QCOMPARE(DatabaseViewerLogic::deletionQuestion(QDateTime(QDate(2024, 3, 9), QTime(10, 5)),
                                                       QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59, 999)), Locale::current()),
                 QStringLiteral("Odstranit záznamy\r\n    od  09.03.2024 10:05:00\r\n    do  09.03.2024 23:59:59\r\nvčetně?"));
        Locale::current().setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
        // With dd/MM/yyyy the start bound follows the new form, even with an invalid end time.
        QVERIFY(DatabaseViewerLogic::deletionQuestion(QDateTime(QDate(2024, 3, 9), QTime(10, 5)), QDateTime(QDate(2024, 3, 9), QTime()),
                                                      Locale::current())
                    .contains(QStringLiteral("od  09/03/2024 10:05:00")));
    }

    void wholeTableIsDeletedOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("No keeps the file") << false;
        QTest::newRow("Yes deletes the file and closes the viewer") << true;
    }

    void wholeTableIsDeletedOnlyAfterYes()
    {
        QFETCH(bool, confirm);
        testing::writeTimedTable(path_, kFiveRows);
        // QPointer turns null once the viewer is deleted. Together with WA_DeleteOnClose this
        // shows that a confirmed deletion closes the viewer.
        QPointer<TDDatabaze> viewer = new TDDatabaze(settings_);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->openFile(path_);
        viewer->show();
        button(viewer, "SBDelete")->click();
        auto *dialog = viewer->findChild<TFAObdobi *>();
        // "All" asks a different question and deletes the file itself instead of rows.
        dialog->periodControls()->choiceButton(PeriodSelection::All)->click();
        prompter_.answers = {confirm ? Prompter::Answer::Yes : Prompter::Answer::No};
        button(dialog, "BVyber")->click();
        QCOMPARE(prompter_.questions, QStringList{QStringLiteral("Smazat databázi z disku ?")});
        QCOMPARE(settings_.ParDBFErase.ObdobiIx, 5);
        QCOMPARE(QFile::exists(path_), !confirm);
        if (confirm) {
            // Delivers the deferred delete queued by closing, so the pointer can be checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(viewer.isNull());
            // A deleted table gets no new graph settings file.
            QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("t.dbg"))));
        } else {
            QVERIFY(viewer->isVisible());
            QCOMPARE(viewer->model()->rowCount(), 5);
            // When not confirmed, the viewer was never closed and must be deleted here.
            delete viewer.data();
        }
    }

    void exportButtonWritesCsvAndXls()
    {
        createLabelledTable(path_,
                            {FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR")), FieldDef::floatField(QStringLiteral("Q")),
                             FieldDef::integerField(QStringLiteral("N")), FieldDef::stringField(QStringLiteral("TXT"), 20)},
                            {});
        {
            DbfTable t;
            t.open(path_);
            t.append();
            t.setDateTime(0, at(10, 0));
            t.setFloat(1, 1.5);
            t.setInteger(2, 4464);
            t.setString(3, QStringLiteral("a,b,c"));
            t.post();
        }
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        // Separator 0 gives semicolons, with one after the last field and CR LF at each line's
        // end.
        viewer.findChild<QComboBox *>(QStringLiteral("CBSeparator"))->setCurrentIndex(0);
        const QString csv = dir_->filePath(QStringLiteral("out.csv"));
        const QString xls = dir_->filePath(QStringLiteral("out.XLS"));
        // Two names for two clicks. The extension picks the format, and upper-case .XLS is
        // accepted.
        prompter_.fileNames = {csv, xls};
        button(&viewer, "BCSV")->click();
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The float is written with a point although the locale uses a comma. The date uses the
        // locale's form.
        QCOMPARE(f.readAll(), QByteArray("CAS_ELVOR;Q;N;TXT;\r\n9.3.2024 10:00:00;1.5;4464;a.b,c;\r\n"));
        QVERIFY(prompter_.messages.isEmpty());
        QVERIFY(button(&viewer, "BCSV")->isEnabled());   // the controls come back

        button(&viewer, "BCSV")->click();
        QVERIFY2(prompter_.messages.isEmpty(), qPrintable(prompter_.messages.join(u'\n')));
        QString why;
        bool available = false;
        // Reads the sheet with Python's xlrd. The test is skipped when that reader is not
        // available.
        const QJsonObject sheet = testing::readWithXlrd(xls, &why, &available);
        if (!available)
            QSKIP(qPrintable(why));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(sheet.value(QStringLiteral("nrows")).toInt(), 2);
        // Each cell is an array whose element 1 holds the value.
        const QJsonArray row0 = sheet.value(QStringLiteral("cells")).toArray()[0].toArray();
        const QJsonArray row1 = sheet.value(QStringLiteral("cells")).toArray()[1].toArray();
        QCOMPARE(row0[3].toArray()[1].toString(), QStringLiteral("TXT"));
        QCOMPARE(row1[0].toArray()[1].toString(), QStringLiteral("9.3.2024 10:00:00"));
        QCOMPARE(row1[1].toArray()[1].toDouble(), 1.5);
        QCOMPARE(row1[2].toArray()[1].toDouble(), 4464.0);
        // The text keeps its commas in the XLS.
        QCOMPARE(row1[3].toArray()[1].toString(), QStringLiteral("a,b,c"));
    }

    void xlsOfMoreThan65535RowsTellsWhatIsMissing()
    {
        const QString path = dir_->filePath(QStringLiteral("big.dbf"));
        writeSampleCollectionTable(path, 70000);
        TDDatabaze viewer(settings_);
        viewer.openFile(path);
        const QString xls = dir_->filePath(QStringLiteral("big.xls"));
        prompter_.fileNames = {xls};
        button(&viewer, "BCSV")->click();
        QCOMPARE(prompter_.messages.size(), 1);
        // An XLS sheet takes at most 65535 rows, and the message tells how many of the 70000 were
        // written.
        QVERIFY2(prompter_.messages[0].contains(QStringLiteral("65535 z 70000")), qPrintable(prompter_.messages[0]));
        // (xlrd reads at most 16384 rows of a worksheet of this version: the rows are counted
        // by the export's own tests.)
        QFile f(xls);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith(QByteArray::fromHex("0a000000")));
    }

    void exportCancelledWritesNothing()
    {
        testing::writeTimedTable(path_, kFiveRows);
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        button(&viewer, "BCSV")->click();   // no file name: the dialog was cancelled
        // Neither a .csv nor a .xls file appears in the folder.
        QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("*.csv"), QStringLiteral("*.xls")}, QDir::Files), QStringList{});
    }

    void graphPageDrawsUpTo48SeriesFromTheSettingsFile()
    {
        QVector<FieldDef> fields{FieldDef::dateTimeField(QStringLiteral("CAS_ELVOR"))};
        for (int i = 0; i < 50; ++i)
            fields.append(FieldDef::floatField(QStringLiteral("F%1").arg(i)));
        createLabelledTable(path_, fields, {});
        {
            DbfTable t;
            t.open(path_);
            for (int r = 0; r < 3; ++r) {
                t.append();
                t.setDateTime(0, at(10, r));
                for (int i = 0; i < 50; ++i)
                    t.setFloat(1 + i, r * 100 + i);
                t.post();
            }
        }
        GraphSettings s;
        for (int i = 0; i < GraphSettings::kMaxSeries; ++i) {
            // Series i shows field F(i + 2) under the label "Veličina (i + 2)", so the last drawn
            // series, 47, is labelled 49.
            s.series[size_t(i)].fieldName = QStringLiteral("F%1").arg(i + 2);
            s.series[size_t(i)].label = QStringLiteral("Veličina %1").arg(i + 2);
            s.series[size_t(i)].shown = true;
        }
        s.save(dir_->filePath(QStringLiteral("t.dbg")));

        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        viewer.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        QVERIFY(viewer.isGraphDrawn());
        QVERIFY(!viewer.findChild<TFANastGraf *>());   // a settings file exists: no dialog
        TableChart *chart = viewer.chart();
        QCOMPARE(chart->graphCount(), 48);
        QCOMPARE(chart->graph(47)->name(), QStringLiteral("Veličina 49"));
        QCOMPARE(chart->graph(47)->data()->size(), 3);
        // Graph 0 is F2, and row 2 holds 2 * 100 + 2 = 202.
        QCOMPARE(chart->graph(0)->data()->at(2)->value, 202.0);
        QCOMPARE(chart->titleText(), QStringLiteral("t.dbf"));
        QVERIFY(chart->hasTimeAxis());

        // The X range spans the rows widened by 1/33 on each side; the buttons move it.
        const double first = double(at(10, 0).toMSecsSinceEpoch()) / 1000;
        const double last = double(at(10, 2).toMSecsSinceEpoch()) / 1000;
        const KeyRange home{first - (last - first) / 33, last + (last - first) / 33};
        QCOMPARE(chart->keyRange(), home);
        button(&viewer, "ZoomIn")->click();
        // Zooming in keeps 80 % of the width.
        QVERIFY(qFuzzyCompare(chart->keyRange().width(), home.width() * 0.8));
        button(&viewer, "GStart")->click();
        // GStart moves the lower bound to the first key. ZoomWidth restores the home range.
        QCOMPARE(chart->keyRange().lower, first);
        button(&viewer, "ZoomWidth")->click();
        QCOMPARE(chart->keyRange(), home);
        chart->yAxis->setRange(-1, 1);
        button(&viewer, "ZoomHeight")->click();
        // ZoomHeight fits the left axis to the shown values: from F2 in row 0 (2) to F49 in row 2
        // (249).
        QCOMPARE(chart->leftRange(), (KeyRange{2, 249}));
    }

    void graphPageWithoutSettingsFileOpensTheDialog()
    {
        testing::writeTimedTable(path_, kFiveRows);
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        viewer.show();
        viewer.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        auto *dialog = viewer.findChild<TFANastGraf *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // Without a settings file the dialog opens, and no series is drawn until one is switched
        // on.
        QCOMPARE(viewer.chart()->graphCount(), 0);   // all series hidden by default
        auto *grid = dialog->findChild<QTableWidget *>(QStringLiteral("SGHodnot"));
        // Only float fields are listed, here the single field Q under its label.
        QCOMPARE(grid->rowCount(), 1);   // the one float field
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Průtok (m3/h)"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 1)).center());
        // Clicking the second column toggles the series on.
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Ano"));
        // Confirming saves t.dbg and draws the chosen series with one point per row.
        button(dialog, "Graf_BB")->click();
        QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("t.dbg"))));
        QCOMPARE(viewer.chart()->graphCount(), 1);
        QCOMPARE(viewer.chart()->graph(0)->data()->size(), 5);
        QCOMPARE(GraphSettings::load(dir_->filePath(QStringLiteral("t.dbg"))).series[0].fieldName, QStringLiteral("Q"));
    }

    void closingSavesTheGraphSettings()
    {
        testing::writeTimedTable(path_, kFiveRows);
        {
            TDDatabaze viewer(settings_);
            viewer.openFile(path_);
            // Closing writes the graph settings even though the graph page was never shown.
            viewer.close();
        }
        QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("t.dbg"))));
    }

    void printingRendersTheChartToAPdfPrinter()
    {
        testing::writeTimedTable(path_, kFiveRows);
        GraphSettings s;
        s.series[0] = {QStringLiteral("Q"), QStringLiteral("Průtok"), true, true, 255, 1, true};
        s.save(dir_->filePath(QStringLiteral("t.dbg")));
        TDDatabaze viewer(settings_);
        viewer.openFile(path_);
        // Draws without showing the graph tab, so printChart has a chart to render.
        viewer.drawGraph();
        const QString pdf = dir_->filePath(QStringLiteral("chart.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Landscape);
        QVERIFY(viewer.printChart(printer));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The output is checked only as a PDF of some size.
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.size() > 1000);
    }

    void openingAMissingTableShowsTheErrorAndKeepsNameDat()
    {
        settings_.Databaze.NameDat = QStringLiteral("/previous.dbf");
        // A missing table gives nullptr and one message, and NameDat keeps the previous name.
        QCOMPARE(TDDatabaze::openViewer(settings_, dir_->filePath(QStringLiteral("missing.dbf"))), nullptr);
        QCOMPARE(prompter_.messages.size(), 1);
        QCOMPARE(settings_.Databaze.NameDat, QStringLiteral("/previous.dbf"));
        // No file name from the script means the open dialog was cancelled, so nullptr is
        // returned.
        QCOMPARE(TDDatabaze::openFromMenu(settings_), nullptr);   // the open dialog was cancelled

        testing::writeTimedTable(path_, kFiveRows);
        prompter_.fileNames = {path_};
        QPointer<TDDatabaze> viewer = TDDatabaze::openFromMenu(settings_);
        QVERIFY(viewer);
        // A table opened from the menu becomes NameDat, and the viewer becomes lastOpened.
        QCOMPARE(settings_.Databaze.NameDat, path_);
        QCOMPARE(TDDatabaze::lastOpened(), viewer.data());
        viewer->close();
        // A viewer opened from the menu is deleted once closed and its deferred delete is
        // delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(viewer.isNull());
    }

private:
    // Holds the million-row table for the whole case, deleted with the test object.
    QTemporaryDir big_;
    QString bigPath_;
    std::unique_ptr<QTemporaryDir> dir_;   // a new folder for every test
    QString path_;
    Settings settings_;
    // Supplies answers and file names and records the questions and messages shown.
    ScriptedPrompter prompter_;
};

QTEST_MAIN(TestTDDatabaze)
#include "tst_tddatabaze.moc"
