/*
 * Checks the firmware, raw, broadcast-time and diag commands of elvorctl through runElvorctlOnSim,
 * which is given no profile. The firmware cases build an image with makeImage and write it with
 * writeImage into a QTemporaryDir that each test owns, so every image is gone when the test ends.
 * Each case then checks the exit status, the key=value lines on stdout and text on stderr. The
 * tests expect status 0 on success and 2 for bad arguments. They expect 3 for refusals that give a
 * reason, such as a missing --force, and 1 when raw gets no reply without --no-reply.
 */
#include "firmware/FirmwareFixtures.h"
#include "support/ElvorctlRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

} // namespace

class TestFirmwareCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkOnly_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QStringList>("lines");
        // The 0x12 passed as the third makeImage argument appears as the top byte of the printed
        // 32-bit options, 0x12000000.
        QTest::newRow("9") << makeImage(2 * 3840, '9')
                           << QStringList{"kind=9", "size=7680", "blocks=3", "block-size=3840", "options=0x00000000"};
        QTest::newRow("KD with presets") << makeImage(5000, 'K', 'D', 0x12)
                                         << QStringList{"kind=KD", "size=5000", "blocks=2", "block-size=3696",
                                                        "options=0x12000000"};
    }
    void checkOnly()
    {
        QFETCH(QByteArray, image);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString path = writeImage(dir, "a.bin", image);
        // The image is run once with --check and once with no option. Both runs must print exactly
        // the check lines with status 0, with no uploaded= line.
        for (const QStringList &args : {QStringList{"firmware", path, "--check"}, QStringList{"firmware", path}}) {
            const ElvorctlRun r = runElvorctlOnSim(args);
            QCOMPARE(r.status, 0);
            QCOMPARE(r.out, lines);
        }
    }

    void upload()
    {
        QTemporaryDir dir;
        // 3 * 3840 + 7 = 11527 bytes is not a whole number of 3840-byte blocks, so the final
        // uploaded= line shows that the 7-byte tail was sent as well.
        const QString path = writeImage(dir, "a.bin", makeImage(3 * 3840 + 7, '9'));
        const ElvorctlRun r = runElvorctlOnSim({"firmware", path, "--option", "keep-config", "--yes"});
        // QVERIFY2 shows stderr when the check fails, so a failed upload prints its reason.
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.last(), QStringLiteral("uploaded=11527"));
        // keep-config is expected to show up as 0x08000000 in the printed options.
        QVERIFY(r.out.contains(QStringLiteral("options=0x08000000")));
        // Progress goes to stderr, which leaves stdout holding only result lines; last() can then
        // pick out the uploaded= line.
        QVERIFY2(r.err.contains(QStringLiteral("progress")), qPrintable(r.err));
    }

    void incompatibleImageNeedsForce()
    {
        QTemporaryDir dir;
        const QString path = writeImage(dir, "k.bin", makeImage(5000, 'K'));
        // A kind-K image with test-compatibility and --yes is refused with status 3 and a hint
        // naming --force, and it prints no uploaded= line. The same command with --force uploads
        // all 5000 bytes.
        const ElvorctlRun refused = runElvorctlOnSim({"firmware", path, "--option", "test-compatibility", "--yes"});
        QCOMPARE(refused.status, 3);
        QVERIFY2(refused.err.contains(QStringLiteral("--force")), qPrintable(refused.err));
        QVERIFY(!refused.out.contains(QStringLiteral("uploaded=5000")));
        const ElvorctlRun forced =
            runElvorctlOnSim({"firmware", path, "--option", "test-compatibility", "--yes", "--force"});
        QVERIFY2(forced.status == 0, qPrintable(forced.err));
        QCOMPARE(forced.out.last(), QStringLiteral("uploaded=5000"));
    }

    void refusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // Both rows are refused with status 2, and stderr must name the offending option:
        // keep-fram as an option of the image itself, fast as an unknown option.
        QTest::newRow("image's own option") << QStringList{"--option", "keep-fram", "--yes"} << 2 << "keep-fram";
        QTest::newRow("unknown option") << QStringList{"--option", "fast", "--yes"} << 2 << "fast";
    }
    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = writeImage(dir, "a.bin", makeImage(5000, '9'));
        const ElvorctlRun r = runElvorctlOnSim(QStringList{"firmware", path} + extra);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    }

    void badHeaderIsRefusedWithTheReason()
    {
        QTemporaryDir dir;
        // A second kind byte of X gives a header that is refused. The run must fail with nothing
        // on stdout, and both expected substrings must appear on stderr.
        const QString path = writeImage(dir, "x.bin", makeImage(5000, 'K', 'X'));
        const ElvorctlRun r = runElvorctlOnSim({"firmware", path, "--yes"});
        QVERIFY(r.status != 0);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QStringLiteral("Nekompatibilni BIN soubor")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("189")), qPrintable(r.err));
    }

    void raw_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("first");
        // raw takes a protocol name and the bytes in hex. Each row gives the text the first
        // printed reply line must start with.
        QTest::newRow("mbusplus clock read") << QStringList{"raw", "mbusplus", "60 D6 00 00 00 00"} << "68";
        QTest::newRow("mbus SND_NKE") << QStringList{"raw", "mbus", "40"} << "E5";
        QTest::newRow("mbus REQ_UD2") << QStringList{"raw", "mbus", "7B"} << "68";
        // A short frame of a function the device does not know goes unanswered.
        QTest::newRow("unanswered") << QStringList{"--timeout", "20", "raw", "mbus", "55", "--no-reply"} << "no reply";
    }
    void raw()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, first);
        const ElvorctlRun r = runElvorctlOnSim(args);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(!r.out.isEmpty());
        QVERIFY2(r.out.first().startsWith(first), qPrintable(r.out.join(u'\n')));
        // Each line is either "no reply" or at most 16 space-separated bytes, so a reply is
        // printed as lines of up to 16 bytes.
        for (const QString &l : r.out)
            QVERIFY(l == QLatin1String("no reply") || l.split(u' ').size() <= 16);
    }

    void rawSilenceWithoutNoReplyIsALinkFailure()
    {
        // Without --no-reply the same unanswered frame ends with status 1 and a message on stderr.
        const ElvorctlRun r = runElvorctlOnSim({"--timeout", "20", "raw", "mbus", "55"});
        QCOMPARE(r.status, 1);
        QVERIFY(!r.err.isEmpty());
    }

    void broadcastTime()
    {
        // The time must come with --password. A nine-digit password and the date 31 February are
        // also refused with status 2.
        QCOMPARE(runElvorctlOnSim({"broadcast-time", "now"}).status, 2);
        QCOMPARE(runElvorctlOnSim({"broadcast-time", "now", "--password", "123456789"}).status, 2);
        QCOMPARE(runElvorctlOnSim({"broadcast-time", "31.2.2030 10:00:00", "--password", "00000000"}).status, 2);
        const ElvorctlRun r =
            runElvorctlOnSim({"--timeout", "20", "broadcast-time", "1.2.2030 10:11:12", "--password", "00000000"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // In the echo the day is padded to two characters with a space, the month has a leading
        // zero, and three spaces come before the time.
        QCOMPARE(r.out, QStringList{QStringLiteral("time= 1.02.2030   10:11:12")});
    }

    void diag()
    {
        const ElvorctlRun r = runElvorctlOnSim({"diag"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(r.out.size() > 10);
        // Each diag line has three tab-separated fields, and a field with no value is printed as
        // "-".
        for (const QString &l : r.out)
            QCOMPARE(l.count(u'\t'), 2);
        QVERIFY(r.out.contains(QStringLiteral("Watchdog\tSTOP\t-")));
        QVERIFY(r.out.last().startsWith(QStringLiteral("clock\t-\t")));
        const ElvorctlRun reset = runElvorctlOnSim({"diag", "--reset"});
        // diag --reset is refused with status 3, and stderr must contain the expected text.
        QCOMPARE(reset.status, 3);
        QVERIFY2(reset.err.contains(QStringLiteral("propojku")), qPrintable(reset.err));
    }

    void diagStack()
    {
        const ElvorctlRun r = runElvorctlOnSim({"diag", "stack"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The 23 lines from 00A0 to 0200 match rows 0x10 apart: (0x200 - 0xA0) / 0x10 + 1 = 352 /
        // 16 + 1 = 23.
        QCOMPARE(r.out.size(), 23);
        QVERIFY(r.out.first().startsWith(QStringLiteral("00A0\t")));
        QVERIFY(r.out.last().startsWith(QStringLiteral("0200\t")));
        // marked collects the four-character address of each line ending in a tab and an asterisk.
        // Only 0100 may be marked.
        QStringList marked;
        for (const QString &l : r.out)
            if (l.endsWith(QStringLiteral("\t*")))
                marked << l.left(4);
        QCOMPARE(marked, QStringList{QStringLiteral("0100")});
    }

    void diagEvents_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("heading");
        // Each row gives the export options, the file name, and the bytes the file must begin
        // with. The two csv headings differ only in their separator and both end in CRLF.
        QTest::newRow("csv, semicolon") << QStringList{"--csv"} << QStringLiteral("log.csv") << QByteArray("\xC8" "as;Ud\xE1lost;\r\n");
        QTest::newRow("csv, tab") << QStringList{"--separator", "tab", "--csv"} << QStringLiteral("log.csv")
                                  << QByteArray("\xC8" "as\tUd\xE1lost\t\r\n");
        QTest::newRow("xls") << QStringList{"--xls"} << QStringLiteral("log.xls") << QByteArray::fromHex("0908");
    }
    void diagEvents()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, file);
        QFETCH(QByteArray, heading);
        // Without a file the events print as five lines, and the first ends in a tab and an event
        // name.
        const ElvorctlRun shown = runElvorctlOnSim({"diag", "events"});
        QVERIFY2(shown.status == 0, qPrintable(shown.err));
        QCOMPARE(shown.out.size(), 5);
        QVERIFY(shown.out.first().endsWith(QStringLiteral("\tZapnutí")));
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        // The file path comes last, after the options. With a file, stdout holds only the event
        // count.
        const ElvorctlRun r = runElvorctlOnSim(QStringList{"diag", "events"} + options + QStringList{path});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringList{QStringLiteral("events=5")});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith(heading));
    }

    void diagUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown page") << QStringList{"diag", "registers"};
        QTest::newRow("reset with a page") << QStringList{"diag", "stack", "--reset"};
        QTest::newRow("both files") << QStringList{"diag", "events", "--csv", "a.csv", "--xls", "a.xls"};
        QTest::newRow("separator without csv") << QStringList{"diag", "events", "--separator", ";"};
        QTest::newRow("unknown separator") << QStringList{"diag", "events", "--separator", "|", "--csv", "a.csv"};
        QTest::newRow("export on the main page") << QStringList{"diag", "--csv", "a.csv"};
        QTest::newRow("export of the stack") << QStringList{"diag", "stack", "--xls", "a.xls"};
    }
    void diagUsage()
    {
        QFETCH(QStringList, args);
        const ElvorctlRun r = runElvorctlOnSim(args);
        QCOMPARE(r.status, 2);
        QVERIFY(!r.err.isEmpty());
        // a.csv and a.xls are relative to the working directory. Neither may exist afterwards, so
        // none of these refusals creates its output file.
        QVERIFY(!QFile::exists(QStringLiteral("a.csv")) && !QFile::exists(QStringLiteral("a.xls")));
    }
};

QTEST_GUILESS_MAIN(TestFirmwareCommands)
#include "tst_firmwarecommands.moc"
