/*
 * Tests that the PC link settings (flow-control lines, character set, timeout, presets, special
 * addresses and the port choice) are written into `Settings` and pushed to a `DeviceLink`.
 * `PcAdvancedSettings` is checked both ways: `store` writes it into `Settings::SetPCAdv` and
 * `fromSettings` reads it back. `apply` also updates a live link. `PcPortChoice::apply` is run
 * once against a simulated bus that answers and once against a port that refuses to open. The
 * second run shows that the choice is still saved and the start option switched off.
 */
#include "base/Settings.h"
#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "link/LinkError.h"
#include "link/PcSettings.h"
#include "link/PortSetup.h"
#include "sim/SimBus.h"
#include "sim/SimTransport.h"

#include <QTest>

using namespace elvor;

class TestPcSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Clears the shared current language after each test function so one test cannot leave another
    // in a different language; the address texts compared below are the ones produced with the
    // language cleared.
    void cleanup() { currentLanguage().clear(); }
    void flowControlStoreRule_data();
    void flowControlStoreRule();
    void flowControlReadBack_data();
    void flowControlReadBack();
    void advancedChoiceTakesTheTextCodePageAtOnce_data();
    void advancedChoiceTakesTheTextCodePageAtOnce();
    void timeoutRoundsDownToHundreds_data();
    void timeoutRoundsDownToHundreds();
    void presets_data();
    void presets();
    void specialAddressTexts_data();
    void specialAddressTexts();
    void portChoiceIsStoredAndApplied();
    void portChoiceStaysStoredWhenThePortFails();
};

void TestPcSettings::flowControlStoreRule_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("rts");
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<bool>("cField");
    QTest::addColumn<bool>("cyrillic");
    QTest::addColumn<int>("flowControl");
    QTest::addColumn<bool>("profiBus");
    QTest::addColumn<int>("charSet");
    // The expected flow-control values fit a layout with the direction index in the low two bits,
    // RTS on adding 4 and DTR on adding 8: index 1 plus RTS gives 1+4=5, index 2 plus DTR gives
    // 2+8=10, index 3 plus both gives 3+4+8=15.
    QTest::newRow("automat, lines off") << 0 << false << false << false << false << 0 << false << 238;
    QTest::newRow("RTS direction, RTS on") << 1 << true << false << false << false << 5 << false << 238;
    // The C field bit is stored as `CFiledProfiBus`; only this row sets it, so the other rows also
    // check that it stays false.
    QTest::newRow("DTR direction, DTR on") << 2 << false << true << true << false << 10 << true << 238;
    QTest::newRow("RTS+DTR, both on, cyrillic") << 3 << true << true << false << true << 15 << false << 204;
    // Direction 0 with only DTR on gives 0+8=8.
    QTest::newRow("optical head") << 0 << false << true << false << false << 8 << false << 238;
}

void TestPcSettings::flowControlStoreRule()
{
    QFETCH(int, direction);
    QFETCH(bool, rts);
    QFETCH(bool, dtr);
    QFETCH(bool, cField);
    QFETCH(bool, cyrillic);
    QFETCH(int, flowControl);
    QFETCH(bool, profiBus);
    QFETCH(int, charSet);
    Settings s;
    PcAdvancedSettings a;
    a.directionIndex = direction;
    a.rtsOn = rts;
    a.dtrOn = dtr;
    a.cFieldBit = cField;
    a.cyrillic = cyrillic;
    // The timeout passes unchanged into `TimeSlot`, so 1700 must read back as 1700.
    a.timeout = 1700;
    a.store(s);
    QCOMPARE(s.SetPCAdv.IFlowControl, flowControl);
    QCOMPARE(s.SetPCAdv.CFiledProfiBus, profiBus);
    QCOMPARE(s.SetPCAdv.CharSetElvor, charSet);
    QCOMPARE(s.SetPCAdv.TimeSlot, 1700);
    // What is stored reads back as the same fields.
    const PcAdvancedSettings back = PcAdvancedSettings::fromSettings(s);
    QCOMPARE(back.directionIndex, direction);
    QCOMPARE(back.rtsOn, rts);
    QCOMPARE(back.dtrOn, dtr);
    QCOMPARE(back.cFieldBit, cField);
    QCOMPARE(back.cyrillic, cyrillic);
}

void TestPcSettings::flowControlReadBack_data()
{
    QTest::addColumn<int>("charSet");
    QTest::addColumn<bool>("cyrillic");
    QTest::newRow("238 East European") << 238 << false;
    QTest::newRow("204 Cyrillic") << 204 << true;
}

void TestPcSettings::flowControlReadBack()
{
    QFETCH(int, charSet);
    QFETCH(bool, cyrillic);
    Settings s;
    // Only the character set field is set here; `fromSettings` must derive the Cyrillic flag from
    // it alone.
    s.SetPCAdv.CharSetElvor = charSet;
    QCOMPARE(PcAdvancedSettings::fromSettings(s).cyrillic, cyrillic);
}

void TestPcSettings::advancedChoiceTakesTheTextCodePageAtOnce_data()
{
    QTest::addColumn<bool>("cyrillic");
    QTest::addColumn<int>("charSet");
    QTest::addColumn<int>("codePage");
    QTest::newRow("Win1250") << false << 238 << 1250;
    QTest::newRow("Win1251") << true << 204 << 1251;
}

void TestPcSettings::advancedChoiceTakesTheTextCodePageAtOnce()
{
    QFETCH(bool, cyrillic);
    QFETCH(int, charSet);
    QFETCH(int, codePage);
    Settings s;
    DeviceLink link;
    // Starts the link at the other code page so the comparison below can only pass if `apply`
    // changed it.
    link.setTextCodePage(codePage == 1250 ? 1251 : 1250);
    PcAdvancedSettings a;
    a.cyrillic = cyrillic;
    a.apply(s, link);
    QCOMPARE(s.SetPCAdv.CharSetElvor, charSet);
    // The next text read decodes in the new code page without reopening the port.
    QCOMPARE(link.textCodePage(), codePage);
    // The link is never opened, so a code page change must not need an open port.
    QVERIFY(!link.isOpen());
}

void TestPcSettings::timeoutRoundsDownToHundreds_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("kept");
    QTest::newRow("2550") << 2550 << 2500;
    QTest::newRow("2599") << 2599 << 2500;
    QTest::newRow("whole hundreds stay") << 2000 << 2000;
    // 99 does not go down to 0 but to 50, the lowest value the timeout keeps; 50 itself stays 50.
    QTest::newRow("below 100 keeps the field's minimum") << 99 << 50;
    QTest::newRow("the minimum itself") << 50 << 50;
    QTest::newRow("maximum") << 100000 << 100000;
}

void TestPcSettings::timeoutRoundsDownToHundreds()
{
    QFETCH(int, typed);
    QFETCH(int, kept);
    QCOMPARE(roundTimeoutDown(typed), kept);
}

void TestPcSettings::presets_data()
{
    QTest::addColumn<bool>("optical");
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<int>("attempts");
    // The optical head keeps the attempts the user chose; the converter default resets them.
    QTest::newRow("Opto hlava") << true << true << 7;
    QTest::newRow("Default") << false << false << 3;
}

void TestPcSettings::presets()
{
    QFETCH(bool, optical);
    QFETCH(bool, dtr);
    QFETCH(int, attempts);
    PcAdvancedSettings a;
    a.directionIndex = 3;
    a.rtsOn = true;
    // `dtrOn` starts opposite to the expected value, so the preset has to set DTR itself.
    a.dtrOn = !dtr;
    a.timeout = 900;
    // Seven attempts differ from the converter preset's 3, so the optical row proves its preset
    // leaves them alone.
    a.attempts = 7;
    a.cFieldBit = true;
    if (optical)
        a.presetOpticalHead();
    else
        a.presetUsbConverter();
    QCOMPARE(a.directionIndex, 0);
    QCOMPARE(a.rtsOn, false);
    QCOMPARE(a.dtrOn, dtr);
    QCOMPARE(a.timeout, 2000);
    QCOMPARE(a.attempts, attempts);
    QCOMPARE(a.cFieldBit, true);   // neither preset touches the C field
}

void TestPcSettings::specialAddressTexts_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("text");
    // Ordinary addresses such as 1 and 250 have no special text and yield an empty string.
    QTest::newRow("0") << 0 << "Default adresa";
    QTest::newRow("1") << 1 << "";
    QTest::newRow("250") << 250 << "";
    QTest::newRow("251") << 251 << "Vyhrazená adresa";
    QTest::newRow("252") << 252 << "Vyhrazená adresa";
    QTest::newRow("253") << 253 << "Sekundární adresace";
    QTest::newRow("254") << 254 << "Test Broadcast adresa";
    QTest::newRow("255") << 255 << "Broadcast adresa";
}

void TestPcSettings::specialAddressTexts()
{
    QFETCH(int, address);
    QFETCH(QString, text);
    QCOMPARE(specialAddressText(address), text);
}

void TestPcSettings::portChoiceIsStoredAndApplied()
{
    // One simulated device at address 9, answering only at 19200 Bd with odd parity.
    auto bus = sim::SimBus::withDevice(9, sim::Profile::Elvor29, 19200, Parity::Odd);
    sim::registerSimPort(bus);
    Settings s;
    DeviceLink link;
    PcPortChoice c;
    c.address = 9;
    c.portName = QStringLiteral("SIM");
    // `SpeedIndexOf("19 200")` gives 9, the index that is then stored in `RS485IxSpeed`.
    c.speedIndex = SpeedIndexOf(QStringLiteral("19 200"));
    c.parity = 1;
    c.apply(s, link);
    QCOMPARE(s.SetPC.DA, 9);
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("SIM"));
    QCOMPARE(s.SetPC.RS485IxSpeed, 9);
    QCOMPARE(s.SetPC.IParita, 1);
    // Applying the choice also opens the link, so the link is checked right after the stored
    // fields.
    QVERIFY(link.isOpen());
    QCOMPARE(link.portSettings().baudRate, 19200u);
    // The link now reaches the device at its address, speed and parity.
    DeviceCommands commands(link);
    // `sendNke` can only succeed if the opened link uses address 9, 19200 Bd and the parity that
    // index 1 selects, since the simulated device answers only with those.
    QVERIFY(commands.sendNke());
    // Unregisters the simulated port so its name does not stay bound for the next test.
    unregisterTransport(sim::SimPortName);
}

namespace {
// A transport whose `open` always throws a `LinkError` naming the port and that reports itself
// closed; every other operation does nothing.
class RefusingTransport final : public Transport {
public:
    void open(const PortSettings &s) override { throw LinkError(QStringLiteral("Port  %1  nelze otevřít").arg(s.name)); }
    void close() override {}
    bool isOpen() const override { return false; }
    void purge() override {}
    void write(const QByteArray &) override {}
    QByteArray read(qsizetype, int) override { return {}; }
    void setRts(bool) override {}
    void setDtr(bool) override {}
    void idle(int) override {}
};
} // namespace

void TestPcSettings::portChoiceStaysStoredWhenThePortFails()
{
    // A port name longer than 8 characters is kept whole; the port refuses to open.
    registerTransport(QStringLiteral("BROKENPORT1"), [] { return std::make_unique<RefusingTransport>(); });
    Settings s;
    s.SberDat.PoSpusteni = true;
    DeviceLink link;
    PcPortChoice c;
    c.address = 17;
    c.portName = QStringLiteral("BROKENPORT1");
    c.speedIndex = 15;
    c.parity = 2;
    // `apply` must throw, yet all four port fields below are already stored, so the user's choice
    // survives the failure.
    QVERIFY_THROWS_EXCEPTION(LinkError, c.apply(s, link));
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("BROKENPORT1"));
    QCOMPARE(s.SetPC.DA, 17);
    QCOMPARE(s.SetPC.RS485IxSpeed, 15);
    QCOMPARE(s.SetPC.IParita, 2);
    // A failed port also switches off the option `SberDat.PoSpusteni`, which the test sets to true
    // beforehand.
    QVERIFY(!s.SberDat.PoSpusteni);
    QVERIFY(!link.isOpen());
    unregisterTransport(QStringLiteral("BROKENPORT1"));
}

QTEST_GUILESS_MAIN(TestPcSettings)
#include "tst_pcsettings.moc"
