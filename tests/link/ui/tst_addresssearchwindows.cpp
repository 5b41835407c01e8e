/*
 * Drives the address search windows against a simulated bus: the single-speed map `TFindAdress`
 * and the multi-speed dialog `TDHledaniAdres2`. Each test builds a `Bus` whose link is opened at a
 * chosen speed, parity and an address with no station. It then works the windows through their
 * named child widgets and watches the `probed` and `found` signals. The searches run inside the
 * button click, so results are checked right after it returns. Many tests end by checking that the
 * link's address, speed, parity and status timeout are back to what `Bus` opened. `init` and
 * `cleanup` bracket each test with the window-test support and `prompter_`.
 */
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/Texts.h"
#include "link/AddressSearch.h"
#include "link/ui/TDHledaniAdres2.h"
#include "link/ui/TFindAdress.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace elvor;

namespace {

// Station 0 answers at every speed, station 5 at 9600 Bd, station 17 at 19200 Bd with even
// parity.
struct Bus {
    SimLink f;
    Settings settings;

    // The default address 42 belongs to no station, so finding 42 on the link after a search shows
    // the search put the program's address back.
    explicit Bus(quint32 baud = 9600, Parity parity = Parity::None, quint8 address = 42)
    {
        f.bus->addDevice(0, sim::Profile::Elvor29, sim::AnySpeed);
        f.bus->addDevice(5, sim::Profile::Elvor29, 9600, Parity::None);
        f.bus->addDevice(17, sim::Profile::Elvor20, 19200, Parity::Even);
        f.open(address, baud, parity);
    }
};

// Looks up the map cell of a station address through the same `AddressMap` layout the window uses.
QTableWidgetItem *cellOf(TFindAdress &w, int address)
{
    const AddressMap::Cell c = AddressMap::cellOf(address);
    return w.map()->item(c.row, c.column);
}

// Checks exactly the given rows and unchecks all others; an empty list unchecks everything.
void setChecked(QListWidget *list, const QList<int> &rows)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class TestAddressSearchWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        beginWindowTest(prompter_);
    }
    void cleanup()
    {
        endWindowTest();
    }
    void mapOpensWithTitlesAndFixedLabels();
    void rangeFieldsPullEachOther_data();
    void rangeFieldsPullEachOther();
    void probeTimeoutIsStoredAtOnce();
    void searchMarksTheAnsweringStations();
    void clickDuringTheSearchStopsIt();
    void repeatedSearchRunsUntilStopped();
    void rightClickSetsTheProgramsAddress();
    void closingSavesTheRange();
    void multiSpeedDialogStartsWithEverythingChecked();
    void multiSpeedDialogListsTheStations();
    void multiSpeedDialogWithoutSpeedsEndsAtOnce();
    void multiSpeedDialogStops();

private:
    // Collects the messages a window would show; it is handed over in `init` and checked for
    // emptiness after a search.
    ScriptedPrompter prompter_;
};

void TestAddressSearchWindows::mapOpensWithTitlesAndFixedLabels()
{
    Bus b;
    b.settings.SetPC.SearchMinAdress = 10;
    b.settings.SetPC.SearchMaxAdress = 20;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    // A 17 by 17 grid: row 0 and column 0 carry the hex titles (" x0", " Fx") around the 16 by 16
    // address cells.
    QCOMPARE(w.map()->rowCount(), 17);
    QCOMPARE(w.map()->columnCount(), 17);
    QCOMPARE(w.map()->item(0, 1)->text(), QStringLiteral(" x0"));
    QCOMPARE(w.map()->item(16, 0)->text(), QStringLiteral(" Fx"));
    // Addresses 251 to 255 show their number before any search; ordinary cells such as 17 start
    // empty.
    for (int a = 251; a <= 255; ++a)
        QCOMPARE(cellOf(w, a)->text(), QString::number(a));
    QCOMPARE(cellOf(w, 17)->text(), QString());
    // Addresses inside the range in the window colour, outside it in the button face colour.
    QVERIFY(cellOf(w, 15)->background().color() != cellOf(w, 9)->background().color());
    QCOMPARE(cellOf(w, 10)->background().color(), cellOf(w, 20)->background().color());
    QCOMPARE(cellOf(w, 9)->background().color(), cellOf(w, 21)->background().color());
    // The probe timeout field starts at 300 from default settings.
    QCOMPARE(child<QSpinBox>(&w, "SETimeOutGetStatus")->value(), 300);
}

void TestAddressSearchWindows::rangeFieldsPullEachOther_data()
{
    QTest::addColumn<bool>("moveStart");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // Moving one bound past the other drags the other along, so the range never inverts.
    QTest::newRow("start above the end moves the end") << true << 30 << 30 << 30;
    QTest::newRow("end below the start moves the start") << false << 5 << 5 << 5;
    QTest::newRow("start within the range") << true << 15 << 15 << 20;
    QTest::newRow("end within the range") << false << 12 << 10 << 12;
}

void TestAddressSearchWindows::rangeFieldsPullEachOther()
{
    QFETCH(bool, moveStart);
    QFETCH(int, value);
    QFETCH(int, start);
    QFETCH(int, end);
    Bus b;
    b.settings.SetPC.SearchMinAdress = 10;
    b.settings.SetPC.SearchMaxAdress = 20;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    child<QSpinBox>(&w, moveStart ? "SEmin" : "SEMax")->setValue(value);
    QCOMPARE(child<QSpinBox>(&w, "SEmin")->value(), start);
    QCOMPARE(child<QSpinBox>(&w, "SEMax")->value(), end);
}

void TestAddressSearchWindows::probeTimeoutIsStoredAtOnce()
{
    Bus b;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    child<QSpinBox>(&w, "SETimeOutGetStatus")->setValue(1200);
    // The timeout is written into both the settings and the link as soon as the field changes, not
    // only when the window closes.
    QCOMPARE(b.settings.SetPCAdv.TimeSlotStatus, 1200);
    QCOMPARE(b.f.link.timeSlotStatus(), 1200u);
}

void TestAddressSearchWindows::searchMarksTheAnsweringStations()
{
    Bus b;
    b.settings.SetPC.SearchMinAdress = 0;
    b.settings.SetPC.SearchMaxAdress = 20;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    w.show();
    QList<int> present;
    // Runs for each probed address while the click is still being handled, so the window must be
    // in its searching state: button reads "&Stop" and the range field is locked.
    connect(&w, &TFindAdress::probed, this, [&](int a, bool ok) {
        QVERIFY(w.searching());
        QCOMPARE(child<QPushButton>(&w, "Hledej")->text(), QStringLiteral("&Stop"));
        QVERIFY(!child<QSpinBox>(&w, "SEmin")->isEnabled());
        if (ok)
            present.append(a);
    });
    child<QPushButton>(&w, "Hledej")->click();
    // Only 0 and 5 answer at 9600 Bd with no parity; station 17 needs 19200 Bd even parity and
    // stays silent.
    QCOMPARE(present, (QList<int>{0, 5}));
    QCOMPARE(cellOf(w, 0)->background().color(), QColor(0, 255, 0));
    QCOMPARE(cellOf(w, 5)->background().color(), QColor(0, 255, 0));
    QVERIFY(cellOf(w, 5)->font().bold());
    QCOMPARE(cellOf(w, 5)->text(), QStringLiteral("5"));
    // An address that did not answer shows three blanks in plain type and keeps the in-range
    // background.
    QCOMPARE(cellOf(w, 3)->text(), QStringLiteral("   "));
    QVERIFY(!cellOf(w, 3)->font().bold());
    QCOMPARE(cellOf(w, 3)->background().color(), cellOf(w, 20)->background().color());
    QCOMPARE(cellOf(w, 21)->text(), QString());   // outside the range: not probed
    QCOMPARE(child<QPushButton>(&w, "Hledej")->text(), QStringLiteral("&Hledat"));
    QVERIFY(child<QSpinBox>(&w, "SEmin")->isEnabled());
    QCOMPARE(b.f.link.stationAddress(), quint8(42));
    QVERIFY(prompter_.messages.isEmpty());
}

void TestAddressSearchWindows::clickDuringTheSearchStopsIt()
{
    Bus b;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    w.show();
    auto *repeat = child<QCheckBox>(&w, "CheckBox1");
    repeat->setChecked(true);
    QList<int> probed;
    connect(&w, &TFindAdress::probed, this, [&](int a, bool) {
        probed.append(a);
        // A second click on the same button, from inside the search, stops it after the third
        // address.
        if (probed.size() == 3)
            child<QPushButton>(&w, "Hledej")->click();
    });
    child<QPushButton>(&w, "Hledej")->click();
    // With default settings the range starts at 0, so the first three probes are 0, 1 and 2.
    QCOMPARE(probed, (QList<int>{0, 1, 2}));
    // Stopping also unchecks the repeat box.
    QVERIFY(!repeat->isChecked());
    QVERIFY(!w.searching());
    QCOMPARE(child<QPushButton>(&w, "Hledej")->text(), QStringLiteral("&Hledat"));
    QCOMPARE(b.f.link.stationAddress(), quint8(42));
}

void TestAddressSearchWindows::repeatedSearchRunsUntilStopped()
{
    Bus b;
    b.settings.SetPC.SearchMinAdress = 5;
    b.settings.SetPC.SearchMaxAdress = 6;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    w.show();
    child<QCheckBox>(&w, "CheckBox1")->setChecked(true);
    QList<int> probed;
    connect(&w, &TFindAdress::probed, this, [&](int a, bool) {
        probed.append(a);
        if (probed.size() == 5)
            child<QPushButton>(&w, "Hledej")->click();
    });
    child<QPushButton>(&w, "Hledej")->click();
    // With repeat on, the range 5..6 is walked again and again until the click on the fifth probe
    // stops it.
    QCOMPARE(probed, (QList<int>{5, 6, 5, 6, 5}));
    QVERIFY(!w.searching());
}

void TestAddressSearchWindows::rightClickSetsTheProgramsAddress()
{
    Bus b;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    const AddressMap::Cell c = AddressMap::cellOf(17);
    QMenu *menu = w.cellMenu(c.row, c.column);
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QAction *action = menu->actions().first();
    QCOMPARE(action->text(), QStringLiteral("Nastavit adresu: 17"));
    QCOMPARE(action->statusTip(), QStringLiteral("Pro celý program nastaví vybranou adresu"));
    action->trigger();
    // The menu action changes the program's address on the link and in `SetPC.DA` at once.
    QCOMPARE(b.f.link.stationAddress(), quint8(17));
    QCOMPARE(b.settings.SetPC.DA, 17);
    // Title cells, in row 0 or column 0, get no menu.
    QVERIFY(!w.cellMenu(0, 3));   // a title cell
    QVERIFY(!w.cellMenu(5, 0));
}

void TestAddressSearchWindows::closingSavesTheRange()
{
    Bus b;
    TFindAdress w(b.settings, b.f.link, b.f.commands);
    child<QSpinBox>(&w, "SEMax")->setValue(40);
    child<QSpinBox>(&w, "SEmin")->setValue(12);
    // 250 is the stored default; edits stay in the fields until the dialog closes.
    QCOMPARE(b.settings.SetPC.SearchMaxAdress, 250);   // not before the dialog closes
    // Closing the dialog with `reject` still saves the range.
    w.reject();
    QCOMPARE(b.settings.SetPC.SearchMinAdress, 12);
    QCOMPARE(b.settings.SetPC.SearchMaxAdress, 40);
}

void TestAddressSearchWindows::multiSpeedDialogStartsWithEverythingChecked()
{
    Bus b;
    TDHledaniAdres2 w(b.f.commands);
    auto *parities = child<QListWidget>(&w, "Rxparita");
    auto *speeds = child<QListWidget>(&w, "RxBaud");
    QCOMPARE(parities->count(), 3);
    QCOMPARE(parities->item(0)->text(), QStringLiteral("žádná"));
    // 43 speeds, indices 0 to 42, matching the speed list; index 7 is 9600.
    QCOMPARE(speeds->count(), 43);
    QCOMPARE(speeds->item(7)->text(), QStringLiteral("9 600"));
    for (QListWidget *l : {parities, speeds})
        for (int i = 0; i < l->count(); ++i)
            QCOMPARE(l->item(i)->checkState(), Qt::Checked);
    QCOMPARE(child<QSpinBox>(&w, "SEMin")->value(), 0);
    QCOMPARE(child<QSpinBox>(&w, "SEMax")->value(), 10);
    // The stop button stays disabled until a search runs.
    QVERIFY(!child<QPushButton>(&w, "BitBtn2")->isEnabled());
    setChecked(speeds, {});
    child<QPushButton>(&w, "Button1")->click();
    // With every speed unchecked, `Button1` checks them again and widens the range end to 250.
    QCOMPARE(speeds->item(42)->checkState(), Qt::Checked);
    QCOMPARE(child<QSpinBox>(&w, "SEMax")->value(), 250);
}

void TestAddressSearchWindows::multiSpeedDialogListsTheStations()
{
    Bus b(4800, Parity::Odd, 42);
    b.f.link.setTimeSlotStatus(300);
    TDHledaniAdres2 w(b.f.commands);
    w.show();
    setChecked(child<QListWidget>(&w, "Rxparita"), {0, 2});
    // Speeds 7 and 9 are 9600 and 19200 Bd; parities 0 and 2 are "žádná" and "sudá".
    setChecked(child<QListWidget>(&w, "RxBaud"), {7, 9});
    child<QSpinBox>(&w, "SEMax")->setValue(20);
    child<QPlainTextEdit>(&w, "Memo1")->setPlainText(QStringLiteral("old result"));
    connect(&w, &TDHledaniAdres2::found, this, [&] {
        QVERIFY(!child<QPushButton>(&w, "BitBtn1")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "BitBtn2")->isEnabled());
    });
    child<QPushButton>(&w, "BitBtn1")->click();
    // The old memo text is gone and lines read "address speed parity". Parity is the outer loop
    // and speed the next, with addresses innermost, so station 0 appears under every pair and 17
    // only under 19200 "sudá".
    QCOMPARE(child<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(QLatin1Char('\n')),
             (QStringList{"0 9 600 žádná", "5 9 600 žádná", "0 19 200 žádná", "0 9 600 sudá", "0 19 200 sudá",
                          "17 19 200 sudá"}));
    QCOMPARE(child<QLabel>(&w, "Label1")->text(), QStringLiteral("Konec hledání"));
    QVERIFY(child<QPushButton>(&w, "BitBtn1")->isEnabled());
    QVERIFY(!child<QPushButton>(&w, "BitBtn2")->isEnabled());
    QCOMPARE(b.f.link.stationAddress(), quint8(42));
    // After the search the link is back at the 4800 Bd odd parity and status timeout it had
    // before.
    QCOMPARE(b.f.link.portSettings().baudRate, 4800u);
    QCOMPARE(b.f.link.portSettings().parity, Parity::Odd);
    QCOMPARE(b.f.link.timeSlotStatus(), 300u);
    QVERIFY(b.f.link.isOpen());
}

void TestAddressSearchWindows::multiSpeedDialogWithoutSpeedsEndsAtOnce()
{
    Bus b;
    TDHledaniAdres2 w(b.f.commands);
    setChecked(child<QListWidget>(&w, "RxBaud"), {});
    child<QPushButton>(&w, "BitBtn1")->click();
    QCOMPARE(child<QLabel>(&w, "Label1")->text(), QStringLiteral("Konec hledání"));
    QCOMPARE(child<QPlainTextEdit>(&w, "Memo1")->toPlainText(), QString());
    // Without a checked speed the search ends without sending a single request to the bus.
    QCOMPARE(b.f.bus->requestCount(), 0u);
}

void TestAddressSearchWindows::multiSpeedDialogStops()
{
    Bus b;
    TDHledaniAdres2 w(b.f.commands);
    w.show();
    child<QSpinBox>(&w, "SEMax")->setValue(250);
    connect(&w, &TDHledaniAdres2::found, this, [&](const QString &line) {
        // Clicking stop from inside `found` ends the search at once, so the station 5 line is the
        // last one written.
        if (line.startsWith(QLatin1String("5 ")))
            child<QPushButton>(&w, "BitBtn2")->click();
    });
    child<QPushButton>(&w, "BitBtn1")->click();
    const QStringList lines = child<QPlainTextEdit>(&w, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.last(), QStringLiteral("5 9 600 žádná"));
    QVERIFY(!w.searching());
    QCOMPARE(child<QLabel>(&w, "Label1")->text(), QStringLiteral("Konec hledání"));
    // The link returns to the 9600 Bd the `Bus` opened, even though the search was cut short.
    QCOMPARE(b.f.link.portSettings().baudRate, 9600u);
    QCOMPARE(b.f.link.stationAddress(), quint8(42));
}

QTEST_MAIN(TestAddressSearchWindows)
#include "tst_addresssearchwindows.moc"
