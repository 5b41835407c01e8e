/*
 * Drives the main window TFMain99 through ShellFixture, which builds the shell on a simulated bus.
 * It records prompts, messages and opened documents, and writes and reads the settings file. Each
 * test starts a fresh fixture. Most call start(), or create() and then shell->start() when
 * handlers must be set before the start runs. The tests then trigger actions, click panels or call
 * Timer1Timer directly while Timer1 is stopped, so that each tick happens at a known moment.
 * Results are checked on widget texts, colours, visibility, saved settings and the bus request
 * count.
 */
#include "ShellFixture.h"
#include "support/WindowTest.h"

#include "app/DataCollectionHook.h"
#include "ui/StatusPanel.h"
#include "link/LinkError.h"
#include "model/PkTime.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>

using namespace elvor;

namespace {

// Looks for a submenu first and returns its menuAction, so that visibility, enabled state and
// membership in a parent menu can be checked the same way as for a plain action. If neither a menu
// nor an action has the name, the result is nullptr.
QAction *action(TFMain99 &w, const char *name)
{
    if (auto *menu = w.findChild<QMenu *>(QString::fromLatin1(name)))
        return menu->menuAction();
    return w.findChild<QAction *>(QString::fromLatin1(name));
}

StatusPanel *panel(TFMain99 &w, const char *name)
{
    return child<StatusPanel>(&w, name);
}

// Builds the 32-byte workload record that the window reads from XWorkload, all little-endian. The
// time is at offset 0 and the period at offset 4. The six current values take offsets 8 to 19 and
// the six maxima take offsets 20 to 31, two bytes each, in the same slot order.
QByteArray workloadRecord(PkTime time, quint32 period, const std::array<quint16, 6> &current,
                          const std::array<quint16, 6> &maxima)
{
    QByteArray r(32, '\0');
    qToLittleEndian(time, r.data());
    qToLittleEndian(period, r.data() + 4);
    for (int i = 0; i < 6; ++i) {
        qToLittleEndian(current[size_t(i)], r.data() + 8 + 2 * i);
        qToLittleEndian(maxima[size_t(i)], r.data() + 20 + 2 * i);
    }
    return r;
}

// Replaces object code/subcode on the simulated device at the given address with fixed bytes.
// Clearing read keeps the stored bytes from being replaced by a read callback, so every later read
// returns exactly these bytes.
void setDeviceObject(sim::SimBus &bus, quint8 address, quint8 code, quint32 subcode, const QByteArray &bytes)
{
    sim::SimObject &o = bus.device(address)->store().define(code, subcode);
    o.read = nullptr;
    o.bytes = bytes;
}

// Writes a three-byte prefix before the body. QVERIFY returns from this helper on failure, so the
// calling test carries on and fails later on the missing texts.
void writeLanguageFile(const QString &path, const QByteArray &utf8Body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" + utf8Body);
}

// Stands in for data collection so that the tests can see each switch. collectionDue is always
// false, so no collection cycle ever runs during a test, and setCollecting only appends the
// requested state.
struct RecordingCollection final : DataCollectionHook {
    QList<bool> switched;
    bool collectionDue() override { return false; }
    void runCollectionCycle() override {}
    void setCollecting(bool on) override { switched.append(on); }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartOnTheVirtualDevice();
    void missingFolderStopsTheStart();
    void unopenablePortIsShownAndTheWindowOpens();
    void menuItemsSitInTheirMenus_data();
    void menuItemsSitInTheirMenus();
    void factoryMenusOnlyWithServis_data();
    void factoryMenusOnlyWithServis();
    void quickButtonsAndPanelsShareTheMenuHandlers_data();
    void quickButtonsAndPanelsShareTheMenuHandlers();
    void itemsWithoutWindowSayNotAvailable();
    void failingHandlerIsReported();
    void panelSwitchOpensTheRemotePanel();
    void linkStateOnTheStatusLine_data();
    void linkStateOnTheStatusLine();
    void collectionIndicator_data();
    void collectionIndicator();
    void collectAfterStartOption();
    void dataWrittenFlashFollowsTheTimer();
    void errorCounterFollowsTheLink();
    void workloadStripFromTheDevice();
    void workloadStripColours_data();
    void workloadStripColours();
    void workloadStripBacksOffFromASilentDevice();
    void workloadStripNeverAsksABroadcastAddress_data();
    void workloadStripNeverAsksABroadcastAddress();
    void greetingThatGoesUnansweredSwitchesTheStripOff();
    void closingSavesGeometryAndKeepsTheSavedPort();
    void windowPlacementIsClamped();
    void languageChange();
    void helpContentsOpensTheHelpFileOrSaysItIsMissing();
};

// A start with no settings file must write one, open the virtual port and create the documents
// folder without showing any message.
void TestMainWindow::firstStartOnTheVirtualDevice()
{
    ShellFixture f;
    QVERIFY(!QFile::exists(settingsFilePath()));
    TFMain99 &w = f.start(ShellFixture::options(false, true));
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join('\n')));
    QVERIFY(f.link.isOpen());
    // A fresh start shows station 0 at 4800 with no parity on the link state panel, the same
    // defaults the first row of linkStateOnTheStatusLine expects.
    QCOMPARE(panel(w, "PAdresa")->text(), QStringLiteral("[SIM] 0 / 4800 / -"));
    // The fresh settings file names the virtual port, so the next plain start works as well.
    QVERIFY(QFile::exists(settingsFilePath()));
    QCOMPARE(f.readSettings().SetPC.RS485PortName, QStringLiteral("SIM"));
    QVERIFY(QDir(DocumentsFolder()).exists());
    // The device answers through the windows' link.
    QCOMPARE(f.commands.readBlock(XWorkload, 0).size(), 32);
}

void TestMainWindow::missingFolderStopsTheStart()
{
    ShellFixture f;
    // A file where the home folder should be: neither folder can be made.
    const QString blocked = f.home.path() + QStringLiteral("/blocked");
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Both folder roots point at the plain file, so creating either folder must fail.
    setFolderRoots(blocked, blocked);
    f.create();
    try {
        // The start has to throw InputError rather than go on. The message ends with the fixed "
        // Not Exists" suffix and names the blocked path.
        f.shell->start();
        QFAIL("the start went on without its folders");
    } catch (const InputError &e) {
        QVERIFY2(e.message().endsWith(QStringLiteral("  Not Exists")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("blocked")));
    }
    // The failure comes before the port is opened, so the link stays closed.
    QVERIFY(!f.link.isOpen());
}

void TestMainWindow::unopenablePortIsShownAndTheWindowOpens()
{
    ShellFixture f;
    f.writeSettings([](Settings &s) {
        s.SetPC.RS485PortName = QStringLiteral("ttyNONE9");
        // Both start options are set so that the test can see them cleared when the port fails.
        s.Main.StartTestZateze = true;
        s.SberDat.PoSpusteni = true;
    });
    // Only the virtual port is known here; take it away so that the saved port cannot open.
    unregisterTransport(QStringLiteral("SIM"));
    // The factory is registered under the saved port name. Its transport throws LinkError from
    // open with the text that the test later expects as the only prompt message.
    registerTransport(QStringLiteral("ttyNONE9"), [] {
        struct Refusing final : Transport {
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
        return std::make_unique<Refusing>();
    });
    TFMain99 &w = f.start();
    // Removed right after the start so that the refusing transport does not stay registered for
    // later tests in the same process.
    unregisterTransport(QStringLiteral("ttyNONE9"));
    QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("Port  ttyNONE9  nelze otevřít")});
    QVERIFY(w.isVisible());
    // With no open port the link panel shows the switched-off text instead of the port, station,
    // speed and parity line.
    QCOMPARE(panel(w, "PAdresa")->text(), QStringLiteral("RS485 vypnuta"));
    // Both start options are off after the failure.
    QVERIFY(!f.settings.Main.StartTestZateze);
    QVERIFY(!f.settings.SberDat.PoSpusteni);
    QVERIFY(!action(w, "ZatezProcesoru")->isChecked());
    QVERIFY(child<QWidget>(&w, "PZatez")->isHidden());
    // Collection must not be running, because the start option that would switch it on was cleared
    // by the failure.
    QVERIFY(!w.collecting());
}

void TestMainWindow::menuItemsSitInTheirMenus_data()
{
    // holder names the QMenu expected to list the action. An empty holder means the action must
    // sit directly on the menu bar.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("holder");
    QTest::newRow("PC settings") << "SetPC" << "MNastaveni";
    QTest::newRow("address search") << "HledejAdresy" << "MNastaveni";
    QTest::newRow("user menu 2") << "MenuUzivatel2" << "MNastaveni";
    QTest::newRow("M-Bus line C") << "MBustelegramLinkaC1" << "MNastaveni";
    QTest::newRow("Modbus line D") << "ModBusRTULinkaD1" << "MNastaveni";
    QTest::newRow("current output 4") << "Vystup4" << "MNastaveni";
    QTest::newRow("impulse output 1") << "IOutVystup1" << "MNastaveni";
    QTest::newRow("gas submenu") << "ZemPlynArchivace" << "SetZemniPlyn";
    QTest::newRow("view") << "ZUzivProm" << "MZobrazeni";
    QTest::newRow("database") << "ZDatabase" << "MZobrazeni";
    QTest::newRow("collection switch") << "ZapnutiSberuDat" << "MArchivace";
    QTest::newRow("language") << "Jazyk1" << "MServis";
    QTest::newRow("save parameters") << "UlozitELVOR" << "MServis";
    QTest::newRow("flowmeter correction") << "Korekceprtokomru1" << "Aplik";
    QTest::newRow("monitor") << "Monitorkomunikace1" << "MTesty";
    QTest::newRow("pkTime converter") << "HEXtoCas" << "MTesty";
    QTest::newRow("processor load") << "ZatezProcesoru" << "Ladn2";
    QTest::newRow("D/A output 3") << "KalibraceDA3" << "Kalibrace1";
    QTest::newRow("remote panel") << "Panel2" << "Servis1";
    QTest::newRow("about") << "OAplikaci" << "MHelp";
    QTest::newRow("measurement menu") << "Servis1" << QString();
    QTest::newRow("factory menu") << "Ladn2" << QString();
    QTest::newRow("settings menu") << "MNastaveni" << QString();
}

void TestMainWindow::menuItemsSitInTheirMenus()
{
    QFETCH(QString, name);
    QFETCH(QString, holder);
    ShellFixture f;
    TFMain99 &w = f.start(ShellFixture::options(false, true));
    // action() resolves a submenu to its menuAction, so rows naming submenus such as SetZemniPlyn
    // or Servis1 are checked through the same list as plain items.
    QAction *a = action(w, name.toLatin1().constData());
    QVERIFY2(a, qPrintable(name));
    const QMenu *menu = holder.isEmpty() ? nullptr : child<QMenu>(&w, qPrintable(holder));
    QVERIFY((menu ? menu->actions() : w.menuBar()->actions()).contains(a));
}

void TestMainWindow::factoryMenusOnlyWithServis_data()
{
    QTest::addColumn<bool>("servis");
    QTest::newRow("plain start") << false;
    QTest::newRow("-servis") << true;
}

void TestMainWindow::factoryMenusOnlyWithServis()
{
    QFETCH(bool, servis);
    ShellFixture f;
    // The first flag of options is the servis switch. The factory menus and the quick buttons for
    // calibration must be both visible and enabled with it, and both hidden and disabled without
    // it.
    TFMain99 &w = f.start(ShellFixture::options(servis, true));
    for (const char *name : {"Servis1", "Ladn2", "N3", "Selector2protestovan1", "AParam", "Vytenarchivace1"}) {
        QCOMPARE(action(w, name)->isVisible(), servis);
        QCOMPARE(action(w, name)->isEnabled(), servis);
    }
    for (const char *name : {"SpeedButton1", "SpeedButton2", "SpeedButton6", "SpeedButton7", "SpeedButton8"}) {
        QCOMPARE(child<QWidget>(&w, name)->isVisible(), servis);
        QCOMPARE(child<QWidget>(&w, name)->isEnabled(), servis);
    }
    // Always there.
    for (const char *name : {"SpeedButton3", "SpeedButton4", "SpeedButton5"})
        QVERIFY(child<QWidget>(&w, name)->isVisible());
    for (const char *name : {"SetPC", "ZDatabase", "Jazyk1", "Monitorkomunikace1", "Obsah1"})
        QVERIFY(action(w, name)->isVisible());
    // Hidden whatever the switch says.
    for (const char *name : {"HledejadresyMBus1", "MetrologickeKonstanty", "MetrologickeKonstanty2", "Resetovn1"})
        QVERIFY(!action(w, name)->isVisible());
    QVERIFY(!action(w, "Resetovn1")->isEnabled());
}

void TestMainWindow::quickButtonsAndPanelsShareTheMenuHandlers_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("item");
    QTest::newRow("save") << "SpeedButton3" << "UlozitELVOR";
    QTest::newRow("load") << "SpeedButton4" << "NastavitParametry";
    QTest::newRow("search") << "SpeedButton5" << "HledejAdresy";
    QTest::newRow("A/D") << "SpeedButton1" << "KalibraceAD";
    QTest::newRow("DA4") << "SpeedButton8" << "KalibraceDA4";
    QTest::newRow("link state panel") << "PAdresa" << "SetPC";
}

void TestMainWindow::quickButtonsAndPanelsShareTheMenuHandlers()
{
    QFETCH(QString, control);
    QFETCH(QString, item);
    ShellFixture f;
    // create() builds the window without starting it, so the handler is in place before start()
    // connects the menu items, buttons and panels.
    TFMain99 &w = f.create(ShellFixture::options(true, true));
    QStringList ran;
    w.setMenuHandler(item, [&] { ran.append(item); });
    f.shell->start();
    QVERIFY(w.hasMenuHandler(item));

    // The handler runs once from the menu action and once from the control, so two entries prove
    // that both paths reach the same handler.
    w.findChild<QAction *>(item)->trigger();
    auto *c = w.findChild<QWidget *>(control);
    QVERIFY(c);
    // Quick buttons are QToolButtons and take click(). A status panel such as PAdresa only reacts
    // to a mouse press, so it gets a synthetic left click.
    if (auto *b = qobject_cast<QToolButton *>(c))
        b->click();
    else
        QTest::mouseClick(c, Qt::LeftButton);
    QCOMPARE(ran, (QStringList{item, item}));
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainWindow::itemsWithoutWindowSayNotAvailable()
{
    ShellFixture f;
    TFMain99 &w = f.start(ShellFixture::options(true, true));
    // Neither item has a registered handler, so each trigger must add exactly one "not available"
    // message. The list is cleared before each item so that one item's message cannot hide
    // another's.
    for (const char *name : {"Bilance1", "SimulaceAD"}) {
        f.prompts.messages.clear();
        action(w, name)->trigger();
        QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("Tato funkce zatím není k dispozici.")});
    }
    // The two measurement items that never had a function stay quiet.
    f.prompts.messages.clear();
    action(w, "ZkracenaZkouska1")->trigger();
    action(w, "StavElvoruDoSouboru")->trigger();
    QVERIFY(f.prompts.messages.isEmpty());
    // An item registered later replaces the message.
    bool opened = false;
    // A handler set after the start takes over the already connected action, so the fallback
    // message no longer appears.
    w.setMenuHandler(QStringLiteral("Bilance1"), [&] { opened = true; });
    action(w, "Bilance1")->trigger();
    QVERIFY(opened);
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainWindow::failingHandlerIsReported()
{
    ShellFixture f;
    TFMain99 &w = f.start(ShellFixture::options(false, true));
    // DeviceError and LinkError thrown from handlers are caught by the window. Each one adds its
    // message in trigger order, and the window stays open.
    w.setMenuHandler(QStringLiteral("ZSumy"), [] { throw DeviceError(QStringLiteral("return code: 17"), 17); });
    w.setMenuHandler(QStringLiteral("ZMaxima"), [] { throw LinkError(QStringLiteral("Elvor neodpovídá ...")); });
    action(w, "ZSumy")->trigger();
    action(w, "ZMaxima")->trigger();
    QCOMPARE(f.prompts.messages,
             (QStringList{QStringLiteral("return code: 17"), QStringLiteral("Elvor neodpovídá ...")}));
    QVERIFY(w.isVisible());
}

void TestMainWindow::panelSwitchOpensTheRemotePanel()
{
    ShellFixture f;
    // The first argument is the program name. -PANEL asks for the remote panel at start, and
    // --port SIM picks the virtual port.
    StartOptions o = StartOptions::parse({QStringLiteral("QVS82002"), QStringLiteral("-PANEL"),
                                          QStringLiteral("--port"), QStringLiteral("SIM")});
    TFMain99 &w = f.create(o);
    int opened = 0;
    w.setMenuHandler(QStringLiteral("Panel2"), [&] { ++opened; });
    f.shell->start();
    // The Panel2 handler runs exactly once during start(), even though its menu stays hidden.
    QCOMPARE(opened, 1);
    // The measurement menu that holds the panel item stays hidden without "-servis".
    QVERIFY(!action(w, "Servis1")->isVisible());
}

void TestMainWindow::linkStateOnTheStatusLine_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("colour");
    // Expected text is "[port] address / baud / parity". In these rows speed index 6 shows 4800, 7
    // shows 9600 and 15 shows 115200. Parity 0 shows "-", 1 shows "o", 2 shows "e" and 3 shows
    // "?". Addresses 251 to 253 turn the panel Silver, 254 and 255 turn it Aqua, and others keep
    // the button face.
    QTest::newRow("default address") << 0 << 6 << 0 << "[SIM] 0 / 4800 / -" << PanelColour::buttonFace();
    QTest::newRow("ordinary address") << 5 << 7 << 2 << "[SIM] 5 / 9600 / e" << PanelColour::buttonFace();
    QTest::newRow("reserved 251") << 251 << 6 << 0 << "[SIM] 251 / 4800 / -" << PanelColour::Silver;
    QTest::newRow("reserved 252") << 252 << 15 << 1 << "[SIM] 252 / 115200 / o" << PanelColour::Silver;
    QTest::newRow("secondary 253") << 253 << 6 << 3 << "[SIM] 253 / 4800 / ?" << PanelColour::Silver;
    QTest::newRow("test broadcast") << 254 << 6 << 0 << "[SIM] 254 / 4800 / -" << PanelColour::Aqua;
    QTest::newRow("broadcast") << 255 << 6 << 0 << "[SIM] 255 / 4800 / -" << PanelColour::Aqua;
}

void TestMainWindow::linkStateOnTheStatusLine()
{
    QFETCH(int, address);
    QFETCH(int, speedIndex);
    QFETCH(int, parity);
    QFETCH(QString, state);
    QFETCH(QColor, colour);
    ShellFixture f;
    f.writeSettings([&](Settings &s) {
        s.SetPC.DA = address;
        s.SetPC.RS485IxSpeed = speedIndex;
        s.SetPC.IParita = parity;
    });
    TFMain99 &w = f.start();
    QCOMPARE(panel(w, "PAdresa")->text(), state);
    QCOMPARE(panel(w, "PAdresa")->colour(), colour);
    QCOMPARE(panel(w, "PAdresa")->toolTip(), QStringLiteral("Stav linky, nebo [com ]  adresa/rychlost"));

    // A change through the settings (as the PC settings dialog makes it) shows at once.
    f.settings.SetPC.DA = 1;
    f.settings.SetPC.IParita = 0;
    f.settings.SetPC.RS485IxSpeed = 6;
    f.context.applyPortSettings();
    QCOMPARE(panel(w, "PAdresa")->text(), QStringLiteral("[SIM] 1 / 4800 / -"));
    QCOMPARE(panel(w, "PAdresa")->colour(), PanelColour::buttonFace());
}

void TestMainWindow::collectionIndicator_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("refused");
    QTest::newRow("station 0") << 0 << false;
    QTest::newRow("station 253") << 253 << false;
    // Rows with refused set expect the click to be rejected with the broadcast message, and the
    // collection hook never to be called.
    QTest::newRow("test broadcast 254") << 254 << true;
    QTest::newRow("broadcast 255") << 255 << true;
}

void TestMainWindow::collectionIndicator()
{
    QFETCH(int, address);
    QFETCH(bool, refused);
    ShellFixture f;
    f.writeSettings([&](Settings &s) { s.SetPC.DA = address; });
    TFMain99 &w = f.start();
    RecordingCollection collection;
    w.setDataCollection(&collection);
    StatusPanel *sigNet = panel(w, "SigNet");
    QCOMPARE(sigNet->text(), QStringLiteral(" Sběr dat"));
    QCOMPARE(sigNet->toolTip(), QStringLiteral("Zapnutí sběru dat"));

    // Clicking the SigNet panel does the same as the ZapnutiSberuDat menu item.
    QTest::mouseClick(sigNet, Qt::LeftButton);
    if (refused) {
        QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("Broadcast - příkaz nelze použít")});
        QVERIFY(!w.collecting());
        QVERIFY(!action(w, "ZapnutiSberuDat")->isChecked());
        QVERIFY(collection.switched.isEmpty());
        // The menu item refuses the same way and leaves no check mark behind.
        action(w, "ZapnutiSberuDat")->trigger();
        QVERIFY(!action(w, "ZapnutiSberuDat")->isChecked());
        QCOMPARE(f.prompts.messages.size(), 2);
        return;
    }
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(w.collecting());
    QVERIFY(action(w, "ZapnutiSberuDat")->isChecked());
    // While collection runs, SigNet is Olive, its tooltip offers switching off, and NSberDat is
    // disabled. All three return to their defaults when collection stops.
    QCOMPARE(sigNet->colour(), PanelColour::Olive);
    QCOMPARE(sigNet->toolTip(), QStringLiteral("Vypnutí sběru dat"));
    QVERIFY(!action(w, "NSberDat")->isEnabled());

    action(w, "ZapnutiSberuDat")->trigger();
    QVERIFY(!w.collecting());
    QVERIFY(!action(w, "ZapnutiSberuDat")->isChecked());
    QCOMPARE(sigNet->colour(), PanelColour::buttonFace());
    QCOMPARE(sigNet->toolTip(), QStringLiteral("Zapnutí sběru dat"));
    QVERIFY(action(w, "NSberDat")->isEnabled());
    // The hook saw exactly one switch on and one switch off, in that order.
    QCOMPARE(collection.switched, (QList<bool>{true, false}));
}

void TestMainWindow::collectAfterStartOption()
{
    ShellFixture f;
    // PoSpusteni set in the saved settings makes the start switch collection on by itself.
    f.writeSettings([](Settings &s) { s.SberDat.PoSpusteni = true; });
    TFMain99 &w = f.start();
    QVERIFY(action(w, "SberPoSpusteni")->isChecked());
    QVERIFY(action(w, "ZapnutiSberuDat")->isChecked());
    QVERIFY(w.collecting());
    QCOMPARE(panel(w, "SigNet")->colour(), PanelColour::Olive);
    QCOMPARE(panel(w, "SigNet")->toolTip(), QStringLiteral("Vypnutí sběru dat"));

    // Clearing the option changes the live settings at once. Closing the window then writes it to
    // the file, which readSettings reads back.
    action(w, "SberPoSpusteni")->trigger();
    QVERIFY(!f.settings.SberDat.PoSpusteni);
    QVERIFY(!action(w, "SberPoSpusteni")->isChecked());
    w.close();
    QVERIFY(!f.readSettings().SberDat.PoSpusteni);
}

void TestMainWindow::dataWrittenFlashFollowsTheTimer()
{
    ShellFixture f;
    TFMain99 &w = f.start(ShellFixture::options(false, true));
    // Timer1 is stopped so that only the direct Timer1Timer calls below move the flash count.
    w.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    // The object is defined on device 0 first and made writable, so that the writes below succeed.
    f.bus->device(0)->store().setBytes(XApplic, 0x7E000000, QByteArray(4, '\0'), true);
    QLabel *ok = child<QLabel>(&w, "PStatusOk");
    QCOMPARE(ok->text(), QStringLiteral("    Data úspěšně zapsána "));
    QVERIFY(!ok->isVisible());

    const QByteArray data = QByteArray::fromHex("01020304");
    // A successful write only marks the data as written. The panel stays hidden until the next
    // timer tick shows it.
    f.commands.writeBlock(XApplic, 0x7E000000, data);
    QVERIFY(!ok->isVisible());   // the timer shows it, not the link
    QList<bool> shown;
    for (int tick = 0; tick < 3; ++tick) {
        w.Timer1Timer();
        shown.append(ok->isVisible());
    }
    // A second write within half a second keeps the panel up and starts the count again.
    f.commands.writeBlock(XApplic, 0x7E000000, data);
    for (int tick = 0; tick < 7; ++tick) {
        w.Timer1Timer();
        shown.append(ok->isVisible());
    }
    // Trace: the first write shows the panel for three ticks. The second write restarts the count,
    // so the panel stays for five more ticks and hides on the sixth and seventh. That makes eight
    // true followed by two false.
    QCOMPARE(shown, (QList<bool>{true, true, true, true, true, true, true, true, false, false}));
    // A read is no write.
    f.commands.readBlock(XWorkload, 0);
    w.Timer1Timer();
    QVERIFY(!ok->isVisible());
}

void TestMainWindow::errorCounterFollowsTheLink()
{
    ShellFixture f;
    f.writeSettings([](Settings &s) {
        s.SetPC.DA = 7;   // nobody there
        s.SetPCAdv.MaxRetransmission = 2;
    });
    TFMain99 &w = f.start();
    QLabel *counter = child<QLabel>(&w, "LSerError");
    // The counter label only changes on a timer tick. Before any failure it shows 0.
    w.Timer1Timer();
    QCOMPARE(counter->text(), QStringLiteral("0"));
    // The read from an empty station fails after MaxRetransmission attempts. The next tick shows
    // 2, one for each failed attempt.
    QVERIFY_THROWS_EXCEPTION(LinkError, f.commands.readBlock(XTime, 0));
    w.Timer1Timer();
    QCOMPARE(counter->text(), QStringLiteral("2"));
}

void TestMainWindow::workloadStripFromTheDevice()
{
    ShellFixture f;
    f.writeSettings([](Settings &s) { s.Main.StartTestZateze = true; });
    TFMain99 &w = f.start();
    // StartTestZateze stays on only because station 0 answered the greeting at start.
    // greetingThatGoesUnansweredSwitchesTheStripOff covers the opposite case.
    QVERIFY(f.settings.Main.StartTestZateze);   // the device answered the greeting
    QVERIFY(action(w, "ZatezProcesoru")->isChecked());
    QVERIFY(child<QWidget>(&w, "PZatez")->isVisible());
    w.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();

    // The virtual device's own record: every panel shows current / maximum.
    w.Timer1Timer();
    // Each panel shows two numbers with two decimals, separated by " /", with optional spaces
    // before each number.
    static const QRegularExpression percentPair(QStringLiteral("^\\s*\\d+\\.\\d\\d /\\s*\\d+\\.\\d\\d$"));
    for (const char *name : {"Pi2c", "PAplik", "PUsart", "PAD", "PIdle", "PUser"})
        QVERIFY2(percentPair.match(panel(w, name)->text()).hasMatch(), qPrintable(panel(w, name)->text()));
    QVERIFY(!panel(w, "PCas")->text().contains(QLatin1Char('?')));

    // A fixed record: period 200 gives the divisor 2.
    const PkTime time = packPkTime(2024, 5, 6, 7, 8, 9);
    // Trace with divisor 2, slot by slot from the six pairs: PAplik 50/60 shows 25.00/30.00,
    // PUsart 10/20 shows 5.00/10.00, and PIdle 30/200 shows 15.00/100.00. PAD 41/42 shows
    // 20.50/21.00, Pi2c 0/2 shows 0.00/1.00, and PUser 100/150 shows 50.00/75.00.
    setDeviceObject(*f.bus, 0, XWorkload, 0, workloadRecord(time, 200, {50, 10, 30, 41, 0, 100}, {60, 20, 200, 42, 2, 150}));
    w.Timer1Timer();
    QCOMPARE(panel(w, "PAplik")->text(), QStringLiteral("25.00 /30.00"));
    QCOMPARE(panel(w, "PUsart")->text(), QStringLiteral("5.00 /10.00"));
    QCOMPARE(panel(w, "PIdle")->text(), QStringLiteral("15.00 /100.00"));
    QCOMPARE(panel(w, "PAD")->text(), QStringLiteral("20.50 /21.00"));
    QCOMPARE(panel(w, "Pi2c")->text(), QStringLiteral("0.00 /1.00"));
    QCOMPARE(panel(w, "PUser")->text(), QStringLiteral("50.00 /75.00"));
    QCOMPARE(panel(w, "PCas")->text(), PkTimeToText(time));

    // 31 bytes: the time is unknown, the percentages stay.
    setDeviceObject(*f.bus, 0, XWorkload, 0, QByteArray(31, '\x01'));
    w.Timer1Timer();
    QCOMPARE(panel(w, "PCas")->text(), QStringLiteral("??.??.????  ??:??:??"));
    QCOMPARE(panel(w, "PAplik")->text(), QStringLiteral("25.00 /30.00"));

    // A device that has no such object: swallowed, nothing changes.
    f.bus->device(0)->store().setNotPresent(XWorkload, 0, 16);
    w.Timer1Timer();
    QCOMPARE(panel(w, "PCas")->text(), QStringLiteral("??.??.????  ??:??:??"));
    QVERIFY(f.prompts.messages.isEmpty());

    // Switching the strip off stops the reading and is saved.
    action(w, "ZatezProcesoru")->trigger();
    QVERIFY(!child<QWidget>(&w, "PZatez")->isVisible());
    QVERIFY(!f.settings.Main.StartTestZateze);
}

void TestMainWindow::workloadStripColours_data()
{
    // A period of 100 gives divisor 1, so each value is its own percentage.
    QTest::addColumn<int>("current");   // every load at this percent (divisor 1)
    QTest::addColumn<QColor>("load");
    QTest::addColumn<QColor>("idle");
    // Expected rule across the rows: load panels turn Yellow only above 20, and PIdle turns Red
    // only below 20. At exactly 20 both keep the button face.
    QTest::newRow("quiet device") << 10 << PanelColour::buttonFace() << PanelColour::Red;
    QTest::newRow("at 20 exactly") << 20 << PanelColour::buttonFace() << PanelColour::buttonFace();
    QTest::newRow("busy device") << 21 << PanelColour::Yellow << PanelColour::buttonFace();
}

void TestMainWindow::workloadStripColours()
{
    QFETCH(int, current);
    QFETCH(QColor, load);
    QFETCH(QColor, idle);
    ShellFixture f;
    f.writeSettings([](Settings &s) { s.Main.StartTestZateze = true; });
    TFMain99 &w = f.start();
    w.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    const auto v = quint16(current);
    // A time of 0 makes PCas show the fixed "Nenastalo" text instead of a date.
    setDeviceObject(*f.bus, 0, XWorkload, 0, workloadRecord(0, 100, {v, v, v, v, v, v}, {v, v, v, v, v, v}));
    w.Timer1Timer();
    for (const char *name : {"Pi2c", "PAplik", "PUsart", "PAD", "PUser"})
        QCOMPARE(panel(w, name)->colour(), load);
    QCOMPARE(panel(w, "PIdle")->colour(), idle);
    QCOMPARE(panel(w, "PCas")->text(), QStringLiteral("Nenastalo"));
}

void TestMainWindow::workloadStripBacksOffFromASilentDevice()
{
    ShellFixture f;
    f.writeSettings([](Settings &s) { s.Main.StartTestZateze = true; });
    TFMain99 &w = f.start();
    w.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    // An hour-long back-off makes every tick in this test fall inside it once a read has failed.
    w.setWorkloadBackoff(std::chrono::hours(1));   // every tick below falls within it
    w.Timer1Timer();
    const QString shown = panel(w, "PAplik")->text();
    QVERIFY(!shown.isEmpty());

    // One failed read costs its attempts; the ticks after it ask nothing.
    f.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence")));
    // The first silent read tries MaxRetransmission times. The twenty ticks after it must send no
    // request and must leave the old text on PAplik.
    w.Timer1Timer();
    const quint64 failedRead = f.bus->requestCount();
    QCOMPARE(failedRead, quint64(f.settings.SetPCAdv.MaxRetransmission));
    for (int tick = 0; tick < 20; ++tick)
        w.Timer1Timer();
    QCOMPARE(f.bus->requestCount(), failedRead);
    QCOMPARE(panel(w, "PAplik")->text(), shown);
    QVERIFY(f.prompts.messages.isEmpty());

    // Once the back-off is over the strip asks again, and a device that answers is shown.
    f.bus->setFaults({});
    setDeviceObject(*f.bus, 0, XWorkload, 0, workloadRecord(0, 100, {7, 7, 7, 7, 7, 7}, {9, 9, 9, 9, 9, 9}));
    // A zero back-off lets the very next tick read again.
    w.setWorkloadBackoff(std::chrono::milliseconds(0));
    w.Timer1Timer();
    QCOMPARE(f.bus->requestCount(), quint64(1));
    QCOMPARE(panel(w, "PAplik")->text(), QStringLiteral("7.00 /9.00"));
    // A success ends the back-off: even with a long one set again, the next tick reads.
    w.setWorkloadBackoff(std::chrono::hours(1));
    w.Timer1Timer();
    QCOMPARE(f.bus->requestCount(), quint64(2));
}

void TestMainWindow::workloadStripNeverAsksABroadcastAddress_data()
{
    QTest::addColumn<int>("station");
    QTest::newRow("254") << 254;
    QTest::newRow("255") << 255;
}

void TestMainWindow::workloadStripNeverAsksABroadcastAddress()
{
    QFETCH(int, station);
    ShellFixture f;
    f.writeSettings([](Settings &s) { s.Main.StartTestZateze = true; });
    TFMain99 &w = f.start();
    w.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    QVERIFY(action(w, "ZatezProcesoru")->isChecked());
    // With no back-off, any request would show up in the count. None may be sent while the link
    // addresses 254 or 255.
    w.setWorkloadBackoff(std::chrono::milliseconds(0));
    f.link.setStationAddress(quint8(station));
    // Also resets the bus request count, so only the ticks below are counted.
    f.bus->setFaults({});   // counts from here
    for (int tick = 0; tick < 10; ++tick)
        w.Timer1Timer();
    QCOMPARE(f.bus->requestCount(), quint64(0));
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainWindow::greetingThatGoesUnansweredSwitchesTheStripOff()
{
    ShellFixture f;
    f.writeSettings([](Settings &s) {
        // No device answers station 9, so the greeting at start fails.
        s.SetPC.DA = 9;   // no device at this station
        s.Main.StartTestZateze = true;
    });
    TFMain99 &w = f.start();
    // The failure switches the strip off and clears the option without any message.
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(!f.settings.Main.StartTestZateze);
    QVERIFY(!action(w, "ZatezProcesoru")->isChecked());
    QVERIFY(!child<QWidget>(&w, "PZatez")->isVisible());
}

void TestMainWindow::closingSavesGeometryAndKeepsTheSavedPort()
{
    ShellFixture f;
    f.writeSettings([](Settings &s) {
        s.SetPC.RS485PortName = QStringLiteral("COM3");
        s.SetPC.DA = 4;
    });
    // The --port SIM option only applies to this run. The saved COM3 must survive the close.
    TFMain99 &w = f.start(ShellFixture::options(false, true));   // --port SIM for this run
    QCOMPARE(f.link.portSettings().name, QStringLiteral("SIM"));
    bool closed = false;
    connect(&w, &TFMain99::closed, this, [&] { closed = true; });
    w.move(40, 60);
    w.resize(700, 300);
    // close() has to emit closed, close the link and save the settings file.
    QVERIFY(w.close());
    QVERIFY(closed);
    QVERIFY(!f.link.isOpen());
    const Settings saved = f.readSettings();
    // Left and top are compared with the actual position, because the window system may shift a
    // requested move. Width and height must be the requested ones.
    QCOMPARE(saved.Main.WLeft, w.x());
    QCOMPARE(saved.Main.WTop, w.y());
    QCOMPARE(saved.Main.WWidth, 700);
    QCOMPARE(saved.Main.WHeight, 300);
    QCOMPARE(saved.SetPC.RS485PortName, QStringLiteral("COM3"));
    QCOMPARE(saved.SetPC.DA, 4);
    // No stray temporary file beside the settings.
    QCOMPARE(QDir(AppDataFolder()).entryList(QDir::Files), QStringList{QStringLiteral("QVS82002.set")});
}

void TestMainWindow::windowPlacementIsClamped()
{
    ShellFixture f;
    f.writeSettings([](Settings &s) {
        s.Main.WTop = -5;
        s.Main.WLeft = -7;
        // The oversized width and height must shrink to the available screen area. The negative
        // top and left clamp to the origin.
        s.Main.WHeight = 100000;
        s.Main.WWidth = 100000;
    });
    TFMain99 &w = f.start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(w.pos(), QPoint(0, 0));
    QVERIFY(w.height() <= screen.height());
    QVERIFY(w.width() <= screen.width());
}

void TestMainWindow::languageChange()
{
    ShellFixture f;
    // The English file has no MenuUzivatel2 key, so that item keeps its Czech default. The German
    // file lies outside the program folder, so selecting it must be refused.
    writeLanguageFile(f.programFolder() + QStringLiteral("english.lang"),
                      "[Main]\nSetPC=&PC communication...\nMenuUzivatel1=User menu\nHSigNet=Switch collection on\n"
                      "Label1=Errors:\n"
                      "StrZmenaJazyka=Restart the program to translate the windows that are open.\n");
    writeLanguageFile(f.programFolder() + QStringLiteral("czech.lang"), "[Main]\n");
    QDir(f.home.path()).mkpath(QStringLiteral("elsewhere"));
    writeLanguageFile(f.home.path() + QStringLiteral("/elsewhere/german.lang"), "[Main]\nSetPC=&PC...\n");
    TFMain99 &w = f.start(ShellFixture::options(false, true));
    // An open view keeps its texts, even where its controls share names with the main window's.
    auto *view = new QWidget;
    auto *viewLabel = new QLabel(QStringLiteral("view text"), view);
    viewLabel->setObjectName(QStringLiteral("Label1"));
    w.showView(view);

    // prompts.fileNames is what the fixture's file dialog returns. An empty list acts as a
    // cancelled dialog.
    f.prompts.fileNames = {f.programFolder() + QStringLiteral("english.lang")};
    action(w, "Jazyk1")->trigger();
    QCOMPARE(f.prompts.messages,
             QStringList{QStringLiteral("Restart the program to translate the windows that are open.")});
    // Only the file name is stored, not its folder.
    QCOMPARE(f.settings.Main.Language, QStringLiteral("english.lang"));
    QCOMPARE(action(w, "SetPC")->text(), QStringLiteral("&PC communication..."));
    // The translated text "User menu" is shown as "User menu 1...", so the window adds the number
    // and the ellipsis itself.
    QCOMPARE(action(w, "MenuUzivatel1")->text(), QStringLiteral("User menu 1..."));
    QCOMPARE(action(w, "MenuUzivatel2")->text(), QStringLiteral("Menu uživatel 2..."));
    QCOMPARE(panel(w, "SigNet")->toolTip(), QStringLiteral("Switch collection on"));
    QCOMPARE(w.centralWidget()->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Errors:"));
    QCOMPARE(viewLabel->text(), QStringLiteral("view text"));

    // The same file again: nothing happens.
    f.prompts.fileNames = {f.programFolder() + QStringLiteral("english.lang")};
    // Choosing the language that is already loaded adds no message and changes nothing.
    action(w, "Jazyk1")->trigger();
    QCOMPARE(f.prompts.messages.size(), 1);

    // A file outside the program's folder is not what would be loaded: refused, nothing changes.
    f.prompts.fileNames = {f.home.path() + QStringLiteral("/elsewhere/german.lang")};
    action(w, "Jazyk1")->trigger();
    QCOMPARE(f.prompts.messages.size(), 2);
    QVERIFY(f.prompts.messages.last().startsWith(QStringLiteral("Jazykový soubor musí ležet ve složce programu:")));
    QCOMPARE(f.settings.Main.Language, QStringLiteral("english.lang"));
    QCOMPARE(action(w, "SetPC")->text(), QStringLiteral("&PC communication..."));

    // Back to Czech: texts the Czech file does not carry return to their defaults.
    f.prompts.fileNames = {f.programFolder() + QStringLiteral("czech.lang")};
    // The Czech file has only the section header, so every text goes back to its built-in default.
    // The message here is the built-in one, because the Czech file has no StrZmenaJazyka key.
    action(w, "Jazyk1")->trigger();
    QCOMPARE(f.prompts.messages.size(), 3);
    QCOMPARE(f.prompts.messages.last(), QStringLiteral("Změna jazyka nemá bez Resetu aplikace vliv na již otevřená okna."));
    QCOMPARE(action(w, "SetPC")->text(), QStringLiteral("&Počitač - komunikace..."));
    QCOMPARE(action(w, "MenuUzivatel1")->text(), QStringLiteral("Menu uživatel 1..."));

    // Cancelling the file dialog changes nothing.
    f.prompts.fileNames.clear();
    // With no file chosen, no message is added and the language stays as it was.
    action(w, "Jazyk1")->trigger();
    QCOMPARE(f.prompts.messages.size(), 3);
}

void TestMainWindow::helpContentsOpensTheHelpFileOrSaysItIsMissing()
{
    ShellFixture f;
    TFMain99 &w = f.start();
    // The start may have said which port replaced the saved one; that is not this test's affair.
    f.prompts.messages.clear();
    // No help file beside the program: the user is told where it was looked for.
    action(w, "Obsah1")->trigger();
    QVERIFY(f.prompts.documents.isEmpty());
    QCOMPARE(f.prompts.messages.size(), 1);
    QVERIFY(f.prompts.messages.first().startsWith(QStringLiteral("Soubor nápovědy nebyl nalezen:\n")));
    QVERIFY(f.prompts.messages.first().contains(QStringLiteral("QVS82002.chm")));

    // An empty file is enough: the action only checks that the file exists before opening it.
    QFile help(f.programFolder() + QStringLiteral("QVS82002.chm"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    action(w, "Obsah1")->trigger();
    // The message count stays at 1 because the second trigger adds no message. The file is opened
    // once as a local file URL.
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.documents, QList<QUrl>{QUrl::fromLocalFile(f.programFolder() + QStringLiteral("QVS82002.chm"))});
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
