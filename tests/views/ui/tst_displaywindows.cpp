/*
 * Tests the display-view window on a simulated device. Opening fills the operating and service
 * page grids and the diagnostic message list from device objects. The settings start a one-second
 * timer whose countdown triggers periodic readings, and the buttons clear messages, reread and
 * open the configuration window. Each test builds a DisplayFixture whose window asks a lambda for
 * the PC time, so a test moves that clock by assigning pcNow, and it calls timerTick directly
 * instead of waiting for the timer. sim.log and readSubcodes show what each step read or wrote,
 * and prompts_ collects the messages the window would show.
 */
#include "views/ViewSim.h"
#include "support/WindowTest.h"

#include "base/Prompter.h"
#include "base/Texts.h"
#include "ui/OpenView.h"
#include "sim/content/ViewModel.h"
#include "views/DisplayReading.h"
#include "views/ui/TZDisp.h"
#include "views/ui/TZKonfig.h"
#include "views/ui/ViewGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace elvor;
using elvor::sim::Profile;

// Registers Profile with Qt's metatype system so it can be a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Returns column c of every row, top to bottom; an empty grid gives an empty list, so the result
// compares directly with decoded device lines.
QStringList column(const QTableWidget *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << cellText(grid, r, c);
    return out;
}

// A display window on a virtual device with a PC clock the test moves.
struct DisplayFixture {
    // Declared before window, so it is built first; the window's constructor takes sim.commands.
    ViewSim sim;
    // The time the window reads as the PC clock; its minute decides between a quick and a full
    // periodic reading.
    QDateTime pcNow{QDate(2024, 5, 2), QTime(9, 15, 10)};
    // The lambda returns pcNow at each call, so later assignments to pcNow reach the window.
    TZDisp window;

    // Passing {} for s gives default settings, which leave periodic reading off.
    DisplayFixture(Profile p, const DisplayViewSettings &s)
        : sim(p), window(sim.commands, s, [this] { return pcNow; })
    {
    }
    // Ticks until the countdown starts a reading (at most a period); returns the ticks taken.
    int tickToReading()
    {
        // Reads the count before the loop because each tick lowers it; with period 3 just after a
        // reading this is 3.
        const int ticks = window.countdown().remaining();
        for (int i = 0; i < ticks; ++i)
            window.timerTick();
        return ticks;
    }
};

} // namespace

class TestDisplayWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithPagesAndMessages_data();
    void opensWithPagesAndMessages();
    void periodicReadingFromTheSettings();
    void periodicReadingIsQuickWithinAMinute();
    void secondDuringAnotherTransferDoesNotCount();
    void failedPeriodicReadingShowsRedAndRetries();
    void untickedPeriodicReadingStopsTheTimer();
    void lowerPeriodShortensTheCountdown();
    void clearingEmptiesTheMessages();
    void oneLineModeHidesTheSecondColumn();
    void selectingACellTogglesItsColour();
    void closingHandsBackTheSettings();
    void statusWordOfWrongLengthStopsTheOpening();
    void configurationPages_data();
    void configurationPages();
    void configurationOpensFromTheView();

private:
    // Handed to beginWindowTest in init, so messages and documents the windows show land here
    // instead of on screen.
    ScriptedPrompter prompts_;
};

void TestDisplayWindows::init()
{
    beginWindowTest(prompts_);
}

void TestDisplayWindows::cleanup()
{
    endWindowTest();
}

// Expected row counts of the operating and service grids for each profile.
void TestDisplayWindows::opensWithPagesAndMessages_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("operating");
    QTest::addColumn<int>("service");
    QTest::newRow("elvor29") << Profile::Elvor29 << 8 << 6;
    QTest::newRow("elvor20") << Profile::Elvor20 << 5 << 3;
}

void TestDisplayWindows::opensWithPagesAndMessages()
{
    QFETCH(Profile, profile);
    QFETCH(int, operating);
    QFETCH(int, service);
    DisplayFixture f(profile, {});
    f.window.load();
    QVERIFY(prompts_.messages.isEmpty());
    QCOMPARE(f.window.LDatCas->text(), PkTimeToText(f.sim.clockPk()));
    const TextObject provoz = TextObject::decode(f.sim.store.bytes(XDisplay, OperatingPagesTwoLines), 1250);
    QCOMPARE(f.window.SGProvoz->rowCount(), operating);
    QCOMPARE(f.window.SGServis->rowCount(), service);
    for (int i = 0; i < operating; ++i) {
        QCOMPARE(cellText(f.window.SGProvoz, i, 0), provoz.line(2 * i));
        QCOMPARE(cellText(f.window.SGProvoz, i, 1), provoz.line(2 * i + 1));
    }
    const QStringList messages = TextObject::decode(f.sim.store.bytes(XErrors, 0), 1250).lines();
    QCOMPARE(column(f.window.SGAutoDiag, 0), messages);
    QCOMPARE(f.window.LHPH->text(), QStringLiteral("Počet hlášení : %1").arg(messages.size()));
    // With default settings, loading starts no timer and the period spin box shows 5.
    QVERIFY(!f.window.Timer1->isActive());
    QVERIFY(!f.window.CBPerCist->isChecked());
    QCOMPARE(f.window.SEPerCteni->value(), 5);
    // XErrors is read twice, in this order: the streamed messages first, then the status word.
    QCOMPARE(f.sim.readSubcodes(XErrors), (QList<quint32>{StreamBit | DiagnosticMessagesSubcode, StatusWordSubcode}));
}

void TestDisplayWindows::periodicReadingFromTheSettings()
{
    // Periodic reading on with a period of 3: the timer starts only at load, not at construction,
    // and ticks every 1000 ms with the countdown label at 3.
    DisplayFixture f(Profile::Elvor29, {true, 3, true});
    QVERIFY(!f.window.Timer1->isActive());
    f.window.load();
    QVERIFY(f.window.Timer1->isActive());
    QCOMPARE(f.window.Timer1->interval(), 1000);
    QVERIFY(f.window.CBPerCist->isChecked());
    QCOMPARE(f.window.SEPerCteni->value(), 3);
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("3"));
    QCOMPARE(f.window.panelColor(), TZDisp::WaitingColor);
}

void TestDisplayWindows::periodicReadingIsQuickWithinAMinute()
{
    DisplayFixture f(Profile::Elvor29, {true, 3, true});
    f.window.load();
    // Clears the log after load so that only traffic caused by the ticks counts.
    f.sim.log.clear();
    f.window.timerTick();
    f.window.timerTick();
    // Two ticks bring the countdown from 3 to 1 and read nothing.
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("1"));
    QVERIFY(f.sim.log.isEmpty());
    // Moves pcNow from 9:15:10 to 9:15:13, still the minute of the full reading done by load, so
    // the third tick reads only the one-line pages and the countdown restarts at 3.
    f.pcNow = f.pcNow.addSecs(3);
    f.window.timerTick();
    QCOMPARE(f.sim.readSubcodes(XDisplay),
             (QList<quint32>{StreamBit | OperatingPagesOneLine, StreamBit | ServicePagesOneLine}));
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("3"));
    QCOMPARE(f.window.panelColor(), TZDisp::WaitingColor);
    // Column 0 holds the one-line pages now; the second lines of the last full reading stay.
    const TextObject quick = TextObject::decode(f.sim.store.bytes(XDisplay, OperatingPagesOneLine), 1250);
    QCOMPARE(cellText(f.window.SGProvoz, 0, 0), quick.line(0));
    // A quick reading writes only column 0, so the second lines from load's full reading stay.
    QVERIFY(!cellText(f.window.SGProvoz, 0, 1).isEmpty());

    // The PC clock enters the next minute: the next periodic reading is full.
    f.sim.log.clear();
    // Moves 9:15:13 to 9:16:13, a new minute, so after a full countdown of 3 ticks the reading is
    // two-line.
    f.pcNow = f.pcNow.addSecs(60);
    QCOMPARE(f.tickToReading(), 3);
    QCOMPARE(f.sim.readSubcodes(XDisplay),
             (QList<quint32>{StreamBit | OperatingPagesTwoLines, StreamBit | ServicePagesTwoLines}));
    QVERIFY(prompts_.messages.isEmpty());
}

// A progress window lets the timers through while another window's transfer runs: the view's
// second passes without counting and without a reading that would find the link busy.
void TestDisplayWindows::secondDuringAnotherTransferDoesNotCount()
{
    // A period of 1 means any tick that counted would start a reading at once.
    DisplayFixture f(Profile::Elvor29, {true, 1, true});
    f.window.load();
    // Keeps the original responder so that the wrapper can forward each request to it.
    const auto inner = f.sim.fixture.port->responder;
    const int before = f.window.countdown().remaining();
    int during = -1;
    // Ticks the window in the middle of a transfer and records the countdown seen there.
    f.sim.fixture.port->responder = [&](const QByteArray &request) {
        f.window.timerTick();
        during = f.window.countdown().remaining();
        return inner(request);
    };
    // Starts a transfer outside the window; the tick inside it must leave the countdown unchanged
    // and read nothing.
    f.sim.commands.readBlock(XTime, 0);
    QCOMPARE(during, before);
    QCOMPARE(f.window.panelColor(), TZDisp::WaitingColor);
    QVERIFY(prompts_.messages.isEmpty());
}

void TestDisplayWindows::failedPeriodicReadingShowsRedAndRetries()
{
    DisplayFixture f(Profile::Elvor20, {true, 4, true});
    f.window.load();
    // Makes the periodic reading's request for the time object fail.
    f.sim.failNext(XTime, 0, 3);
    f.tickToReading();
    QCOMPARE(f.window.panelColor(), TZDisp::FailedColor);
    // After a failure the countdown shows 1 instead of the period of 4, so the next tick retries
    // at once and shows no message.
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("1"));
    QVERIFY(prompts_.messages.isEmpty());
    f.sim.log.clear();
    f.window.timerTick();
    QVERIFY(!f.sim.readSubcodes(XDisplay).isEmpty());
    // A successful retry returns the panel to the waiting colour and the countdown to the full
    // period of 4.
    QCOMPARE(f.window.panelColor(), TZDisp::WaitingColor);
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("4"));
}

void TestDisplayWindows::untickedPeriodicReadingStopsTheTimer()
{
    DisplayFixture f(Profile::Elvor29, {true, 2, true});
    f.window.load();
    f.window.CBPerCist->setChecked(false);
    QVERIFY(!f.window.Timer1->isActive());
    f.sim.log.clear();
    // Ticks called directly while unticked still read nothing, so the check stops readings, not
    // only the timer.
    f.window.timerTick();
    f.window.timerTick();
    QVERIFY(f.sim.log.isEmpty());
    f.window.CBPerCist->setChecked(true);
    QVERIFY(f.window.Timer1->isActive());
    // Ticking the box again restarts the countdown from the full period of 2 and stores the choice
    // in the settings.
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("2"));
    QVERIFY(f.window.settings().periodicReading);
}

void TestDisplayWindows::lowerPeriodShortensTheCountdown()
{
    DisplayFixture f(Profile::Elvor29, {true, 10, true});
    f.window.load();
    f.window.timerTick();
    // One tick lowers the countdown from 10 to 9.
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("9"));
    f.window.SEPerCteni->setValue(4);
    // A new period below the remaining count cuts the count to it: 4 is less than 9.
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("4"));
    f.window.SEPerCteni->setValue(30);
    // A larger period leaves the running count at 4 and changes only the stored period.
    QCOMPARE(f.window.PCteni->text(), QStringLiteral("4"));
    QCOMPARE(f.window.settings().period, 30);
}

void TestDisplayWindows::clearingEmptiesTheMessages()
{
    DisplayFixture f(Profile::Elvor29, {});
    f.window.load();
    QVERIFY(f.window.SGAutoDiag->rowCount() > 0);
    f.sim.log.clear();
    f.window.BVynulovat->click();
    // Clearing is one write of one byte to XErrors; the grid and count are emptied locally without
    // a reread.
    QCOMPARE(f.sim.log.size(), 1);
    QVERIFY(f.sim.log[0].write);
    QCOMPARE(f.sim.log[0].code, quint8(XErrors));
    QCOMPARE(f.sim.log[0].data.size(), 1);
    QCOMPARE(f.window.SGAutoDiag->rowCount(), 0);
    QCOMPARE(f.window.LHPH->text(), QStringLiteral("Počet hlášení : 0"));
    // The device counts the clearing in its status word; a failed input raises its message again.
    f.sim.clock.advance(2);
    f.window.BPrecist->click();
    QCOMPARE(column(f.window.SGAutoDiag, 0), TextObject::decode(f.sim.store.bytes(XErrors, 0), 1250).lines());
    QVERIFY(f.window.SGAutoDiag->rowCount() > 0);
}

void TestDisplayWindows::oneLineModeHidesTheSecondColumn()
{
    DisplayFixture f(Profile::Elvor29, {false, 5, false});
    f.window.load();
    f.window.show();
    // Waits for the window to be exposed so the column widths come from the real layout.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    for (QTableWidget *g : {f.window.SGProvoz, f.window.SGServis}) {
        QVERIFY(g->isColumnHidden(1));
        // In one-line mode column 0 fills the grid less 20 pixels; the resize below shows that
        // this is applied again.
        QCOMPARE(g->columnWidth(0), g->width() - 20);
    }
    f.window.resize(f.window.width() + 200, f.window.height());
    QCOMPARE(f.window.SGProvoz->columnWidth(0), f.window.SGProvoz->width() - 20);
    f.window.CBZobrOba->setChecked(true);
    QVERIFY(!f.window.SGProvoz->isColumnHidden(1));
    // Column 1 already holds text when shown, so loading fills the second lines even while they
    // are hidden.
    QVERIFY(!cellText(f.window.SGProvoz, 0, 1).isEmpty());
    QVERIFY(f.window.settings().bothLines);
}

void TestDisplayWindows::selectingACellTogglesItsColour()
{
    DisplayFixture f(Profile::Elvor29, {});
    f.window.load();
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QTableWidget *g = f.window.SGServis;
    // Each click on the same cell switches its foreground between mark and unmark; the same cell
    // of the other grid keeps its colour.
    const QPoint at = g->visualItemRect(g->item(1, 0)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(g->item(1, 0)->foreground().color(), TZDisp::MarkColor);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(g->item(1, 0)->foreground().color(), TZDisp::UnmarkColor);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(g->item(1, 0)->foreground().color(), TZDisp::MarkColor);
    QVERIFY(f.window.SGProvoz->item(1, 0)->foreground().color() != TZDisp::MarkColor);
}

void TestDisplayWindows::closingHandsBackTheSettings()
{
    DisplayFixture f(Profile::Elvor29, {true, 5, true});
    f.window.load();
    f.window.SEPerCteni->setValue(12);
    f.window.CBPerCist->setChecked(false);
    // The spy is attached after the earlier changes, so it counts only what close emits.
    QSignalSpy saved(&f.window, &TZDisp::settingsToSave);
    f.window.CBPerCist->setChecked(true);
    // Closing stops the timer and emits settingsToSave once with the current state: periodic
    // reading on, a period of 12 and both lines.
    f.window.close();
    QVERIFY(!f.window.Timer1->isActive());
    QCOMPARE(saved.size(), 1);
    const auto s = saved[0][0].value<DisplayViewSettings>();
    QVERIFY(s.periodicReading);
    QCOMPARE(s.period, 12);
    QVERIFY(s.bothLines);
}

void TestDisplayWindows::statusWordOfWrongLengthStopsTheOpening()
{
    ViewSim sim(Profile::Elvor29);
    // A two-byte status word has the wrong length, so open returns nothing and shows this single
    // message.
    sim.setBytes(XErrors, StatusWordSubcode, QByteArray(2, '\0'));
    QVERIFY(!TZDisp::open(sim.commands, {}));
    QCOMPARE(prompts_.messages, QStringList{"Nelze načíst stavové slovo"});
}

void TestDisplayWindows::configurationPages_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("pages");
    QTest::newRow("elvor29") << Profile::Elvor29 << 8;
    QTest::newRow("elvor20") << Profile::Elvor20 << 4;
}

void TestDisplayWindows::configurationPages()
{
    QFETCH(Profile, profile);
    QFETCH(int, pages);
    ViewSim sim(profile);
    TZKonfig k(sim.commands);
    k.load();
    QCOMPARE(k.SGKonfig->rowCount(), pages);
    const TextObject text = TextObject::decode(sim.store.bytes(XDisplay, ConfigPagesTwoLines), 1250);
    QCOMPARE(cellText(k.SGKonfig, pages - 1, 0), text.line(2 * pages - 2));
    QCOMPARE(cellText(k.SGKonfig, pages - 1, 1), text.line(2 * pages - 1));
    QCOMPARE(k.LDatCas->text(), PkTimeToText(sim.clockPk()));
    sim.log.clear();
    k.BPrecist->click();
    // Rereading reads the configuration pages once and subcode 0 of the time object once.
    QCOMPARE(sim.readSubcodes(XDisplay), QList<quint32>{StreamBit | ConfigPagesTwoLines});
    QCOMPARE(sim.readSubcodes(XTime), QList<quint32>{0});
    sim.failNext(XDisplay, ConfigPagesTwoLines, 16);
    // A second window, so that the failure set up by failNext hits its first load, which
    // loadReported reports as failed with one message.
    TZKonfig failed(sim.commands);
    QVERIFY(!loadReported(failed));
    QCOMPARE(prompts_.messages.size(), 1);
}

void TestDisplayWindows::configurationOpensFromTheView()
{
    DisplayFixture f(Profile::Elvor20, {});
    f.window.load();
    f.window.BConfig->click();
    // The configuration window is created as a child of the view, so findChild finds it; its 4
    // rows match the Elvor20 row of configurationPages_data.
    auto *k = f.window.findChild<TZKonfig *>();
    QVERIFY(k);
    QVERIFY(k->isVisible());
    QCOMPARE(k->SGKonfig->rowCount(), 4);
    k->close();
}

// Generates main, which creates the application and runs every slot; the .moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestDisplayWindows)
#include "tst_displaywindows.moc"
