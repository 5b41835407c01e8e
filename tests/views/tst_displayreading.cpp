/*
 * Exercises DisplayReader and the page helpers against a ViewSim of either profile, checking both
 * the results and which subcodes were read. The reader is opened once with a PC time. After that,
 * read(fromButton, pcTime) uses that time to choose between full two-line page reads and quick
 * one-line ones, and it fetches the diagnostic messages only when the status word moves.
 * StatusScript swaps in a scripted status word and counts message reads, so the status loop can be
 * checked read by read. ReadingCountdown is tested on its own by feeding it ticks, failures and
 * new periods.
 */
#include "views/ViewSim.h"

#include "base/Errors.h"
#include "model/PkTime.h"
#include "sim/content/ViewModel.h"
#include "views/DisplayReading.h"

#include <QTest>
#include <memory>

using namespace elvor;
using elvor::sim::Profile;

Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// PC time of each opening; 30 s later is still in 9:15, while 50 s later is already 9:16.
const QDateTime kPcStart(QDate(2024, 5, 2), QTime(9, 15, 10));

// Replaces the status word by a scripted sequence (the last word repeats; an empty script counts
// up on every read) and counts the reads of the messages.
struct StatusScript {
    QList<quint32> words;
    int statusReads = 0;
    int messageReads = 0;
    quint32 counter = 100;

    void install(ViewSim &sim)
    {
        // Captures this, so the script must stay alive for as long as the sim is read.
        sim.store.define(XErrors, StatusWordSubcode).read = [this](const sim::ReadArgs &) {
            ++statusReads;
            // Example: {8, 9, 9} gives 8, then 9 on every later read. An empty list gives 100,
            // 101, 102 and so on, so the word never repeats.
            const quint32 w = words.isEmpty() ? counter++ : words.size() > 1 ? words.takeFirst() : words.first();
            QByteArray out(4, '\0');
            qToLittleEndian(w, out.data());
            return out;
        };
        sim::SimObject &messages = sim.store.define(XErrors, DiagnosticMessagesSubcode);
        // Keeps the store's own read, so the messages still come from the content and are only
        // counted.
        auto original = messages.read;
        messages.read = [this, original](const sim::ReadArgs &a) {
            ++messageReads;
            return original(a);
        };
    }
};

} // namespace

class TestDisplayReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesOfTwoLines_data();
    void pagesOfTwoLines();
    void openingReadsEverything_data();
    void openingReadsEverything();
    void statusWordLoop_data();
    void statusWordLoop();
    void statusWordOfWrongLength_data();
    void statusWordOfWrongLength();
    void fullOrQuick_data();
    void fullOrQuick();
    void clearingWritesOneByte();
    void countdown_data();
    void countdown();
    void configurationPages_data();
    void configurationPages();
};

void TestDisplayReading::pagesOfTwoLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // Even-indexed lines fill the first column and odd-indexed lines the second; an odd count
    // leaves the last page with an empty second line.
    QTest::newRow("pairs") << QStringList{"A", "a", "B", "b"} << QStringList{"A", "B"} << QStringList{"a", "b"};
    QTest::newRow("odd last line keeps its page") << QStringList{"A", "a", "C"} << QStringList{"A", "C"}
                                                  << QStringList{"a", ""};
    QTest::newRow("none") << QStringList{} << QStringList{} << QStringList{};
}

void TestDisplayReading::pagesOfTwoLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    const PageColumns p = twoLinePages(TextObject(lines));
    QCOMPARE(p.first, first);
    QCOMPARE(p.second, second);
    // One-line pages keep every line, in order, in the first column.
    QCOMPARE(oneLinePages(TextObject(lines)).first, lines);
}

void TestDisplayReading::openingReadsEverything_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("operating");
    QTest::addColumn<int>("service");
    // Expected page counts per profile, as the sim content for that profile holds them.
    QTest::newRow("elvor29") << Profile::Elvor29 << 8 << 6;
    QTest::newRow("elvor20") << Profile::Elvor20 << 5 << 3;
}

void TestDisplayReading::openingReadsEverything()
{
    QFETCH(Profile, profile);
    QFETCH(int, operating);
    QFETCH(int, service);
    ViewSim sim(profile);
    DisplayReader reader(sim.commands);
    const DisplayReader::Reading r = reader.open(kPcStart);
    QVERIFY(r.pages.full);
    // The clock text comes from the device's clock, not from the PC time passed to open.
    QCOMPARE(r.pages.clock, PkTimeToText(sim.clockPk()));
    QCOMPARE(r.pages.operating.rows(), operating);
    QCOMPARE(r.pages.service.rows(), service);
    const auto &tables = sim::view::viewTables(profile);
    // Page titles are cut to the display width.
    QCOMPARE(r.pages.operating.first.at(0), QString::fromUtf8(tables.operatingPages[0].title).left(tables.displayWidth));
    QVERIFY(r.messages.has_value());
    QCOMPARE(sim.readSubcodes(XDisplay), (QList<quint32>{StreamBit | OperatingPagesTwoLines, StreamBit | ServicePagesTwoLines}));
    // At the opening, the messages are read before the status word.
    QCOMPARE(sim.readSubcodes(XErrors), (QList<quint32>{StreamBit | DiagnosticMessagesSubcode, StatusWordSubcode}));
    // The status word has not moved: the next reading does not read the messages.
    sim.log.clear();
    // Two seconds later is in the same minute and not from a button, so this is a quick reading.
    QVERIFY(!reader.read(false, kPcStart.addSecs(2)).messages.has_value());
    QCOMPARE(sim.readSubcodes(XErrors), QList<quint32>{StatusWordSubcode});
}

void TestDisplayReading::statusWordLoop_data()
{
    QTest::addColumn<QList<quint32>>("words");      // after the opening's word 7
    QTest::addColumn<int>("statusReads");
    QTest::addColumn<int>("messageReads");
    QTest::addColumn<bool>("reloaded");
    // Traced through the expected counts. "unchanged" reads 7, equal to the opening's word, and
    // stops. "changed once" reads 8, reloads the messages, reads 8 again and stops.
    QTest::newRow("unchanged") << QList<quint32>{7, 7} << 1 << 0 << false;
    QTest::newRow("changed once") << QList<quint32>{8, 8} << 2 << 1 << true;
    QTest::newRow("changing between two reads") << QList<quint32>{8, 9, 9} << 3 << 2 << true;
    // Reloads twice even though it ends at the opening's 7, because 8 and then 7 each differ from
    // the word read just before them.
    QTest::newRow("changing back") << QList<quint32>{8, 7, 7} << 3 << 2 << true;
    // With the counting script the word never settles: the status is read MaxStatusRounds+1 times
    // and the messages MaxStatusRounds times, and the reading still returns messages.
    QTest::newRow("never settling is given up")
        << QList<quint32>{} << 1 + DisplayReader::MaxStatusRounds << DisplayReader::MaxStatusRounds << true;
}

void TestDisplayReading::statusWordLoop()
{
    QFETCH(QList<quint32>, words);
    QFETCH(int, statusReads);
    QFETCH(int, messageReads);
    QFETCH(bool, reloaded);
    ViewSim sim(Profile::Elvor29);
    StatusScript script;
    // The opening sees word 7, which the scripted words are then compared with.
    script.words = {7};
    script.install(sim);
    DisplayReader reader(sim.commands);
    reader.open(kPcStart);
    QCOMPARE(script.statusReads, 1);
    QCOMPARE(script.messageReads, 1);
    script.statusReads = script.messageReads = 0;
    script.words = words;
    const DisplayReader::Reading r = reader.read(false, kPcStart.addSecs(1));
    QCOMPARE(script.statusReads, statusReads);
    QCOMPARE(script.messageReads, messageReads);
    QCOMPARE(r.messages.has_value(), reloaded);
}

void TestDisplayReading::statusWordOfWrongLength_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("three bytes") << QByteArray(3, '\1');
    QTest::newRow("five bytes") << QByteArray(5, '\1');
    QTest::newRow("nothing") << QByteArray();
}

void TestDisplayReading::statusWordOfWrongLength()
{
    QFETCH(QByteArray, reply);
    ViewSim sim(Profile::Elvor20);
    DisplayReader reader(sim.commands);
    reader.open(kPcStart);
    // The status object now answers with a reply that is not 4 bytes long.
    sim.setBytes(XErrors, StatusWordSubcode, reply);
    for (int i = 0; i < 2; ++i) {
        try {
            // A button reading and a new opening must both refuse it, with the same message.
            i == 0 ? reader.read(true, kPcStart) : reader.open(kPcStart);
            QFAIL("accepted");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nelze načíst stavové slovo"));
        }
    }
}

void TestDisplayReading::fullOrQuick_data()
{
    QTest::addColumn<int>("afterSecs");     // PC seconds after the opening at 9:15:10
    QTest::addColumn<bool>("fromButton");
    QTest::addColumn<bool>("full");
    // Traced: +30 s is 9:15:40, the opening's minute; +50 s is 9:16:00; +3600 s is 10:15:10, the
    // same minute of the hour, which still counts as a new minute.
    QTest::newRow("periodic within the minute is quick") << 30 << false << false;
    QTest::newRow("button within the minute is full") << 30 << true << true;
    QTest::newRow("periodic in the next minute is full") << 50 << false << true;
    QTest::newRow("the same minute an hour later is full") << 3600 << false << true;
}

void TestDisplayReading::fullOrQuick()
{
    QFETCH(int, afterSecs);
    QFETCH(bool, fromButton);
    QFETCH(bool, full);
    ViewSim sim(Profile::Elvor29);
    DisplayReader reader(sim.commands);
    reader.open(kPcStart);
    sim.log.clear();
    const DisplayReader::Reading r = reader.read(fromButton, kPcStart.addSecs(afterSecs));
    QCOMPARE(r.pages.full, full);
    QCOMPARE(r.pages.clock, PkTimeToText(sim.clockPk()));
    const QList<quint32> expected = full ? QList<quint32>{StreamBit | OperatingPagesTwoLines, StreamBit | ServicePagesTwoLines}
                                         : QList<quint32>{StreamBit | OperatingPagesOneLine, StreamBit | ServicePagesOneLine};
    QCOMPARE(sim.readSubcodes(XDisplay), expected);
    // A quick reading uses the one-line objects, so the second column stays empty while the row
    // count stays 8.
    QCOMPARE(r.pages.operating.second.isEmpty(), !full);
    QCOMPARE(r.pages.operating.rows(), 8);
    // The reading has set the minute: another periodic reading in it is quick.
    QVERIFY(!reader.read(false, kPcStart.addSecs(afterSecs + 1)).pages.full);
}

void TestDisplayReading::clearingWritesOneByte()
{
    ViewSim sim(Profile::Elvor29);
    DisplayReader reader(sim.commands);
    reader.open(kPcStart);
    reader.clearMessages();
    const QList<ViewSim::Request> w = sim.writeRequests();
    QCOMPARE(w.size(), 1);
    QCOMPARE(w[0].code, quint8(XErrors));
    QCOMPARE(w[0].subcode, DiagnosticMessagesSubcode);
    // The clearing is a single one-byte write to the messages object.
    QCOMPARE(w[0].data.size(), 1);
    // The device counts the clearing in its status word: the next reading fetches the messages.
    QVERIFY(reader.read(false, kPcStart.addSecs(1)).messages.has_value());
}

void TestDisplayReading::countdown_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("events");    // t = tick, f = reading failed, digit = new period
    QTest::addColumn<QString>("expected");  // per tick: R (reading due) or the remaining count
    // Period 3 counts 2, then 1, then signals a reading and starts again.
    QTest::newRow("period 3") << 3 << "tttttt" << "21R21R";
    QTest::newRow("period 1 reads every second") << 1 << "ttt" << "RRR";
    // After 4 3 2 1 R, the failure makes the next tick a reading again; then the full period of 5
    // resumes at 4.
    QTest::newRow("a failed reading is retried after a second") << 5 << "tttttftt" << "4321RR4";
    // The two literals join to "81R": after 8, the new period 2 takes over at once, leaving 1 and
    // then R.
    QTest::newRow("a shorter period cuts the countdown") << 9 << "t2tt" << "8" "1R";
    // The new period 9 starts only after the running round ends: 2, 1, R, then 8.
    QTest::newRow("a longer period waits for the next round") << 3 << "t9ttt" << "21R8";
}

void TestDisplayReading::countdown()
{
    QFETCH(int, period);
    QFETCH(QString, events);
    QFETCH(QString, expected);
    ReadingCountdown c(period);
    QString got;
    for (QChar e : events) {
        if (e == u't') {
            got += c.tick() ? QStringLiteral("R") : QString::number(c.remaining());
        } else if (e == u'f') {
            c.readingFailed();
        } else if (e.isDigit()) {
            c.setPeriod(e.digitValue());
        }
    }
    QCOMPARE(got, expected);
    // Periods are clamped to the range 1 through 60.
    QCOMPARE(ReadingCountdown(0).period(), 1);
    QCOMPARE(ReadingCountdown(99).period(), 60);
}

void TestDisplayReading::configurationPages_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("pages");
    QTest::newRow("elvor29") << Profile::Elvor29 << 8;
    QTest::newRow("elvor20") << Profile::Elvor20 << 4;
}

void TestDisplayReading::configurationPages()
{
    QFETCH(Profile, profile);
    QFETCH(int, pages);
    ViewSim sim(profile);
    const PageColumns p = readConfigPages(sim.commands);
    QCOMPARE(p.rows(), pages);
    const auto &tables = sim::view::viewTables(profile);
    QCOMPARE(p.first.at(1), QString::fromUtf8(tables.configPages[1].first).left(tables.displayWidth));
    // Second lines are compared trimmed, since their padding can differ.
    QCOMPARE(p.second.at(1).trimmed(), QString::fromUtf8(tables.configPages[1].second).trimmed().left(tables.displayWidth));
}

QTEST_GUILESS_MAIN(TestDisplayReading)
#include "tst_displayreading.moc"
