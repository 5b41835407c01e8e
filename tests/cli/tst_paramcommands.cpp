/*
 * Calls paramsCommand in-process to check params save, show and load against SimDevice objects of
 * the two profiles. run() builds GlobalOptions and a Session whose stderr goes into a string. It
 * then records the outcome as a status with stdout, the text of a UsageError, or the message of
 * another ElvorError. saveFrom writes a parameter file from a fresh device into dir_. Tests may
 * edit that file with IniFile, then show or load it. Some tests change a record of dev.store(),
 * either its write handler or its writeLock, before calling run(), to make the device refuse.
 */
#include "cli/Cli.h"
#include "cli/ParamCommands.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterSave.h"

#include "paramfile/ParamSim.h"

#include "base/IniFile.h"
#include "model/TextObject.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;
using namespace elvor::cli;
using namespace paramtest;
using elvor::sim::Profile;

namespace {

// status keeps -1 when paramsCommand threw, since the assignment in run() is then never reached.
struct Run {
    int status = -1;
    QString out;
    QString usage;   // text of a UsageError
    QString error;   // text of any other error
    QString err;     // what the command wrote to standard error
};

} // namespace

class TestParamCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // dir_ belongs to the test object and is shared by all tests, so init() checks before every
    // test that it was created.
    void init() { QVERIFY(dir_.isValid()); }

    void savePrintsThePathWithItsExtension()
    {
        SimDevice dev(Profile::Elvor29);
        const QString path = dir_.filePath(QStringLiteral("ulozeno"));
        const Run r = run(Profile::Elvor29, {"save", path});
        QCOMPARE(r.status, 0);
        // save adds .e20 to a path without an extension and prints the path in native form,
        // followed by a newline.
        QCOMPARE(r.out, QDir::toNativeSeparators(path + QStringLiteral(".e20")) + QLatin1Char('\n'));
        // The saved IDENT section carries the serial of the device the file came from.
        QCOMPARE(IniFile(path + QStringLiteral(".e20")).readString("IDENT", "serial"), QStringLiteral("29100000"));
    }

    void showListsEveryGroupForTheDevice()
    {
        const QString path = saveFrom(Profile::Elvor20);
        SimDevice dev(Profile::Elvor29);
        const Run r = run(Profile::Elvor29, {"show", path});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        // A file from the older profile shown on the newer device starts with seven header lines
        // and a blank line. The file's values come first, then the device's values.
        QCOMPARE(lines.mid(0, 8), (QStringList{"file-serial=20000000", "file-type=820 200 040",
                                               "file-calc-version=TEPLO 2.07/03", "device-serial=29100000",
                                               "device-type=820 290 110", "device-calc-version=TPLYN 4.21/07",
                                               "security=off", ""}));
        // The lines are the 8 header lines, 16 group lines and the empty string that split()
        // leaves after the final newline: 8 + 16 + 1 = 25.
        QCOMPARE(lines.size(), 8 + 16 + 1);
        QCOMPARE(lines[8], QStringLiteral("0\tELVOR - (podsvětlení displeje, jazyk,...\tenabled"));
        QCOMPARE(lines[8 + 2], QStringLiteral("2\tMenu uživatel1 5 - 8\tdisabled"));
        QCOMPARE(lines[8 + 7], QStringLiteral("7\tImpulsní výstup 1\tdisabled"));
        QCOMPARE(lines[8 + 15], QStringLiteral("15\tArchivace !! nastavení smaže uložená data !!\tdisabled"));
    }

    void loadWritesTheGroupsAndPrintsTheirResults()
    {
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice dev(Profile::Elvor29);
        // The groups are listed as 14,1,0, but the results print in ascending order: 0, 1, 14.
        const Run r = run(Profile::Elvor29, {"load", path, "--groups", "14,1,0"});
        QCOMPARE(r.usage, QString());
        QCOMPARE(r.out, QStringLiteral("0\tOK\n1\tOK\n14\tOK\n"));
        QCOMPARE(r.status, 0);
        // Replacing the write handler of XConfig record 0 with one that throws return code 22
        // makes group 0 print Err. Groups 1 and 5 still print OK, and the status becomes
        // ExitDevice.
        dev.store().find(XConfig, 0)->write = [](const sim::WriteArgs &) { throw sim::DeviceReturn{22, {}}; };
        const Run failed = run(Profile::Elvor29, {"load", path, "--groups", "1,0,5"});
        QCOMPARE(failed.out, QStringLiteral("0\tErr\n1\tOK\n5\tOK\n"));
        QCOMPARE(failed.status, int(ExitDevice));
    }

    // Every failed group says why on standard error: the device's return code and text, and for
    // a password request which password the device wants and the option that gives it.
    void failedGroupSaysWhy_data()
    {
        QTest::addColumn<int>("lock");   // what the settings record demands: 0 nothing, else a return code
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("reason");
        // In the password rows, %1 marks where the device's own text sits. The test does not know
        // that text and leaves it unchecked.
        QTest::newRow("device refuses") << 0 << true << "group 0 (ELVOR - (podsvětlení displeje, jazyk,...): device error 22: ";
        QTest::newRow("user password") << 13 << false
                                       << "device error 13: %1 (the device asks for the user password: give it with --password)";
        QTest::newRow("metrological password")
            << 12 << false << "device error 12: %1 (the device asks for the metrological password: give it with --metro-password)";
    }
    void failedGroupSaysWhy()
    {
        QFETCH(int, lock);
        QFETCH(bool, refuse);
        QFETCH(QString, reason);
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice dev(Profile::Elvor29);
        sim::SimObject *settings = dev.store().find(XConfig, 0);
        if (refuse)
            settings->write = [](const sim::WriteArgs &) { throw sim::DeviceReturn{22, QByteArray("Nelze")}; };
        settings->writeLock = quint8(lock);
        // passwords is false, so no password reaches the device and the lock rows get the device's
        // password demand back.
        const Run r = run(Profile::Elvor29, {"load", path, "--groups", "0,1"}, false, false);
        QCOMPARE(r.out, QStringLiteral("0\tErr\n1\tOK\n"));
        QCOMPARE(r.status, int(ExitDevice));
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("group 0 (")), qPrintable(r.err));
        // The reason is split at %1. The part before it must appear in the line, and the part
        // after it must end the line.
        const QString expected = reason.contains(QLatin1String("%1")) ? reason.section(QLatin1String("%1"), 0, 0) : reason;
        QVERIFY2(lines.first().contains(expected), qPrintable(r.err));
        if (reason.contains(QLatin1String("%1")))
            QVERIFY2(lines.first().endsWith(reason.section(QLatin1String("%1"), 1)), qPrintable(r.err));
    }

    void showSaysWhyAGroupIsNotAvailable()
    {
        const QString path = saveFrom(Profile::Elvor29);
        {
            IniFile ini(path);
            ini.eraseSection("Okruh");
            ini.writeString("MBusA", "Item0", "200");
            ini.save();
        }
        SimDevice dev(Profile::Elvor29);
        const Run r = run(Profile::Elvor29, {"show", path});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'));
        // An unavailable group gets a fourth tab field with the reason, while an available group
        // such as 0 keeps three fields.
        QCOMPARE(lines[8 + 1], QStringLiteral("1\tNázev okruhu  ( )\tdisabled\tv souboru chybí sekce [Okruh]"));
        QCOMPARE(lines[8 + 10], QStringLiteral("10\tM-Bus telegram linka A 5 <- 20\tdisabled\t"
                                               "[MBusA] Item0=200 je mimo seznam ELVORu (20 položek)"));
        QCOMPARE(lines[8 + 0], QStringLiteral("0\tELVOR - (podsvětlení displeje, jazyk,...\tenabled"));
        const Run load = run(Profile::Elvor29, {"load", path, "--groups", "10"});
        // Loading the unavailable group 10 is refused as a usage error that quotes the same
        // reason.
        QVERIFY2(load.usage.contains(QStringLiteral("10 (M-Bus telegram linka A 5 <- 20: [MBusA] Item0=200")),
                 qPrintable(load.usage));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        // Each row must be refused with a usage text containing the given part. Bad --groups lists
        // differ only after "--groups takes".
        QTest::newRow("disabled group") << QStringList{"load", "@", "--groups", "0,7"}
                                        << "not offered for this device, nothing written: 7 (Impulsní výstup 1)";
        QTest::newRow("archive without --yes") << QStringList{"load", "@", "--groups", "15"} << "confirm with --yes";
        QTest::newRow("group 16") << QStringList{"load", "@", "--groups", "16"} << "--groups takes indexes 0 to 15";
        QTest::newRow("not a number") << QStringList{"load", "@", "--groups", "a"} << "--groups takes";
        QTest::newRow("empty item") << QStringList{"load", "@", "--groups", "1,,2"} << "--groups takes";
        QTest::newRow("negative") << QStringList{"load", "@", "--groups", "-1"} << "--groups takes";
        QTest::newRow("no groups") << QStringList{"load", "@"} << "params load FILE --groups LIST";
        QTest::newRow("no file") << QStringList{"load", "--groups", "1"} << "params load FILE --groups LIST";
        QTest::newRow("two files") << QStringList{"show", "@", "@"} << "params show FILE";
        QTest::newRow("unknown option") << QStringList{"save", "@", "--force"} << "unknown option --force";
        QTest::newRow("unknown action") << QStringList{"erase", "@"} << "params needs save, show or load";
        QTest::newRow("nothing") << QStringList{} << "params needs save, show or load";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        const QString path = saveFrom(Profile::Elvor29);
        args.replaceInStrings(QStringLiteral("@"), path);
        SimDevice dev(Profile::Elvor29);
        const Run r = run(Profile::Elvor29, args);
        QVERIFY2(r.usage.contains(usage), qPrintable(r.usage));
        // An empty write log shows that no refusal wrote anything first. For example, with "0,7",
        // group 0 is not written before 7 is refused.
        QVERIFY(dev.log->writes().isEmpty());
    }

    void unreadableFilesAreErrors()
    {
        SimDevice dev(Profile::Elvor29);
        const Run missing = run(Profile::Elvor29, {"show", dir_.filePath(QStringLiteral("neni.e20"))});
        QVERIFY2(missing.error.contains(QStringLiteral("neni.e20")), qPrintable(missing.error));
        const QString broken = dir_.filePath(QStringLiteral("broken.e20"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The UZKONST item has a value that is not a valid decimal. Loading only group 0 still
        // fails with an error naming that value, and it writes nothing.
        f.write("[IDENT]\r\n[UZKONST]\r\nPocet=1\r\nItem0=1,5x\r\n");
        f.close();
        const Run r = run(Profile::Elvor29, {"load", broken, "--groups", "0"});
        QVERIFY2(r.error.contains(QStringLiteral("'1,5x' není platné desetinné číslo")), qPrintable(r.error));
        QVERIFY(dev.log->writes().isEmpty());
    }

    void archiveGroupWithYes_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("global");
        QTest::addColumn<QString>("name");
        // --yes can come on the command or as the global option, which run() sets through its yes
        // flag. The device's archive name is kept unless --file-names takes the name from the
        // file.
        QTest::newRow("--yes keeps the device's names") << QStringList{"--yes"} << false << "Výměníková stanice";
        QTest::newRow("global --yes") << QStringList{} << true << "Výměníková stanice";
        QTest::newRow("--file-names") << QStringList{"--yes", "--file-names"} << false << "Ze souboru";
    }
    void archiveGroupWithYes()
    {
        QFETCH(QStringList, extra);
        QFETCH(bool, global);
        QFETCH(QString, name);
        const QString path = saveFrom(Profile::Elvor29);
        {
            IniFile ini(path);
            ini.writeString("Archivace", "Nazev", QStringLiteral("Ze souboru"));
            ini.save();
        }
        SimDevice dev(Profile::Elvor29);
        const Run r = run(Profile::Elvor29, QStringList{"load", path, "--groups", "15"} + extra, global);
        QCOMPARE(r.usage, QString());
        QCOMPARE(r.out, QStringLiteral("15\tOK\n"));
        // The archive settings are read back from the device, decoded with code page 1250, and
        // their first line is compared with the expected name.
        QCOMPARE(TextObject::decode(dev.bytes(XArchiveCfg, 0x80000000), 1250).line(0), name);
    }

private:
    // Each run gets a 200 ms timeout and one retry. The default password is eight zeros for
    // Elvor29 and four zeros for the other profile.
    Run run(Profile profile, const QStringList &args, bool yes = false, bool passwords = true)
    {
        GlobalOptions options;
        options.profile = sim::profileName(profile);
        options.timeoutMs = 200;
        options.retries = 1;
        options.yes = yes;
        if (passwords)
            options.password = QByteArray(profile == Profile::Elvor29 ? "00000000" : "0000");
        QString errText;
        QTextStream err(&errText);
        Session session(options, err);
        Run r;
        QTextStream out(&r.out);
        // UsageError and other ElvorErrors are caught apart, so a test can tell a refused command
        // line from a failed file or device operation.
        try {
            r.status = paramsCommand(session, args, out);
        } catch (const UsageError &e) {
            r.usage = e.text();
        } catch (const ElvorError &e) {
            r.error = e.message();
        }
        // Both QTextStreams buffer, so they are flushed before their strings are read.
        out.flush();
        err.flush();
        r.err = errText;
        return r;
    }

    QString saveFrom(Profile profile)
    {
        const QString path = dir_.filePath(sim::profileName(profile) + QStringLiteral("-cli.e20"));
        SimDevice dev(profile);
        DeviceStateImage img;
        // The file is written from a fresh device with an empty DeviceStateImage, and that device
        // is destroyed on return.
        saveParameters(dev.commands, img, path);
        return path;
    }

    // One temporary directory serves every test. saveFrom names files by profile, so each call
    // overwrites the file an earlier test may have edited.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestParamCommands)
#include "tst_paramcommands.moc"
