/*
 * Checks the board-test window TFBoardTest against a simulated link with one device. Each takeRow
 * reads the device, appends a row to a DBF table on disk and to the SGData grid, and colours a
 * status strip. One case runs for both table kinds and compares the grid with the file. The other
 * injects bus silence and expects a red strip, a stopped timer, one message and no row.
 */
#include "archive/ui/TFBoardTest.h"

#include "archive/dbf/DbfTable.h"
#include "sim/FaultPlan.h"
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestTFBoardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { beginWindowTest(prompter_); }
    void cleanup() { endWindowTest(); }

    void rowsAsTheTablesHoldThem_data()
    {
        QTest::addColumn<bool>("one");
        QTest::newRow("three tables") << false;
        QTest::newRow("one described table") << true;
    }
    void rowsAsTheTablesHoldThem()
    {
        QFETCH(bool, one);
        SimLink s;
        // The device at address 0 is added before the link is opened.
        s.bus->addDevice(0);
        s.open();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deska.dbf"));
        TFBoardTest w(one ? TFBoardTest::Kind::OneTable : TFBoardTest::Kind::ThreeTables, s.commands);
        w.openTable(path);
        if (one)
            child<QLineEdit>(&w, "EPopis")->setText(QStringLiteral("kus 12"));
        QVERIFY(w.takeRow());
        QVERIFY(w.takeRow());
        QCOMPARE(w.stripColour(), QStringLiteral("olive"));
        const auto *grid = child<QTableWidget>(&w, "SGData");
        QCOMPARE(grid->rowCount(), 2);
        // Reopening the file separately shows the rows were really written, not only shown.
        DbfTable t;
        t.open(path, DbfTable::OpenMode::ReadOnly);
        QCOMPARE(t.rowCount(), 2);
        t.goToRow(1);
        // The time column of the grid is the time stored in the row.
        const int timeColumn = one ? 1 : 0;
        // Both sides are trimmed because DBF text fields are padded to their width.
        QCOMPARE(grid->item(1, timeColumn)->text().trimmed(), t.asString(t.fieldIndex(QStringLiteral("ELVOR"))).trimmed());
        if (one)
            QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("kus 12"));
        // No prompter message means neither read reported an error.
        QVERIFY(prompter_.messages.isEmpty());
    }

    void failedReadPaintsTheStripRedAndStopsTheTimer()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        QTemporaryDir dir;
        TFBoardTest w(TFBoardTest::Kind::OneTable, s.commands);
        w.openTable(dir.filePath(QStringLiteral("t.dbf")));
        w.toggleTimer(1000);
        QVERIFY(w.timerRunning());
        // Silence makes the device stop answering, so the next read fails.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence")));
        QVERIFY(!w.takeRow());
        QCOMPARE(w.stripColour(), QStringLiteral("red"));
        QVERIFY(!w.timerRunning());
        QCOMPARE(prompter_.messages.size(), 1);
        QCOMPARE(child<QTableWidget>(&w, "SGData")->rowCount(), 0);
    }

private:
    ScriptedPrompter prompter_;
};

QTEST_MAIN(TestTFBoardTest)
#include "tst_tfboardtest.moc"
