/*
 * Drives the two operating-time windows against a simulated device: TDProvozniCasy2 lists every
 * counter in a grid, and TDProvozCas edits the counters as masked day-and-time text and writes
 * them back. Each test builds a ViewSim for one profile and builds a window on its commands. It
 * then calls load() or an opener and compares the widgets with the simulator's tables, its
 * counters and the requests in its log. init and cleanup bracket every test with beginWindowTest
 * and endWindowTest, so prompts_ starts each test empty and collects every message a window shows.
 */
#include "views/ViewSim.h"
#include "support/WindowTest.h"

#include "base/Prompter.h"
#include "base/Texts.h"
#include "ui/OpenView.h"
#include "sim/content/ViewBytes.h"
#include "sim/content/ViewModel.h"
#include "device/OperatingTimesReader.h"
#include "views/ui/TDProvozCas.h"
#include "views/ui/TDProvozniCasy2.h"
#include "views/ui/ViewGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

// Registers Profile with the meta-type system so the data-driven tests can carry it in a column
// and read it back with QFETCH.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {


// Cuts the last three characters off a device name, which is how the windows' labels show it; a
// ten-character name keeps its first seven. A name under three characters stays whole, because
// QString::left returns the whole string for a negative count.
QString unitless(const char *name)
{
    const QString n = QString::fromUtf8(name);
    return n.left(n.size() - 3);
}

} // namespace

class TestOperatingTimesWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void viewShowsEveryCounter_data();
    void viewShowsEveryCounter();
    void viewReadsOnClickAndLoadsHintsOnce();
    void viewOfAShortOrLongReply_data();
    void viewOfAShortOrLongReply();
    void viewThatCannotReadDoesNotOpen();
    void settingShowsTwoOrThreeCounters_data();
    void settingShowsTwoOrThreeCounters();
    void settingWritesTheEditedDigits();
    void settingRefusesOtherRecords();
    void settingWithBadDigitsSendsNothing();
    void settingTexts();

private:
    // Records the messages the windows show; it is handed to beginWindowTest in init, so each test
    // sees only its own.
    ScriptedPrompter prompts_;
};

void TestOperatingTimesWindows::init()
{
    beginWindowTest(prompts_);
}

void TestOperatingTimesWindows::cleanup()
{
    endWindowTest();
}

void TestOperatingTimesWindows::viewShowsEveryCounter_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("count");
    QTest::newRow("elvor29") << Profile::Elvor29 << 3;
    QTest::newRow("elvor20") << Profile::Elvor20 << 2;
}

void TestOperatingTimesWindows::viewShowsEveryCounter()
{
    QFETCH(Profile, profile);
    QFETCH(int, count);
    ViewSim sim(profile);
    TDProvozniCasy2 w(sim.commands);
    w.load();
    QCOMPARE(w.SGCasy->rowCount(), count);
    QCOMPARE(w.LPocet->text(), QString::number(count));
    // The window height grows 18 pixels per counter over a fixed 173: three counters give 227 and
    // two give 209.
    QCOMPARE(w.height(), 18 * count + 173);
    const auto &rows = sim::view::viewTables(profile).operatingTimes;
    const QList<quint32> counters = deviceCounters(sim);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(cellText(w.SGCasy, i, 0), unitless(rows[size_t(i)].name));
        const quint32 s = counters[i];
        // Each value is days, then h:m:s, of a seconds count: 90061 s is one day (86400) plus 3661
        // s, shown as 0001    01:01:01.
        QCOMPARE(cellText(w.SGCasy, i, 1), QString::asprintf("%4.4u    %2.2u:%2.2u:%2.2u", s / 86400, s / 3600 % 24,
                                                             s / 60 % 60, s % 60));
    }
}

void TestOperatingTimesWindows::viewReadsOnClickAndLoadsHintsOnce()
{
    ViewSim sim(Profile::Elvor29);
    TDProvozniCasy2 w(sim.commands);
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    sim.clock.advance(3600);
    // Clearing the log after load keeps only the requests that the click itself makes.
    sim.log.clear();
    QTest::mouseClick(w.SGCasy->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(sim.readSubcodes(XTime), QList<quint32>{OperatingTimesSubcode});
    QCOMPARE(cellText(w.SGCasy, 0, 1), operatingTimeText(deviceCounters(sim)[0]));
    sim.log.clear();
    // Two moves over the grid must give a single streamed hint request: the first loads the hints
    // and the second asks for nothing more.
    QTest::mouseMove(w.SGCasy->viewport(), QPoint(8, 8));
    QTest::mouseMove(w.SGCasy->viewport(), QPoint(9, 9));
    QCOMPARE(sim.readSubcodes(XTime), QList<quint32>{StreamBit | OperatingTimeHintsSubcode});
    QCOMPARE(w.SGCasy->item(1, 1)->toolTip(),
             QString::fromUtf8(sim::view::viewTables(Profile::Elvor29).operatingTimes[1].hint));
    sim.log.clear();
    w.BPrecist->click();
    QCOMPARE(sim.readSubcodes(XTime), QList<quint32>{OperatingTimesSubcode});
    QVERIFY(prompts_.messages.isEmpty());
}

void TestOperatingTimesWindows::viewOfAShortOrLongReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown");
    // A reply shorter than one counter leaves every value cell empty. Four counters fill only the
    // three rows this profile has, and one counter fills the first row alone.
    QTest::newRow("three bytes show nothing") << QByteArray(3, '\1') << QStringList{"", "", ""};
    QTest::newRow("sixteen bytes: the rows there are")
        << counterBytes({90061, 0, 59, 7}) << QStringList{"0001    01:01:01", "0000    00:00:00", "0000    00:00:59"};
    QTest::newRow("one counter") << counterBytes({86400}) << QStringList{"0001    00:00:00", "", ""};
}

void TestOperatingTimesWindows::viewOfAShortOrLongReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    ViewSim sim(Profile::Elvor29);
    TDProvozniCasy2 w(sim.commands);
    w.load();
    sim.setBytes(XTime, OperatingTimesSubcode, reply);
    w.BPrecist->click();
    QStringList got;
    for (int i = 0; i < w.SGCasy->rowCount(); ++i)
        got << cellText(w.SGCasy, i, 1);
    QCOMPARE(got, shown);
    QVERIFY(prompts_.messages.isEmpty());
}

void TestOperatingTimesWindows::viewThatCannotReadDoesNotOpen()
{
    ViewSim sim(Profile::Elvor20);
    // The next counter read fails with device code 3, so open() gives false and the failure
    // reaches the user as exactly one message.
    sim.failNext(XTime, OperatingTimesSubcode, 3);
    QVERIFY(!TDProvozniCasy2::open(sim.commands));
    QCOMPARE(prompts_.messages.size(), 1);
}

void TestOperatingTimesWindows::settingShowsTwoOrThreeCounters_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("third");
    QTest::newRow("elvor29: three") << Profile::Elvor29 << true;
    QTest::newRow("elvor20: two") << Profile::Elvor20 << false;
}

void TestOperatingTimesWindows::settingShowsTwoOrThreeCounters()
{
    QFETCH(Profile, profile);
    QFETCH(bool, third);
    ViewSim sim(profile);
    TDProvozCas d(sim.commands);
    d.load();
    QVERIFY(prompts_.messages.isEmpty());
    const auto &rows = sim::view::viewTables(profile).operatingTimes;
    QCOMPARE(d.Label1->text(), unitless(rows[0].name));
    QCOMPARE(d.Label2->text(), unitless(rows[1].name));
    // Elvor20 has two counters, so the third edit and its label are hidden; EError1 shows in both
    // profiles.
    QCOMPARE(d.EError2->isVisibleTo(&d), third);
    QCOMPARE(d.Label3->isVisibleTo(&d), third);
    QVERIFY(d.EError1->isVisibleTo(&d));
    const QList<quint32> c = deviceCounters(sim);
    QCOMPARE(d.EWork1->text(), operatingTimeMaskText(c[0]));
    QCOMPARE(d.EError1->text(), operatingTimeMaskText(c[1]));
    if (third)
        QCOMPARE(d.EError2->text(), operatingTimeMaskText(c[2]));
}

void TestOperatingTimesWindows::settingWritesTheEditedDigits()
{
    ViewSim sim(Profile::Elvor29);
    sim.setBytes(XTime, OperatingTimesSubcode, counterBytes({90061, 0, 5}));
    TDProvozCas d(sim.commands);
    d.load();
    // 90061 s loads as the mask text 0001 01:01:01, with days and h:m:s separated by one space
    // instead of the grid's wider gap.
    QCOMPARE(d.EWork1->text(), QStringLiteral("0001 01:01:01"));
    d.EError1->clear();
    QTest::keyClicks(d.EError1, QStringLiteral("0000990000"));
    QCOMPARE(d.EError1->text(), QStringLiteral("0000 99:00:00"));
    d.BSave->click();
    QVERIFY2(prompts_.messages.isEmpty(), qPrintable(prompts_.messages.join(u'\n')));
    // Typing 99 hours stores 3 × 3600 = 10800 seconds, while the other two counters keep 90061 and
    // 5. BNacist then reads again and shows 03:00:00.
    QCOMPARE(deviceCounters(sim), (QList<quint32>{90061, 3 * 3600, 5}));
    d.BNacist->click();
    QCOMPARE(d.EError1->text(), QStringLiteral("0000 03:00:00"));
}

void TestOperatingTimesWindows::settingRefusesOtherRecords()
{
    ViewSim sim(Profile::Elvor29);
    // Elvor29 shows three counters, and this reply holds four, which is what the dialog refuses
    // below.
    sim.setBytes(XTime, OperatingTimesSubcode, counterBytes({1, 2, 3, 4}));
    TDProvozCas d(sim.commands);
    // The dialog does not report its own load: the opener shows the error, once, and keeps it
    // closed.
    QVERIFY_THROWS_EXCEPTION(InputError, d.load());
    QVERIFY(prompts_.messages.isEmpty());
    QCOMPARE(execLoaded(d), int(QDialog::Rejected));
    QCOMPARE(prompts_.messages, QStringList{"Nepodařilo se načíst časy"});
}

void TestOperatingTimesWindows::settingWithBadDigitsSendsNothing()
{
    ViewSim sim(Profile::Elvor20);
    TDProvozCas d(sim.commands);
    d.load();
    d.EWork1->clear();
    // Two digits leave the mask unfinished, so saving shows one message and writes nothing to the
    // device.
    QTest::keyClicks(d.EWork1, QStringLiteral("12"));
    d.BSave->click();
    QCOMPARE(prompts_.messages.size(), 1);
    QCOMPARE(sim.writes(), 0);
}

void TestOperatingTimesWindows::settingTexts()
{
    // Language texts are set before the dialog is built, so its constructor picks them up; BSave
    // has no entry here and keeps its built-in tooltip.
    currentLanguage().set(QStringLiteral("ProvozniCasy"), QStringLiteral("DniFormat"), QStringLiteral("Days hrs min sec"));
    currentLanguage().set(QStringLiteral("ProvozniCasy"), QStringLiteral("Str_ErrorCteni"), QStringLiteral("No times"));
    currentLanguage().set(QStringLiteral("ProvozniCasy"), QStringLiteral("Label1"), QStringLiteral("not the device's"));
    ViewSim sim(Profile::Elvor29);
    // The dialog refuses a reply of four zero bytes, so execLoaded ends Rejected and shows the
    // language's error text.
    sim.setBytes(XTime, OperatingTimesSubcode, QByteArray(4, '\0'));
    TDProvozCas d(sim.commands);
    QCOMPARE(d.LDniFormat->text(), QStringLiteral("Days hrs min sec"));
    QCOMPARE(d.BSave->toolTip(), QStringLiteral("Nastavit časy v ELVORu"));
    QCOMPARE(execLoaded(d), int(QDialog::Rejected));
    QCOMPARE(prompts_.messages, QStringList{"No times"});
    // Label1 is taken from the device's counter names, not from the language file.
    QVERIFY(d.Label1->text() != QStringLiteral("not the device's"));
}

QTEST_MAIN(TestOperatingTimesWindows)
#include "tst_operatingtimeswindows.moc"
