/*
 * Exercises the collection windows through Qt Test: the TSberDat dialog built over a loaded
 * CollectionFixture configuration, the TZatezDoGrafu window sampling a simulated device, and the
 * TFMain99 main window started from a ShellFixture. Each slot builds its own fixture, so windows,
 * files and devices do not carry over between cases. The one object shared by all slots is the
 * ScriptedPrompter, which init() hands to beginWindowTest. Its answers and file names must be
 * queued before the code that asks for them runs. Checks reach widgets through child<> by object
 * name, so renaming a widget's object name breaks the lookup here.
 */
#include "collect/CollectionFixture.h"

#include "app/ui/TFMain99.h"
#include "app/ui/ShellFixture.h"
#include "base/Settings.h"
#include "collect/ui/CollectionController.h"
#include "collect/ui/TSberDat.h"
#include "collect/ui/TZatezDoGrafu.h"
#include "sim/ObjectStore.h"
#include "support/WindowTest.h"
#include "ui/StatusPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace elvor;

class TestCollectWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before every test function and every data row, and cleanup after; the
    // same prompts_ object is handed in each time.
    void init() { beginWindowTest(prompts_); }
    void cleanup() { endWindowTest(); }
    void settingsDialogShowsTheConfiguration();
    void unitSetsThePeriodLimits_data();
    void unitSetsThePeriodLimits();
    void okSavesOnlyWhenTheTableMayBeUsed();
    void loadGraphSamplesUntilTheDeviceFails();
    void loadGraphShowsWrongLengthAndGoesOn();
    void loadGraphKeepsPositionAndStayOnTop();
    void mainWindowSwitchesTheRealCollection();
    void switchThatCannotStartLeavesTheIndicatorOff();
    void firmwareUploadSwitchesCollectionAndGraphOff();
    void withoutACollectionTheSwitchSaysSo();
    void closingTheProgramKeepsTheGraphsPlace();

private:
    // Holds scripted answers and file names and records the messages and questions the windows
    // raise; tests set answers before a dialog asks and read messages and questions after.
    ScriptedPrompter prompts_;
};

void TestCollectWindows::settingsDialogShowsTheConfiguration()
{
    CollectionFixture f;
    // Two items, a period value of 5 and a unit index of 2 are written; the dialog must show both
    // numbers as read, and the grid must list the items in the order they were written.
    f.writeConfig({f.nameOfKind(KindSystem), f.nameOfKind(KindSums)}, 5, 2);
    f.collection.load(f.configPath());
    TSberDat d(f.collection);
    QCOMPARE(child<QLabel>(&d, "LKonfigurace")->text(), QStringLiteral("Konfigurace : sber.iNet"));
    QCOMPARE(child<QLineEdit>(&d, "FNdbf")->text(), f.tablePath());
    QCOMPARE(child<QComboBox>(&d, "CBPerioda")->currentIndex(), 2);
    // The unit text for index 2 carries a leading space, so the comparison includes it.
    QCOMPARE(child<QComboBox>(&d, "CBPerioda")->currentText(), QStringLiteral(" min"));
    QCOMPARE(child<QSpinBox>(&d, "SEPerioda")->value(), 5);
    QCOMPARE(d.gridItems(), (QStringList{f.nameOfKind(KindSystem), f.nameOfKind(KindSums)}));
    QCOMPARE(d.windowTitle(), QStringLiteral("Nastavení parametrů sběru dat"));
}

void TestCollectWindows::unitSetsThePeriodLimits_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("typed");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("value");
    // Index 0 hides the period and resets it to 0; index 3 caps the value, so 45 typed becomes 23;
    // indexes 1 and 2 keep what was typed (45 and 59).
    QTest::newRow("off hides the value") << 0 << 30 << false << 0;
    QTest::newRow("sec") << 1 << 45 << true << 45;
    QTest::newRow("hod moves 45 to 23") << 3 << 45 << true << 23;
    QTest::newRow("min") << 2 << 59 << true << 59;
}

void TestCollectWindows::unitSetsThePeriodLimits()
{
    QFETCH(int, unit);
    QFETCH(int, typed);
    QFETCH(bool, shown);
    QFETCH(int, value);
    CollectionFixture f;
    f.writeConfig({}, 10, 1);
    f.collection.load(f.configPath());
    TSberDat d(f.collection);
    auto *period = child<QSpinBox>(&d, "SEPerioda");
    // The value is typed before the unit changes, so the test checks that switching the unit
    // limits a value already present, as in 45 becoming 23.
    period->setValue(typed);
    child<QComboBox>(&d, "CBPerioda")->setCurrentIndex(unit);
    QCOMPARE(shownInWindow(period), shown);
    QCOMPARE(period->value(), value);
}

void TestCollectWindows::okSavesOnlyWhenTheTableMayBeUsed()
{
    CollectionFixture f;
    f.writeConfig({f.nameOfKind(KindSystem)});
    f.collection.load(f.configPath());
    {
        // Another extension: refused, the dialog stays, nothing written.
        TSberDat d(f.collection);
        // A table name with a different extension must be refused before anything is written.
        child<QLineEdit>(&d, "FNdbf")->setText(f.dir.filePath(QStringLiteral("x.csv")));
        QVERIFY(!d.save());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // One message only, raised by this refusal, because this is the first prompt in this test
        // function.
        QCOMPARE(prompts_.messages.size(), 1);
        QVERIFY(prompts_.messages.at(0).startsWith(QStringLiteral("Neplatná přípona souboru")));
    }
    {
        // A valid save creates the table and the collection takes the new items at once.
        TSberDat d(f.collection);
        d.setGridItems({f.nameOfKind(KindSystem), f.nameOfKind(KindAuxiliary)});
        QVERIFY(d.save());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The new items must reach the live collection and the file on disk in the same save.
        QCOMPARE(f.collection.config().items.size(), 2);
        QCOMPARE(CollectionConfig::read(f.configPath()).items.size(), 2);
        // Starting from the saved file and ticking once proves the table that save created matches
        // the two items; an empty lastError means the tick found no mismatch.
        f.collection.start(f.configPath());
        QVERIFY(f.tick());
        QVERIFY(f.lastError.isEmpty());
        f.collection.stop();
    }
    {
        // Fewer items now: the table's fields differ; No keeps table and configuration.
        TSberDat d(f.collection);
        d.setGridItems({f.nameOfKind(KindSystem)});
        // The answer is queued before save because save asks its question synchronously while it
        // runs.
        prompts_.answers = {Prompter::Answer::No};
        QVERIFY(!d.save());
        QCOMPARE(prompts_.questions.size(), 1);
        // Declining keeps the file as the previous block left it, with two items.
        QCOMPARE(CollectionConfig::read(f.configPath()).items.size(), 2);
    }
}

void TestCollectWindows::loadGraphSamplesUntilTheDeviceFails()
{
    CollectionFixture f;
    // Settings are rooted in the fixture's temporary folder; the trailing slash is part of the
    // path argument.
    Settings settings(f.dir.path() + u'/');
    OpenedWindow<TZatezDoGrafu> w(TZatezDoGrafu::open(settings, f.device.commands(), nullptr));
    // open starts sampling at once, with no separate start call.
    QVERIFY(w->sampling());
    w->sample();
    w->sample();
    // After two samples, indexes 30 and 29 are filled and 28 is still zero, so the series fills
    // from its last slot and each new sample pushes the earlier ones one place down.
    QVERIFY(w->history().series(LoadHistory::Applic)[30] > 0);
    QVERIFY(w->history().series(LoadHistory::Applic)[29] > 0);
    QCOMPARE(w->history().series(LoadHistory::Applic)[28], 0.0);
    QVERIFY(child<QProgressBar>(w.w, "GaugeIdle")->value() > 0);
    const QString shownTime = child<QLabel>(w.w, "LCas")->text();
    QVERIFY(shownTime.contains(QStringLiteral("2025")));
    // The device falls silent: the picture stays, sampling ends.
    f.setFaults("silence");
    // A copy is kept so the history after the failed sample can be compared with the one before
    // it.
    const LoadHistory before = w->history();
    w->sample();
    QVERIFY(!w->sampling());
    QCOMPARE(w->history().series(LoadHistory::Applic), before.series(LoadHistory::Applic));
    QCOMPARE(child<QLabel>(w.w, "LCas")->text(), shownTime);
    // Opened again: a new window from an empty history.
    w->close();
    // Closing clears current(), so the next open builds a new window.
    QVERIFY(!TZatezDoGrafu::current());
    f.setFaults("");
    OpenedWindow<TZatezDoGrafu> again(TZatezDoGrafu::open(settings, f.device.commands(), nullptr));
    QVERIFY(again->sampling());
    // Index 30 is zero again: the history does not survive the closed window.
    QCOMPARE(again->history().series(LoadHistory::Applic)[30], 0.0);
}

void TestCollectWindows::loadGraphShowsWrongLengthAndGoesOn()
{
    CollectionFixture f;
    // Object 26 with subcode 0 now answers 31 bytes, a length the window does not accept.
    f.device.store().define(26, 0).read = [](const auto &) { return QByteArray(31, '\x01'); };
    Settings settings(f.dir.path() + u'/');
    OpenedWindow<TZatezDoGrafu> w(TZatezDoGrafu::open(settings, f.device.commands(), nullptr));
    w->sample();
    // The wrong length shows up only as text in LCas; sampling continues and nothing is stored at
    // index 30.
    QCOMPARE(child<QLabel>(w.w, "LCas")->text(), QStringLiteral("Error linky"));
    QVERIFY(w->sampling());
    QCOMPARE(w->history().series(LoadHistory::Applic)[30], 0.0);
}

void TestCollectWindows::loadGraphKeepsPositionAndStayOnTop()
{
    CollectionFixture f;
    Settings settings(f.dir.path() + u'/');
    // Position and the stay-on-top flag come from settings; pos() is (Left, Top), so 140 and 120
    // give QPoint(140, 120).
    settings.ZatezProc.Top = 120;
    settings.ZatezProc.Left = 140;
    settings.ZatezProc.TopWindows = true;
    OpenedWindow<TZatezDoGrafu> w(TZatezDoGrafu::open(settings, f.device.commands(), nullptr));
    QCOMPARE(w->pos(), QPoint(140, 120));
    QVERIFY(child<QCheckBox>(w.w, "CBTop")->isChecked());
    QCOMPARE(child<QCheckBox>(w.w, "CBTop")->text(), QStringLiteral("Vždy nahoře"));
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // Unchecking CBTop drops the window flag and writes the setting at once, before the window
    // closes.
    child<QCheckBox>(w.w, "CBTop")->setChecked(false);
    QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!settings.ZatezProc.TopWindows);
    w->move(60, 70);
    // Closing writes the moved position back into the same settings object.
    w->close();
    QCOMPARE(settings.ZatezProc.Left, 60);
    QCOMPARE(settings.ZatezProc.Top, 70);
}

void TestCollectWindows::mainWindowSwitchesTheRealCollection()
{
    ShellFixture f;
    f.writeSettings();
    TFMain99 &w = f.start();
    QVERIFY(w.hasMenuHandler(QStringLiteral("NSberDat")));
    QVERIFY(w.hasMenuHandler(QStringLiteral("ZatezGraf")));
    // A configuration chosen through the settings item; its extension becomes .iNet.
    f.prompts.fileNames = {f.home.filePath(QStringLiteral("sber.txt"))};
    // Saves the dialog as soon as it is shown (its loading may turn the event loop before).
    QTimer saver;
    // A zero interval fires the timer from the event loop the dialog runs. The timer finds the
    // visible TSberDat among the top-level widgets, stops itself and saves, so triggerMenu can
    // return.
    saver.setInterval(0);
    QObject::connect(&saver, &QTimer::timeout, [&saver] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TSberDat *>(top); d && d->isVisible()) {
                saver.stop();
                d->save();
            }
    });
    saver.start();
    w.triggerMenu(QStringLiteral("NSberDat"));
    QCOMPARE(f.settings.SberDat.Soubor, f.home.filePath(QStringLiteral("sber.iNet")));
    QVERIFY(QFile::exists(f.settings.SberDat.Soubor));
    CollectionController &c = f.shell->collection();
    QVERIFY(!c.collection().enabled());
    // The same menu action toggles collection, first on and then, further down, off.
    w.triggerMenu(QStringLiteral("ZapnutiSberuDat"));
    QVERIFY(c.collection().enabled());
    QVERIFY(w.collecting());
    // The SigNet panel turns Olive while collecting.
    QCOMPARE(child<StatusPanel>(&w, "SigNet")->colour(), PanelColour::Olive);
    // One collection cycle writes one row to the table.
    c.runCollectionCycle();
    QCOMPARE(c.collection().table().rowCount(), 1);
    w.triggerMenu(QStringLiteral("ZapnutiSberuDat"));
    QVERIFY(!c.collection().enabled());
    // Switching off also closes the table.
    QVERIFY(!c.collection().table().isOpen());
}

void TestCollectWindows::switchThatCannotStartLeavesTheIndicatorOff()
{
    ShellFixture f;
    // Settings point at bad.iNet, whose dbfFile ends in .txt, so every attempt to start collection
    // is refused with the extension message.
    f.writeSettings([&](Settings &s) { s.SberDat.Soubor = f.home.filePath(QStringLiteral("bad.iNet")); });
    CollectionConfig bad;
    bad.dbfFile = f.home.filePath(QStringLiteral("bad.txt"));
    bad.write(f.home.filePath(QStringLiteral("bad.iNet")));
    TFMain99 &w = f.start();
    w.triggerMenu(QStringLiteral("ZapnutiSberuDat"));
    QVERIFY(!w.collecting());
    QVERIFY(!child<QAction>(&w, "ZapnutiSberuDat")->isChecked());
    // A refused start leaves the action unchecked and the panel in its buttonFace colour.
    QCOMPARE(child<StatusPanel>(&w, "SigNet")->colour(), PanelColour::buttonFace());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages.at(0).startsWith(QStringLiteral("Neplatná přípona souboru")));

    // Collection after the start with that configuration: the indicator does not claim it runs.
    f.shell.reset();
    f.writeSettings([&](Settings &s) {
        s.SberDat.Soubor = f.home.filePath(QStringLiteral("bad.iNet"));
        s.SberDat.PoSpusteni = true;
    });
    // Messages are cleared so the count below belongs to the second start only.
    f.prompts.messages.clear();
    TFMain99 &again = f.start();
    QVERIFY(child<QAction>(&again, "SberPoSpusteni")->isChecked());
    QVERIFY(!again.collecting());
    QVERIFY(!child<QAction>(&again, "ZapnutiSberuDat")->isChecked());
    QCOMPARE(f.prompts.messages.size(), 1);
}

// Both collection and the graph window are switched on first, so switching off for a firmware
// upload is seen acting on both.
void TestCollectWindows::firmwareUploadSwitchesCollectionAndGraphOff()
{
    ShellFixture f;
    f.writeSettings();
    TFMain99 &w = f.start();
    w.triggerMenu(QStringLiteral("ZapnutiSberuDat"));
    QVERIFY(f.shell->collection().collection().enabled());
    w.triggerMenu(QStringLiteral("ZatezGraf"));
    QVERIFY(TZatezDoGrafu::current());
    w.switchOffForFirmwareUpload();
    QVERIFY(!f.shell->collection().collection().enabled());
    QVERIFY(!w.collecting());
    // The graph window is removed through deferred deletion, so posted deletes must be flushed
    // before current() can report no window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!TZatezDoGrafu::current());
}

void TestCollectWindows::withoutACollectionTheSwitchSaysSo()
{
    ShellFixture f;
    f.writeSettings();
    TFMain99 &w = f.start();
    // With no collection attached, the switch only shows a message and changes no state.
    w.setDataCollection(nullptr);
    w.triggerMenu(QStringLiteral("ZapnutiSberuDat"));
    QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("Tato funkce zatím není k dispozici.")});
    QVERIFY(!w.collecting());
    QVERIFY(!child<QAction>(&w, "ZapnutiSberuDat")->isChecked());
    QCOMPARE(child<StatusPanel>(&w, "SigNet")->colour(), PanelColour::buttonFace());
    // The tooltip still names the switch even though nothing can run.
    QCOMPARE(child<StatusPanel>(&w, "SigNet")->toolTip(), QStringLiteral("Zapnutí sběru dat"));
}

void TestCollectWindows::closingTheProgramKeepsTheGraphsPlace()
{
    ShellFixture f;
    f.writeSettings();
    TFMain99 &w = f.start();
    w.triggerMenu(QStringLiteral("ZatezGraf"));
    QVERIFY(TZatezDoGrafu::current());
    // The window is moved after opening; closing the main window must close the graph and save
    // this position.
    TZatezDoGrafu::current()->move(210, 220);
    w.close();
    QVERIFY(!TZatezDoGrafu::current());
    // Settings are read back from disk, which shows the position was written to the file and not
    // only kept in memory.
    const Settings saved = f.readSettings();
    QCOMPARE(saved.ZatezProc.Left, 210);
    QCOMPARE(saved.ZatezProc.Top, 220);
}

// QTEST_MAIN creates a QApplication, which the widget-based tests need.
QTEST_MAIN(TestCollectWindows)
#include "tst_collectwindows.moc"
