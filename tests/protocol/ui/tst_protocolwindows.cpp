/*
 * Opens protocol windows on copies of fixture .dat/.pat pairs. It checks the tabs per medium, cell
 * editing and colouring, min/max heads, deletion, conclusion and header fields, CSV export,
 * calibrator commands sent when a point is chosen, and the measurement window with its variable
 * selector. Each test works on copies in a QTemporaryDir and reads the .dat back through DatFile
 * to see what the window stored. init resets the shared prompter and Settings, and cleanup deletes
 * any window still returned by TDProtokol::current(), so tests don't see each other's windows.
 * Calibrator tests register a named virtual transport, open CalibratorLink instance 1 on it, and
 * close and unregister it at the end.
 */
#include "base/Folders.h"
#include "support/ProtocolFixtures.h"
#include "base/Settings.h"
#include "protocol/ProtocolHistory.h"
#include "link/CalibratorLink.h"
#include "protocol/DatFile.h"
#include "protocol/ProtocolDevice.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolPrint.h"
#include "device/ui/TFSelector2.h"
#include "protocol/ui/TDProtMer.h"
#include "protocol/ui/TDProtokol.h"
#include "protocol/ui/TDSumy.h"
#include "sim/VirtualCalibrator.h"
#include "sim/VirtualDevice.h"
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>

using namespace elvor;

namespace {

// Tab captions of the "PC" tab widget, in display order.
QStringList tabCaptions(const TDProtokol *w)
{
    auto *tabs = child<QTabWidget>(w, "PC");
    QStringList l;
    for (int i = 0; i < tabs->count(); ++i)
        l << tabs->tabText(i);
    return l;
}

// Finds the first cell, scanning row by row, whose Qt::UserRole data equals the .dat key. Returns
// nullptr when no cell carries it, so callers check the result before use.
QTableWidgetItem *cellOfKey(QTableWidget *grid, const QString &key)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->item(r, c) && grid->item(r, c)->data(Qt::UserRole).toString() == key)
                return grid->item(r, c);
    return nullptr;
}

} // namespace

class TestProtocolWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        beginWindowTest(prompts_);
        // Tests change settings, so each test starts again from defaults.
        settings_ = Settings();
    }
    void cleanup()
    {
        // Deleting the window that is still open keeps it from being found by
        // TDProtokol::current() in the next test.
        if (TDProtokol::current())
            delete TDProtokol::current();
        endWindowTest();
    }
    void sumsPointSetsTheCalibrators_data();
    void sumsPointSetsTheCalibrators();
    void button1ExportsTheFirstTable_data();
    void button1ExportsTheFirstTable();
    void variableChosenInTheSelector_data();
    void variableChosenInTheSelector();
    void tabsPerMedium_data();
    void tabsPerMedium();
    void missingFileOpensNothing();
    void editSavesAndRecolours();
    void minMaxSwitchesTheHeads();
    void deleteAsksAndKeepsOtherCircuits();
    void conclusionLoadsFromATextFile();
    void headerFieldsSaveAndRememberEntries();
    void measurementWindowReadsInsertsAndSavesOutputs();

private:
    ScriptedPrompter prompts_;
    Settings settings_;
};

void TestProtocolWindows::tabsPerMedium_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("tabs");

    QTest::newRow("steam") << "para"
                           << QStringList{"Hlavička", "p1_1", "p2_1", "Průtok_1", "Sumy 1", "Výstupy", "Závěr", "Poznamka", "Protokol 1"};
    QTest::newRow("water") << "voda" << QStringList{"Hlavička", "Průtok_1", "Voda 1", "Sumy 1", "Výstupy", "Závěr", "Poznamka", "Protokol 1"};
    QTest::newRow("gas") << "plyn" << QStringList{"Hlavička", "p1_1", "Průtok_1", "Sumy 1", "Výstupy", "Závěr", "Poznamka", "Protokol 1"};
    // Cascade has two circuits, so circuit 2's tabs and a second protocol tab follow circuit 1's.
    QTest::newRow("cascade") << "kaskada"
                             << QStringList{"Hlavička", "p1_1", "Průtok_1", "Kond_1", "Průt. kond.1", "Sumy 1", "Průtok_2", "Voda 2",
                                            "Sumy 2", "Výstupy", "Závěr", "Poznamka", "Protokol 1", "Protokol 2"};
}

void TestProtocolWindows::tabsPerMedium()
{
    QFETCH(QString, base);
    QFETCH(QStringList, tabs);
    QTemporaryDir dir;
    SimLink sim;
    // copyProtocolPair copies the named .dat/.pat pair into the folder and returns the .dat path.
    TDProtokol *w = TDProtokol::openFile(copyProtocolPair(dir, qPrintable(base)), settings_, sim.commands, nullptr);
    QVERIFY(w);
    QCOMPARE(tabCaptions(w), tabs);
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("Protokol   Typ: ")));
    auto *header = child<QTableWidget>(w, "SGHlavicka");
    QCOMPARE(header->item(1, 0)->text(), QStringLiteral("Výrobní číslo : "));
    QVERIFY(header->item(1, 1)->font().bold());
    // A valid pair opens without any message.
    QVERIFY(prompts_.messages.isEmpty());
}

void TestProtocolWindows::missingFileOpensNothing()
{
    QTemporaryDir dir;
    SimLink sim;
    // The queued name answers the open dialog with a file that doesn't exist.
    prompts_.fileNames << dir.filePath(QStringLiteral("chybi.dat"));
    QVERIFY(!TDProtokol::openFromMenu(settings_, sim.commands, nullptr));
    QCOMPARE(prompts_.messages.size(), 1);
    QVERIFY(prompts_.messages.first().contains(QStringLiteral("nebyl nalezen")));
    QVERIFY(!TDProtokol::current());
}

void TestProtocolWindows::editSavesAndRecolours()
{
    QTemporaryDir dir;
    SimLink sim;
    const QString dat = copyProtocolPair(dir, "para");
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    QTableWidget *grid = w->tableGrid(QStringLiteral("TSTlak1_1"));
    QVERIFY(grid);
    QTableWidgetItem *t2 = cellOfKey(grid, QStringLiteral("t2"));
    QVERIFY(t2);
    // Red marks a value outside its tolerance.
    QCOMPARE(t2->foreground().color(), QColor(Qt::red));   // 200.45 for 200 +- 0.3
    t2->setText(QStringLiteral("200,1"));
    // The edit marks the window unsaved at once. The write happens only once events are processed.
    QVERIFY(w->unsaved());
    QCoreApplication::processEvents();
    QVERIFY(!w->unsaved());
    // The text is stored exactly as typed, decimal comma included.
    QCOMPARE(DatFile::open(dat).text(QStringLiteral("Mer1"), QStringLiteral("t2")), QStringLiteral("200,1"));
    grid = w->tableGrid(QStringLiteral("TSTlak1_1"));
    // 200,1 lies within 200 ± 0.3, so after saving the cell is drawn black.
    QCOMPARE(cellOfKey(grid, QStringLiteral("t2"))->foreground().color(), QColor(Qt::black));
    // Emptying the cell removes the key.
    cellOfKey(grid, QStringLiteral("t2"))->setText(QString());
    QCoreApplication::processEvents();
    QVERIFY(!DatFile::open(dat).has(QStringLiteral("Mer1"), QStringLiteral("t2")));
}

void TestProtocolWindows::minMaxSwitchesTheHeads()
{
    QTemporaryDir dir;
    SimLink sim;
    TDProtokol *w = TDProtokol::openFile(copyProtocolPair(dir, "para"), settings_, sim.commands, nullptr);
    QVERIFY(w);
    // Collects the text of every cell of the pressure table, heads included, so the test can look
    // for a head without knowing its position.
    auto heads = [w] {
        QStringList l;
        QTableWidget *g = w->tableGrid(QStringLiteral("TSTlak1_1"));
        for (int r = 0; r < g->rowCount(); ++r)
            for (int c = 0; c < g->columnCount(); ++c)
                if (g->item(r, c))
                    l << g->item(r, c)->text();
        return l;
    };
    QVERIFY(heads().contains(QStringLiteral("chyba [%]")));
    // Ticking CBMAX replaces the error head "chyba [%]" with "max".
    child<QCheckBox>(w, "CBMAX")->setChecked(true);
    QVERIFY(heads().contains(QStringLiteral("max")));
    QVERIFY(!heads().contains(QStringLiteral("chyba [%]")));
}

void TestProtocolWindows::deleteAsksAndKeepsOtherCircuits()
{
    QTemporaryDir dir;
    SimLink sim;
    const QString dat = copyProtocolPair(dir, "kaskada");
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    clickButton(w, "BSmazatZmerene1");   // answered No
    // The first click met an empty answer queue, which the comment above records as No. The data
    // must still be there.
    QCOMPARE(prompts_.questions.value(0), QStringLiteral("Opravdu chcete smazat všechny naměřené hodnoty 1.okruhu ? "));
    QVERIFY(DatFile::open(dat).has(QStringLiteral("Mer1"), QStringLiteral("t1")));
    prompts_.answers << Prompter::Answer::Yes;
    clickButton(w, "BSmazatZmerene1");
    const DatFile after = DatFile::open(dat);
    QVERIFY(after.keys(QStringLiteral("Mer1")).isEmpty());
    // Deleting circuit 1's measured values leaves circuit 2's current output in Iout untouched.
    QCOMPARE(after.text(QStringLiteral("Iout"), QStringLiteral("Mer2_1")), QStringLiteral("3.98"));
    prompts_.answers << Prompter::Answer::Yes;
    clickButton(w, "BSmazatIout");
    QVERIFY(DatFile::open(dat).keys(QStringLiteral("Iout")).isEmpty());
    // After the Iout keys are deleted, the output grid keeps its 4 rows.
    QCOMPARE(child<QTableWidget>(w, "SGIout")->rowCount(), 4);
}

void TestProtocolWindows::conclusionLoadsFromATextFile()
{
    QTemporaryDir dir;
    SimLink sim;
    const QString dat = copyProtocolPair(dir, "voda");
    const QString text = dir.filePath(QStringLiteral("zaver.txt"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // UTF-8 bytes with CR LF line ends. readConclusion returns the two lines without line
        // ends.
        f.write("První řádek\r\nDruhý řádek\r\n");
    }
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    prompts_.fileNames << text;
    clickButton(w, "NacistZaver");
    QCOMPARE(child<QTableWidget>(w, "SGZaver")->rowCount(), 2);
    QCOMPARE(readConclusion(DatFile::open(dat)), (QStringList{QStringLiteral("První řádek"), QStringLiteral("Druhý řádek")}));
    // The chosen conclusion file is remembered in the settings.
    QCOMPARE(settings_.ProtCSV.ZaverText, text);
    clickButton(w, "Smazat1");
    QVERIFY(readConclusion(DatFile::open(dat)).isEmpty());
}

void TestProtocolWindows::headerFieldsSaveAndRememberEntries()
{
    QTemporaryDir dir;
    // Points the application and document folders into the temporary folder, so the history file
    // is created there. They are reset at the end so later tests don't use a deleted folder.
    setFolderRoots(dir.filePath(QStringLiteral("app")), dir.filePath(QStringLiteral("docs")));
    EnsureFolders();
    SimLink sim;
    const QString dat = copyProtocolPair(dir, "kaskada");
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    auto *customer = child<QComboBox>(w, "CBZakaznik2");
    QCOMPARE(customer->currentText(), QStringLiteral("Chemické závody a.s."));
    // The backslash is stored verbatim, both in the .dat and in the customer history.
    customer->lineEdit()->setText(QStringLiteral("Teplárna Jih\\Dlouhá 3"));
    QVERIFY(w->unsaved());
    // Header fields are saved when editing finishes, not on every keystroke.
    Q_EMIT customer->lineEdit()->editingFinished();
    QVERIFY(!w->unsaved());
    QCOMPARE(DatFile::open(dat).text(QStringLiteral("Protokol2"), QStringLiteral("Zakaznik")), QStringLiteral("Teplárna Jih\\Dlouhá 3"));
    // Circuit 1 keeps its own header.
    QCOMPARE(DatFile::open(dat).text(QStringLiteral("Protokol1"), QStringLiteral("Zakaznik")), QStringLiteral("Chemické závody a.s."));
    QCOMPARE(readHistory(historyPath(HistoryKind::Customers)), QStringList{QStringLiteral("Teplárna Jih\\Dlouhá 3")});
    auto *mid = child<QCheckBox>(w, "CBNasledneMID1");
    // The checkbox saves its flag at once, under circuit 1's section.
    mid->click();
    QVERIFY(DatFile::open(dat).flag(QStringLiteral("Protokol1"), QStringLiteral("MIDnasledne"), false));
    setFolderRoots(QString(), QString());
}

void TestProtocolWindows::measurementWindowReadsInsertsAndSavesOutputs()
{
    QTemporaryDir dir;
    SimLink sim;
    // A simulated device at address 0 answers the measurement window's reads.
    sim.bus->addDevice(std::make_shared<sim::VirtualDevice>(0, sim::Profile::Elvor29, QDateTime(QDate(2025, 3, 10), QTime(12, 7))));
    sim.open();
    // Calibrator 1 on its virtual port, enabled in the settings.
    auto calibrator = std::make_shared<sim::VirtualCalibrator>(1);
    registerTransport(QStringLiteral("WINCAL1"), [calibrator] { return std::make_unique<sim::CalibratorTransport>(calibrator); });
    CalibratorLink::instance(1).open(QStringLiteral("WINCAL1"), CalibratorLink::DefaultSpeedIndex);
    // Calibrator 1 is used only when enabled in the settings.
    settings_.Meatest1.Enabled = true;
    settings_.MPol.CeleTeploty = true;

    const QString dat = copyProtocolPair(dir, "para");
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    // The read data can't be saved until a measurement window exists.
    QVERIFY(!child<QPushButton>(w, "UlozitNactenaData")->isEnabled());
    QVERIFY(w->openMeasurement());
    TDProtMer *m = w->measurementWindow();
    QVERIFY(m);
    QVERIFY(child<QPushButton>(w, "UlozitNactenaData")->isEnabled());
    QCOMPARE(m->windowTitle(), QStringLiteral("Protokol - měření : 1. okruh, Měření č.: 1"));

    // A click on a measured cell of point 3 prepares it: calibrator 1 gets its set temperature.
    QTableWidget *grid = w->tableGrid(QStringLiteral("TSTlak1_1"));
    // Emitted directly, as a click on the P3 cell of point 3 would.
    Q_EMIT grid->itemClicked(cellOfKey(grid, QStringLiteral("P3")));
    QCOMPARE(m->windowTitle(), QStringLiteral("Protokol - měření : 1. okruh, Měření č.: 3"));
    QCOMPARE(calibrator->commands().last(), QByteArray("A250"));
    auto *rows = child<QTableWidget>(m, "SG");
    QCOMPARE(rows->rowCount(), 4);

    // Saving writes the values read for the current point into Mer1 and shows them in the point's
    // cells.
    clickButton(w, "UlozitNactenaData");
    QCoreApplication::processEvents();
    const DatFile after = DatFile::open(dat);
    QVERIFY(after.has(QStringLiteral("Mer1"), QStringLiteral("t3")));
    QVERIFY(after.has(QStringLiteral("Mer1"), QStringLiteral("P3")));
    QVERIFY(cellOfKey(w->tableGrid(QStringLiteral("TSTlak1_1")), QStringLiteral("t3"))->text().size() > 0);

    // Current outputs: two saves append two points.
    auto *outs = child<QTableWidget>(m, "SGIoutM");
    // Row 1 of the output grid: column 3 holds the set value and column 4 the measured one.
    outs->item(1, 3)->setText(QStringLiteral("4"));
    outs->item(1, 4)->setText(QStringLiteral("4.01"));
    clickButton(w, "UlozitProudoveVystupy");
    clickButton(w, "UlozitProudoveVystupy");
    QCoreApplication::processEvents();
    // Each save appends a point, so two saves leave a count of 2 for circuit 2 and show 2 in
    // column 2.
    QCOMPARE(DatFile::open(dat).integer(QStringLiteral("PromIout"), QStringLiteral("PocetIout2"), 0), 2);
    QCOMPARE(outs->item(1, 2)->text(), QStringLiteral("2"));

    // Automatic reading: counts down 3, 2 and reads at 1.
    m->setAutomatic(true);
    QCOMPARE(m->countdown(), 3);
    m->tick();
    QCOMPARE(m->countdown(), 2);
    m->tick();
    // The reading happened on the second tick, and the countdown starts again at 3.
    QCOMPARE(m->countdown(), 3);
    m->setAutomatic(false);

    // Closed and unregistered so a later test can register its own transport.
    CalibratorLink::instance(1).close();
    unregisterTransport(QStringLiteral("WINCAL1"));
}

void TestProtocolWindows::sumsPointSetsTheCalibrators_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("sent");   // the last command calibrator 1 got; empty: none
    QTest::newRow("steam series: medium temperature") << "para" << true << "A200";
    QTest::newRow("water series: supply temperature") << "voda" << true << "A90";
    QTest::newRow("calibrator not enabled") << "para" << false << "";
}

void TestProtocolWindows::sumsPointSetsTheCalibrators()
{
    QFETCH(QString, base);
    QFETCH(bool, enabled);
    QFETCH(QString, sent);
    QTemporaryDir dir;
    SimLink sim;
    sim.bus->addDevice(std::make_shared<sim::VirtualDevice>(0, sim::Profile::Elvor29, QDateTime(QDate(2025, 3, 10), QTime(12, 7))));
    sim.open();
    auto calibrator = std::make_shared<sim::VirtualCalibrator>(1);
    registerTransport(QStringLiteral("SUMCAL1"), [calibrator] { return std::make_unique<sim::CalibratorTransport>(calibrator); });
    CalibratorLink::instance(1).open(QStringLiteral("SUMCAL1"), CalibratorLink::DefaultSpeedIndex);
    settings_.Meatest1.Enabled = enabled;
    settings_.VypSumy.PathSum = dir.path();
    settings_.VypSumy.StartSec = false;
    // The fixture's base name picks the series. The calibrator temperature comes from that series'
    // sums point.
    const QString dat = copyProtocolPair(dir, base.toLatin1().constData());
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    // Mensum1 opens the sums window alongside the protocol.
    clickButton(w, "Mensum1");
    QVERIFY(TDSumy::instance() && TDSumy::instance()->isVisible());
    QTableWidget *grid = w->tableGrid(QStringLiteral("TSSumy1"));
    QTableWidgetItem *cell = cellOfKey(grid, QStringLiteral("M301"));
    QVERIFY(cell);
    // Choosing sum point M301 prepares it. With calibrator 1 disabled, nothing is sent.
    Q_EMIT grid->itemClicked(cell);
    QCOMPARE(calibrator->commands().isEmpty() ? QString() : QString::fromLatin1(calibrator->commands().last()), sent);
    // A Yes is queued so deleting the sums window isn't held up by its close question.
    prompts_.answers = {Prompter::Answer::Yes};
    delete TDSumy::instance();
    CalibratorLink::instance(1).close();
    unregisterTransport(QStringLiteral("SUMCAL1"));
}

void TestProtocolWindows::button1ExportsTheFirstTable_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("chosen");   // the dialog's answer; empty: cancelled
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("saved") << "para" << "tabulka.csv" << true << true;
    QTest::newRow("cancelled") << "para" << "" << false << true;
    QTest::newRow("water protocol has no p1_1") << "voda" << "tabulka.csv" << false << false;
}

void TestProtocolWindows::button1ExportsTheFirstTable()
{
    QFETCH(QString, base);
    QFETCH(QString, chosen);
    QFETCH(bool, written);
    QFETCH(bool, dialog);
    QTemporaryDir dir;
    // The default export path is built under the document root, here docs/ELVOR/SGP1.csv.
    setFolderRoots(dir.filePath(QStringLiteral("app")), dir.filePath(QStringLiteral("docs")));
    SimLink sim;
    const QString dat = copyProtocolPair(dir, base.toLatin1().constData());
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    prompts_.messages.clear();
    const QString target = chosen.isEmpty() ? QString() : dir.filePath(chosen);
    // An empty name answers the save dialog as cancelled.
    prompts_.fileNames << target;
    clickButton(w, "Button1");
    // Reset right after the click, before any QCOMPARE that could return early and leave the roots
    // pointing at the temporary folder.
    setFolderRoots(QString(), QString());
    QCOMPARE(prompts_.savePaths.size(), dialog ? 1 : 0);
    if (dialog)
        QCOMPARE(prompts_.savePaths.first(), dir.filePath(QStringLiteral("docs")) + QStringLiteral("/ELVOR/SGP1.csv"));
    // Only the water protocol, which has no p1_1 table, shows a message, and it opens no dialog.
    QCOMPARE(prompts_.messages.size(), dialog ? 0 : 1);
    QCOMPARE(!target.isEmpty() && QFile::exists(target), written);
    if (!written)
        return;
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const ProtocolDocument doc = ProtocolDocument::open(QFileInfo(dat).path() + QLatin1Char('/') + base + QStringLiteral(".pat"));
    // The file must hold firstTableCsv's lines for the same .pat joined with CR LF, including a
    // final CR LF.
    QCOMPARE(text, firstTableCsv(doc, CheckMode::Normal, settings_.MPol.PlusDesetineMistaNaProtokol).join(QStringLiteral("\r\n"))
                       + QStringLiteral("\r\n"));
}

void TestProtocolWindows::variableChosenInTheSelector_data()
{
    QTest::addColumn<QString>("choose");     // the name ticked; empty: none ticked
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("expected");   // the variable of the temperature row afterwards
    QTest::newRow("another variable") << QStringLiteral("T2 [°C]") << true << false << QStringLiteral("T2 [°C]");
    QTest::newRow("none") << QString() << true << false << QString();
    QTest::newRow("cancelled") << QStringLiteral("T2 [°C]") << false << false << QStringLiteral("T1 [°C]");
    QTest::newRow("not while reading automatically") << QStringLiteral("T2 [°C]") << true << true << QStringLiteral("T1 [°C]");
}

void TestProtocolWindows::variableChosenInTheSelector()
{
    QFETCH(QString, choose);
    QFETCH(bool, accept);
    QFETCH(bool, automatic);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    SimLink sim;
    sim.bus->addDevice(std::make_shared<sim::VirtualDevice>(0, sim::Profile::Elvor29, QDateTime(QDate(2025, 3, 10), QTime(12, 7))));
    sim.open();
    const QString dat = copyProtocolPair(dir, "para");
    TDProtokol *w = TDProtokol::openFile(dat, settings_, sim.commands, nullptr);
    QVERIFY(w);
    QVERIFY(w->openMeasurement());
    TDProtMer *m = w->measurementWindow();
    // Row 1 of point 1 is the temperature t1, assigned T1 in the file.
    QCOMPARE(m->logic().rows().at(1).key(), QStringLiteral("t1"));
    QCOMPARE(m->logic().rows().at(1).variable, QStringLiteral("T1 [°C]"));
    DeviceMeasurementSource lookup(sim.commands);
    // -1 means "tick nothing". -2 marks a name missing from the device catalogue, which fails the
    // test.
    const int entry = choose.isEmpty() ? -1 : lookup.catalogue().indexOfName(choose).value_or(-2);
    QVERIFY(entry != -2);
    m->setAutomatic(automatic);
    bool shown = false;
    if (!automatic)
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TFSelector2 *>(QApplication::activeModalWidget());
            // If no selector is up, the lambda leaves shown false and the check after the click
            // fails.
            if (!dialog)
                return;
            shown = true;
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Výběr položek"));
            // Clearing every tick first leaves at most the chosen entry ticked.
            clickButton(dialog, "BZrusVse");
            if (entry >= 0)
                dialog->toggleEntry(entry);
            // Rejecting must leave the row's variable as it was.
            accept ? dialog->accept() : dialog->reject();
        });
    // A click into the variable column opens the selector.
    Q_EMIT child<QTableWidget>(m, "SG")->cellClicked(1, 3);
    // Turned off only after the click, so the "automatic" row tests that the click opens no
    // selector during automatic reading.
    m->setAutomatic(false);
    QCOMPARE(shown, !automatic);
    QCOMPARE(m->logic().rows().at(1).variable == QLatin1String("???") ? QString() : m->logic().rows().at(1).variable, expected);
    QCOMPARE(child<QTableWidget>(m, "SG")->item(1, 3)->text(), expected.isEmpty() ? QStringLiteral("nic") : expected);
    const QString stored = DatFile::open(dat).text(QStringLiteral("Promenne1"), QStringLiteral("Prom1"));
    QCOMPARE(stored == QLatin1String("???") ? QString() : stored, expected);
}

QTEST_MAIN(TestProtocolWindows)
#include "tst_protocolwindows.moc"
