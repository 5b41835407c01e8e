/*
 * Tests elvorctl's telegram show and set subcommands and modbus-map through runElvorctlOnSim,
 * which gives the status, the output as a list of lines, and the error text. Show rows check the
 * printed entries in order for a profile, protocol and line. Set checks that the written list is
 * printed back as the device holds it. Refusal rows must end with status 2, a reason and no
 * output, and an older profile's missing telegram must come out as device error status 3.
 * modbus-map is checked for its header, hex and decimal addresses, and the closing date line.
 */
#include "support/ElvorctlRun.h"

#include "base/Locale.h"

#include <QTest>

using namespace elvor;
using namespace elvor::cli;

namespace {

using Run = ElvorctlRun;

Run elvorctl(const QStringList &args) { return runElvorctlOnSim(args); }

} // namespace

class TestTelegramCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showListsTheEntriesInOrder_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("out");
        // Each entry prints as its catalogue number, a tab, then the entry's texts run together.
        QTest::newRow("M-Bus B") << "elvor29" << words("mbus B")
                                 << QStringList{QStringLiteral("6\tT1Teplota přívod°C"),
                                                QStringLiteral("7\tT2Teplota zpátečka°C")};
        // The line letter is accepted in lower case.
        QTest::newRow("Modbus c, lower case") << "elvor29" << words("modbus c")
                                              << QStringList{QStringLiteral("10\tWVýkonkW"), QStringLiteral("2\tV1Objemm3")};
        // An empty telegram prints no lines but still succeeds.
        QTest::newRow("empty telegram") << "elvor29" << words("modbus B") << QStringList{};
        QTest::newRow("older device, line D") << "elvor20" << words("mbus D") << QStringList{};
    }
    void showListsTheEntriesInOrder()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, args);
        QFETCH(QStringList, out);
        const Run r = elvorctl(QStringList{QStringLiteral("--profile"), profile, QStringLiteral("telegram"),
                                           QStringLiteral("show")} + args);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, out);
    }

    void setWritesTheListAndShowsWhatTheDeviceHolds()
    {
        const Run r = elvorctl(words("telegram set modbus B 20 1 7"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        // The entries come back in the order written, 20, 1, 7, not sorted.
        QCOMPARE(r.out, (QStringList{QStringLiteral("20\tmaxWMaximum výkonukW"), QStringLiteral("1\tQ1TeploGJ"),
                                     QStringLiteral("7\tT2Teplota zpátečka°C")}));
    }

    // The window's limits: catalogue items only, each once, never an empty telegram.
    void setRefusesWhatTheWindowCannotBuild_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << words("telegram set mbus A") << "empty telegram";
        // Valid catalogue numbers run from 1 to 20, so both 21 and 0 are refused.
        QTest::newRow("beyond the catalogue") << words("telegram set mbus A 1 21") << "from 1 to 20";
        QTest::newRow("zero") << words("telegram set mbus A 0") << "from 1 to 20";
        QTest::newRow("twice") << words("telegram set mbus A 3 4 3") << "given twice";
        // show checks the line and protocol too, so its rows share the refusal test.
        QTest::newRow("line E") << words("telegram show mbus E") << "A, B, C or D";
        QTest::newRow("protocol") << words("telegram show mbus+ A") << "mbus or modbus";
        QTest::newRow("show with items") << words("telegram show mbus A 1") << "usage";
        QTest::newRow("map word") << words("modbus-map hex") << "usage";
    }
    void setRefusesWhatTheWindowCannotBuild()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, reason);
        const Run r = elvorctl(args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        // Refusal happens before anything is printed.
        QVERIFY(r.out.isEmpty());
    }

    void missingTelegramIsADeviceError()
    {
        const Run r = elvorctl(words("--profile elvor20 telegram show modbus A"));
        QCOMPARE(r.status, 3);
        // Status 3 is for errors the device reports; this one carries device error 16.
        QVERIFY(r.err.startsWith(QLatin1String("device error 16")));
    }

    void mapPrintsTheReport()
    {
        const Run hex = elvorctl(words("modbus-map --no-date"));
        QCOMPARE(hex.status, 0);
        QCOMPARE(hex.out.mid(0, 3), (QStringList{QStringLiteral("MODBUS - RTU"),
                                                 QStringLiteral("Adresy proměnných v Input Registrech (funkce 0x04) "),
                                                 QStringLiteral("Adresace verze 2")}));
        // 0x1203 is 4608 + 3 = 4611, the same address the decimal report prints.
        QVERIFY(hex.out.contains(QStringLiteral("   3  Teplota zpátečka 1 [°C] 0x1203      ")));
        // With --no-date the report ends with an empty line.
        QCOMPARE(hex.out.last(), QString());
        const Run dec = elvorctl(words("modbus-map --decimal --no-date"));
        QVERIFY(dec.out.contains(QStringLiteral("   3  Teplota zpátečka 1 [°C] 4611        ")));
        // Hex and decimal reports differ only in how addresses are written, so their line counts
        // match.
        QCOMPARE(dec.out.size(), hex.out.size());
        const Run dated = elvorctl(words("--profile elvor20 modbus-map"));
        QCOMPARE(dated.out.at(2), QStringLiteral("Adresace verze 1"));
        bool ok = false;
        // Without --no-date the last line is a date and time the current Locale can parse, with an
        // empty line before it.
        Locale::current().parseDateTime(dated.out.last(), &ok);
        QVERIFY2(ok, qPrintable(dated.out.last()));
        QCOMPARE(dated.out.at(dated.out.size() - 2), QString());
    }
};

QTEST_GUILESS_MAIN(TestTelegramCommands)
#include "tst_telegramcommands.moc"
