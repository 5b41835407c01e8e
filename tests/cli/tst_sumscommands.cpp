/*
 * Tests the sums, maxima and operating-times commands against a simulated device. Each printed
 * line is compared with what the device readers and decoders make of the simulator's own stored
 * bytes. CliRun puts a fake transport under the port name "VIEWSIM" that answers through the
 * simulator's port responder. It runs one command in a fresh Session and returns the output lines,
 * or a single "exit N" line when the exit code is not ExitOk. Bad arguments must throw UsageError
 * before the simulator logs anything, and a planted device fault must come out as DeviceError with
 * its return code.
 */
#include "cli/Cli.h"
#include "cli/SumsCommands.h"

#include "views/ViewSim.h"

#include "link/LinkError.h"
#include "base/Locale.h"
#include "sim/content/ViewModel.h"
#include "device/MaximaReader.h"
#include "device/OperatingTimesReader.h"
#include "device/SumsReader.h"

#include <QTest>

using namespace elvor;
using namespace elvor::cli;
using elvor::sim::Profile;

// Lets Profile serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

using CommandFn = int (*)(Session &, const QStringList &, QTextStream &);

// Runs one command against the virtual device behind the port "VIEWSIM".
struct CliRun {
    ViewSim sim;
    QString out;
    QString err;

    explicit CliRun(Profile p) : sim(p)
    {
        // The factory captures this, so the CliRun must stay alive while the port name is
        // registered. Each transport it builds answers through the simulator's port responder, so
        // replies come from the same simulated device the test inspects afterwards.
        registerTransport(QStringLiteral("VIEWSIM"), [this] {
            auto t = std::make_unique<FakeTransport>();
            t->responder = sim.fixture.port->responder;
            return t;
        });
    }
    // Each data row builds its own CliRun, so the name is dropped here to keep it from reaching a
    // destroyed simulator in the next row.
    ~CliRun() { unregisterTransport(QStringLiteral("VIEWSIM")); }

    QStringList run(CommandFn command, const QStringList &args)
    {
        GlobalOptions o;
        o.port = QStringLiteral("VIEWSIM");
        QTextStream errStream(&err);
        Session session(o, errStream);
        QTextStream outStream(&out);
        // out and err are members, not locals, so a test can still inspect them after the command
        // throws.
        const int rc = command(session, args, outStream);
        outStream.flush();
        // A failing exit code replaces the output, so a QCOMPARE against the expected lines shows
        // the code rather than partial text.
        if (rc != ExitOk)
            return {QStringLiteral("exit %1").arg(rc)};
        QStringList lines = out.split(u'\n');
        // Output ends with a newline, so split leaves an empty last piece. Dropping it gives one
        // entry per printed line: "a\nb\n" becomes {"a", "b"}.
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }
};

} // namespace

class TestSumsCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the decimal separator so the value texts do not follow the test machine's locale.
    void initTestCase() { Locale::current().setDecimalSeparator(u'.'); }
    void sums_data();
    void sums();
    void badArgumentsSendNothing_data();
    void badArgumentsSendNothing();
    void maxima_data();
    void maxima();
    void times_data();
    void times();
    void deviceErrorsPassOn();
};

void TestSumsCommands::sums_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("format");
    // The format column is the name the command prints, which can differ from the one asked for.
    // The "user sums trimmed integer falls back" row asks for 4 and expects Extended.
    QTest::newRow("default extended") << Profile::Elvor29 << QStringList{} << "Extended";
    QTest::newRow("older device falls back to double") << Profile::Elvor20 << QStringList{} << "Double";
    QTest::newRow("integer") << Profile::Elvor29 << QStringList{"--format", "0"} << "Integer * 100";
    QTest::newRow("user sums trimmed integer falls back") << Profile::Elvor29 << QStringList{"--user", "--format", "4"}
                                                          << "Extended";
    QTest::newRow("user sums single") << Profile::Elvor20 << QStringList{"--format", "1", "--user"} << "Single";
    QTest::newRow("trimmed double") << Profile::Elvor29 << QStringList{"--format", "6"} << "Trimmed Double";
}

void TestSumsCommands::sums()
{
    QFETCH(Profile, profile);
    QFETCH(QStringList, args);
    QFETCH(QString, format);
    CliRun cli(profile);
    const QStringList lines = cli.run(sumsCommand, args);
    const bool user = args.contains(QStringLiteral("--user"));
    const quint8 code = user ? XUsrSum : XSum;
    const auto &rows = user ? sim::view::viewTables(profile).userSums : sim::view::viewTables(profile).sums;
    // Two header lines, time and format, then one line per row of the profile's sum table.
    QCOMPARE(lines.size(), 2 + int(rows.size()));
    QCOMPARE(lines[0], QStringLiteral("time=") + PkTimeToText(cli.sim.clockPk()));
    QCOMPARE(lines[1], QStringLiteral("format=") + format);
    // The format index comes from the printed name, not from the arguments, because the command
    // may fall back to another format.
    int f = 0;
    while (f < SumFormatCount && sumFormatText(f, user) != format)
        ++f;
    // Decodes the simulator's stored bytes for that code and subcode on a separate path, giving
    // the expected value text for each row.
    const SumReading r = decodeSumValues(cli.sim.store.bytes(code, sumValuesSubcode(f)), f);
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(lines[int(i) + 2], QString::fromUtf8(rows[i].name) + u'\t' + r.texts.at(qsizetype(i)));
}

void TestSumsCommands::badArgumentsSendNothing_data()
{
    QTest::addColumn<int>("command");   // 0 sums, 1 maxima, 2 times
    QTest::addColumn<QStringList>("args");
    // Rows cover a format out of range, not a number, or without a value, a stray positional word,
    // and an unknown option.
    QTest::newRow("format beyond 6") << 0 << QStringList{"--format", "7"};
    QTest::newRow("format not a number") << 0 << QStringList{"--format", "x"};
    QTest::newRow("format without value") << 0 << QStringList{"--format"};
    QTest::newRow("sums with a word") << 0 << QStringList{"all"};
    QTest::newRow("maxima with an unknown option") << 1 << QStringList{"--last"};
    QTest::newRow("times with a word") << 2 << QStringList{"now"};
}

void TestSumsCommands::badArgumentsSendNothing()
{
    QFETCH(int, command);
    QFETCH(QStringList, args);
    CliRun cli(Profile::Elvor29);
    const CommandFn commands[] = {sumsCommand, maximaCommand, timesCommand};
    // Argument errors must surface as UsageError. The empty log on the next line shows nothing was
    // sent to the device first.
    QVERIFY_THROWS_EXCEPTION(UsageError, cli.run(commands[command], args));
    QVERIFY(cli.sim.log.isEmpty());
}

void TestSumsCommands::maxima_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("previous");
    for (Profile p : {Profile::Elvor29, Profile::Elvor20})
        for (bool previous : {false, true})
            QTest::addRow("%s%s", qPrintable(sim::profileName(p)), previous ? " previous" : "") << p << previous;
}

void TestSumsCommands::maxima()
{
    QFETCH(Profile, profile);
    QFETCH(bool, previous);
    CliRun cli(profile);
    cli.sim.clock.advance(35 * 86400);
    const QStringList lines = cli.run(maximaCommand, previous ? QStringList{"--previous"} : QStringList{});
    // Expected values come from a second MaximaReader over the same simulator commands, so both
    // readings see the same stored state.
    const MaximaReading r = MaximaReader(cli.sim.commands).read(previous);
    const auto &t = sim::view::viewTables(profile);
    QStringList expected{QStringLiteral("zeroed=") + PkTimeToText(r.zeroed), QStringLiteral("time=") + PkTimeToText(r.time)};
    for (int i = 0; i < r.maxima.size(); ++i)
        expected << QStringLiteral("max\t%1\t%2\t%3").arg(QString::fromUtf8(t.maxima[size_t(i)].name),
                                                          r.maxima[i].valueText(), r.maxima[i].timeText());
    for (int i = 0; i < r.minutePeaks.size(); ++i)
        expected << QStringLiteral("minpeak\t%1\t%2\t%3").arg(QString::fromUtf8(t.peaks[size_t(i)].name),
                                                              r.minutePeaks[i].valueText(), r.minutePeaks[i].timeText());
    for (int i = 0; i < r.secondPeaks.size(); ++i)
        expected << QStringLiteral("secpeak\t%1\t%2\t%3").arg(QString::fromUtf8(t.peaks[size_t(i)].name),
                                                              r.secondPeaks[i].valueText(), r.secondPeaks[i].timeText());
    QCOMPARE(lines, expected);
    // Two header lines, then one line per maximum and two per peak, because minute and second
    // peaks are both named from t.peaks.
    QCOMPARE(lines.size(), 2 + int(t.maxima.size() + 2 * t.peaks.size()));
}

void TestSumsCommands::times_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::newRow("elvor29") << Profile::Elvor29;
    QTest::newRow("elvor20") << Profile::Elvor20;
}

void TestSumsCommands::times()
{
    QFETCH(Profile, profile);
    CliRun cli(profile);
    const QStringList lines = cli.run(timesCommand, {});
    const auto &rows = sim::view::viewTables(profile).operatingTimes;
    const QList<quint32> counters = decodeOperatingTimes(cli.sim.store.bytes(XTime, OperatingTimesSubcode));
    QCOMPARE(lines.size(), int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString name = QString::fromUtf8(rows[i].name);
        // The printed name drops the last three characters of the table name; a 10-character name
        // keeps 7.
        QCOMPARE(lines[int(i)], name.left(name.size() - 3) + u'\t' + operatingTimeText(counters[qsizetype(i)]));
    }
}

void TestSumsCommands::deviceErrorsPassOn()
{
    CliRun cli(Profile::Elvor29);
    // Arms one failure with return code 3 for XMaxima with MaximaZeroedNewer. The command must
    // pass it on as DeviceError carrying that code.
    cli.sim.failNext(XMaxima, MaximaZeroedNewer, 3);
    try {
        cli.run(maximaCommand, {});
        QFAIL("no error");
    } catch (const DeviceError &e) {
        QCOMPARE(e.returnCode(), 3);
    }
    // Checks that the error left no partial output behind.
    QVERIFY(cli.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestSumsCommands)
#include "tst_sumscommands.moc"
