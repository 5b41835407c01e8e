/*
 * Runs the elvorctl "protocol" subcommands show, measure, export-csv and print against copies of
 * protocol fixture pairs in a temporary folder, then checks the exit status, the tab-separated
 * output lines and the .dat or .csv files on disk. Each test copies a fixture with
 * copyProtocolPair and runs the tool through ElvorctlRun::of or runElvorctlOnSim. Where a command
 * must not write, the file's bytes are compared before and after the run. Two tests change
 * process-wide state (a registered transport, the folder roots) and undo it right after the run,
 * before any check that could leave the slot early.
 */
#include "support/ElvorctlRun.h"
#include "support/ProtocolFixtures.h"

#include "base/Folders.h"
#include "base/IniFile.h"
#include "protocol/DatFile.h"
#include "sim/VirtualCalibrator.h"
#include "transport/Transport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;

namespace {

// Reads the whole file. If it cannot be opened, readAll returns an empty array, so a missing file
// compares equal to an empty one in the before/after checks.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Keeps the matching lines in their original order. Callers take value(0), which is an empty
// string when nothing matched, so a missing row fails a later size or value check instead of
// crashing.
QStringList linesStarting(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

} // namespace

// QtTest runs each private slot as a test, and a slot named X_data feeds its rows to X, which runs
// once per row.
class TestProtocolCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showListsVerdicts_data();
    void showListsVerdicts();
    void showMinMax();
    void showRefusesADamagedFile();
    void usageErrors_data();
    void usageErrors();
    void measureSetsTheCalibratorAndStoresOnlyWithYes();
    void measureWithASilentCalibratorStoresNothing();
    void exportCsvWritesTheFirstTable_data();
    void exportCsvWritesTheFirstTable();
    void measuredTemperaturesFollowTheCalibrators_data();
    void measuredTemperaturesFollowTheCalibrators();
};

// Each row names a fixture base and output lines that show must print. QStringList::contains
// compares whole elements, so every tab-separated field must match exactly. Together the rows
// cover ok, fail and "-" verdicts, output lines, and a two-circuit protocol (kaskada).
void TestProtocolCommands::showListsVerdicts_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("steam") << "para"
                           << QStringList{"circuits=1", "header\t1\tVýrobní číslo : \t20513\t\t\tToler: 0.100 % roz.",
                                          "table\t1\tp1_1\tpressure\t3", "table\t1\tPrůtok_1\tflow\t3",
                                          "point\t1\tp1_1\tt2\t200\t200.45\t0.3\t\t\tfail",
                                          "point\t1\tp1_1\tM1\t6.25\t6.262\t-0.5\t0.192\t0.2001\tok",
                                          "point\t1\tp1_1\tP3\t24.69\t\t0.05\t\t0.2001\t-",
                                          "output\t1\t2\t12\t12.05\t0.032\tfail",
                                          "conclusion\tMěřidlo vyhovuje požadavkům na přesnost."};
    QTest::newRow("water") << "voda"
                           << QStringList{"table\t1\tVoda 1\twater\t3", "point\t1\tVoda 1\ttp1\t70\t70.05\t0.2\t\t\tok",
                                          "output\t1\t1\t10\t10.01\t-0.2\tok"};
    QTest::newRow("gas") << "plyn" << QStringList{"point\t1\tp1_1\tZ1\t0.98842\t0.98851\t-0.1\t0.009\t0.2001\tok"};
    QTest::newRow("cascade") << "kaskada"
                             << QStringList{"circuits=2", "table\t1\tKond_1\tcondensate\t2", "table\t2\tVoda 2\twater\t2",
                                            "point\t1\tPrůtok_1\tP171\t1.12\t1.1201\t0.2\t0.000\t0.2501\tok"};
}

void TestProtocolCommands::showListsVerdicts()
{
    QFETCH(QString, base);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // copyProtocolPair returns the .pat path, and the matching .dat lies in the same folder under
    // the same base name, as the later dir.filePath(base + ".dat") relies on.
    const QString pat = copyProtocolPair(dir, qPrintable(base), ".pat");
    const QByteArray before = bytesOf(dir.filePath(base + QStringLiteral(".dat")));
    const ElvorctlRun r = ElvorctlRun::of({QStringLiteral("protocol"), QStringLiteral("show"), pat});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    for (const QString &line : expected)
        QVERIFY2(r.out.contains(line), qPrintable(QStringLiteral("missing: %1\n%2").arg(line, r.out.join(QLatin1Char('\n')))));
    // Showing never writes.
    QCOMPARE(bytesOf(dir.filePath(base + QStringLiteral(".dat"))), before);
}

void TestProtocolCommands::showMinMax()
{
    QTemporaryDir dir;
    const ElvorctlRun r = ElvorctlRun::of({QStringLiteral("protocol"), QStringLiteral("show"), copyProtocolPair(dir, "para", ".pat"), QStringLiteral("--minmax")});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.contains(QStringLiteral("point\t1\tp1_1\tM1\t6.25\t6.262\t-0.5\t6.21875\t6.28125\tok")));
}

void TestProtocolCommands::showRefusesADamagedFile()
{
    QTemporaryDir dir;
    const QString pat = copyProtocolPair(dir, "para", ".pat");
    {
        QFile f(dir.filePath(QStringLiteral("para.dat")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The length 22 must be given explicitly: the text part is 19 bytes ("[Tab1]\r\n" 8 plus
        // "PocTepl=3\r\n" 11), followed by three NUL bytes that a plain C-string constructor would
        // cut off.
        f.write(QByteArray("[Tab1]\r\nPocTepl=3\r\n\0\0\0", 22));
    }
    // A damaged .dat must make show exit with 1, report the damage on stderr and print nothing on
    // stdout.
    const ElvorctlRun r = ElvorctlRun::of({QStringLiteral("protocol"), QStringLiteral("show"), pat});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("je poškozen")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

// Status 2 marks a malformed or inconsistent command line, and 1 marks a file that cannot be read.
// @PAT and @DIR are placeholders, because the temporary folder's path is only known when the test
// runs.
void TestProtocolCommands::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");

    QTest::newRow("no subcommand") << QStringList{"protocol"} << 2;
    QTest::newRow("unknown subcommand") << QStringList{"protocol", "print-all"} << 2;
    QTest::newRow("measure without point") << QStringList{"protocol", "measure", "@PAT", "--table", "p1"} << 2;
    QTest::newRow("unknown table") << QStringList{"protocol", "measure", "@PAT", "--table", "p7", "--point", "1"} << 2;
    QTest::newRow("table the circuit lacks") << QStringList{"protocol", "measure", "@PAT", "--table", "water", "--point", "1"} << 2;
    QTest::newRow("point beyond the table") << QStringList{"protocol", "measure", "@PAT", "--table", "p1", "--point", "4"} << 2;
    QTest::newRow("missing file") << QStringList{"protocol", "show", "@DIR/chybi.pat"} << 1;
}

void TestProtocolCommands::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString pat = copyProtocolPair(dir, "para", ".pat");
    // Replaces the placeholders inside each argument. Every case must also explain itself on
    // stderr.
    args.replaceInStrings(QStringLiteral("@PAT"), pat);
    args.replaceInStrings(QStringLiteral("@DIR"), dir.path());
    const ElvorctlRun r = runElvorctlOnSim(args);
    QCOMPARE(r.status, status);
    QVERIFY(!r.err.isEmpty());
}

// The same measure command runs twice. Without --yes it only reports (stored=0) and the .dat bytes
// stay the same. With --yes it stores the four values it printed as row lines into the Mer1
// section.
void TestProtocolCommands::measureSetsTheCalibratorAndStoresOnlyWithYes()
{
    QTemporaryDir dir;
    const QString pat = copyProtocolPair(dir, "para", ".pat");
    const QString dat = dir.filePath(QStringLiteral("para.dat"));
    // Promenne1 of the fixture names the virtual device's variables.
    const QStringList args{QStringLiteral("protocol"), QStringLiteral("measure"), pat, QStringLiteral("--table"), QStringLiteral("p1"),
                           QStringLiteral("--point"), QStringLiteral("3"), QStringLiteral("--calibrator-port"), QStringLiteral("SIMCAL1")};
    const QByteArray before = bytesOf(dat);
    const ElvorctlRun dry = runElvorctlOnSim(args);
    QVERIFY2(dry.status == 0, qPrintable(dry.err));
    QVERIFY(dry.out.contains(QStringLiteral("caption=Protokol - měření : 1. okruh, Měření č.: 3")));
    QVERIFY(dry.out.contains(QStringLiteral("input\tt3\t194.1\t250\t1")));
    // The pressure input falls back to the first point of the table.
    QVERIFY(dry.out.contains(QStringLiteral("input\tpr1\t13\t0.9\t")));
    QVERIFY(dry.out.contains(QStringLiteral("calibrator1=250")));
    QVERIFY(dry.out.contains(QStringLiteral("stored=0")));
    QCOMPARE(bytesOf(dat), before);
    const QStringList rows = linesStarting(dry.out, QStringLiteral("row\t"));
    // The dry run prints four row lines, pressure first and then temperature. The later stored=4
    // matches this count.
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(0).startsWith(QStringLiteral("row\tpr1\tP1 [MPa]\t")));
    QVERIFY(rows.at(1).startsWith(QStringLiteral("row\tt3\tT1 [°C]\t")));

    const ElvorctlRun wet = runElvorctlOnSim(QStringList(args) << QStringLiteral("--yes"));
    QVERIFY2(wet.status == 0, qPrintable(wet.err));
    QVERIFY(wet.out.contains(QStringLiteral("stored=4")));
    const DatFile after = DatFile::open(dat);
    QVERIFY(after.has(QStringLiteral("Mer1"), QStringLiteral("t3")));
    QVERIFY(after.has(QStringLiteral("Mer1"), QStringLiteral("M3")));
    // The measured values printed are the ones stored.
    const QString t3 = linesStarting(wet.out, QStringLiteral("row\tt3\t")).value(0).split(QLatin1Char('\t')).value(3);
    // The tolerance is relative (1e-3) with a floor of 1.0, so small values get an absolute 1e-3.
    // For example, a printed 250.1 allows a difference of up to 0.2501.
    QVERIFY(qAbs(after.number(QStringLiteral("Mer1"), QStringLiteral("t3")) - t3.toDouble()) < 1e-3 * qMax(1.0, qAbs(t3.toDouble())));
    // Measured values of other points stay.
    QCOMPARE(after.text(QStringLiteral("Mer1"), QStringLiteral("t2")), QStringLiteral("200.45"));
}

void TestProtocolCommands::measureWithASilentCalibratorStoresNothing()
{
    QTemporaryDir dir;
    const QString pat = copyProtocolPair(dir, "para", ".pat");
    const QString dat = dir.filePath(QStringLiteral("para.dat"));
    // Every transport created under DEADCAL wraps the same shared calibrator, because the factory
    // lambda captures the shared_ptr by value.
    auto calibrator = std::make_shared<sim::VirtualCalibrator>(1);
    calibrator->setFaults({sim::CalibratorFault::Silence});
    registerTransport(QStringLiteral("DEADCAL"), [calibrator] { return std::make_unique<sim::CalibratorTransport>(calibrator); });
    const QByteArray before = bytesOf(dat);
    const ElvorctlRun r = runElvorctlOnSim({QStringLiteral("protocol"), QStringLiteral("measure"), pat, QStringLiteral("--table"),
                                            QStringLiteral("p1"), QStringLiteral("--point"), QStringLiteral("1"),
                                            QStringLiteral("--calibrator-port"), QStringLiteral("DEADCAL"), QStringLiteral("--yes")});
    // Unregistering before the first check keeps a failing QCOMPARE from leaving DEADCAL
    // registered for the tests that follow.
    unregisterTransport(QStringLiteral("DEADCAL"));
    // Even with --yes, a calibrator that never answers must end in status 1 with a message and
    // leave the .dat byte for byte unchanged.
    QCOMPARE(r.status, 1);
    QVERIFY(!r.err.isEmpty());
    QCOMPARE(bytesOf(dat), before);
}

// Status 1 rows cover a fixture without table p1_1 and a target folder that does not exist. On
// success, the file must hold the same grid that print --format csv gives for that table.
void TestProtocolCommands::exportCsvWritesTheFirstTable_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("out");       // @DIR: the test folder; empty: the default name
    QTest::addColumn<bool>("minmax");
    QTest::addColumn<int>("status");
    QTest::newRow("steam to a chosen file") << "para" << "@DIR/p1.csv" << false << 0;
    QTest::newRow("steam, MinMax") << "para" << "@DIR/p1.csv" << true << 0;
    QTest::newRow("default name in the documents folder") << "kaskada" << "" << false << 0;
    QTest::newRow("water protocol has no p1_1") << "voda" << "@DIR/p1.csv" << false << 1;
    QTest::newRow("folder that does not exist") << "para" << "@DIR/chybi/p1.csv" << false << 1;
}

void TestProtocolCommands::exportCsvWritesTheFirstTable()
{
    QFETCH(QString, base);
    QFETCH(QString, out);
    QFETCH(bool, minmax);
    QFETCH(int, status);
    QTemporaryDir dir;
    // The folder roots point into the temporary folder for this run only and are cleared right
    // after it, before any check can leave the slot.
    setFolderRoots(dir.filePath(QStringLiteral("app")), dir.path());
    const QString pat = copyProtocolPair(dir, base.toLatin1().constData(), ".pat");
    out.replace(QStringLiteral("@DIR"), dir.path());
    // With no --out, the tool writes SGP1.csv in DocumentsFolder(), so the test works out that
    // path itself.
    const QString target = out.isEmpty() ? DocumentsFolder() + QStringLiteral("SGP1.csv") : out;
    // What was there before stays unless the export succeeds.
    if (QFileInfo(target).absoluteDir().exists()) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    QStringList args{QStringLiteral("protocol"), QStringLiteral("export-csv"), pat};
    if (!out.isEmpty())
        args << QStringLiteral("--out") << out;
    if (minmax)
        args << QStringLiteral("--minmax");
    const ElvorctlRun r = runElvorctlOnSim(args);
    setFolderRoots(QString(), QString());
    QCOMPARE(r.status, status);
    if (status != 0) {
        QVERIFY(!r.err.isEmpty());
        // On failure, the target must be either absent or still hold the seeded "old\r\n".
        QVERIFY(!QFile::exists(target) || bytesOf(target) == QByteArray("old\r\n"));
        return;
    }
    QVERIFY(r.out.contains(QStringLiteral("file=") + target));
    // The export uses CRLF line ends. Empty pieces are skipped, so a trailing CRLF adds no line to
    // the count compared with rows=.
    const QStringList lines = QString::fromUtf8(bytesOf(target)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(r.out.contains(QStringLiteral("rows=%1").arg(lines.size())));
    QVERIFY(lines.size() > 8);
    // Every line must have as many ';' as the first, so the grid is rectangular.
    for (const QString &l : lines)
        QVERIFY2(l.count(QLatin1Char(';')) == lines.first().count(QLatin1Char(';')), qPrintable(l));
    // The same grid as table p1_1 in the CSV print of the whole protocol, in the same mode.
    QStringList print{QStringLiteral("protocol"), QStringLiteral("print"), pat, QStringLiteral("--format"), QStringLiteral("csv"),
                      QStringLiteral("--separator"), QStringLiteral(";")};
    if (minmax)
        print << QStringLiteral("--minmax");
    // The whole protocol is printed with the same ';' separator and mode, so the exported lines
    // can match it verbatim.
    const ElvorctlRun whole = runElvorctlOnSim(print);
    QCOMPARE(whole.status, 0);
    // Finds the first exported line as a whole element of the print output, then requires the
    // following lines to equal the export in order.
    const qsizetype first = whole.out.indexOf(lines.first());
    QVERIFY(first >= 0);
    QCOMPARE(whole.out.mid(first, lines.size()), lines);
}

// Rows without --calibrator2-port or without any port expect fail for the thermometer left unfed.
// Swapped ports expect fail for both thermometers.
void TestProtocolCommands::measuredTemperaturesFollowTheCalibrators_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("args");     // table, point, calibrator ports, profile
    QTest::addColumn<QStringList>("verdicts"); // "key=verdict" of the temperature rows
    QTest::newRow("steam point 3 on calibrator 1")
        << "para" << QStringList{"--table", "p1", "--point", "3", "--calibrator-port", "SIMCAL1"} << QStringList{"t3=ok"};
    QTest::newRow("steam point 1, second pressure table, ELVOR 20")
        << "para" << QStringList{"--profile", "elvor20", "--table", "p2", "--point", "2", "--calibrator-port", "SIMCAL1"}
        << QStringList{"t22=ok"};
    QTest::newRow("water point 2 on both calibrators")
        << "voda"
        << QStringList{"--table", "water", "--point", "2", "--calibrator-port", "SIMCAL1", "--calibrator2-port", "SIMCAL2"}
        << QStringList{"tp2=ok", "tv2=ok"};
    // A calibrator that is not connected leaves its thermometer at whatever it simulated.
    QTest::newRow("no calibrator connected") << "para" << QStringList{"--table", "p1", "--point", "3"} << QStringList{"t3=fail"};
    QTest::newRow("water without the second calibrator")
        << "voda" << QStringList{"--table", "water", "--point", "2", "--calibrator-port", "SIMCAL1"}
        << QStringList{"tp2=ok", "tv2=fail"};
    // The calibrators crossed: each thermometer gets the other's temperature.
    QTest::newRow("calibrators crossed")
        << "voda"
        << QStringList{"--table", "water", "--point", "3", "--calibrator-port", "SIMCAL2", "--calibrator2-port", "SIMCAL1"}
        << QStringList{"tp3=fail", "tv3=fail"};
}

void TestProtocolCommands::measuredTemperaturesFollowTheCalibrators()
{
    QFETCH(QString, base);
    QFETCH(QStringList, args);
    QFETCH(QStringList, verdicts);
    QTemporaryDir dir;
    const QString pat = copyProtocolPair(dir, base.toLatin1().constData(), ".pat");
    QStringList all;
    // --profile and its value are taken out of the per-row arguments and placed before "protocol".
    // The rest follows the .pat path.
    const qsizetype profileAt = args.indexOf(QStringLiteral("--profile"));
    if (profileAt >= 0) {
        all << args.mid(profileAt, 2);
        args.remove(profileAt, 2);
    }
    all << QStringLiteral("protocol") << QStringLiteral("measure") << pat << args;
    const ElvorctlRun r = runElvorctlOnSim(all);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    for (const QString &v : verdicts) {
        const QString key = v.section(QLatin1Char('='), 0, 0);
        // Picks the row line whose second field is the key. If it is missing, value(0) is empty
        // and splits into one field, so the size check fails and prints the whole output.
        const QStringList row = linesStarting(r.out, QStringLiteral("row\t") + key + QLatin1Char('\t')).value(0).split(QLatin1Char('\t'));
        QVERIFY2(row.size() > 8, qPrintable(r.out.join(QLatin1Char('\n'))));
        // The verdict is the last field of the row.
        QVERIFY2(row.last() == v.section(QLatin1Char('='), 1), qPrintable(row.join(QLatin1Char(' '))));
        // A device reads close to the calibrator, never exactly its value.
        QVERIFY(row.at(3).toDouble() != row.at(4).toDouble());
    }
}

// QTEST_GUILESS_MAIN provides main with a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestProtocolCommands)
#include "tst_protocolcommands.moc"
