/*
 * Drives elvorctl end to end against elvorctl sim running on a pseudo-terminal. init starts a
 * fresh simulator for each test, reads the terminal path from its first stdout line, and cleanup
 * kills it. ctl runs one elvorctl command with --port set to that path and captures its exit code
 * and both output streams. The tests check output formats and exit codes as shown: 0 for success,
 * 2 for usage errors, 3 for device errors and 1 for link failures. The faults test restarts the
 * simulator with a fault list before each row.
 */
#include <QProcess>
#include <QTest>

// elvorctl against the virtual device on a pseudo-terminal: every byte goes through the real
// serial port code, the frame exchange and the command layer.
class TestElvorctlPty : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void identifyPrintsFourIdentityLines();
    void clockCanBeSetAndRead();
    void readPrintsHexSixteenPerLine();
    void readTextDecodesCp1250();
    void writeThenReadBack();
    void searchFindsTheDevice();
    void passwordAnswersReturnCode13();
    void faults_data();
    void faults();
    void monitorMasksPassword();
    void usageErrors_data();
    void usageErrors();
    void varsListsEveryGroup_data();
    void varsListsEveryGroup();

private:
    // exitCode stays -1 when the command timed out or did not exit normally.
    struct Result {
        int exitCode = -1;
        QString out;
        QString err;
    };
    void startSim(const QStringList &extra = {});
    Result ctl(const QStringList &args, int timeoutMs = 60000);

    QProcess *sim_ = nullptr;
    QString ptyPath_;
};

// Calls cleanup first, so only one simulator runs at a time. It then waits for the first output
// and for a whole line, which must be a path under /dev/.
void TestElvorctlPty::startSim(const QStringList &extra)
{
    cleanup();
    sim_ = new QProcess(this);
    sim_->setProgram(QStringLiteral(ELVORCTL_PATH));
    sim_->setArguments(QStringList{QStringLiteral("sim"), QStringLiteral("--pty")} + extra);
    sim_->start();
    QVERIFY2(sim_->waitForStarted(10000), "elvorctl sim did not start");
    QVERIFY2(sim_->waitForReadyRead(20000), qPrintable(QStringLiteral("no terminal path: ") + sim_->readAllStandardError()));
    while (!sim_->canReadLine())
        QVERIFY(sim_->waitForReadyRead(5000));
    ptyPath_ = QString::fromUtf8(sim_->readLine()).trimmed();
    QVERIFY2(ptyPath_.startsWith(QLatin1String("/dev/")), qPrintable(ptyPath_));
}

void TestElvorctlPty::init()
{
    startSim();
}

void TestElvorctlPty::cleanup()
{
    if (sim_) {
        sim_->kill();
        sim_->waitForFinished(5000);
        delete sim_;
        sim_ = nullptr;
    }
}

// On a timeout the child is killed and err is set to "timed out", leaving exitCode at -1.
TestElvorctlPty::Result TestElvorctlPty::ctl(const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(QStringLiteral(ELVORCTL_PATH), QStringList{QStringLiteral("--port"), ptyPath_} + args);
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crashed child reports -1, so it cannot be mistaken for a clean exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestElvorctlPty::identifyPrintsFourIdentityLines()
{
    const Result r = ctl({QStringLiteral("identify")});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 6);
    QVERIFY(lines[0].startsWith(QLatin1String("serial=")) && lines[0].size() > 7);
    QVERIFY(lines[1].startsWith(QLatin1String("type=")));
    QVERIFY(lines[2].startsWith(QLatin1String("calc-version=")));
    QVERIFY(lines[3] == QLatin1String("security=on") || lines[3] == QLatin1String("security=off"));
    QCOMPARE(lines[4], QString());
    QVERIFY(lines[5].contains(QLatin1Char('\t')));
}

void TestElvorctlPty::clockCanBeSetAndRead()
{
    // Setting the clock is locked by the user password.
    Result r = ctl({QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("12.1.2013 11:00:00")});
    // Without the password, the device refuses with return code 13 and elvorctl exits with 3.
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.startsWith(QLatin1String("device error 13: ")), qPrintable(r.err));
    r = ctl({QStringLiteral("--password"), QStringLiteral("00000000"), QStringLiteral("clock"), QStringLiteral("--set"),
             QStringLiteral("12.1.2013 11:00:00")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("12.01.2013   11:00:00"));
    r = ctl({QStringLiteral("clock")});
    QCOMPARE(r.exitCode, 0);
    // Only the prefix up to the tens of minutes is checked, because the clock keeps running
    // between the two commands.
    QVERIFY2(r.out.startsWith(QLatin1String("12.01.2013   11:0")), qPrintable(r.out));
}

void TestElvorctlPty::readPrintsHexSixteenPerLine()
{
    // The 40-byte configuration record: three lines of 16, 16 and 8 bytes.
    const Result r = ctl({QStringLiteral("read"), QStringLiteral("9"), QStringLiteral("0x0")});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    // A full line holds 16 bytes of two hex digits joined by single spaces: 16 * 3 - 1 = 47
    // characters. The 8-byte last line gives 8 * 3 - 1 = 23.
    QCOMPARE(lines[0].size(), 16 * 3 - 1);
    QCOMPARE(lines[2].size(), 8 * 3 - 1);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2})*$")).match(lines[0]).hasMatch());
}

void TestElvorctlPty::readTextDecodesCp1250()
{
    const Result r = ctl({QStringLiteral("read"), QStringLiteral("16"), QStringLiteral("0x20000000"), QStringLiteral("--text")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.count(QLatin1Char('\n')) >= 5);
    // The absence of U+FFFD shows that every byte of the text decoded to a real character.
    QVERIFY2(!r.out.contains(QChar(0xFFFD)), qPrintable(r.out));
}

void TestElvorctlPty::writeThenReadBack()
{
    Result r = ctl({QStringLiteral("read"), QStringLiteral("9"), QStringLiteral("0")});
    QCOMPARE(r.exitCode, 0);
    // simplified() joins the output lines with single spaces, so splitting on spaces yields the 40
    // byte tokens.
    QString record = r.out.simplified();
    // Change the display contrast (offset 15) and write the record back whole.
    QStringList bytes = record.split(QLatin1Char(' '));
    QCOMPARE(bytes.size(), 40);
    bytes[15] = QStringLiteral("05");
    // The write takes the hex digits without separators, so the tokens are joined directly.
    r = ctl({QStringLiteral("write"), QStringLiteral("9"), QStringLiteral("0"), bytes.join(QString())});
    QCOMPARE(r.exitCode, 0);
    r = ctl({QStringLiteral("read"), QStringLiteral("9"), QStringLiteral("0")});
    QCOMPARE(r.out.simplified().split(QLatin1Char(' '))[15], QStringLiteral("05"));
}

void TestElvorctlPty::searchFindsTheDevice()
{
    // Probing addresses 0 to 3 with a 100 ms probe timeout must print only address 0, the
    // simulator's own.
    const Result r = ctl({QStringLiteral("search"), QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"),
                          QStringLiteral("3"), QStringLiteral("--probe-timeout"), QStringLiteral("100")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("0\n"));
}

void TestElvorctlPty::passwordAnswersReturnCode13()
{
    // User constants are locked by the user password: without it the write fails with the
    // device error, with it the write goes through.
    Result r = ctl({QStringLiteral("read"), QStringLiteral("10"), QStringLiteral("0x41000000")});
    QCOMPARE(r.exitCode, 0);
    // The first 8 hex digits are 4 bytes of time stamp, and the write takes only the values that
    // follow.
    const QString values = r.out.simplified().remove(QLatin1Char(' ')).mid(8);   // without the time stamp
    r = ctl({QStringLiteral("write"), QStringLiteral("10"), QStringLiteral("0x41000000"), values});
    QCOMPARE(r.exitCode, 3);
    QVERIFY2(r.err.startsWith(QLatin1String("device error 13: ")), qPrintable(r.err));
    r = ctl({QStringLiteral("--password"), QStringLiteral("00000000"), QStringLiteral("write"), QStringLiteral("10"),
             QStringLiteral("0x41000000"), values});
    QCOMPARE(r.exitCode, 0);
}

// Columns are the simulator's fault list, the expected exit code, the expected start of stderr
// (empty on success) and the object code and subcode to read. Row names pair a "#1" suffix with a
// fault that is retried past, and a fault without it with a failure every time.
void TestElvorctlPty::faults_data()
{
    QTest::addColumn<QString>("faultList");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("subcode");
    QTest::newRow("one silent request is retried") << "silence#1" << 0 << "" << "22" << "0";
    QTest::newRow("bad checksum once is retried") << "bad-fcs#1" << 0 << "" << "22" << "0";
    QTest::newRow("bad checksum always") << "bad-fcs" << 1 << "Špatný kontrolní součet FCS SD2!" << "22" << "0";
    QTest::newRow("silence always") << "silence" << 1 << "Elvor neodpovídá ..." << "22" << "0";
    QTest::newRow("other station") << "other-station#1" << 1 << "Packet z jiné stanice" << "22" << "0";
    QTest::newRow("length bytes differ") << "length-mismatch#1" << 1
        << "Špatná hlavička packetu LF (le != ler), zkontrolujte správné nastavení linky!" << "22" << "0";
    QTest::newRow("undefined first byte") << "wrong-start#1" << 1 << "Přijata nedefinovaná data, zkuste prodloužit timeout!" << "22" << "0";
    QTest::newRow("device error") << "device-error:16#1" << 3 << "device error 16: " << "22" << "0";
    QTest::newRow("device error whose text is the zero byte") << "device-error:16#1,zero-error-text" << 3
                                                              << "device error 16: return code: 16" << "22" << "0";
    // The device sends the PC back to the object's own start (16/0x30000000) after every block.
    QTest::newRow("continuation that never ends") << "stuck-continuation:805306368" << 1
        << "ELVOR opakuje pokračování přenosu (0x30000000), přenos byl ukončen." << "16" << "0x30000000";
}

void TestElvorctlPty::faults()
{
    QFETCH(QString, faultList);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(QString, subcode);
    startSim({QStringLiteral("--faults"), faultList});
    // A 300 ms timeout keeps the rows with a silent or looping device short.
    const Result r = ctl({QStringLiteral("--timeout"), QStringLiteral("300"), QStringLiteral("read"), code, subcode});
    QCOMPARE(r.exitCode, exitCode);
    if (!message.isEmpty())
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    else
        QCOMPARE(r.out.simplified().split(QLatin1Char(' ')).size(), 4);
}

void TestElvorctlPty::monitorMasksPassword()
{
    const Result r = ctl({QStringLiteral("--monitor"), QStringLiteral("--password"), QStringLiteral("00000000"),
                          QStringLiteral("--metro-password"), QStringLiteral("00000000"), QStringLiteral("write"),
                          QStringLiteral("10"), QStringLiteral("0x41000000"), QStringLiteral("00")});
    QVERIFY(r.err.contains(QLatin1String("DOTAZ   > ")));
    QVERIFY(r.err.contains(QLatin1String("ODPOVED > ")));
    // The monitor writes each request and answer to stderr. The 0xD3 request must appear among
    // them.
    QVERIFY(r.err.contains(QLatin1String("0xD3")));
    // The password "00000000" would show as eight 0x30 after the Subcode of the 0xD3 request.
    for (const QString &line : r.err.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("DOTAZ")) && line.contains(QLatin1String("0xD3")))
            QVERIFY2(!line.contains(QLatin1String("0x30 0x30")) && line.contains(QLatin1String("0x**")), qPrintable(line));
}

// Each row must exit with 2 before reaching the device. The cases are an unknown command, an
// address of 256, an odd number of hex digits, a day the month lacks, and a missing subcode.
void TestElvorctlPty::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("address out of range") << QStringList{QStringLiteral("--address"), QStringLiteral("256"), QStringLiteral("identify")};
    QTest::newRow("odd hex digits") << QStringList{QStringLiteral("write"), QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("ABC")};
    QTest::newRow("bad clock text") << QStringList{QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("31.2.2020 10:00:00")};
    QTest::newRow("missing subcode") << QStringList{QStringLiteral("read"), QStringLiteral("9")};
}

void TestElvorctlPty::usageErrors()
{
    QFETCH(QStringList, args);
    const Result r = ctl(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(!r.err.isEmpty());
}

void TestElvorctlPty::varsListsEveryGroup_data()
{
    QTest::addColumn<QString>("group");
    for (const char *g : {"system", "instant", "aux", "fixed", "user", "metro"})
        QTest::newRow(g) << QString::fromLatin1(g);
}

void TestElvorctlPty::varsListsEveryGroup()
{
    QFETCH(QString, group);
    // The first line must start with "time=". Every later line must be exactly one name and one
    // value separated by a tab, with no leading space on the value.
    const Result r = ctl({QStringLiteral("vars"), group});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 1);
    QVERIFY2(lines[0].startsWith(QLatin1String("time=")), qPrintable(lines[0]));
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 2);
        QVERIFY2(!cells[1].startsWith(QLatin1Char(' ')), qPrintable(lines[i]));
    }
}

QTEST_GUILESS_MAIN(TestElvorctlPty)
#include "tst_elvorctl_pty.moc"
