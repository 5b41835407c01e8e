/*
 * Checks elvorctl's calibration commands (calibrator, ad show, ad calibrate, ad lab, da and
 * simulate-ad) by running each argument list through Run::of and comparing the exit status and
 * output lines. Most cases are data-driven: a _data function lists the arguments, the expected
 * status and the lines that must appear, and the matching test function runs one row at a time.
 * Whenever the status is not 0 the tests also require a non-empty error text. The older board is
 * reached with --profile elvor20, while runs without a profile report the 12-input board.
 */
#include "support/ElvorctlRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {
using Run = ElvorctlRun;
} // namespace

class TestCalibCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void calibrator_data();
    void calibrator();
    void adShowByBoard_data();
    void adShowByBoard();
    void adCalibrate_data();
    void adCalibrate();
    void adLab_data();
    void adLab();
    void daConstantsFile();
    void daForceAndRelease();
    void simulateAd();
};

void TestCalibCommands::calibrator_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("out");
    // Rows that must fail expect no output lines at all, so a partial answer printed before the
    // error would also fail the row.
    QTest::newRow("query") << words("calibrator 1 query") << 0
                           << QStringList{"function=1", "function-name=Pt100", "value=100"};
    QTest::newRow("set value") << words("calibrator 2 set-value 21.5") << 0 << QStringList{"value=21.5"};
    QTest::newRow("NTC on calibrator 2") << words("calibrator 2 set-function 7") << 0
                                         << QStringList{"function=7", "function-name=NTC"};
    QTest::newRow("no NTC on calibrator 1") << words("calibrator 1 set-function 7") << 2 << QStringList{};
    // Decimal values must use a point; "1,5" is refused with status 2.
    QTest::newRow("comma is not a point") << words("calibrator 1 set-value 1,5") << 2 << QStringList{};
    QTest::newRow("calibrator 3") << words("calibrator 3 query") << 2 << QStringList{};
    QTest::newRow("port that does not exist") << words("calibrator 1 query --calibrator-port /nonexistent/tty") << 1
                                              << QStringList{};
}

void TestCalibCommands::calibrator()
{
    QFETCH(QStringList, args);
    const Run r = Run::of(args);
    // QTEST compares against the data column of the same name, so every row must supply both
    // status and out.
    QTEST(r.status, "status");
    QTEST(r.out, "out");
    if (r.status != 0)
        QVERIFY(!r.err.isEmpty());
}

void TestCalibCommands::adShowByBoard_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<int>("inputs");
    QTest::newRow("12-input board") << words("ad show --ohm 1,5") << QStringList{"board=829", "inputs=12"} << 12;
    QTest::newRow("older board") << words("--profile elvor20 ad show")
                                 << QStringList{"board=820D", "inputs=6", "medium=Voda"} << 6;
}

void TestCalibCommands::adShowByBoard()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, head);
    QFETCH(int, inputs);
    const Run r = Run::of(args);
    QCOMPARE(r.status, 0);
    // The first lines are the board header, followed by exactly one line per input. The 12-input
    // board therefore gives 2 + 12 = 14 lines and the older board 3 + 6 = 9.
    QCOMPARE(r.out.mid(0, head.size()), head);
    QCOMPARE(r.out.size(), head.size() + inputs);
    // The first input line starts with the input number 1 and the ohm unit.
    QVERIFY(r.out.at(head.size()).startsWith(QStringLiteral("1\tohm\tmeasured=")));
}

void TestCalibCommands::adCalibrate_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expect");
    // Writing needs both --yes and the metrological password. This row gives both and ends with
    // written=1; the next row gives neither and ends with written=0.
    QTest::newRow("older board, written") << words("--profile elvor20 --yes --metro-password 9999 ad calibrate 1 --etalon1 100 --etalon2 179.492 --samples 3")
                                          << 0 << QStringLiteral("written=1");
    QTest::newRow("older board, not written") << words("--profile elvor20 ad calibrate 2 --etalon1 100 --etalon2 179.492")
                                              << 0 << QStringLiteral("written=0");
    QTest::newRow("12-input board lists") << words("ad calibrate 5 --etalon1 100 --etalon2 313.7091") << 0
                                          << QStringLiteral("written=0");
    QTest::newRow("input without a calibrator") << words("ad calibrate 3 --etalon1 4 --etalon2 20") << 2 << QString();
    QTest::newRow("current input of the older board") << words("--profile elvor20 ad calibrate 3 --etalon1 4 --etalon2 20")
                                                      << 2 << QString();
    // Equal etalons end with status 3, distinct from the status 2 of the rows just above.
    QTest::newRow("equal etalons") << words("ad calibrate 1 --etalon1 100 --etalon2 100") << 3 << QString();
}

void TestCalibCommands::adCalibrate()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, expect);
    const Run r = Run::of(args);
    QVERIFY2(r.status == status, qPrintable(r.err));
    // Rows with an expected text are checked on the last output line; rows without one only need
    // an error text.
    if (!expect.isEmpty())
        QCOMPARE(r.out.constLast(), expect);
    else
        QVERIFY(!r.err.isEmpty());
}

void TestCalibCommands::adLab_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expect");   // lines the output holds
    // The trailing space lets the command words be appended before words splits the whole string.
    const QString elvor20 = QStringLiteral("--profile elvor20 --metro-password 9999 ");
    // The buffer from qPrintable lasts until the end of the full expression, which covers the call
    // to words.
    QTest::newRow("show") << words(qPrintable(elvor20 + "ad lab show")) << 0
                          << QStringList{"inputs=6", "filter=2000", "filter-scroll=50", "drdy=0", "word-length-24=1",
                                         "1\tenabled=1\tzero-scale=8382480\tzero-scroll=50\tfull-scale=7016260\tfull-scroll=42\tgain=8\tgain-scroll=43\tmode=0x0C"};
    QTest::newRow("set filter, DRDY and input 6")
        << words(qPrintable(elvor20 + "ad lab set filter=1000 drdy=1 unipolar=1 enabled6=0 zero6=100 full6=200 gain6=128")) << 0
        << QStringList{"filter=1000", "drdy=1", "unipolar=1",
                       "6\tenabled=0\tzero-scale=100\tzero-scroll=0\tfull-scale=200\tfull-scroll=0\tgain=128\tgain-scroll=100\tmode=0x1C"};
    QTest::newRow("converter command on input 2")
        << words(qPrintable(elvor20 + "ad lab calibrate self --input 2")) << 0
        << QStringList{"command=self", "input=2",
                       "2\tenabled=1\tzero-scale=8388609\tzero-scroll=50\tfull-scale=5898241\tfull-scroll=35\tgain=8\tgain-scroll=43\tmode=0x0C"};
    QTest::newRow("gain not a power of two") << words(qPrintable(elvor20 + "ad lab set gain1=3")) << 2 << QStringList{};
    QTest::newRow("filter beyond 12 bits") << words(qPrintable(elvor20 + "ad lab set filter=4096")) << 2 << QStringList{};
    QTest::newRow("input the board lacks") << words(qPrintable(elvor20 + "ad lab set zero7=1")) << 2 << QStringList{};
    QTest::newRow("unknown setting") << words(qPrintable(elvor20 + "ad lab set offset1=1")) << 2 << QStringList{};
    QTest::newRow("flag neither 0 nor 1") << words(qPrintable(elvor20 + "ad lab set drdy=yes")) << 2 << QStringList{};
    QTest::newRow("unknown command") << words(qPrintable(elvor20 + "ad lab calibrate twice --input 1")) << 2 << QStringList{};
    QTest::newRow("fourth input") << words(qPrintable(elvor20 + "ad lab calibrate self --input 4")) << 2 << QStringList{};
    // Without --metro-password a lab change is refused with status 3.
    QTest::newRow("without the metrological password") << words("--profile elvor20 ad lab set filter=100") << 3 << QStringList{};
    // Without a profile, ad lab show on the 12-input board ends with status 1.
    QTest::newRow("12-input board has no such record") << words("ad lab show") << 1 << QStringList{};
}

void TestCalibCommands::adLab()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, expect);
    const Run r = Run::of(args);
    QVERIFY2(r.status == status, qPrintable(r.err));
    // Expected lines may appear anywhere in the output. On failure the message shows the missing
    // line, a --- separator and the whole output.
    for (const QString &line : expect)
        QVERIFY2(r.out.contains(line), qPrintable(line + QStringLiteral("\n---\n") + r.out.join(u'\n')));
    if (status != 0)
        QVERIFY(!r.err.isEmpty());
}

void TestCalibCommands::daConstantsFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("da.ini"));
    // Saving and then loading the file both report the two outputs.
    Run r = Run::of({QStringLiteral("da"), QStringLiteral("save"), file});
    QCOMPARE(r.out, QStringList{QStringLiteral("outputs=2")});
    r = Run::of({QStringLiteral("da"), QStringLiteral("load"), file});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QStringList{QStringLiteral("outputs=2")});
    QFile f(file);
    QVERIFY(f.open(QIODevice::Append));
    // Appending a DA2 section with a non-numeric i4mA makes the next load fail with status 1, an
    // error naming DA2 and no output.
    f.write("[DA2]\ni4mA=x\n");
    f.close();
    r = Run::of({QStringLiteral("da"), QStringLiteral("load"), file});
    QCOMPARE(r.status, 1);
    QVERIFY(r.err.contains(QStringLiteral("DA2")));
    QVERIFY(r.out.isEmpty());
}

void TestCalibCommands::daForceAndRelease()
{
    Run r = Run::of(words("da show"));
    QCOMPARE(r.status, 0);
    // da show prints one line per output, two here.
    QCOMPARE(r.out.size(), 2);
    QVERIFY(r.out.at(0).startsWith(QStringLiteral("1\ti4mA=0.1012\ti20mA=0.9034\t")));
    r = Run::of(words("da force 2 20"));
    QCOMPARE(r.status, 0);
    // After output 2 is forced to 20, its line, index 1, must show the value 0.8987.
    QVERIFY(r.out.at(1).contains(QStringLiteral("\tvalue=0.8987\t")));
    // Forcing 12 on output 2 and releasing output 5 both end with status 2, while releasing output
    // 1 succeeds.
    QCOMPARE(Run::of(words("da force 2 12")).status, 2);
    QCOMPARE(Run::of(words("da release 5")).status, 2);
    QCOMPARE(Run::of(words("da release 1")).status, 0);
}

void TestCalibCommands::simulateAd()
{
    Run r = Run::of(words("simulate-ad show"));
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.at(1), QStringLiteral("rows=20"));
    QVERIFY(r.out.at(2).startsWith(QStringLiteral("0\tVstup AD1 [ohm]\t")));
    QStringList set = words("simulate-ad set");
    // Twenty values, one per row: i gives "i.5", so row 1 is set to 1.5 and is printed at index 3
    // with nine decimals.
    for (int i = 0; i < 20; ++i)
        set << QString::number(i) + QStringLiteral(".5");
    r = Run::of(set);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.at(3), QStringLiteral("1\tVstup AD2 [ohm]\t1.500000000"));
    // Too few values or a negative one end with status 2.
    QCOMPARE(Run::of(words("simulate-ad set 1 2 3")).status, 2);
    QCOMPARE(Run::of(words("simulate-ad set -1")).status, 2);
    QCOMPARE(Run::of(words("simulate-ad off")).status, 0);
}

QTEST_GUILESS_MAIN(TestCalibCommands)
#include "tst_calibcommands.moc"
