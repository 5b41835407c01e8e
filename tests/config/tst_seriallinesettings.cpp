/*
 * Tests that read a device's serial line record, show it as one form entry per line, write edited
 * entries back and then move the PC's own link to follow. Each test builds a simulated device with
 * a chosen record length through LineDevice, reads it with SerialLineSettings::read, turns it into
 * form entries with formOf and hands those to write, pcLine or followUp. Results are checked on
 * the raw bytes held in the simulated device's store, on the request counter of the link and on
 * the PC settings. followUp needs the device as returned by write, and it reopens the link through
 * a callback the test supplies.
 */
#include "config/SerialLineSettings.h"

#include "base/Settings.h"
#include "link/PortSetup.h"
#include "model/Bytes.h"
#include "sim/FaultPlan.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

// A device with the line record generation of the given length, and the program's link to it.
struct LineDevice {
    // Declared before device so it is constructed first: device is bound to an object taken from
    // this link's bus in the initializer list.
    SimLink sim;
    sim::VirtualDevice &device;

    explicit LineDevice(int length, Profile profile = Profile::Elvor29, quint8 address = 0)
        : sim(profile), device(sim.bus->addDevice(address, profile))
    {
        // qFatal ends the whole test run rather than failing one row, because every later check
        // would be meaningless without the chosen record.
        if (!device.useSerialLineRecord(length))
            qFatal("no line record of %d bytes", length);
        sim.open(address);
    }
    // The line record and its extra objects live under object code 8: subcode 0 is the record
    // itself, the SerialLineExtras subcodes are the per-line extras of the 8-byte generation.
    QByteArray bytes(quint32 subcode) { return device.store().find(8, subcode)->bytes; }
};

// The list is taken by value and returned edited, so a const result of formOf can be changed for
// one line inside a single expression.
QList<SerialLineForm> withLine(QList<SerialLineForm> form, int n, const std::function<void(SerialLineForm &)> &edit)
{
    edit(form[n]);
    return form;
}

} // namespace

class TestSerialLineSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generationsShowTheirLines_data();
    void generationsShowTheirLines();
    void memoryRulesRefuseBeforeWriting_data();
    void memoryRulesRefuseBeforeWriting();
    void eightByteWriteReachesEveryObject();
    void maximumBoxesWriteTheMaximumCodes();
    void sixteenByteLengthsAreEndPointers();
    void lastActiveLineGivesThePcSettings_data();
    void lastActiveLineGivesThePcSettings();
    void followUpMovesThePcWithTheDevice();
    void followUpThatCannotReachTheDeviceSaysWhereThePcIs();
};

void TestSerialLineSettings::generationsShowTheirLines_data()
{
    // Record length, number of lines the form shows, their active flags, and how many rates line B
    // offers.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<bool>>("active");
    QTest::addColumn<int>("ratesB");
    // The 4- and 16-byte records describe line A only: the PC is on it.
    QTest::newRow("4") << 4 << 1 << QList<bool>{true} << 0;
    // Only the 8-byte record shows four lines, and only it carries the extras checked below.
    QTest::newRow("8") << 8 << 4 << QList<bool>{true, false, false, false} << 0;
    QTest::newRow("16") << 16 << 1 << QList<bool>{true} << 0;
    // The 24-byte record shows lines A and B, and B has a list of six rates.
    QTest::newRow("24") << 24 << 2 << QList<bool>{true, false} << 6;
}

void TestSerialLineSettings::generationsShowTheirLines()
{
    QFETCH(int, length);
    QFETCH(int, lines);
    QFETCH(QList<bool>, active);
    QFETCH(int, ratesB);
    LineDevice d(length);
    SerialLineSettings logic(d.sim.commands);
    const SerialLineDevice device = logic.read();
    QCOMPARE(device.length(), length);
    QCOMPARE(device.extras.has_value(), length == 8);
    QCOMPARE(int(device.ratesB.size()), ratesB);
    const QList<SerialLineForm> form = SerialLineSettings::formOf(device);
    QCOMPARE(int(form.size()), lines);
    QList<bool> shownActive;
    for (const SerialLineForm &f : form)
        shownActive.append(f.active);
    QCOMPARE(shownActive, active);
    // The device answers at the address its record gives the PC's line.
    QCOMPARE(form[0].address, 0);
    // A form's speed is an index into the rate list of its own line, not a baud rate, so it is
    // looked up in rates(0).
    QCOMPARE(device.rates(0).value(form[0].speed), QStringLiteral("9600"));
    // Written back unchanged, every object stays byte for byte as it was.
    const QByteArray before = d.bytes(0);
    logic.write(device, form);
    QCOMPARE(d.bytes(0), before);
}

void TestSerialLineSettings::memoryRulesRefuseBeforeWriting_data()
{
    QTest::addColumn<QList<int>>("mbusPlus");
    QTest::addColumn<QList<int>>("mbus");
    QTest::addColumn<QString>("message");   // empty: written
    // The device's UART memory is 1024 B.
    QTest::newRow("uses it exactly") << QList<int>{256, 256, 256, 256} << QList<int>{128, 64, 128, 64} << QString();
    // 3 × 256 + 280 = 1048 B, which is 24 B over the 1024 B memory.
    QTest::newRow("24 B too many") << QList<int>{256, 256, 256, 280} << QList<int>{16, 16, 16, 16}
                                   << QStringLiteral("Zmensete celkovou UART pamet o 24 B!");
    // 3 × 256 + 224 = 992 B, 32 B short of the memory, which must be used completely.
    QTest::newRow("32 B left") << QList<int>{256, 256, 256, 224} << QList<int>{16, 16, 16, 16}
                               << QStringLiteral("Zvetsete celkovou UART pamet o 32 B!");
    // The totals come to exactly 1024 B; line C pairs M-Bus 200 with M-Bus+ 128, while line D
    // pairs 255 with 384.
    QTest::newRow("line C telegram too long") << QList<int>{256, 256, 128, 384} << QList<int>{16, 16, 200, 255}
                                              << QStringLiteral("Zmensete telegram M-Bus C!");
    // 1152 B is 128 B over, and line C repeats the 200/128 pair, yet only the memory message is
    // expected, so the total is checked first.
    QTest::newRow("memory first") << QList<int>{512, 256, 128, 256} << QList<int>{16, 16, 200, 16}
                                  << QStringLiteral("Zmensete celkovou UART pamet o 128 B!");
}

void TestSerialLineSettings::memoryRulesRefuseBeforeWriting()
{
    QFETCH(QList<int>, mbusPlus);
    QFETCH(QList<int>, mbus);
    QFETCH(QString, message);
    LineDevice d(8, Profile::Elvor20);
    SerialLineSettings logic(d.sim.commands);
    const SerialLineDevice device = logic.read();
    QList<SerialLineForm> form = SerialLineSettings::formOf(device);
    for (int n = 0; n < 4; ++n) {
        form[n].mbusPlus = mbusPlus[n];
        form[n].mbus = mbus[n];
        // Without this change the accepted row could pass even if nothing were written.
        form[n].address = 10 + n;   // a change that would show if anything were written
    }
    // A refused write must send no request at all, so the counter must not move.
    const quint64 requests = d.sim.requests();
    QString refused;
    try {
        logic.write(device, form);
    } catch (const InputError &e) {
        refused = e.message();
    }
    QCOMPARE(refused, message);
    if (!message.isEmpty())
        QCOMPARE(d.sim.requests(), requests);
    else
        QCOMPARE(readU16(d.bytes(SerialLineExtras::MbusPlusSubcode), 8), quint16(1024));
}

void TestSerialLineSettings::eightByteWriteReachesEveryObject()
{
    LineDevice d(8, Profile::Elvor20);
    SerialLineSettings logic(d.sim.commands);
    const SerialLineDevice device = logic.read();
    QList<SerialLineForm> form = SerialLineSettings::formOf(device);
    form[3].byteOrder = 1;
    form[3].mbus = 48;
    form[3].mbusPlus = 192;
    form[2].mbusPlus = 320;
    form[1].parity = 2;
    form[1].speed = 6;
    logic.write(device, form);
    // One byte order per line: D now holds 1, the bytes of A, B and C are the values read from the
    // device.
    QCOMPARE(d.bytes(SerialLineExtras::ByteOrdersSubcode).toHex(), QByteArray("03000101"));
    QCOMPARE(quint8(d.bytes(SerialLineExtras::MbusSubcode)[3]), quint8(48));
    // Line n's 16-bit M-Bus+ size sits at offset 2n, so C is at 4 and D at 6.
    QCOMPARE(readU16(d.bytes(SerialLineExtras::MbusPlusSubcode), 4), quint16(320));
    QCOMPARE(readU16(d.bytes(SerialLineExtras::MbusPlusSubcode), 6), quint16(192));
    // Line B: speed index in bits 0-4, parity in bits 6-7, the device's PC flag stays its own.
    QCOMPARE(quint8(d.bytes(0)[3]), quint8(6 | (2 << 6)));
    // Bit 0x20 of byte 1 is not taken from the form, so it keeps the value the device had.
    QCOMPARE(quint8(d.bytes(0)[1]) & 0x20, 0x20);
}

void TestSerialLineSettings::maximumBoxesWriteTheMaximumCodes()
{
    LineDevice d(24);
    SerialLineSettings logic(d.sim.commands);
    const SerialLineDevice device = logic.read();
    QList<SerialLineForm> form = SerialLineSettings::formOf(device);
    form[1].mbus = 64;
    form[1].mbusPlus = 512;
    form[1].modbus = 512;
    // With a maximum box ticked the typed value is ignored: M-Bus goes out as 255 and M-Bus+ as
    // 0xFFFF, while Modbus, unticked, keeps 512.
    form[1].maxMbus = true;
    form[1].maxMbusPlus = true;
    form[1].maxModbus = false;
    logic.write(device, form);
    const QByteArray rec = d.bytes(0);
    // Line B's block starts at offset 8: M-Bus is at 11, M-Bus+ at 12 and Modbus at 14.
    QCOMPARE(quint8(rec[11]), quint8(255));
    QCOMPARE(readU16(rec, 12), quint16(0xFFFF));
    QCOMPARE(readU16(rec, 14), quint16(512));
    // The third block is the device's own.
    QCOMPARE(rec.mid(16), device.record.encode().mid(16));
}

void TestSerialLineSettings::sixteenByteLengthsAreEndPointers()
{
    LineDevice d(16);
    SerialLineSettings logic(d.sim.commands);
    const SerialLineDevice device = logic.read();
    // The 16-byte record stores ends, not sizes, counted from this base pointer.
    QCOMPARE(device.record.basePointer(), quint16(0x0100));
    logic.write(device, withLine(SerialLineSettings::formOf(device), 0, [](SerialLineForm &f) {
        f.mbus = 64;
        f.byteOrder = 2;
        f.parity = 1;
    }));
    const QByteArray rec = d.bytes(0);
    // M-Bus 64 after base 0x0100 gives the end pointer 0x0140.
    QCOMPARE(readU16(rec, 6), quint16(0x0140));
    // Parity in the low nibble and byte order in the high one: 1 | 0x20 = 0x21.
    QCOMPARE(quint8(rec[2]), quint8(1 | (2 << 4)));
}

void TestSerialLineSettings::lastActiveLineGivesThePcSettings_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<bool>>("active");
    QTest::addColumn<int>("expectedLine");   // -1: none
    QTest::newRow("4: line A") << 4 << QList<bool>{true} << 0;
    QTest::newRow("16: line A") << 16 << QList<bool>{true} << 0;
    // Both lines are active and the later one, B, gives the PC's settings.
    QTest::newRow("24: B after A") << 24 << QList<bool>{true, true} << 1;
    QTest::newRow("8: D wins") << 8 << QList<bool>{true, false, false, true} << 3;
    QTest::newRow("8: C only") << 8 << QList<bool>{false, false, true, false} << 2;
    // With no line active, pcLine gives no settings at all.
    QTest::newRow("24: none") << 24 << QList<bool>{false, false} << -1;
}

void TestSerialLineSettings::lastActiveLineGivesThePcSettings()
{
    QFETCH(int, length);
    QFETCH(QList<bool>, active);
    QFETCH(int, expectedLine);
    // The 8-byte record is taken from the Elvor20 profile, as in the tests above.
    LineDevice d(length, length == 8 ? Profile::Elvor20 : Profile::Elvor29);
    const SerialLineDevice device = SerialLineSettings(d.sim.commands).read();
    QList<SerialLineForm> form = SerialLineSettings::formOf(device);
    for (int n = 0; n < form.size(); ++n) {
        form[n].active = active[n];
        form[n].address = 20 + n;
        // Speed n is an index into line n's own rate list; pcLine must turn it into the PC's speed
        // index, hence SpeedIndexOf below.
        form[n].speed = n;
        form[n].parity = n % 4;
    }
    const auto pc = SerialLineSettings::pcLine(device, form);
    QCOMPARE(pc.has_value(), expectedLine >= 0);
    if (pc) {
        QCOMPARE(pc->address, 20 + expectedLine);
        QCOMPARE(pc->parity, expectedLine % 4);
        QCOMPARE(pc->speedIndex, SpeedIndexOf(device.rates(expectedLine).at(expectedLine)));
    }
}

void TestSerialLineSettings::followUpMovesThePcWithTheDevice()
{
    LineDevice d(24);
    Settings settings;
    SerialLineSettings logic(d.sim.commands);
    const SerialLineDevice device = logic.read();
    const QList<SerialLineForm> form = withLine(SerialLineSettings::formOf(device), 0, [](SerialLineForm &f) {
        f.address = 17;
        f.speed = 9;   // 115200
        f.parity = 2;
    });
    const SerialLineDevice written = logic.write(device, form);
    int reopened = 0;
    // followUp calls the callback to reopen the link once the PC's settings have changed; here it
    // closes the port and reopens it at the stored address, speed and parity.
    logic.followUp(written, form, settings, [&] {
        ++reopened;
        d.sim.link.closePort();
        d.sim.open(quint8(settings.SetPC.DA), speedOfIndex(settings.SetPC.RS485IxSpeed), Parity(settings.SetPC.IParita));
    });
    QCOMPARE(reopened, 1);
    QCOMPARE(settings.SetPC.DA, 17);
    // Rate index 9 of line A (115200) is stored as the PC's speed index 15.
    QCOMPARE(settings.SetPC.RS485IxSpeed, 15);
    QCOMPARE(settings.SetPC.IParita, 2);
    // The device moved to the address written for the PC's line.
    QCOMPARE(int(d.device.address()), 17);
}

void TestSerialLineSettings::followUpThatCannotReachTheDeviceSaysWhereThePcIs()
{
    LineDevice d(4);
    Settings settings;
    settings.SetPC.DA = 0;
    settings.SetPC.RS485IxSpeed = 6;
    settings.SetPC.IParita = 0;
    SerialLineSettings logic(d.sim.commands);
    const SerialLineDevice device = logic.read();
    const QList<SerialLineForm> form = withLine(SerialLineSettings::formOf(device), 0, [](SerialLineForm &f) { f.speed = 6; });
    // Speed index 6 of this 4-byte record's line becomes the PC's speed index 9.
    const SerialLineDevice written = logic.write(device, form);
    // Nothing answers over the new settings.
    d.sim.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#1-50")));
    QString message;
    try {
        // An empty callback leaves the link as it was, and the silenced bus answers nothing, so
        // followUp is expected to throw.
        logic.followUp(written, form, settings, [] {});
    } catch (const FollowUpError &e) {
        message = e.message();
        // now is the PC's new setting (speed index 9, 19 200 Bd) and before is the old one (index
        // 6, 4 800 Bd); the message checks below text both.
        QCOMPARE(e.now, (PcLineSettings{0, 9, 0}));
        QCOMPARE(e.before, (PcLineSettings{0, 6, 0}));
    }
    QVERIFY2(message.contains(QStringLiteral("adresa 0, rychlost 19 200 Bd, parita Žádná")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("adresa 0, rychlost 4 800 Bd, parita Žádná")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Počitač - komunikace")), qPrintable(message));
    // The PC keeps the new settings: they are what it uses now.
    QCOMPARE(settings.SetPC.RS485IxSpeed, 9);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSerialLineSettings)
#include "tst_seriallinesettings.moc"
