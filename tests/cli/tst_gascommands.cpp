/*
 * Runs elvorctl on the SIM port for the gas, sums, correction and lan commands, and checks output,
 * exit status and stderr text. elvorctl() gives every run both passwords, in the length the
 * profile needs, so the tests only pass a profile and a command. Key=value output is read with
 * valueOf. Status 2 is expected for refused input. The archive test works on a table file that
 * stays across runs in a QTemporaryDir, and reads it back with GasArchive::tableRows after each
 * append or replace.
 */
#include "archive/GasArchive.h"
#include "support/ElvorctlRun.h"

#include <QTemporaryDir>
#include <QTest>

using namespace elvor;
using namespace elvor::cli;

namespace {

using Run = ElvorctlRun;

// elvorctl against its in-process virtual device (each run a fresh one), with the factory
// passwords of its profile at hand.
Run elvorctl(const QStringList &args)
{
    // contains() matches whole list elements, so only an argument equal to "elvor20" selects the
    // older passwords.
    const bool older = args.contains(QStringLiteral("elvor20"));
    // The older profile gets four characters and the newer gets eight: zeros for the user password
    // and nines for the metrological one, for example "0000" and "9999".
    const QStringList passwords{QStringLiteral("--password"), QString(older ? 4 : 8, u'0'),
                                QStringLiteral("--metro-password"), QString(older ? 4 : 8, u'9')};
    return ElvorctlRun::of(QStringList{QStringLiteral("--port"), QStringLiteral("SIM")} + passwords + args);
}

QString valueOf(const QStringList &lines, const QString &name)
{
    // The prefix includes '=', so asking for "Tc" cannot match a line for a longer name that
    // starts with Tc. The first matching line wins.
    for (const QString &l : lines)
        if (l.startsWith(name + u'='))
            return l.mid(name.size() + 1);
    // A sentinel is returned instead of an empty string, so a missing key fails QCOMPARE plainly
    // and cannot match an expected empty value.
    return QStringLiteral("<missing>");
}

} // namespace

class TestGasCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gasShowNamesTheParametersByTheirLabels_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("ELVOR 29") << "elvor29" << "4"
                                  << words("Tc Pc Vc omega Ro_g mi_g kappa Suht.c");
        // The unused fourth parameter of method 2 is not shown.
        QTest::newRow("ELVOR 20") << "elvor20" << "2" << words("d CO2 N2 Ro_g mi_g kappa Suht.c");
    }
    void gasShowNamesTheParametersByTheirLabels()
    {
        QFETCH(QString, profile);
        QFETCH(QString, method);
        QFETCH(QStringList, names);
        const Run r = elvorctl({QStringLiteral("--profile"), profile, QStringLiteral("gas"), QStringLiteral("show")});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(valueOf(r.out, QStringLiteral("method")), method);
        QCOMPARE(valueOf(r.out, QStringLiteral("records")), QStringLiteral("3"));
        QStringList shown;
        // The first six lines are skipped as header lines. For each remaining line, section()
        // keeps the text before the first '='.
        for (const QString &l : r.out.mid(6))
            shown.append(l.section(u'=', 0, 0));
        QCOMPARE(shown, names);
    }

    void gasSetWritesAndShows()
    {
        // p8 is checked under the name Suht.c, which is eighth in this profile's list, so a
        // parameter can also be set by p and its 1-based position.
        const Run r = elvorctl(words("--profile elvor29 gas set Tc=200.25 p8=0.5"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // Values are printed with nine decimals. records goes from 3 to 4, so the set adds a
        // record.
        QCOMPARE(valueOf(r.out, QStringLiteral("Tc")), QStringLiteral("200.250000000"));
        QCOMPARE(valueOf(r.out, QStringLiteral("Suht.c")), QStringLiteral("0.500000000"));
        QCOMPARE(valueOf(r.out, QStringLiteral("records")), QStringLiteral("4"));
    }

    void gasSetRefusals_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("message");
        // The range message is the device's own Czech text. The other rows check elvorctl's
        // English text, or only the bad value itself.
        QTest::newRow("outside method 2's range") << "--profile elvor20 gas set d=0.8"
                                                  << "Parametr d [1] musí být v rozsahu 0.554 až 0.75";
        QTest::newRow("disabled by method 2") << "--profile elvor20 gas set kappa=1.2"
                                              << "parameter \"kappa\" cannot be set with method 2";
        QTest::newRow("unknown name") << "gas set Xy=1" << "the device has no gas parameter \"Xy\"";
        QTest::newRow("not a number") << "gas set Tc=abc" << "abc";
        QTest::newRow("no assignment") << "gas set Tc" << "\"Tc\" is not NAME=VALUE";
    }
    void gasSetRefusals()
    {
        QFETCH(QString, args);
        QFETCH(QString, message);
        // split() on single spaces turns each row into separate arguments, so no value in these
        // rows may contain a space.
        const Run r = elvorctl(args.split(u' '));
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void gasArchiveWritesATableAndAppends()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plyn.dbf"));
        Run r = elvorctl({QStringLiteral("gas"), QStringLiteral("archive"), QStringLiteral("--out"), file});
        QCOMPARE(r.err, QString());
        // A new table gets one row for each of the three records, and its path is echoed on the
        // first line.
        QCOMPARE(r.out, (QStringList{QStringLiteral("table=") + file, QStringLiteral("rows-added=3")}));
        // An existing table needs to be told what to do.
        r = elvorctl({QStringLiteral("gas"), QStringLiteral("archive"), QStringLiteral("--out"), file});
        // Without --append or --replace the existing file is refused with status 2.
        QCOMPARE(r.status, 2);
        r = elvorctl({QStringLiteral("gas"), QStringLiteral("archive"), QStringLiteral("--out"), file,
                      QStringLiteral("--append")});
        QCOMPARE(r.out.value(1), QStringLiteral("rows-added=3"));
        // --append adds three more rows, giving 6; --replace then cuts the table back to the three
        // current records.
        QCOMPARE(GasArchive::tableRows(file).size(), 6);
        r = elvorctl({QStringLiteral("gas"), QStringLiteral("archive"), QStringLiteral("--out"), file,
                      QStringLiteral("--replace")});
        QCOMPARE(GasArchive::tableRows(file).size(), 3);
        // The older device uses another method: its list does not go into this table.
        r = elvorctl({QStringLiteral("--profile"), QStringLiteral("elvor20"), QStringLiteral("gas"),
                      QStringLiteral("archive"), QStringLiteral("--out"), file, QStringLiteral("--append")});
        // The refused append from the older device must leave the table at its three rows.
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("je pro jinou kompresibilitu")), qPrintable(r.err));
        QCOMPARE(GasArchive::tableRows(file).size(), 3);
    }

    void gasEraseNeedsYes()
    {
        // Erasing without --yes is refused with status 2. The global --yes comes before the
        // command.
        QCOMPARE(elvorctl(words("gas erase")).status, 2);
        const Run r = elvorctl(words("--yes gas erase"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
    }

    void sumsSetWritesOneSum()
    {
        const Run r = elvorctl(words("sums set 2 1234.5 --format 2"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // The fourth line's text after its first tab must hold the value just set.
        QCOMPARE(r.out.value(3).section(u'\t', 1), QStringLiteral("1234.5"));
    }

    void sumsSetRefusals_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("message");
        // Format 0 is refused with the device's Czech message. Index 0 and a non-number are
        // refused with text naming INDEX or the bad value.
        QTest::newRow("integer format") << "sums set 1 5 --format 0"
                                        << "Pro nastavení použijte Single, Double nebo Extended formát !";
        QTest::newRow("index 0") << "sums set 0 5" << "INDEX";
        QTest::newRow("not a number") << "sums set 1 x5" << "x5";
    }
    void sumsSetRefusals()
    {
        QFETCH(QString, args);
        QFETCH(QString, message);
        const Run r = elvorctl(args.split(u' '));
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    void correctionShowAndSet()
    {
        Run r = elvorctl(words("correction show"));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.size(), 5);
        // show prints five points as index, first value and second value. The fifth, at 400, has
        // NAN as its second value.
        QCOMPARE(r.out[4], QStringLiteral("5\t400.000000000\tNAN"));
        // X:Y pairs fill points from 1 in order, and NAN is accepted as a value. A pair without a
        // colon, or with a second value that is not a number, is refused with status 2.
        r = elvorctl(words("correction set 10:0.5 20:NAN"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, (QStringList{QStringLiteral("1\t10.000000000\t0.500000000"),
                                     QStringLiteral("2\t20.000000000\tNAN")}));
        QCOMPARE(elvorctl(words("correction set 10")).status, 2);
        QCOMPARE(elvorctl(words("correction set 10:x")).status, 2);
    }

    void lanShowAndSet()
    {
        // --set takes the IP, mask and gateway in that order. The output echoes them and adds a
        // mac= line.
        Run r = elvorctl(words("lan --set 10.1.2.3 255.255.0.0 10.1.0.1"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.mid(0, 3), (QStringList{QStringLiteral("ip=10.1.2.3"), QStringLiteral("mask=255.255.0.0"),
                                               QStringLiteral("gateway=10.1.0.1")}));
        QVERIFY(r.out.value(3).startsWith(QStringLiteral("mac=")));
        // An octet of 300 is refused with status 2, and stderr quotes the bad address.
        r = elvorctl(words("lan --set 10.1.2.300 255.255.0.0 10.1.0.1"));
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Neplatná adresa: 10.1.2.300")), qPrintable(r.err));
        // The older device has no LAN record.
        QCOMPARE(elvorctl(words("--profile elvor20 lan")).status, 3);
    }
};

QTEST_GUILESS_MAIN(TestGasCommands)
#include "tst_gascommands.moc"
