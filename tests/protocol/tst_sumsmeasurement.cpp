/*
 * Tests the sums measurement against a simulated device whose clock moves only when a test
 * advances it, so increments, durations and auto-stop decisions are repeatable. Each test builds a
 * Run, which prepares the measurement. It then drives start, tick, stop, compute and save in turn,
 * sometimes injecting link faults between the calls. Other tests check the saved .mit and .txt
 * files, reading and writing protocol .dat points, the per-device working state file and the free
 * helpers for periods, folders and file bases.
 */
#include "support/StoppedClockDevice.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "device/SumsReader.h"
#include "link/LinkError.h"
#include "model/Sums.h"
#include "protocol/SumsFiles.h"
#include "protocol/SumsMeasurement.h"
#include "sim/FaultPlan.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <bit>

using namespace elvor;

namespace {

// Start time of the device clock. The PC clock in Run is set separately, so the two clocks never
// share a value by accident.
const QDateTime kStart(QDate(2024, 3, 5), QTime(10, 0, 0));

// A measurement on one stopped-clock device, with a PC clock the test moves.
struct Run {
    // The device clock stays frozen at kStart until advanceDevice moves it, so every increment the
    // device integrates comes from an explicit step in the test.
    StoppedClockDevice dev{sim::Profile::Elvor29, kStart};
    // 50 s before kStart. Only waitsForTheStartSecond moves it. The other tests leave it alone, so
    // durations they check come from the device clock.
    QDateTime pcNow = QDateTime(QDate(2024, 3, 5), QTime(9, 59, 10));
    // Members are built in declaration order, so dev and pcNow exist before m uses them. The
    // lambda captures this and reads pcNow on each call, so a test can move the PC clock later.
    // Copying or moving a Run would leave the lambda pointing at the old object.
    SumsMeasurement m{dev.link.commands, [this] { return pcNow; }};

    Run()
    {
        // A link that gives up at once, so a silent device ends a request quickly.
        dev.link.link.setTimeSlot(50);
        // With no retransmissions, a fault makes the first failed request throw instead of being
        // retried.
        dev.link.link.setMaxRetransmission(0);
        // Tests that don't need the start-second wait go straight to Measuring on start().
        // waitsForTheStartSecond turns this back on.
        m.options.startOnSecond = false;
        // Done once here, so every test begins with rows available and an idle measurement.
        m.prepare();
    }
    // Moves only the device clock. The device integrates its sums over the advanced seconds.
    void advanceDevice(int secs) { dev.device->clock().advance(secs); }
    double deviceSum(int row)
    {
        // Reads the sums straight from the device, bypassing the measurement, so a test can
        // compare the measurement's own arithmetic against the raw values.
        const SumReading r = readSumValues(dev.link.commands, XSum, 2);
        // The value is rounded to DoubleFormat and its bit pattern reinterpreted as a double, the
        // same form the device reports.
        return std::bit_cast<double>(r.values.at(row).roundTo(DoubleFormat).doubleBits());
    }
};

} // namespace

class TestSumsMeasurement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void incrementsAreTheDevicesOwn();
    void autoStopIntervalsAndStop_data();
    void autoStopIntervalsAndStop();
    void waitsForTheStartSecond_data();
    void waitsForTheStartSecond();
    void linkLostMakesTheRunIncomplete_data();
    void linkLostMakesTheRunIncomplete();
    void errorAgainstExpected_data();
    void errorAgainstExpected();
    void savedMeasurementsAppendAndDeleteLast();
    void protocolPointGivesPeriodExpectedAndTakesResults();
    void workingStateBelongsToOneDevice_data();
    void workingStateBelongsToOneDevice();
    void periods_data();
    void periods();
    void folderAndFileNames_data();
    void folderAndFileNames();
};

// The increment must equal the difference of two direct device readings. measuredSeconds must
// equal the 600 device seconds even though the PC clock never moved.
void TestSumsMeasurement::incrementsAreTheDevicesOwn()
{
    Run run;
    QVERIFY(run.m.rows().size() > 1);
    const double before = run.deviceSum(0);
    run.m.start();
    QCOMPARE(run.m.state(), SumsMeasurement::State::Measuring);
    run.advanceDevice(600);
    run.m.stop();
    QCOMPARE(run.m.state(), SumsMeasurement::State::Stopped);
    const double after = run.deviceSum(0);
    QVERIFY(after > before);   // the device integrates while its clock runs
    run.m.rows()[0].counted = true;
    run.m.compute();
    QVERIFY(run.m.rows()[0].measured.has_value());
    // Relative tolerance with a floor of 1. An increment of 0.5 allows 1e-6, while an increment of
    // 2000 allows 2e-3.
    QVERIFY(qAbs(*run.m.rows()[0].measured - (after - before)) <= 1e-6 * qMax(1.0, after - before));
    QCOMPARE(run.m.measuredSeconds(), qint64(600));
    // Rows not counted get no result.
    QVERIFY(!run.m.rows()[1].measured.has_value());
}

// Each row advances the device by steps[i] and expects tick() to return intervals[i]. The run must
// end Stopped with the given measured seconds.
void TestSumsMeasurement::autoStopIntervalsAndStop_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QList<int>>("steps");       // device seconds before each tick
    QTest::addColumn<QList<int>>("intervals");   // what each tick answers; 0 = stopped
    QTest::addColumn<int>("measured");
    // Remaining 300 s is above three minutes, 100 s above 0.00104 day, 50 s above 0.0005 day,
    // 30 s between 0.0001 and 0.0005, 5 s below 0.0001 day.
    QTest::newRow("steps down to the target") << 400 << QList<int>{100, 200, 50, 20, 25, 5} << QList<int>{60000, 5000, 1000, 1000, 200, 0} << 400;
    // With a period of 240, the readings fall at 60, 150 and 250 s, leaving 180, 90 and -10 s. 180
    // s still gets 60000 and 90 s gets 5000. The third reading is 10 s past the target, so the run
    // stops and reports 250 s, not the period.
    QTest::newRow("overshoot stops at the first reading after") << 240 << QList<int>{60, 90, 100} << QList<int>{60000, 5000, 0} << 250;
    // Nothing remains after the first reading, so the first tick already stops and answers 0.
    QTest::newRow("exactly at the target") << 60 << QList<int>{60} << QList<int>{0} << 60;
}

void TestSumsMeasurement::autoStopIntervalsAndStop()
{
    QFETCH(int, period);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, intervals);
    QFETCH(int, measured);
    Run run;
    run.m.options.autoStop = true;
    run.m.options.periodSeconds = period;
    run.m.start();
    // Steps are cumulative. In the first row the readings fall at 100, 300, 350, 370, 395 and 400
    // s, leaving 300, 100, 50, 30, 5 and 0 s of a 400 s period.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        run.advanceDevice(steps[i]);
        QCOMPARE(run.m.tick(), intervals[i]);
    }
    QCOMPARE(run.m.state(), SumsMeasurement::State::Stopped);
    QCOMPARE(run.m.measuredSeconds(), qint64(measured));
    // The stop values are the reading that reached the target, not a later one.
    QCOMPARE(*run.m.rows()[0].stop, run.m.rows()[0].value);
}

// The expected start second is given per row. In the last two rows it falls in the following
// minute.
void TestSumsMeasurement::waitsForTheStartSecond_data()
{
    QTest::addColumn<int>("nowSecond");
    QTest::addColumn<int>("startSecond");
    QTest::newRow("plain") << 10 << 12;
    QTest::newRow("wraps past the minute") << 58 << 1;
    QTest::newRow("last second") << 59 << 2;
}

void TestSumsMeasurement::waitsForTheStartSecond()
{
    QFETCH(int, nowSecond);
    QFETCH(int, startSecond);
    Run run;
    run.m.options.startOnSecond = true;
    run.pcNow.setTime(QTime(9, 59, nowSecond));
    run.m.start();
    QCOMPARE(run.m.state(), SumsMeasurement::State::WaitingForStart);
    QCOMPARE(run.m.startSecond(), startSecond);
    // One second later the start second hasn't come yet, so the tick keeps waiting and returns the
    // short waiting interval.
    run.pcNow = run.pcNow.addSecs(1);
    QCOMPARE(run.m.tick(), 100);
    QCOMPARE(run.m.state(), SumsMeasurement::State::WaitingForStart);
    // Only the seconds field changes, keeping the hour and minute reached after the one-second
    // step. In the "wraps" row this gives 9:59:01. In the "last second" row it gives 10:00:02.
    run.pcNow.setTime(QTime(run.pcNow.time().hour(), run.pcNow.time().minute(), startSecond));
    // Reaching the start second switches to Measuring, and the tick then answers the measuring
    // interval.
    QCOMPARE(run.m.tick(), 1000);
    QCOMPARE(run.m.state(), SumsMeasurement::State::Measuring);
}

// Fault plans are given as text for FaultPlan::parse. The "when" column chooses whether the fault
// hits a tick or the stop.
void TestSumsMeasurement::linkLostMakesTheRunIncomplete_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent during a tick") << "tick" << "silence";
    QTest::newRow("silent at the stop") << "stop" << "silence";
    QTest::newRow("answer cut short at the stop") << "stop" << "truncated:6";
    QTest::newRow("bad checksum at the stop") << "stop" << "bad-fcs";
}

void TestSumsMeasurement::linkLostMakesTheRunIncomplete()
{
    QFETCH(QString, when);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    Run run;
    // A counted row with an expected value gives compute and save real work, so their refusal
    // below comes from the Incomplete state, not from an empty run.
    run.m.rows()[0].counted = true;
    run.m.rows()[0].expected = 1;
    run.m.options.autoStop = true;
    run.m.options.periodSeconds = 60;
    run.m.start();
    run.advanceDevice(30);
    // Installed after 30 device seconds of measuring, so the failure hits a run in progress,
    // before the 60 s period ends.
    run.dev.link.bus->setFaults(sim::FaultPlan::parse(fault));
    if (when == QLatin1String("tick"))
        QVERIFY_THROWS_EXCEPTION(LinkError, run.m.tick());
    else
        QVERIFY_THROWS_EXCEPTION(LinkError, run.m.stop());
    // Clearing the faults makes the link usable again. Everything below shows that a lost run
    // stays lost anyway.
    run.dev.link.bus->setFaults({});
    QCOMPARE(run.m.state(), SumsMeasurement::State::Incomplete);
    QVERIFY(!run.m.incompleteReason().isEmpty());
    // The link is back, but the run cannot be finished, computed or saved as if nothing happened.
    run.advanceDevice(60);
    // Although the device is now past the period, the tick no longer reads or stops anything.
    QCOMPARE(run.m.tick(), 0);
    run.m.stop();
    QCOMPARE(run.m.state(), SumsMeasurement::State::Incomplete);
    // compute refuses with InputError rather than a LinkError and leaves the row without a result.
    QVERIFY_THROWS_EXCEPTION(InputError, run.m.compute());
    QVERIFY(!run.m.rows()[0].measured.has_value());
    QVERIFY_THROWS_EXCEPTION(InputError, run.m.save(dir.path()));
    // Save also refuses, and it creates no file in the folder.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The error is a percentage of the expected value. With expected = increment / 0.99, measured /
// expected is 0.99, giving -1.0. With / 1.02 the ratio is 1.02, giving +2.0.
void TestSumsMeasurement::errorAgainstExpected_data()
{
    QTest::addColumn<double>("factor");    // expected = factor × measured; 0 leaves it 0
    QTest::addColumn<bool>("hasError");
    QTest::addColumn<double>("error");
    QTest::newRow("matches") << 1.0 << true << 0.0;
    QTest::newRow("measured 1 % less") << 1.0 / 0.99 << true << -1.0;
    QTest::newRow("measured 2 % more") << 1.0 / 1.02 << true << 2.0;
    QTest::newRow("no expected value") << 0.0 << false << 0.0;
}

void TestSumsMeasurement::errorAgainstExpected()
{
    QFETCH(double, factor);
    QFETCH(bool, hasError);
    QFETCH(double, error);
    Run run;
    run.m.start();
    run.advanceDevice(300);
    run.m.stop();
    // A reference into rows(), so the values compute writes are visible through r.
    SumRowState &r = run.m.rows()[0];
    r.counted = true;
    // increment() is already available after stop, before compute, which lets the test build the
    // expected value from it.
    r.expected = factor * *r.increment();
    run.m.compute();
    QCOMPARE(r.error.has_value(), hasError);
    if (hasError)
        QVERIFY2(qAbs(*r.error - error) < 1e-6, qPrintable(QString::number(*r.error)));
}

void TestSumsMeasurement::savedMeasurementsAppendAndDeleteLast()
{
    QTemporaryDir dir;
    Run run;
    run.dev.device->setSerial(QStringLiteral("12345678"));
    run.m.serial = QStringLiteral("12345678");
    run.m.options.saveAll = false;
    // The embedded CR LF followed by "[Sum]" and "PorM=99" would read as a section and key if
    // written raw into the .mit. The checks below show PorM still counts 2 and Popis comes back
    // flattened.
    run.m.description = QStringLiteral("kontrola\r\n[Sum]\r\nPorM=99");
    for (int i = 1; i <= 2; ++i) {
        // The same measurement object is started again after reaching Saved. Each save returns the
        // ordinal of the measurement it appended: 1, then 2.
        run.m.start();
        run.advanceDevice(120);
        run.m.stop();
        run.m.rows()[1].counted = true;
        run.m.rows()[1].expected = 5;
        run.m.compute();
        QCOMPARE(run.m.save(dir.path()), i);
        QCOMPARE(run.m.state(), SumsMeasurement::State::Saved);
    }
    // The file base is the fixed prefix followed by the measurement's serial, inside the save
    // folder.
    const QString base = dir.filePath(QStringLiteral("Sumy_820_12345678"));
    const IniFile mit(base + QStringLiteral(".mit"));
    QCOMPARE(mit.readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0), 2);
    // Only the counted row is saved without "Ukládat všechny sumy".
    QCOMPARE(mit.readInt(QStringLiteral("MSum2"), QStringLiteral("Pocet"), 0), 1);
    QCOMPARE(mit.readString(QStringLiteral("MSum2"), QStringLiteral("Name1")), run.m.rows()[1].name);
    // 120 device seconds are written as hours:minutes:seconds.
    QCOMPARE(mit.readString(QStringLiteral("MSum2"), QStringLiteral("SkutecCasMereni")), QStringLiteral("0:02:00"));
    // A description with line breaks stays one value.
    QCOMPARE(mit.readString(QStringLiteral("MSum1"), QStringLiteral("Popis")), QStringLiteral("kontrola [Sum] PorM=99"));
    QFile txt(base + QStringLiteral(".txt"));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(txt.readAll());
    // The report gains one header line for each saved measurement, so two saves give two.
    QCOMPARE(report.count(QStringLiteral("Měření integrace: Typ: ")), 2);
    QVERIFY(report.contains(QStringLiteral("Suma      |  Začátek měření    |")));
    // Each saved row line starts with "M :" followed by the row name padded to 10 characters.
    QVERIFY(report.contains(QStringLiteral("M :") + run.m.rows()[1].name.leftJustified(10)));

    // deleteLast answers 2, the number of the measurement it removed. savedCount then falls to 1,
    // the MSum2 section is gone and MSum1 stays.
    QCOMPARE(SumsMeasurement::deleteLast(base + QStringLiteral(".mit")), 2);
    QCOMPARE(SumsMeasurement::savedCount(base + QStringLiteral(".mit")), 1);
    QVERIFY(!IniFile(base + QStringLiteral(".mit")).hasSection(QStringLiteral("MSum2")));
    QVERIFY(IniFile(base + QStringLiteral(".mit")).hasSection(QStringLiteral("MSum1")));
}

void TestSumsMeasurement::protocolPointGivesPeriodExpectedAndTakesResults()
{
    QTemporaryDir dir;
    const QString dat = dir.filePath(QStringLiteral("p.dat"));
    {
        IniFile f;
        // The period is stored in minutes: "60" becomes 3600 s and "5" becomes 300 s below.
        f.writeString(QStringLiteral("Zad2"), QStringLiteral("time302"), QStringLiteral("60"));
        f.writeString(QStringLiteral("Zad2"), QStringLiteral("time301"), QStringLiteral("5"));
        // Written with a decimal comma, which setProtocolPoint reads as 12.5.
        f.writeString(QStringLiteral("KPH2"), QStringLiteral("M302"), QStringLiteral("12,5"));
        // The same point in circuit 1. The row assigned to M1 must not pick it up while circuit 2
        // is loaded.
        f.writeString(QStringLiteral("KPH1"), QStringLiteral("M302"), QStringLiteral("99"));
        // A measured value of another circuit and point. It must survive writeToProtocol
        // unchanged.
        f.writeString(QStringLiteral("Mer1"), QStringLiteral("P301"), QStringLiteral("7"));
        f.save(dat);
    }
    Run run;
    run.m.rows()[0].item = QStringLiteral("M2");
    run.m.rows()[1].item = QStringLiteral("M1");
    run.m.setProtocolPoint(dat, 2, 302);
    QCOMPARE(run.m.options.periodSeconds, 3600);
    QCOMPARE(run.m.rows()[0].expected, 12.5);
    QCOMPARE(run.m.rows()[1].expected, 0.0);   // another circuit's row is not touched
    // Switching points replaces the period. Switching back restores point 302 before the
    // measurement runs.
    run.m.setProtocolPoint(dat, 2, 301);
    QCOMPARE(run.m.options.periodSeconds, 300);
    run.m.setProtocolPoint(dat, 2, 302);

    run.m.start();
    run.advanceDevice(3600);
    run.m.stop();
    run.m.rows()[0].counted = true;
    run.m.compute();
    // Only row 0 is counted, so one value is written.
    QCOMPARE(run.m.writeToProtocol(), 1);
    const IniFile f(dat);
    bool ok = false;
    const double written = f.readString(QStringLiteral("Mer2"), QStringLiteral("M302")).toDouble(&ok);
    QVERIFY(ok);
    QVERIFY(qAbs(written - *run.m.rows()[0].measured) < 1e-3);
    QCOMPARE(f.readString(QStringLiteral("Mer1"), QStringLiteral("P301")), QStringLiteral("7"));
}

void TestSumsMeasurement::workingStateBelongsToOneDevice_data()
{
    // The state file records the device serial under VC, and loadState accepts the file only when
    // VC matches the measurement's serial.
    QTest::addColumn<QString>("fileSerial");   // VC written into the state file
    QTest::addColumn<bool>("restored");
    QTest::newRow("same device") << "12345678" << true;
    QTest::newRow("another device") << "87654321" << false;
}

void TestSumsMeasurement::workingStateBelongsToOneDevice()
{
    QFETCH(QString, fileSerial);
    QFETCH(bool, restored);
    QTemporaryDir dir;
    {
        Run run;
        run.m.serial = QStringLiteral("12345678");
        run.m.rows()[1].counted = true;
        run.m.rows()[1].expected = 4.5;
        run.m.rows()[1].item = QStringLiteral("Qn3");
        // Writes Sumy_820_<serial>._in in the folder with the counted flag, expected value and
        // item of each row.
        run.m.saveState(dir.path());
    }
    // The same name as the .mit base, with the ._in suffix.
    const QString path = dir.filePath(QStringLiteral("Sumy_820_12345678._in"));
    {
        IniFile f(path);
        // Overwriting VC with another serial makes the file belong to a different device.
        f.writeString(QStringLiteral("Sumy"), QStringLiteral("VC"), fileSerial);
        f.save();
    }
    // A fresh Run, so any counted flag, expected value or item below can only come from loadState.
    Run run;
    run.m.serial = QStringLiteral("12345678");
    if (restored) {
        run.m.loadState(dir.path());
    } else {
        // A serial mismatch throws InputError and leaves every row at its defaults.
        QVERIFY_THROWS_EXCEPTION(InputError, run.m.loadState(dir.path()));
    }
    QCOMPARE(run.m.rows()[1].counted, restored);
    QCOMPARE(run.m.rows()[1].expected, restored ? 4.5 : 0.0);
    QCOMPARE(run.m.rows()[1].item, restored ? QStringLiteral("Qn3") : QString());
    // Row 0 wasn't counted when the state was saved, so it stays uncounted in both cases.
    QVERIFY(!run.m.rows()[0].counted);
}

// Text is hours:minutes:seconds or hours:minutes. Seconds are dropped. Minutes out of range or
// text that isn't a time give -1.
void TestSumsMeasurement::periods_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("one hour") << "1:00:00" << 3600;
    QTest::newRow("seconds are cut off") << "00:05:42" << 300;
    QTest::newRow("hours and minutes") << "2:30" << 9000;
    QTest::newRow("minutes out of range") << "0:75:00" << -1;
    QTest::newRow("no period") << "abc" << -1;
}

void TestSumsMeasurement::periods()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(periodSeconds(text), seconds);
}

void TestSumsMeasurement::folderAndFileNames_data()
{
    // "<tmp>" is replaced by a fresh temporary folder. usesSetting says whether sumsFolder should
    // return that folder.
    QTest::addColumn<QString>("setting");    // "<tmp>" is an existing folder
    QTest::addColumn<bool>("usesSetting");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("folder") << "<tmp>" << true << "12345678" << "Sumy_820_12345678";
    // A setting naming a file instead of an existing folder is not used as the folder.
    QTest::newRow("older file name setting") << "<tmp>/default.mit" << false << "1" << "Sumy_820_1";
    QTest::newRow("empty setting") << "" << false << "1" << "Sumy_820_1";
    // Each '.', '/' and space of the serial becomes '_'. "../../x y" turns into "______x_y", so
    // the base stays inside the folder.
    QTest::newRow("serial cannot leave the folder") << "<tmp>" << true << "../../x y" << "Sumy_820_______x_y";
}

void TestSumsMeasurement::folderAndFileNames()
{
    QFETCH(QString, setting);
    QFETCH(bool, usesSetting);
    QFETCH(QString, serial);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    setting.replace(QStringLiteral("<tmp>"), dir.path());
    const QString folder = sumsFolder(setting);
    // The folder always ends with '/', so file names can be appended directly.
    QVERIFY(folder.endsWith(QLatin1Char('/')));
    QCOMPARE(folder == dir.path() + QLatin1Char('/'), usesSetting);
    const QString base = sumsFileBase(folder, serial);
    QCOMPARE(QFileInfo(base).fileName(), fileName);
    // Whatever the serial, the base's parent is the chosen folder itself.
    QCOMPARE(QFileInfo(base).absolutePath(), QFileInfo(folder + QStringLiteral("x")).absolutePath());
}

QTEST_GUILESS_MAIN(TestSumsMeasurement)
#include "tst_sumsmeasurement.moc"
