/*
 * Tests the remote panel layer: page stepping and titles, reading the user menu page, password
 * matching and its read-only setting, the balance reload timer, the schema configuration file, and
 * reading schema values, sums, balance and message clearing. Each test that needs a device builds
 * its own PanelSim and drives a RemotePanelReader over that simulator's link commands. Tests
 * therefore share no device state, only the fixed time kNow.
 */
#include "app/RemotePanel.h"

#include "base/Settings.h"
#include "config/UserMenuSettings.h"
#include "device/TextObjectReader.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "sim/VirtualDevice.h"
#include "support/StoppedClockDevice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

namespace {

// Fixed instant given to every simulated device; balanceReloadRule also uses it as the reload
// time, so its offsets count from a known point.
const QDateTime kNow(QDate(2024, 3, 14), QTime(10, 37, 12));

// Simulated device built from a profile and kNow; tests that pass no profile get Profile::Elvor29.
struct PanelSim : StoppedClockDevice {
    explicit PanelSim(Profile profile = Profile::Elvor29) : StoppedClockDevice(profile, kNow) {}
};

// Opening with WriteOnly truncates the file; a failed open or a short write aborts the whole run
// with qFatal, so no test goes on with a partial file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Whole contents of the file, or an empty array when it cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRemotePanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesWrapAround();
    void userPageWalksTheMenu_data();
    void userPageWalksTheMenu();
    void userPageOfADamagedMenu();
    void passwordComparison_data();
    void passwordComparison();
    void passwordSettingIsReadOnly();
    void balanceReloadRule();
    void schemaConfiguration();
    void schemaValuesAtTheConfiguredIndexes();
    void sumsAndBalanceFallBackToTheDevicesFormat();
    void clearingTheMessagesWritesOneByte();
};

// Stepping back from PanelUser wraps to PanelSchema and forward from PanelSchema wraps to
// PanelUser; titles are compared with their padding spaces, so a trimmed title fails.
void TestRemotePanel::pagesWrapAround()
{
    QCOMPARE(panelStepPage(PanelUser, -1), int(PanelSchema));
    QCOMPARE(panelStepPage(PanelSchema, 1), int(PanelUser));
    QCOMPARE(panelStepPage(PanelBalance, 1), int(PanelDiagnostics));
    QCOMPARE(panelPageTitle(PanelOperating), QStringLiteral(" Provoz "));
    QCOMPARE(panelPageTitle(PanelSchema), QStringLiteral(" Schéma"));
}

void TestRemotePanel::userPageWalksTheMenu_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QList<int>>("menu");   // page numbers from 0, in keyboard order
    // Menus stored in the XOR form, in the pair form for a profile without the XOR form, and an
    // empty menu that must give empty columns.
    QTest::newRow("XOR form") << Profile::Elvor29 << QList<int>{2, 0, 4};
    QTest::newRow("pair form of a device without the XOR form") << Profile::Elvor20 << QList<int>{3, 1};
    QTest::newRow("empty menu") << Profile::Elvor29 << QList<int>{};
}

void TestRemotePanel::userPageWalksTheMenu()
{
    QFETCH(Profile, profile);
    QFETCH(QList<int>, menu);
    PanelSim sim(profile);
    // Starts from the device's own record for menu 1 so that only its entries are changed before
    // writing it back.
    UserMenuDevice d = readUserMenu(sim.link.commands, 1);
    QList<int> entries;
    // The record numbers pages from 1, the data column from 0: {2, 0, 4} is stored as {3, 1, 5}.
    for (int p : menu)
        entries.append(p + 1);
    d.record.setEntries(entries);
    writeUserMenu(sim.link.commands, 1, d.record);

    RemotePanelReader reader(sim.link.commands);
    // Expected lines come straight from the two-line operating pages text object, indexed by the
    // menu's 0-based page numbers.
    const PageColumns pages = twoLinePages(readTextObject(sim.link.commands, XDisplay, OperatingPagesTwoLines));
    for (int round = 0; round < 2; ++round) {   // the second read keeps the form found first
        const PageColumns shown = reader.readUserPage();
        QStringList first, second;
        for (int p : menu) {
            // QList::value gives an empty string for an index past the end, so such a page expects
            // an empty line.
            first.append(pages.first.value(p));
            second.append(pages.second.value(p));
        }
        QCOMPARE(shown.first, first);
        QCOMPARE(shown.second, second);
    }
}

void TestRemotePanel::userPageOfADamagedMenu()
{
    PanelSim sim;
    // XOR record of 6 entries: first 2, last 3, entry 2 links back to itself and loops; the walk
    // stops at the entry already taken.
    QByteArray bytes(8, '\0');
    // Worked from the comment above: byte 0 is 2 ^ 3 = 1 and byte 7 holds the last entry, 3.
    bytes[0] = char(2 ^ 3);
    bytes[7] = char(3);
    bytes[2] = char(0 ^ 2);   // previous none, next 2: a loop
    // define hands back a reference to the stored object for the XOR subcode of menu 1; assigning
    // a default SimObject drops whatever the profile held before the raw bytes go in.
    sim::SimObject &menu = sim.device->store().define(XDisplay, UserMenuRecord::subcode(UserMenuRecord::Form::Xor, 1));
    menu = sim::SimObject{};
    menu.bytes = bytes;
    RemotePanelReader reader(sim.link.commands);
    const PageColumns shown = reader.readUserPage();
    // Entry 2 is taken once, its link leads back to itself and the walk stops, leaving one line.
    QCOMPARE(shown.first.size(), 1);
}

void TestRemotePanel::passwordComparison_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("matches");
    // Matching is exact: case, length and accents all count, and an empty typed text does not
    // match.
    QTest::newRow("same") << "hlina" << "hlina" << true;
    QTest::newRow("wrong") << "hlinb" << "hlina" << false;
    QTest::newRow("prefix") << "hlin" << "hlina" << false;
    QTest::newRow("longer") << "hlinaa" << "hlina" << false;
    QTest::newRow("letter case") << "Hlina" << "hlina" << false;
    QTest::newRow("empty typed") << "" << "hlina" << false;
    QTest::newRow("accents") << "hlína" << "hlína" << true;
}

void TestRemotePanel::passwordComparison()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, matches);
    QCOMPARE(panelPasswordMatches(typed, expected), matches);
}

void TestRemotePanel::passwordSettingIsReadOnly()
{
    QTemporaryDir dir;
    const QString docs = dir.path() + u'/';
    Settings s(docs);
    QCOMPARE(s.Panel.Heslo, QStringLiteral("hlina"));

    // Saving never writes the password, neither its default nor a changed record.
    const QString fresh = dir.filePath(QStringLiteral("fresh.set"));
    s.Panel.Heslo = QStringLiteral("changed");
    s.save(fresh);
    QVERIFY(!readFile(fresh).contains("Heslo"));
    QVERIFY(!readFile(fresh).contains("changed"));

    // A password set in the file is read and stays in the file as it was.
    const QString path = dir.filePath(QStringLiteral("own.set"));
    writeFile(path, "[Panel]\r\nHeslo=tajne\r\n");
    // The password read from the file replaces the default "hlina".
    s.load(path, docs);
    QCOMPARE(s.Panel.Heslo, QStringLiteral("tajne"));
    s.Panel.Heslo = QStringLiteral("other");
    s.save(path);
    // The CRLF ending is part of the check, so the line must come back byte for byte.
    QVERIFY(readFile(path).contains("Heslo=tajne\r\n"));
    QVERIFY(!readFile(path).contains("other"));
}

void TestRemotePanel::balanceReloadRule()
{
    PanelBalanceSchedule s;
    // A new schedule has never reloaded, so it is due at once.
    QVERIFY(s.due(kNow));
    s.reloaded(kNow);
    QVERIFY(!s.due(kNow));
    // Exactly 15 * 60 = 900 seconds after the reload is still not due; one second more is.
    QVERIFY(!s.due(kNow.addSecs(15 * 60)));
    QVERIFY(s.due(kNow.addSecs(15 * 60 + 1)));
    // A PC clock set back before the last reload cannot keep the old tables for ever.
    QVERIFY(s.due(kNow.addSecs(-60)));
}

void TestRemotePanel::schemaConfiguration()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("panel.ini"));
    // A missing file gives all-zero indexes and an empty caption rather than an error.
    PanelSchemaConfig missing = PanelSchemaConfig::load(path);
    QCOMPARE(missing.variables, (std::array<int, 7>{}));
    QCOMPARE(missing.sums, (std::array<int, 3>{}));
    QVERIFY(missing.caption.isEmpty());

    writeFile(path, "[OP]\r\nteploPara=1\r\nprutokPara=2\r\nteplotaPara=3\r\ntlakPara=4\r\nteploKond=5\r\n"
                    "prutokKond=6\r\nteplotaKond=x\r\n[SUM]\r\nenergiePara=2\r\nprutokPara=1\r\n"
                    "[Schema]\r\npopis=Kotelna \xe8. 2\r\n");
    const PanelSchemaConfig c = PanelSchemaConfig::load(path);
    // teplotaKond=x is not a number and reads as 0; [SUM] gives no third key, so the last sum
    // stays 0.
    QCOMPARE(c.variables, (std::array<int, 7>{1, 2, 3, 4, 5, 6, 0}));
    QCOMPARE(c.sums, (std::array<int, 3>{2, 1, 0}));
    // The file holds the caption's accented letter as the single raw byte \xe8, and it must come
    // back as č, so the file is not read as UTF-8.
    QCOMPARE(c.caption, QStringLiteral("Kotelna č. 2"));
}

void TestRemotePanel::schemaValuesAtTheConfiguredIndexes()
{
    PanelSim sim;
    PanelSchemaConfig c;
    // Indexes 0 to 4 exist on the device; 99 and -1 do not.
    c.variables = {0, 1, 2, 3, 4, 99, -1};
    // Sum indexes 0 and 7 are on the device; 8 is past its eight sums.
    c.sums = {0, 7, 8};
    const PanelSchemaValues v = RemotePanelReader(sim.link.commands).readSchema(c);
    for (int i = 0; i < 5; ++i)
        QVERIFY2(!v.variables[size_t(i)].isEmpty(), qPrintable(QString::number(i)));
    // An index the device does not have shows nothing instead of failing the refresh.
    QVERIFY(v.variables[5].isEmpty());
    QVERIFY(v.variables[6].isEmpty());
    QVERIFY(!v.sums[0].isEmpty());
    QVERIFY(!v.sums[1].isEmpty());   // the ELVOR 29 has eight sums
    QVERIFY(v.sums[2].isEmpty());
}

void TestRemotePanel::sumsAndBalanceFallBackToTheDevicesFormat()
{
    PanelSim sim(Profile::Elvor20);
    RemotePanelReader reader(sim.link.commands);
    const RemotePanelReader::Sums sums = reader.readSums();
    // Profile::Elvor20 gives format 2 for both sums and balance, and every balance page must be
    // loaded with as many records as the layout counts for it.
    QCOMPARE(sums.format, 2);
    QCOMPARE(sums.values.size(), sums.names.size());
    const PanelBalanceData b = reader.readBalance();
    QCOMPARE(b.format, 2);
    for (int p = 0; p < BalancePageCount; ++p) {
        QVERIFY(b.pages[size_t(p)].loaded());
        QCOMPARE(qsizetype(b.pages[size_t(p)].records().size()), qsizetype(b.layout.count(p)));
        QVERIFY(b.pages[size_t(p)].showsIncreases());
    }
}

void TestRemotePanel::clearingTheMessagesWritesOneByte()
{
    PanelSim sim;
    // The clearing count is the high 16 bits of the 32-bit value at offset 0 of the status word
    // block; one clearMessages must raise it by exactly one.
    const auto clearings = [&] { return readU32(sim.link.commands.readBlock(XErrors, StatusWordSubcode), 0) >> 16; };
    const quint32 before = clearings();
    RemotePanelReader(sim.link.commands).clearMessages();
    QCOMPARE(clearings(), before + 1);
}

// Runs without a GUI application object; the .moc include supplies the meta-object code for the
// Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRemotePanel)
#include "tst_remotepanel.moc"
