/*
 * Checks the communication line and output commands of elvorctl, run in this process through
 * Run::of. Each line of the lines command is a tab-separated record whose fields depend on the
 * record generation, chosen with --line-record or a profile, and the first test compares these
 * records exactly. Invalid line changes made with lines set must be refused with status 2, a
 * reason in the error text and no output. The output tests accept an expected line anywhere in the
 * output on success, or as part of an error line on failure.
 */
#include "support/ElvorctlRun.h"

#include <QTest>

using namespace elvor::cli;

namespace {

using Run = elvor::ElvorctlRun;

// elvorctl in this process, against its in-process virtual device.
Run elvorctl(const QStringList &args) { return Run::of(args); }

using elvor::words;

} // namespace

class TestConfigCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesOfEveryGeneration_data();
    void linesOfEveryGeneration();
    void lineChangesAreCheckedFirst_data();
    void lineChangesAreCheckedFirst();
    void changedPcLineIsFollowed();
    void outputs_data();
    void outputs();
};

void TestConfigCommands::linesOfEveryGeneration_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    // Byte-order text shared by the rows that show the same protocol value.
    const QString little = QStringLiteral("DCBA, HGFEDCBA, JIHGFEDCBA (little endian)");
    // Record 4 shows an empty protocol and no counter fields; record 16 adds the mbus, mbusplus
    // and modbus fields.
    QTest::newRow("4") << words("--line-record 4 lines")
                       << QStringList{"A\taddress=0\tspeed=9600\tparity=Žádná\tprotocol=\tactive=1"};
    QTest::newRow("16") << words("--line-record 16 --address 3 lines")
                        << QStringList{"A\taddress=3\tspeed=9600\tparity=Žádná\tprotocol=" + little
                                       + "\tactive=1\tmbus=128\tmbusplus=256\tmodbus=256"};
    // Without options two lines, A and B, are listed; the elvor20 profile lists four lines, A to
    // D, without the modbus field.
    QTest::newRow("24") << words("lines")
                        << QStringList{"A\taddress=0\tspeed=9600\tparity=Žádná\tprotocol=" + little
                                           + "\tactive=1\tmbus=128\tmbusplus=256\tmodbus=256",
                                       "B\taddress=2\tspeed=9600\tparity=Sudá\tprotocol=ABCD, ABCDEFGH, ABCDEFGHIJ (big "
                                       "endian)\tactive=0\tmbus=64\tmbusplus=65535\tmodbus=65535"};
    QTest::newRow("8") << words("--profile elvor20 lines")
                       << QStringList{"A\taddress=0\tspeed=9600\tparity=Žádná\tprotocol=" + little
                                          + "\tactive=1\tmbus=128\tmbusplus=256",
                                      "B\taddress=2\tspeed=38400\tparity=Sudá\tprotocol=ABCD, ABCDEFGH, ABCDEFGHIJ (big "
                                      "endian)\tactive=0\tmbus=64\tmbusplus=256",
                                      "C\taddress=3\tspeed=9600\tparity=Lichá\tprotocol=CDAB, GHEFCDAB, "
                                      "IJGHEFCDAB\tactive=0\tmbus=128\tmbusplus=256",
                                      "D\taddress=4\tspeed=4800\tparity=Žádná\tprotocol=BADC, BADCFEHG, "
                                      "BADCFEHGJI\tactive=0\tmbus=64\tmbusplus=256"};
}

void TestConfigCommands::linesOfEveryGeneration()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    const Run r = elvorctl(args);
    // An empty error text is required as well, so any message on the error side fails these rows.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, lines);
}

void TestConfigCommands::lineChangesAreCheckedFirst_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::newRow("reserved address") << words("lines set A --address 251") << 2 << "--address";
    QTest::newRow("speed beyond the list") << words("--profile elvor20 lines set C --speed 10") << 2 << "--speed";
    QTest::newRow("line B's own list") << words("lines set B --speed 6") << 2 << "--speed";
    QTest::newRow("no line C") << words("lines set C --parity 1") << 2 << "no line C";
    QTest::newRow("no byte order") << words("--line-record 4 lines set A --protocol 1") << 2 << "byte order";
    QTest::newRow("active is the device's") << words("lines set B --active 1") << 2 << "--active";
    QTest::newRow("line E") << words("lines set E") << 2 << "A, B, C or D";
}

void TestConfigCommands::lineChangesAreCheckedFirst()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, reason);
    const Run r = elvorctl(args);
    QCOMPARE(r.status, status);
    // The reason only has to appear somewhere in the error text. The output must stay empty, so
    // the change is refused before anything is printed.
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QCOMPARE(r.out, QStringList());
}

void TestConfigCommands::changedPcLineIsFollowed()
{
    // The device moves to the new address and speed of the PC's line; elvorctl follows it and
    // reads the clock there, and says how to reach the device from now on.
    const Run r = elvorctl(words("lines set A --address 9 --speed 9 --parity 2 --active 1"));
    QCOMPARE(r.status, 0);
    // value(0) gives an empty string when there is no output, so the check fails instead of
    // reading past the list. Speed 9 is shown as 115200 and parity 2 as Sudá.
    QVERIFY2(r.out.value(0).startsWith(QStringLiteral("A\taddress=9\tspeed=115200\tparity=Sudá\t")), qPrintable(r.out.join('\n')));
    // The error text carries the options needed to reach the device at its new address, speed and
    // parity.
    QVERIFY2(r.err.contains(QStringLiteral("--address 9 --baud 115200 --parity even")), qPrintable(r.err));
    // A change of another line leaves the PC where it is.
    const Run b = elvorctl(words("lines set B --address 30"));
    QCOMPARE(b.status, 0);
    QCOMPARE(b.err, QString());
    // Line B is the second output line; since the PC's line A is unchanged, no hint appears in the
    // error text.
    QVERIFY(b.out.value(1).startsWith(QStringLiteral("B\taddress=30\t")));
}

void TestConfigCommands::outputs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");   // lines that must be in the output (or the error)
    QTest::newRow("current newer") << words("output show 2") << 0
                                   << QStringList{"kind=current", "record=newer", "variable=5", "min=20", "max=150", "inverse=1"};
    QTest::newRow("current older") << words("--profile elvor20 output show 1") << 0
                                   << QStringList{"kind=current", "record=older", "variable=1", "min=0", "max=50", "inverse=0"};
    QTest::newRow("pulse in place of current") << words("output show 4") << 0
                                               << QStringList{"kind=pulse", "mode=Chybový stav", "variable=1", "constant=1",
                                                              "width=500", "polarity=rozepnutím", "errmask=0x00000019"};
    QTest::newRow("missing position") << words("--profile elvor20 output show 3") << 3 << QStringList{"device error 16"};
    QTest::newRow("slope") << words("output set-current 1 --var 2 --min 0 --max 100 --inverse") << 0
                           << QStringList{"variable=2", "min=0", "max=100", "inverse=1", "tangent=-0.008022"};
    QTest::newRow("empty range") << words("output set-current 1 --var 2 --min 7 --max 7") << 1
                                 << QStringList{"Zakazany rozsah!"};
    QTest::newRow("variable beyond the list") << words("output set-current 1 --var 200 --min 0 --max 1") << 2
                                              << QStringList{"--var"};
    QTest::newRow("pulse older") << words("--profile elvor20 output set-pulse 1 --var 1 --constant 0.25 --width 255") << 0
                                 << QStringList{"kind=pulse", "record=older", "mode=Impulsy", "variable=1", "constant=0.25",
                                                "width=260", "errmask=0x00000003"};
    QTest::newRow("pulse width too long") << words("output set-pulse 3 --var 0 --constant 1 --width 950") << 2
                                          << QStringList{"--width"};
    QTest::newRow("no current output there") << words("output set-current 3 --var 0 --min 0 --max 1") << 3
                                             << QStringList{"device error 16"};
}

void TestConfigCommands::outputs()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    const Run r = elvorctl(args);
    QCOMPARE(r.status, status);
    // Successful rows are checked against the output lines, failing rows against the error text
    // split into lines.
    const QStringList got = status == 0 ? r.out : r.err.split(QLatin1Char('\n'));
    for (const QString &e : expected) {
        // On success a line must equal the expected text; on failure containing it is enough, so
        // "device error 16" matches a longer error line.
        const bool found = std::any_of(got.begin(), got.end(), [&](const QString &l) { return l == e || (status != 0 && l.contains(e)); });
        QVERIFY2(found, qPrintable(e + QStringLiteral(" not in:\n") + got.join(QLatin1Char('\n'))));
    }
}

QTEST_GUILESS_MAIN(TestConfigCommands)
#include "tst_configcommands.moc"
