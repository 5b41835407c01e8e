/*
 * Tests the full-screen operator panel TDPanel against a simulated device whose clock is stopped
 * at kNow. Each test builds a fresh PanelSim and gets a panel from make, which injects a clock
 * returning now_. Tests move time by assigning now_ and call Timer1Timer themselves instead of
 * waiting for the timer. The keypad handlers are called directly, and results are read from the
 * panel's grids, labels and counters and from the simulated link's request count. init and cleanup
 * wrap each test in beginWindowTest and endWindowTest around a ScriptedPrompter that records
 * message boxes.
 */
#include "support/StoppedClockDevice.h"
#include "support/WindowTest.h"

#include "app/ui/TDPanel.h"
#include "archive/ui/BalanceBarChart.h"
#include "base/CodePage.h"
#include "base/Settings.h"
#include "model/Bytes.h"
#include "sim/FaultPlan.h"
#include "sim/VirtualDevice.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace elvor;
using elvor::sim::Profile;

namespace {

// The device's stopped clock and the panel's injected clock both start at this moment, so the two
// sides agree unless a test moves now_.
const QDateTime kNow(QDate(2024, 3, 14), QTime(10, 37, 12));

struct PanelSim : StoppedClockDevice {
    explicit PanelSim(Profile profile = Profile::Elvor29) : StoppedClockDevice(profile, kNow) {}
};

// A column without a header item compares as an empty string instead of being dereferenced.
QString headerText(const QTableWidget *g, int c)
{
    const QTableWidgetItem *i = g->horizontalHeaderItem(c);
    return i ? i->text() : QString();
}

// Types the password into the panel's password box and confirms it.
void typePassword(TDPanel &panel, const QString &password)
{
    // Clicking BLogo opens the password box, so it must exist when the click returns.
    panel.BLogo->click();
    // The newest box: an earlier one may still wait for its deferred deletion.
    const QList<QDialog *> boxes = panel.findChildren<QDialog *>(QStringLiteral("PanelHeslo"));
    QVERIFY(!boxes.isEmpty());
    QDialog *box = boxes.constLast();
    box->findChild<QLineEdit *>(QStringLiteral("EHeslo"))->setText(password);
    // accept() closes the box as OK would, so the panel compares the typed text with the password
    // setting.
    box->accept();
}

} // namespace

class TestTDPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and resets the prompter session, the settings rooted at /docs/ and the
    // clock, so a test that moves now_ leaves the next one unaffected.
    void init()
    {
        beginWindowTest(prompter_);
        settings_ = Settings(QStringLiteral("/docs/"));
        now_ = kNow;
    }
    void cleanup() { endWindowTest(); }

    void fillsTheScreenWithoutFrame();
    void keypadWalksThePagesAndRefreshReadsTheActiveOne();
    void failedRefreshShowsRedAndTheNextTickRetries();
    void sumsEveryFifthSecond();
    void balanceReloadsAfterFifteenMinutesOnly();
    void singleRecordBalanceTable();
    void balanceChartFollowsTheKeys();
    void diagnosticsClearing();
    void schemaFromPanelIni();
    void passwordOfTheSetting();
    void f1NamesTheDevice();

private:
    // The default ini path does not exist, so the panel starts without a schema file. The clock
    // lambda captures this, so each later change to now_ is what the panel reads at its next tick.
    std::unique_ptr<TDPanel> make(PanelSim &sim, const QString &ini = QStringLiteral("/nonexistent/panel.ini"))
    {
        auto p = std::make_unique<TDPanel>(settings_, sim.link.commands, ini);
        p->setClock([this] { return now_; });
        return p;
    }

    ScriptedPrompter prompter_;
    Settings settings_;
    QDateTime now_;
};

void TestTDPanel::fillsTheScreenWithoutFrame()
{
    PanelSim sim;
    auto panel = make(sim);
    panel->show();
    panel->Timer1->stop();   // the test drives the refresh itself
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(panel->windowState() & Qt::WindowFullScreen);
    const QRect screen = panel->screen()->geometry();
    // The widget must cover the whole screen geometry.
    QCOMPARE(panel->geometry(), screen);
    QCOMPARE(panel->frameGeometry(), panel->geometry());   // nothing of a frame around it
    QCOMPARE(panel->PageControl1->count(), PanelPageCount);
    // The tab text must match exactly, trailing spaces included.
    QCOMPARE(panel->PageControl1->tabText(PanelDiagnostics), QStringLiteral("Diagnostika     "));
}

void TestTDPanel::keypadWalksThePagesAndRefreshReadsTheActiveOne()
{
    PanelSim sim;
    auto panel = make(sim);
    QCOMPARE(panel->PageControl1->currentIndex(), int(PanelUser));
    // One tick reads only the active page: the user grid fills its six rows, while the operating
    // grid stays empty until that page is active at a later tick.
    panel->Timer1Timer();
    QCOMPARE(panel->linkState(), TDPanel::Link::Ok);
    QVERIFY(!panel->LDatCas->text().isEmpty());
    QCOMPARE(panel->SGUzivatel->rowCount(), 6);   // the device's menu 1 has six entries
    QVERIFY(panel->SGProvoz->rowCount() == 0);    // pages not shown are not read

    // Left from the user page gives the schema page, where the up key is hidden; two steps right
    // from there reach the operating page, where it shows again.
    panel->BLevaClick();
    QCOMPARE(panel->PageControl1->currentIndex(), int(PanelSchema));
    QVERIFY(panel->BNahoru->isHidden());
    panel->BPravaClick();
    panel->BPravaClick();
    QCOMPARE(panel->PageControl1->currentIndex(), int(PanelOperating));
    QVERIFY(!panel->BNahoru->isHidden());
    panel->Timer1Timer();
    QVERIFY(panel->SGProvoz->rowCount() > 0);
}

void TestTDPanel::failedRefreshShowsRedAndTheNextTickRetries()
{
    PanelSim sim;
    auto panel = make(sim);
    // With this fault plan the device answers with an error, and the tick must flag the failure
    // and paint Panel2 pure red without opening a message box.
    sim.link.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("device-error:25")));
    panel->Timer1Timer();
    QCOMPARE(panel->linkState(), TDPanel::Link::Failed);
    QVERIFY(panel->refreshFailed());
    QCOMPARE(panel->Panel2->palette().color(QPalette::Window), QColor(255, 0, 0));
    QVERIFY(prompter_.messages.isEmpty());   // no box: the panel keeps running
    // Clearing the faults lets the very next tick succeed, with no separate retry step.
    sim.link.bus->setFaults({});
    panel->Timer1Timer();
    QCOMPARE(panel->linkState(), TDPanel::Link::Ok);
    QVERIFY(!panel->refreshFailed());
}

void TestTDPanel::sumsEveryFifthSecond()
{
    PanelSim sim;
    auto panel = make(sim);
    panel->PageControl1->setCurrentIndex(PanelSums);
    // 10:37:12 is not a multiple of five seconds, so this tick leaves the sums grid empty; the
    // tick at 10:37:15 reads the sums and fills eight rows.
    now_ = QDateTime(kNow.date(), QTime(10, 37, 12));
    panel->Timer1Timer();
    QCOMPARE(panel->SGSumy->rowCount(), 0);
    now_ = QDateTime(kNow.date(), QTime(10, 37, 15));
    panel->Timer1Timer();
    QCOMPARE(panel->SGSumy->rowCount(), 8);
    QVERIFY(panel->SGSumy->item(0, 1) && !panel->SGSumy->item(0, 1)->text().isEmpty());
}

void TestTDPanel::balanceReloadsAfterFifteenMinutesOnly()
{
    PanelSim sim;
    auto panel = make(sim);
    panel->PageControl1->setCurrentIndex(PanelBalance);
    // Making the balance page current loads it once, showing the hour table with 50 rows.
    QCOMPARE(panel->balanceReloads(), 1);
    QCOMPARE(panel->BilancePages->currentIndex(), int(BalanceHours));
    QCOMPARE(panel->balanceGrids[BalanceHours]->rowCount(), 50);
    QCOMPARE(headerText(panel->balanceGrids[BalanceHours], 0), QStringLiteral("OD....... "));
    // The request count is taken here to prove that returning within 14 minutes sends nothing to
    // the device.
    const quint64 requests = sim.link.requests();
    panel->BPravaClick();
    now_ = now_.addSecs(14 * 60);
    panel->BLevaClick();
    QCOMPARE(panel->balanceReloads(), 1);
    QCOMPARE(sim.link.requests(), requests);
    panel->BPravaClick();
    // Two more minutes make 16 since the load, past fifteen, so returning to the page reloads it.
    now_ = now_.addSecs(2 * 60);
    panel->BLevaClick();
    QCOMPARE(panel->balanceReloads(), 2);
    // F1 reloads at once.
    panel->BF1Click();
    QCOMPARE(panel->balanceReloads(), 3);
}

void TestTDPanel::singleRecordBalanceTable()
{
    PanelSim sim;
    QByteArray layout;
    // Six 32-bit values stored as the balance layout under group 7; with this layout the hour
    // table holds a single record.
    for (quint32 v : {6u, 3u, 14u, 40u, 1u, 96u})
        appendU32(layout, v);
    sim.device->store().define(7, BalanceLayoutSubcode).bytes = layout;
    auto panel = make(sim);
    panel->PageControl1->setCurrentIndex(PanelBalance);
    const QTableWidget *g = panel->balanceGrids[BalanceHours];
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(headerText(g, 0), QStringLiteral("Datum a čas"));
    QCOMPARE(headerText(g, 1), QStringLiteral(" "));
    QVERIFY(!g->item(0, 2)->text().isEmpty());
    // Column 1 has a blank header, and its cell carries the record time as a tooltip.
    QCOMPARE(g->item(0, 1)->toolTip().size(), 10);   // the pkTime as ten digits
}

void TestTDPanel::balanceChartFollowsTheKeys()
{
    PanelSim sim;
    auto panel = make(sim);
    panel->PageControl1->setCurrentIndex(PanelBalance);
    // Enter toggles the chart: the first press shows it with eight values to choose from and 49
    // hour bars, and the second press hides it.
    panel->BEnterClick();
    QVERIFY(panel->chartShown());
    QCOMPARE(panel->CBHodnotaGrafu->count(), 8);
    QCOMPARE(panel->BilanceGraf->barCount(), 49);
    QCOMPARE(panel->BilanceGraf->titleText(), QStringLiteral("Hodiny"));
    // Down moves the chosen value to index 1; the first up goes back to 0 and the second up stays
    // at 0.
    panel->BDoluClick();
    QCOMPARE(panel->CBHodnotaGrafu->currentIndex(), 1);
    panel->BNahoruClick();
    panel->BNahoruClick();
    QCOMPARE(panel->CBHodnotaGrafu->currentIndex(), 0);
    panel->BEnterClick();
    QVERIFY(!panel->chartShown());
}

void TestTDPanel::diagnosticsClearing()
{
    PanelSim sim;
    auto panel = make(sim);
    panel->PageControl1->setCurrentIndex(PanelDiagnostics);
    panel->Timer1Timer();
    QVERIFY(panel->LBDiagnostika->count() > 0);   // the failed gas pressure input of the ELVOR 29
    QVERIFY(panel->BVynulovat->isEnabled());
    QVERIFY(!panel->Image11->isHidden());
    // The clearing count is the upper 16 bits of the first 32-bit word of the status block, read
    // through the link, so each clearing must raise it by exactly one.
    const auto clearings = [&] { return readU32(sim.link.commands.readBlock(XErrors, StatusWordSubcode), 0) >> 16; };
    const quint32 before = clearings();
    // Clearing empties the list, disables the button, and hides Image11 in favour of Image22.
    panel->BVynulovat->click();
    QCOMPARE(clearings(), before + 1);
    QCOMPARE(panel->LBDiagnostika->count(), 0);
    QVERIFY(!panel->BVynulovat->isEnabled());
    QVERIFY(panel->Image11->isHidden());
    QVERIFY(!panel->Image22->isHidden());
    // A tick refreshes the page before Esc, which clears a second time.
    panel->Timer1Timer();
    panel->BESCClick();   // Esc on this page clears too
    QCOMPARE(clearings(), before + 2);
}

void TestTDPanel::schemaFromPanelIni()
{
    PanelSim sim;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("panel.ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is written in code page 1250 with CRLF line ends, so the panel must decode it to
    // get the accented description back.
    f.write(encodeCodePage(QStringLiteral("[OP]\r\nteploPara=1\r\ntlakPara=40\r\n[SUM]\r\nenergie2=2\r\n"
                                          "[Schema]\r\npopis=Výměníková stanice\r\n"),
                           1250));
    f.close();
    auto panel = make(sim, ini);
    QCOMPARE(panel->LPopis->text(), QStringLiteral("Výměníková stanice"));
    // The value of teploPara becomes the first schema variable.
    QCOMPARE(panel->schema().variables[0], 1);
    panel->PageControl1->setCurrentIndex(PanelSchema);
    panel->Timer1Timer();
    QCOMPARE(panel->linkState(), TDPanel::Link::Ok);
    QVERIFY(!panel->schemaValues[0]->text().isEmpty());
    QVERIFY(panel->schemaValues[3]->text().isEmpty());   // index 40 is beyond the device's values
    QVERIFY(!panel->schemaSums[2]->text().isEmpty());
    QCOMPARE(panel->SchemaStack->currentIndex(), 0);
    // Esc on the schema page moves SchemaStack from its first page to its second.
    panel->BESCClick();
    QCOMPARE(panel->SchemaStack->currentIndex(), 1);
}

void TestTDPanel::passwordOfTheSetting()
{
    PanelSim sim;
    auto panel = make(sim);
    panel->show();
    panel->Timer1->stop();
    // Neither Esc nor closing ends the panel.
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    panel->close();
    QVERIFY(panel->isVisible());
    // A wrong password keeps the panel open. The setting is looked up at each attempt, so after it
    // changes to "jine" only that text closes the panel.
    typePassword(*panel, QStringLiteral("spatne"));
    QVERIFY(panel->isVisible());
    settings_.Panel.Heslo = QStringLiteral("jine");
    typePassword(*panel, QStringLiteral("hlina"));
    QVERIFY(panel->isVisible());
    typePassword(*panel, QStringLiteral("jine"));
    // Closing through the password ends the panel as accepted, stops Timer1 and shows no message.
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->result(), int(QDialog::Accepted));
    QVERIFY(!panel->Timer1->isActive());
    QVERIFY(prompter_.messages.isEmpty());
}

void TestTDPanel::f1NamesTheDevice()
{
    PanelSim sim;
    auto panel = make(sim);
    // F1 shows exactly one message box, which names ELVOR 29 for the default profile.
    panel->BF1Click();
    QCOMPARE(prompter_.messages.size(), 1);
    QVERIFY(prompter_.messages.first().contains(QStringLiteral("ELVOR 29")));
}

QTEST_MAIN(TestTDPanel)
#include "tst_tdpanel.moc"
