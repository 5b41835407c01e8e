/*
 * Tests how `ApplyPortSettings` and the speed helpers turn saved settings into an open
 * `DeviceLink`. The speed helpers map between list indices and right-aligned rate texts. Test
 * transports are registered under a port name, and `ApplyPortSettings` opens whichever factory
 * matches the saved or fallback name. It copies speed, parity, line control, time slot, address
 * and retransmission count into the link. On failure it throws a `LinkError` and clears the start
 * options in `Settings`. Each test unregisters its transport name at the end, because the registry
 * is shared across tests.
 */
#include "FakeTransport.h"

#include "base/Settings.h"
#include "link/LinkError.h"
#include "link/PortSetup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;


class TestPortSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void speedIndexOf_data();
    void speedIndexOf();
    void speedTexts_data();
    void speedTexts();
    void savedPortMatchesWhateverItsCase();
    void failureSwitchesStartOptionsOff();
    void missingSavedPortFallsBackToTheFirst();
    void devicePathIsUsedWhole();
    void noPortAtAllIsReported();
    void textCodePageFollowsTheCharSet_data();
    void textCodePageFollowsTheCharSet();
};

void TestPortSetup::speedIndexOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    // Blanks between digit groups are ignored, so "115 200" finds index 15.
    QTest::newRow("with blanks") << "115 200" << 15;
    // Leading padding, as in the list texts, is ignored too.
    QTest::newRow("list text") << "       4 800" << 6;
    // Text that matches no entry falls back to index 7, the default that `DefaultSpeedIndex` must
    // equal for the round trip in `speedTexts` to hold.
    QTest::newRow("shown 153 000 is no entry") << "153 000" << 7;
    QTest::newRow("true rate of entry 18") << "153600" << 18;
    QTest::newRow("last") << "2 000 000" << 42;
    // A non-number also falls back to 7.
    QTest::newRow("not a number") << "fast" << 7;
}

void TestPortSetup::speedIndexOf()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(SpeedIndexOf(text), index);
}

void TestPortSetup::speedTexts_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // Speed texts are right-aligned to twelve characters: 7 blanks plus "4 800", 9 blanks plus
    // "300".
    QTest::newRow("4800") << 6 << "       4 800";
    QTest::newRow("115200") << 15 << "     115 200";
    QTest::newRow("153600 shown as 153 000") << 18 << "     153 000";
    QTest::newRow("2000000") << 42 << "   2 000 000";
    QTest::newRow("300") << 0 << "         300";
}

void TestPortSetup::speedTexts()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(speedText(index), text);
    // Every text maps back to its own index except entry 18, whose shown text "153 000" is not its
    // true rate and so gives the default.
    QCOMPARE(SpeedIndexOf(text), index == 18 ? DefaultSpeedIndex : index);
}

void TestPortSetup::savedPortMatchesWhateverItsCase()
{
    FakeTransport *port = nullptr;
    // The factory lambda captures `port` by reference and runs only when the link opens the port,
    // so `port` stays null until `ApplyPortSettings` uses it.
    registerTransport(QStringLiteral("FAKE"), [&] {
        auto t = std::make_unique<FakeTransport>();
        port = t.get();
        return t;
    });
    Settings s;
    s.SetPC.RS485PortName = QStringLiteral("fake");
    s.SetPC.DA = 7;
    s.SetPC.RS485IxSpeed = 15;
    s.SetPC.IParita = 2;
    s.SetPCAdv.IFlowControl = 5;
    s.SetPCAdv.TimeSlot = 1500;
    s.SetPCAdv.MaxRetransmission = 2;
    DeviceLink link;
    ApplyPortSettings(s, link);
    QVERIFY(port && port->isOpen());
    // The saved name is matched to "FAKE" regardless of case but is not rewritten to the
    // registered spelling.
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("fake"));
    // Speed index 15 becomes 115200 Bd, parity 2 becomes even, and flow control 5 is passed to the
    // port as line control 5.
    QCOMPARE(link.portSettings().baudRate, 115200u);
    QCOMPARE(link.portSettings().parity, Parity::Even);
    QCOMPARE(link.portSettings().lineControl, quint8(5));
    QCOMPARE(link.timeSlot(), 1500u);
    QCOMPARE(link.stationAddress(), quint8(7));
    QCOMPARE(link.maxRetransmission(), quint8(2));
    unregisterTransport(QStringLiteral("FAKE"));
}

void TestPortSetup::failureSwitchesStartOptionsOff()
{
    registerTransport(QStringLiteral("DEAD"), [] { return std::make_unique<RefusingTransport>(); });
    Settings s;
    s.SetPC.RS485PortName = QStringLiteral("DEAD");
    s.SberDat.PoSpusteni = true;
    s.Main.StartTestZateze = true;
    DeviceLink link;
    // The refusing port makes `ApplyPortSettings` throw, and both start options set above must
    // then be off.
    QVERIFY_THROWS_EXCEPTION(LinkError, ApplyPortSettings(s, link));
    QVERIFY(!s.SberDat.PoSpusteni);
    QVERIFY(!s.Main.StartTestZateze);
    QVERIFY(!link.isOpen());
    unregisterTransport(QStringLiteral("DEAD"));
}

void TestPortSetup::missingSavedPortFallsBackToTheFirst()
{
    registerTransport(QStringLiteral("FAKE"), [] { return std::make_unique<FakeTransport>(); });
    Settings s;
    s.SetPC.RS485PortName = QStringLiteral("COM7");
    DeviceLink link;
    // The user is told which port is used instead.
    QCOMPARE(ApplyPortSettings(s, link, {QStringLiteral("FAKE"), QStringLiteral("SIM")}),
             QStringLiteral("Uložený port COM7 nebyl nalezen, použije se port FAKE."));
    QVERIFY(link.isOpen());
    QCOMPARE(link.portSettings().name, QStringLiteral("FAKE"));
    QCOMPARE(s.SetPC.RS485PortName, QStringLiteral("FAKE"));   // saved so
    // The port found again is used without a word.
    QCOMPARE(ApplyPortSettings(s, link, {QStringLiteral("SIM"), QStringLiteral("FAKE")}), QString());
    QCOMPARE(link.portSettings().name, QStringLiteral("FAKE"));
    unregisterTransport(QStringLiteral("FAKE"));
}

// A stable device path (/dev/serial/by-id/...) is not in the platform's port list; it is used as
// saved, whole, when the device exists.
void TestPortSetup::devicePathIsUsedWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"));
    // The device file has to exist on disk; only its path is then registered as a transport.
    QFile device(path);
    QVERIFY(device.open(QIODevice::WriteOnly));
    device.close();
    registerTransport(path, [] { return std::make_unique<FakeTransport>(); });
    Settings s;
    s.SetPC.RS485PortName = path;
    DeviceLink link;
    // The path is not in the given list, yet it opens and no fallback message is returned.
    QCOMPARE(ApplyPortSettings(s, link, {QStringLiteral("ttyS0")}), QString());
    QCOMPARE(link.portSettings().name, path);
    QCOMPARE(s.SetPC.RS485PortName, path);
    QVERIFY(link.isOpen());
    unregisterTransport(path);
}

void TestPortSetup::noPortAtAllIsReported()
{
    Settings s;
    s.Main.StartTestZateze = true;
    DeviceLink link;
    try {
        // An empty port list must throw; `QFAIL` catches the case where it returns normally.
        ApplyPortSettings(s, link, {});
        QFAIL("no error");
    } catch (const LinkError &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("Programu se nepodařilo identifikovat žádný seriový port\n\n")));
        // The message has a fixed opening and closing text, checked by prefix and suffix only.
        QVERIFY(e.message().endsWith(QStringLiteral("Správce zařízení / porty(COM A LPT)")));
    }
    // The start option is cleared on this failure as well.
    QVERIFY(!s.Main.StartTestZateze);
}

void TestPortSetup::textCodePageFollowsTheCharSet_data()
{
    QTest::addColumn<int>("charSet");
    QTest::addColumn<bool>("port");
    QTest::addColumn<int>("codePage");
    QTest::newRow("238 East European") << 238 << true << 1250;
    QTest::newRow("204 Cyrillic") << 204 << true << 1251;
    QTest::newRow("204 Cyrillic, no port") << 204 << false << 1251;
}

void TestPortSetup::textCodePageFollowsTheCharSet()
{
    QFETCH(int, charSet);
    QFETCH(bool, port);
    QFETCH(int, codePage);
    registerTransport(QStringLiteral("FAKE"), [] { return std::make_unique<FakeTransport>(); });
    Settings s;
    s.SetPC.RS485PortName = QStringLiteral("FAKE");
    s.SetPCAdv.CharSetElvor = charSet;
    DeviceLink link;
    // The link starts at the code page opposite the expected one, so the check proves
    // `ApplyPortSettings` set it.
    link.setTextCodePage(codePage == 1250 ? 1251 : 1250);
    try {
        // With no port listed the call throws, yet the code page must still follow the character
        // set.
        ApplyPortSettings(s, link, port ? QStringList{QStringLiteral("FAKE")} : QStringList{});
    } catch (const LinkError &) {
        // Only the no-port row may throw; a throw in the other rows fails the test.
        QVERIFY(!port);
    }
    QCOMPARE(link.textCodePage(), codePage);
    unregisterTransport(QStringLiteral("FAKE"));
}

QTEST_GUILESS_MAIN(TestPortSetup)
#include "tst_portsetup.moc"
