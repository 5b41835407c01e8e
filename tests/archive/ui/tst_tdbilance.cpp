/*
 * Drives the balance window TDBilance against a simulated device whose clock is held at kNow. Each
 * test builds a BalanceWindowSim, may rewrite its balance layout record or switch on device
 * faults, then builds the window over the sim's command link. It calls load() before touching any
 * widget and checks grids, button texts, dialogs and prompter messages. init starts the window
 * harness with prompter_ and a new Settings before every test, so questions, file names and
 * messages go through that script. The link's request counter shows when a page is really read
 * from the device.
 */
#include "support/StoppedClockDevice.h"
#include "support/WindowTest.h"

#include "archive/ui/BalanceBarChart.h"
#include "archive/ui/PeriodControls.h"
#include "archive/ui/TDBilance.h"
#include "archive/ui/TFAObdobi.h"
#include "base/Settings.h"
#include "model/Bytes.h"
#include "sim/VirtualDevice.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

// The instant at which the device clock stands still; the period test picks hours of this same
// day.
const QDateTime kNow(QDate(2024, 3, 14), QTime(10, 37, 12));

// Stopped-clock device with helpers that write and read the balance layout, item 7 under
// BalanceLayoutSubcode, as a run of 32-bit values.
struct BalanceWindowSim : StoppedClockDevice {
    explicit BalanceWindowSim(Profile profile = Profile::Elvor29) : StoppedClockDevice(profile, kNow) {}
    void setLayout(const QList<quint32> &values)
    {
        // The record is built by appending each value with appendU32, so the list order is the
        // record order.
        QByteArray b;
        for (quint32 v : values)
            appendU32(b, v);
        // Replaces the record's bytes before a window is built, so that the window's load() sees
        // the new layout.
        device->store().define(7, BalanceLayoutSubcode).bytes = b;
    }
    // Reads the storing hour as the value at offset 0. The dialog test expects the hour it sets to
    // land there.
    quint32 storedHour() { return readU32(device->store().bytes(7, BalanceLayoutSubcode), 0); }
};

// Returns an empty string for a column without a header item, so tests can compare texts without
// null checks.
QString header(const QTableWidget *g, int c)
{
    const QTableWidgetItem *i = g->horizontalHeaderItem(c);
    return i ? i->text() : QString();
}

// Same for cells: a missing item reads as empty, which is how the last row's blank cells are
// checked.
QString cell(const QTableWidget *g, int r, int c)
{
    const QTableWidgetItem *i = g->item(r, c);
    return i ? i->text() : QString();
}

} // namespace

class TestTDBilance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The harness begins before each test with the scripted prompter, and Settings is rebuilt so
    // no test sees another's choices.
    void init() { beginWindowTest(prompter_); settings_ = Settings(QStringLiteral("/docs/")); }
    void cleanup() { endWindowTest(); }

    void opensOnTheHoursPageInIncreases();
    void singleRecordShowsSumsAndNoChart();
    void deltaButtonTexts();
    void extendedFallsBackToDouble();
    void pagesLoadOnceWhenShown();
    void periodChoiceEverythingReadsWithoutLimits();
    void exportUsesThePageWord();
    void chartOfTheIncreases();
    void layoutDialogWritesTheHour();
    void failingOpeningOrPageLoad();
    void incompleteRecordIsReported();

private:
    // Supplies scripted answers and file names and collects the messages the window shows.
    ScriptedPrompter prompter_;
    Settings settings_;
};

void TestTDBilance::opensOnTheHoursPageInIncreases()
{
    BalanceWindowSim sim;
    QStringList captions;
    TDBilance w(settings_, sim.link.commands);
    w.setProgressCaption([&](const QString &c) { captions << c; });
    w.load();
    QCOMPARE(w.windowTitle(), QStringLiteral("Bilance"));
    QCOMPARE(w.activePage(), int(BalanceHours));
    QCOMPARE(w.PageControl->tabText(BalanceQuarters), QStringLiteral("Minuty"));
    // load() reports one caption, for the hours page only. The days page stays unread until it is
    // shown.
    QCOMPARE(captions, QStringList{QStringLiteral("Vyčtení Bilancí - hodiny")});
    QCOMPARE(w.CBFormat->currentText(), QStringLiteral("Extended"));
    QCOMPARE(w.CBFormat->itemText(4), QStringLiteral("Trimmed Integer * 100"));
    const QTableWidget *g = w.grids[BalanceHours];
    // Two time columns, OD and DO, come before one column per value name.
    QCOMPARE(g->columnCount(), int(w.names().size()) + 2);
    QCOMPARE(g->rowCount(), 50);
    QCOMPARE(header(g, 0), QStringLiteral("OD....... "));
    QCOMPARE(header(g, 1), QStringLiteral("....... DO"));
    QCOMPARE(header(g, 2), w.names().first());
    QCOMPARE(cell(g, 0, 1), cell(g, 1, 0));   // each row runs to the next row's time
    // The last row has no next row, so it gets neither an end time nor an increase.
    QVERIFY(cell(g, 49, 1).isEmpty());
    QVERIFY(cell(g, 49, 2).isEmpty());
    // "Sumy" is offered while the page shows increases.
    QCOMPARE(w.BDelta->text(), QStringLiteral("Sumy"));
    QVERIFY(w.BGraf->isEnabled());
    QVERIFY(!w.page(BalanceDays).loaded());
}

void TestTDBilance::singleRecordShowsSumsAndNoChart()
{
    BalanceWindowSim sim;
    // In the layout traced through these tests, the first value is the storing hour (6), the third
    // the months count (14), the fourth the days count (40) and the fifth the hours count, here 1.
    sim.setLayout({6, 3, 14, 40, 1, 96});
    TDBilance w(settings_, sim.link.commands);
    w.load();
    const QTableWidget *g = w.grids[BalanceHours];
    QCOMPARE(g->rowCount(), 1);
    // One record gives no pair to subtract. The page shows sums under a single "Datum a čas"
    // column, the chart is disabled and the button offers "Delta".
    QCOMPARE(header(g, 0), QStringLiteral("Datum a čas"));
    QVERIFY(!cell(g, 0, 2).isEmpty());
    QVERIFY(!w.BGraf->isEnabled());
    QCOMPARE(w.BDelta->text(), QStringLiteral("Delta"));
}

void TestTDBilance::deltaButtonTexts()
{
    BalanceWindowSim sim;
    sim.setLayout({6, 3, 14, 40, 1, 96});
    TDBilance w(settings_, sim.link.commands);
    w.load();
    // With one record the clicks step through the texts "Sumy" and then "Rozdíl", and the chart is
    // usable only in the first of these states.
    w.BDelta->click();
    QCOMPARE(w.BDelta->text(), QStringLiteral("Sumy"));
    QVERIFY(w.BGraf->isEnabled());
    w.BDelta->click();
    QCOMPARE(w.BDelta->text(), QStringLiteral("Rozdíl"));
    QVERIFY(!w.BGraf->isEnabled());
    w.PageControl->setCurrentIndex(BalanceDays);
    // Changing tabs sets the button from the shown page's state. The hours text set by the clicks
    // is not kept.
    QCOMPARE(w.BDelta->text(), QStringLiteral("Sumy"));
    w.PageControl->setCurrentIndex(BalanceHours);
    QCOMPARE(w.BDelta->text(), QStringLiteral("Delta"));
}

void TestTDBilance::extendedFallsBackToDouble()
{
    // This profile has no Extended format, so the combo falls back to Double and the page still
    // reads several rows.
    BalanceWindowSim sim(Profile::Elvor20);
    TDBilance w(settings_, sim.link.commands);
    w.load();
    QCOMPARE(w.CBFormat->currentText(), QStringLiteral("Double"));
    QVERIFY(w.grids[BalanceHours]->rowCount() > 1);
}

void TestTDBilance::pagesLoadOnceWhenShown()
{
    BalanceWindowSim sim;
    TDBilance w(settings_, sim.link.commands);
    w.load();
    const quint64 before = sim.link.requests();
    // Showing the days tab the first time reads it: the request count rises and the 40 day records
    // appear.
    w.PageControl->setCurrentIndex(BalanceDays);
    QVERIFY(w.page(BalanceDays).loaded());
    QCOMPARE(w.grids[BalanceDays]->rowCount(), 40);
    const quint64 afterFirst = sim.link.requests();
    QVERIFY(afterFirst > before);
    w.PageControl->setCurrentIndex(BalanceHours);
    w.PageControl->setCurrentIndex(BalanceDays);
    // Showing the tab again issues no requests.
    QCOMPARE(sim.link.requests(), afterFirst);
}

void TestTDBilance::periodChoiceEverythingReadsWithoutLimits()
{
    BalanceWindowSim sim;
    TDBilance w(settings_, sim.link.commands);
    w.load();
    // A period first: only the hours of 14.3.2024 from 4:00 to 7:00.
    w.BRefresh->click();
    auto *dialog = w.findChild<TFAObdobi *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Výběr období"));
    QCOMPARE(child<QPushButton>(dialog, "BVyber")->text(), QStringLiteral("Vybrat"));
    dialog->periodControls()->choiceButton(PeriodSelection::Custom)->click();
    dialog->findChild<QDateTimeEdit *>(QStringLiteral("DateTimeStart_DTP"))->setDateTime(QDateTime(QDate(2024, 3, 14), QTime(4, 0)));
    dialog->findChild<QDateTimeEdit *>(QStringLiteral("DateTimeEnd_DTP"))->setDateTime(QDateTime(QDate(2024, 3, 14), QTime(7, 0)));
    child<QPushButton>(dialog, "BVyber")->click();
    // Four rows for a span of three hours: the records at both bounds are included.
    QCOMPARE(w.grids[BalanceHours]->rowCount(), 4);
    QVERIFY(w.period().from != 0);
    // "vše" reads the whole page again, as BAll does.
    w.BRefresh->click();
    dialog = w.findChild<TFAObdobi *>();
    QVERIFY(dialog);
    dialog->periodControls()->choiceButton(PeriodSelection::All)->click();
    child<QPushButton>(dialog, "BVyber")->click();
    // "All" resets the period to a default-constructed BalancePeriod, and the full 50 rows come
    // back.
    QCOMPARE(w.period(), BalancePeriod());
    QCOMPARE(w.grids[BalanceHours]->rowCount(), 50);
}

void TestTDBilance::exportUsesThePageWord()
{
    BalanceWindowSim sim;
    QTemporaryDir dir;
    TDBilance w(settings_, sim.link.commands);
    w.load();
    w.PageControl->setCurrentIndex(BalanceDays);
    // The separator choice goes into the settings at once, without waiting for an export.
    w.CBSeparator->setCurrentIndex(2);
    QCOMPARE(settings_.Bilance.Separator, 2);
    prompter_.fileNames = {dir.filePath(QStringLiteral("data.csv"))};
    w.BUlozit->click();
    // The settings keep the name as chosen, while the file itself gets the page word "dny" after
    // the stem.
    QCOMPARE(settings_.Bilance.File, dir.filePath(QStringLiteral("data.csv")));
    QFile f(dir.filePath(QStringLiteral("datadny.csv")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Lines end in CR LF, so splitting on LF leaves a CR at each line's end.
    QCOMPARE(lines.size(), 40 + 2);   // header, 40 rows, nothing after the last CR LF
    // Separator index 2 gives tabs, and the header ends with a separator before the CR.
    QVERIFY(lines.first().startsWith("OD....... \t....... DO\t"));
    QVERIFY(lines.first().endsWith("\t\r"));
    QVERIFY(prompter_.messages.isEmpty());

    // A stem that already is the page word is written under the name as given.
    prompter_.fileNames = {dir.filePath(QStringLiteral("dny.xls"))};
    w.BUlozit->click();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dny.xls"))));
    // Cancelled: nothing changes.
    w.BUlozit->click();
    QCOMPARE(settings_.Bilance.File, dir.filePath(QStringLiteral("dny.xls")));
}

void TestTDBilance::chartOfTheIncreases()
{
    BalanceWindowSim sim;
    // Three day records, hence three rows on the days page.
    sim.setLayout({6, 3, 14, 3, 50, 96});
    sim.device->balanceFaults().badTime = true;   // the oldest day's time is no date
    TDBilance w(settings_, sim.link.commands);
    w.load();
    w.PageControl->setCurrentIndex(BalanceDays);
    w.BGraf->click();
    auto *graf = w.findChild<TDBilanceGraf *>();
    QVERIFY(graf);
    QCOMPARE(graf->windowTitle(), QStringLiteral("Bilance - Graf"));
    QCOMPARE(graf->CBHodnota->count(), int(w.names().size()));
    QCOMPARE(graf->CBHodnota->currentIndex(), 0);
    // Three days give two increases; the one from the day without a date has no bar.
    QCOMPARE(graf->Chart->barCount(), 1);
    // The bar that could not be placed is counted and reported by the LVynechano label.
    QCOMPARE(graf->skipped(), 1);
    // The first value's bars are red. Choosing the second value redraws them in green.
    QCOMPARE(graf->Chart->barColour(), QColor(255, 0, 0));
    graf->CBHodnota->setCurrentIndex(1);
    QCOMPARE(graf->Chart->barColour(), QColor(0, 255, 0));
    QVERIFY(child<QLabel>(graf, "LVynechano")->text().contains(u'1'));
}

void TestTDBilance::layoutDialogWritesTheHour()
{
    BalanceWindowSim sim;
    TDBilance w(settings_, sim.link.commands);
    w.load();
    w.BNastavit->click();
    auto *dialog = w.findChild<TDBilanceNastaveni *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Bilance - rozdělení"));
    // The dialog shows the months count (14) from the layout. 203 is 3 + 14 + 40 + 50 + 96, the
    // layout's counts after the storing hour, with the 50 hour and 40 day records seen in the
    // other tests.
    QCOMPARE(dialog->counts[BalanceMonths]->text(), QStringLiteral("14"));
    QCOMPARE(dialog->LZaznamu->text(), QStringLiteral("203"));
    QCOMPARE(dialog->SBCasUkladani->value(), 6);
    dialog->SBCasUkladani->setValue(23);
    // Setting writes the hour into the device record and into the window's own layout, with no
    // message.
    dialog->BNastavit->click();
    QCOMPARE(sim.storedHour(), 23u);
    QCOMPARE(w.layout().storingHour(), 23u);
    QVERIFY(dialog->isVisible());   // the dialog stays open
    QVERIFY(prompter_.messages.isEmpty());
}

void TestTDBilance::failingOpeningOrPageLoad()
{
    BalanceWindowSim sim;
    // The layout cannot be read: the opening fails as a whole.
    sim.device->store().define(7, BalanceLayoutSubcode).notPresent = 16;
    TDBilance failing(settings_, sim.link.commands);
    // An unreadable layout makes load() throw DeviceError instead of opening a partial window.
    QVERIFY_THROWS_EXCEPTION(DeviceError, failing.load());

    BalanceWindowSim ok;
    TDBilance w(settings_, ok.link.commands);
    w.load();
    const int rows = w.grids[BalanceHours]->rowCount();
    // A page that fails keeps its rows and flags, and the error is shown.
    for (int f = 0; f <= 6; ++f)
        ok.device->store().define(7, balanceRecordsSubcode(BalanceHours, f)).notPresent = 52;
    // BAll rereads the current page. The failure is shown as a single message and the old rows and
    // increase mode stay.
    w.BAll->click();
    QCOMPARE(prompter_.messages.size(), 1);
    QCOMPARE(w.grids[BalanceHours]->rowCount(), rows);
    QVERIFY(w.page(BalanceHours).showsIncreases());
}

void TestTDBilance::incompleteRecordIsReported()
{
    BalanceWindowSim sim;
    sim.device->balanceFaults().partialRecord = true;
    TDBilance w(settings_, sim.link.commands);
    w.load();
    // One partial record is left out of the 50 rows and reported once.
    QCOMPARE(w.grids[BalanceHours]->rowCount(), 49);
    QCOMPARE(prompter_.messages.size(), 1);
}

QTEST_MAIN(TestTDBilance)
#include "tst_tdbilance.moc"
