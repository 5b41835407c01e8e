/*
 * Runs the elvorctl command line against the simulated device through runElvorctlOnSim and checks
 * its exit status and its tab-separated output lines. The cases cover archive config on two
 * profiles, the catalogue in its default and archive modes, and reading current values. Other
 * command lines must fail with status 2 and text on stderr.
 */
#include "support/ElvorctlRun.h"

#include <QTest>

using namespace elvor;

class TestArchiveCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the profile, the expected name line, the first block line, the first variable
    // line and the number of variable lines.
    void archiveConfigListsBlocksAndVariables_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("block1");
        QTest::addColumn<QString>("firstVariable");
        QTest::addColumn<int>("variables");
        QTest::newRow("elvor29") << "elvor29" << "name=Výměníková stanice"
            << "block=1\tname=vs_15min\tenabled=1\trecords=4096\tvariables=5" << "1\t1\terr_word [4B] (hodnota)" << 19;
        // Empty names on the device: taken from its identification (the serial number).
        QTest::newRow("elvor20") << "elvor20" << "name=20000000"
            << "block=1\tname=20000000_#1\tenabled=1\trecords=1024\tvariables=4" << "1\t1\terr_word [4B] (hodnota)" << 11;
    }
    void archiveConfigListsBlocksAndVariables()
    {
        QFETCH(QString, profile);
        QFETCH(QString, name);
        QFETCH(QString, block1);
        QFETCH(QString, firstVariable);
        QFETCH(int, variables);
        const ElvorctlRun r = runElvorctlOnSim({"--profile", profile, "archive", "config"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.value(0), name);
        QCOMPARE(r.out.value(1), block1);
        QVERIFY(r.out.value(4).startsWith(QStringLiteral("block=4\t")));
        QCOMPARE(r.out.value(5), firstVariable);
        // Five leading lines plus one per variable: for elvor29, 5 + 19 = 24 lines.
        QCOMPARE(r.out.size(), 5 + variables);
        for (const QString &l : r.out.mid(5))
            QCOMPARE(l.split(u'\t').size(), 3);
    }

    // Archive mode lists more items than the default mode. Each default-mode line has four fields
    // and no parenthesised sub-value at its end.
    void catalogueListsItemsWithCodesAndCosts()
    {
        const ElvorctlRun archive = runElvorctlOnSim({"catalogue", "--mode", "archive"});
        const ElvorctlRun collect = runElvorctlOnSim({"catalogue"});
        QVERIFY2(archive.status == 0, qPrintable(archive.err));
        QVERIFY2(collect.status == 0, qPrintable(collect.err));
        QVERIFY(archive.out.size() > collect.out.size());
        // An archive-mode line holds an index, a hex code, a name with its sub-value, and a cost.
        QVERIFY(archive.out.contains(QStringLiteral("0\t0x0800\tQ1 [GJ] (stav)\t4")));
        for (const QString &l : collect.out) {
            const QStringList f = l.split(u'\t');
            QCOMPARE(f.size(), 4);
            QVERIFY(!f.at(2).endsWith(u')'));   // one line per item, no sub-values
        }
    }

    void valuesReadCurrentValues()
    {
        // Items can be named by index (0) or by name, and each gives one line.
        const ElvorctlRun r = runElvorctlOnSim({"values", "0", "T1 [°C]"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out.size(), 2);
        QVERIFY(r.out.at(0).startsWith(QStringLiteral("0\tQ1 [GJ]\t")));
        QVERIFY(r.out.at(1).contains(QStringLiteral("\tT1 [°C]\t")));
        bool ok = false;
        // section(u'\t', 2) takes everything from the third field on, so the parse also fails if
        // more fields follow the value.
        r.out.at(1).section(u'\t', 2).toDouble(&ok);
        QVERIFY(ok);
    }

    void wrongCommandLinesAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("archive alone") << QStringList{"archive"};
        QTest::newRow("unknown archive word") << QStringList{"archive", "list"};
        QTest::newRow("archive config with a word") << QStringList{"archive", "config", "x"};
        QTest::newRow("catalogue mode") << QStringList{"catalogue", "--mode", "all"};
        QTest::newRow("values without items") << QStringList{"values"};
        QTest::newRow("values of an unknown item") << QStringList{"values", "nic takového"};
    }
    // Status 2 marks a usage error, and stderr must say something.
    void wrongCommandLinesAreUsageErrors()
    {
        QFETCH(QStringList, args);
        const ElvorctlRun r = runElvorctlOnSim(args);
        QCOMPARE(r.status, 2);
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestArchiveCommands)
#include "tst_archivecommands.moc"
