/*
 * Drives the Elvor serial-line, current-output and pulse-output dialogs against a simulated device
 * and checks what they show and what they write back. Each test builds a Bench, which joins a
 * SimLink, one virtual device at address 0 and a Settings object. It then constructs the dialog on
 * the link's commands, calls load() to read the device's records, and presses the dialog's write
 * button. Results are checked through the device's object store, the link's port settings and the
 * messages gathered by the scripted prompter. init() and cleanup() bracket every test with
 * beginWindowTest and endWindowTest so each dialog's prompts land in prompts_.
 */
#include "support/SimLink.h"
#include "support/WindowTest.h"

#include "base/Settings.h"
#include "config/ui/TDIout.h"
#include "config/ui/TDImpOut.h"
#include "config/ui/TSetElvorUsart.h"
#include "link/PortSetup.h"
#include "model/Bytes.h"
#include "sim/FaultPlan.h"
#include "ui/OpenView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

// Holds the simulated link, its only device and the PC-side settings for one test; applyPort
// captures this, so a Bench must outlive every dialog built on it.
struct Bench {
    SimLink sim;
    // Bound in the constructor to the device that addDevice returns; sim is declared first, so it
    // is constructed before this reference is taken.
    sim::VirtualDevice &device;
    Settings settings;
    // Counts applyPort calls, so a test can tell whether a write went as far as reopening the
    // port.
    int reopened = 0;

    // lineRecord 0 keeps the profile's own serial-line record; any other value is passed to
    // useSerialLineRecord, which the tests use with the record lengths 4, 8, 16 and 24.
    Bench(Profile profile, int lineRecord = 0) : sim(profile), device(sim.bus->addDevice(0, profile))
    {
        if (lineRecord)
            device.useSerialLineRecord(lineRecord);
        sim.open();
    }
    // Returns the stored bytes of object (code, subcode) as the device now holds them; find is
    // assumed to succeed, so the object must exist in the store.
    QByteArray bytes(quint8 code, quint32 subcode) { return device.store().find(code, subcode)->bytes; }
    // What the main window does after the write: the port again with the saved settings.
    std::function<void()> applyPort()
    {
        return [this] {
            // Counted before the port is touched, so the count grows even if reopening fails.
            ++reopened;
            sim.link.closePort();
            // Reopens with the address, speed index and parity that the dialog has just saved,
            // which is how a changed line-A speed ends up in portSettings().
            sim.open(quint8(settings.SetPC.DA), speedOfIndex(settings.SetPC.RS485IxSpeed), Parity(settings.SetPC.IParita));
        };
    }
};

// Presses the push button with the given object name, found among w's children.
void click(QWidget *w, const char *button)
{
    child<QPushButton>(w, button)->click();
}

// Whether the control shows once its window is shown.
bool shown(const QWidget *w)
{
    // Checks visibility against the window rather than the screen, so the result holds even though
    // the dialog is never shown.
    return w->isVisibleTo(w->window());
}

} // namespace

class TestConfigWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The prompter is handed over before each test, so any message box a dialog raises is recorded
    // in prompts_ instead of blocking.
    void init() { beginWindowTest(prompts_); }
    void cleanup() { endWindowTest(); }
    void lineDialogShowsWhatTheRecordHas_data();
    void lineDialogShowsWhatTheRecordHas();
    void maximumBoxWritesTheMaximum();
    void memoryRuleKeepsTheDialogAsTyped();
    void activeLineSpeedMovesThePc();
    void unknownRecordLengthOpensNothing();
    void currentOutputRefusesAnEmptyRange();
    void pulseModeEnablesItsControls();

private:
    ScriptedPrompter prompts_;
};

// Each row is named after the serial-line record length; "lines" is how many of the four line
// groups A to D show, and the four flags say whether the byte-order box, the maximum-length group,
// the Modbus Plus length and the Modbus Plus maximum box are visible.
void TestConfigWindows::lineDialogShowsWhatTheRecordHas_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("byteOrder");
    QTest::addColumn<bool>("lengths");
    QTest::addColumn<bool>("modbus");
    QTest::addColumn<bool>("maximum");
    QTest::newRow("4") << Profile::Elvor20 << 4 << 1 << false << false << false << false;
    QTest::newRow("8") << Profile::Elvor20 << 8 << 4 << true << true << false << false;
    QTest::newRow("16") << Profile::Elvor29 << 16 << 1 << true << true << true << false;
    QTest::newRow("24") << Profile::Elvor29 << 24 << 2 << true << true << true << true;
}

void TestConfigWindows::lineDialogShowsWhatTheRecordHas()
{
    QFETCH(Profile, profile);
    QFETCH(int, length);
    QFETCH(int, lines);
    QFETCH(bool, byteOrder);
    QFETCH(bool, lengths);
    QFETCH(bool, modbus);
    QFETCH(bool, maximum);
    // The record length from the row is installed on the device before the dialog reads it.
    Bench b(profile, length);
    TSetElvorUsart w(b.settings, b.sim.commands, b.applyPort());
    w.load();
    QCOMPARE(w.windowTitle(), QStringLiteral("Nastavení Elvoru - komunikace"));
    const char *groups[] = {"UsartA", "UsartB", "UsartC", "UsartD"};
    // Group n shows only while n < lines; for the length-8 row that is A to D, for length 24 only
    // A and B.
    for (int n = 0; n < 4; ++n)
        QCOMPARE(shown(child<QGroupBox>(&w, groups[n])), n < lines);
    QCOMPARE(shown(child<QComboBox>(&w, "ByteOrderA")), byteOrder);
    QCOMPARE(shown(child<QGroupBox>(&w, "MaxDLEN_A")), lengths);
    QCOMPARE(shown(child<QSpinBox>(&w, "DelkaMODBUSPlusTelegramuA")), modbus);
    QCOMPARE(shown(child<QCheckBox>(&w, "maxmbusplus")), maximum);
    QCOMPARE(shown(child<QLabel>(&w, "PanelA")), true);
    QCOMPARE(shown(child<QLabel>(&w, "PanelB")), false);
    QCOMPARE(child<QComboBox>(&w, "CBSpeedA")->currentText(), QStringLiteral("9600"));
    // The line-B M-Bus length spin box tops out at 254, one below the 255 that
    // maximumBoxWritesTheMaximum finds written when the maximum box is ticked.
    QCOMPARE(child<QSpinBox>(&w, "DelkaMBusTelegramuB")->maximum(), 254);
    // Written without a change, the record goes back byte for byte and the PC stays at 9600 Bd
    // on line A.
    const QByteArray before = b.bytes(8, 0);
    click(&w, "Nastavit");
    QCOMPARE(prompts_.messages, QStringList());
    QCOMPARE(b.bytes(8, 0), before);
    QCOMPARE(b.reopened, 1);
    // Speed index 7 is the one the dialog saves for 9600 Bd; one reopen shows applyPort ran once
    // for this write.
    QCOMPARE(b.settings.SetPC.RS485IxSpeed, 7);
}

void TestConfigWindows::maximumBoxWritesTheMaximum()
{
    Bench b(Profile::Elvor29);
    TSetElvorUsart w(b.settings, b.sim.commands, b.applyPort());
    w.load();
    auto *box = child<QCheckBox>(&w, "maxmbus");
    auto *edit = child<QSpinBox>(&w, "DelkaMBusTelegramuB");
    QVERIFY(!box->isChecked());
    box->setChecked(true);
    // Ticking the maximum box disables the length it replaces.
    QVERIFY(!edit->isEnabled());
    // The line B record reads "maximum" for both long lengths; untick one and type a length.
    auto *plus = child<QCheckBox>(&w, "maxmbusplus");
    QVERIFY(plus->isChecked());
    plus->setChecked(false);
    child<QSpinBox>(&w, "DelkaMBusPlusTelegramuB")->setValue(512);
    click(&w, "Nastavit");
    QCOMPARE(prompts_.messages, QStringList());
    const QByteArray rec = b.bytes(8, 0);
    // Byte 11 of the line record takes 255 once the maximum box is ticked.
    QCOMPARE(quint8(rec[11]), quint8(255));
    // Bytes 12 and 13 carry the typed 512; bytes 14 and 15 keep 0xFFFF, the maximum that came with
    // the record and stayed ticked.
    QCOMPARE(readU16(rec, 12), quint16(512));
    QCOMPARE(readU16(rec, 14), quint16(0xFFFF));
}

void TestConfigWindows::memoryRuleKeepsTheDialogAsTyped()
{
    Bench b(Profile::Elvor20);
    TSetElvorUsart w(b.settings, b.sim.commands, b.applyPort());
    w.load();
    // Raising line A's Modbus Plus length and changing line B's address together overrun the UART
    // memory the dialog checks before writing.
    child<QSpinBox>(&w, "DelkaMBusPlusTelegramuA")->setValue(300);
    child<QSpinBox>(&w, "EAdrElvorB")->setValue(40);
    const quint64 requests = b.sim.requests();
    click(&w, "Nastavit");
    // The refusal names the excess: the memory must shrink by 44 B before anything is sent.
    QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Zmensete celkovou UART pamet o 44 B!")});
    // An unchanged request count shows the refusal happens before any traffic, and reopened stays
    // 0 because applyPort is never reached.
    QCOMPARE(b.sim.requests(), requests);
    QCOMPARE(b.reopened, 0);
    // The typed value is kept in the box rather than reset, so the user can correct it.
    QCOMPARE(child<QSpinBox>(&w, "DelkaMBusPlusTelegramuA")->value(), 300);
    // Taken from line B, the memory fits and everything is written.
    child<QSpinBox>(&w, "DelkaMBusPlusTelegramuB")->setValue(212);
    click(&w, "Nastavit");
    QCOMPARE(prompts_.messages.size(), 1);
    // Line A's 300 lands at the start of the record with subcode 0x20000000, while line B's
    // address 40 is byte 2 of the main line record.
    QCOMPARE(readU16(b.bytes(8, 0x20000000), 0), quint16(300));
    QCOMPARE(quint8(b.bytes(8, 0)[2]), quint8(40));
}

void TestConfigWindows::activeLineSpeedMovesThePc()
{
    Bench b(Profile::Elvor29);
    // The PC starts on speed index 6, so the move to 15 below can only come from the dialog.
    b.settings.SetPC.RS485IxSpeed = 6;
    TSetElvorUsart w(b.settings, b.sim.commands, b.applyPort());
    w.load();
    child<QComboBox>(&w, "CBSpeedA")->setCurrentIndex(9);   // 115200
    child<QSpinBox>(&w, "EAdrElvorA")->setValue(12);
    click(&w, "Nastavit");
    QCOMPARE(prompts_.messages, QStringList());
    // Because line A is the active line, its new speed and address become the PC's settings, the
    // port reopens at 115200 Bd, and the device now answers at address 12.
    QCOMPARE(b.settings.SetPC.RS485IxSpeed, 15);
    QCOMPARE(b.settings.SetPC.DA, 12);
    QCOMPARE(b.sim.link.portSettings().baudRate, 115200u);
    QCOMPARE(int(b.device.address()), 12);

    // The next change cannot reach the device: the user is told where the PC is now and was.
    b.sim.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#2-50")));
    child<QSpinBox>(&w, "EAdrElvorA")->setValue(13);
    click(&w, "Nastavit");
    QCOMPARE(prompts_.messages.size(), 1);
    // The one message names both the address the PC was moved to (13) and the one it was on (12),
    // each at 115 200 Bd.
    QVERIFY2(prompts_.messages[0].contains(QStringLiteral("adresa 13, rychlost 115 200 Bd")), qPrintable(prompts_.messages[0]));
    QVERIFY2(prompts_.messages[0].contains(QStringLiteral("adresa 12, rychlost 115 200 Bd")), qPrintable(prompts_.messages[0]));
}

void TestConfigWindows::unknownRecordLengthOpensNothing()
{
    Bench b(Profile::Elvor29);
    // A 12-byte line record matches none of the lengths the dialog knows (4, 8, 16, 24).
    b.device.store().find(8, 0)->bytes = QByteArray(12, '\0');
    TSetElvorUsart w(b.settings, b.sim.commands, b.applyPort());
    // The load fails before the dialog opens, so execLoaded reports Rejected and only the length
    // message was raised.
    QCOMPARE(execLoaded(w), int(QDialog::Rejected));
    QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Přijata neočekávana délka dat")});
}

void TestConfigWindows::currentOutputRefusesAnEmptyRange()
{
    Bench b(Profile::Elvor29);
    // Output index 1 is shown to the user as output 2 in the title.
    TDIout w(b.sim.commands, 1);
    w.load();
    QCOMPARE(w.windowTitle(), QStringLiteral("Proudový výstup 2"));
    QVERIFY(child<QCheckBox>(&w, "CBtangent")->isChecked());
    // A minimum of 150 gives a range the dialog refuses; the record with subcode 0x09000000 must
    // stay as it was.
    child<QDoubleSpinBox>(&w, "CEMin")->setValue(150);
    const QByteArray before = b.bytes(17, 0x09000000);
    click(&w, "BNastavit");
    QCOMPARE(prompts_.messages, QStringList{QStringLiteral("Zakazany rozsah!")});
    QCOMPARE(b.bytes(17, 0x09000000), before);
    child<QDoubleSpinBox>(&w, "CEMin")->setValue(50);
    // With the tangent box unticked the dialog works out the tangent itself, so a positive tangent
    // is expected in the decoded record.
    child<QCheckBox>(&w, "CBtangent")->setChecked(false);
    click(&w, "BNastavit");
    QCOMPARE(prompts_.messages.size(), 1);
    const CurrentOutputRecord r = CurrentOutputRecord::decode(b.bytes(17, 0x09000000), RecordForm::Newer);
    QCOMPARE(r.min(), 50.0f);
    QVERIFY(r.tangent() > 0);
    // The label may use a comma as decimal separator; it is swapped for a dot before parsing, and
    // the shown value must match the written tangent to within 1e-9.
    const double shownTangent = child<QLabel>(&w, "LTangent")->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    QVERIFY(qAbs(shownTangent - double(r.tangent())) < 1e-9);
}

void TestConfigWindows::pulseModeEnablesItsControls()
{
    Bench b(Profile::Elvor29);
    // Index 3 is shown as output 4.
    TDImpOut w(b.sim.commands, 3);
    w.load();
    QCOMPARE(w.windowTitle(), QStringLiteral("Impulsní výstup 4"));
    auto *pulses = child<QGroupBox>(&w, "GBImpulsy");
    auto *messages = child<QListWidget>(&w, "RXMsg");
    // Error state: the list in use with bits 0, 3 and 4 ticked, the pulse controls not.
    QVERIFY(!pulses->isEnabled());
    QVERIFY(messages->isEnabled());
    // Item 3 is one of the ticked bits (0, 3 and 4) and item 1 is not.
    QCOMPARE(messages->item(3)->checkState(), Qt::Checked);
    QCOMPARE(messages->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(child<QLabel>(&w, "LMax")->text(),
             QStringLiteral("Nastavení je použitelné pro průtok/výkon 3000 xx/hod   (max. 3600 xx/hod)."));
    // The radio buttons are taken in findChildren order; modes[0] is taken as mode 0 and modes[1]
    // as mode 1.
    const QList<QRadioButton *> modes = child<QGroupBox>(&w, "RGRezim")->findChildren<QRadioButton *>();
    modes[0]->click();
    QVERIFY(!pulses->isEnabled());
    QVERIFY(!messages->isEnabled());
    // Disabled list items are painted grey (0xC0C0C0) as well as disabled.
    QCOMPARE(messages->item(0)->foreground().color(), QColor(0xC0, 0xC0, 0xC0));
    // Switched off, the record still carries the message bits and the pulse values.
    click(&w, "BNastavit");
    PulseOutputRecord r = PulseOutputRecord::decode(b.bytes(15, 0x0B000000), RecordForm::Newer);
    QCOMPARE(r.mode(), 0);
    QVERIFY(r.opening());
    // Bits 0, 3 and 4 give 1 + 8 + 16 = 25 = 0x19, so switching the output off keeps the message
    // mask intact.
    QCOMPARE(r.errWordBitMask(), 0x19u);
    QCOMPARE(r.pulseWidth(), 500u);
    modes[1]->click();
    QVERIFY(pulses->isEnabled());
    // A width of 0.25 in the box is written as 250, a factor of 1000 against the 500 read earlier.
    child<QDoubleSpinBox>(&w, "CESire1")->setValue(0.25);
    click(&w, "BNastavit");
    r = PulseOutputRecord::decode(b.bytes(15, 0x0B000000), RecordForm::Newer);
    QCOMPARE(r.pulseWidth(), 250u);
    QCOMPARE(r.mode(), 1);
    QCOMPARE(prompts_.messages, QStringList());
}

QTEST_MAIN(TestConfigWindows)
#include "tst_configwindows.moc"
