/*
 * Runs the elvorctl command line against the simulated device to check the menu, circuit-name and
 * errors commands. Every call goes through elvorctl(), which puts --profile in front of the
 * arguments, so data rows can choose the newer or the older simulated device. A successful run is
 * checked for empty stderr and for its exact stdout lines. A refusal is checked for exit status 2
 * and empty stdout.
 */
#include "support/ElvorctlRun.h"

#include <QTest>

using namespace elvor;

namespace {

using Run = ElvorctlRun;

// Only --profile is added in front; the arguments follow unchanged, so a row chooses the device
// only through its profile string.
Run elvorctl(const QString &profile, const QStringList &args)
{
    return runElvorctlOnSim(QStringList{QStringLiteral("--profile"), profile} + args);
}

// The 16 flag bytes of the newer virtual device as "errors show" prints them, with byte i replaced.
QString flagsWith(int i, const char *byte)
{
    // words() splits the sixteen bytes into a list, and i is then used as an index into it, so it
    // must lie in 0 to 15.
    QStringList b = words("07 01 03 01 01 05 01 03 00 01 01 00 01 07 03 01");
    b[i] = QString::fromLatin1(byte);
    // With two-character bytes the result is 47 characters: 16 bytes and 15 spaces. errorsRefusals
    // cuts it to 44 characters, which is 15 bytes and 14 spaces, with no trailing space.
    return b.join(u' ');
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies the rows that QFETCH reads
// in the slot of the same name.
class TestDisplayCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Menu 2 of both devices is pages 2, 0, 4: once in the XOR form, once as pairs.
    void menuShowAndSet_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::newRow("XOR form") << "elvor29";
        QTest::newRow("pair form") << "elvor20";
    }
    void menuShowAndSet()
    {
        QFETCH(QString, profile);
        // The shown menu has one line per page, with the page number and its name separated by a
        // tab, in the menu's own order.
        Run r = elvorctl(profile, words("menu show 2"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, (QStringList{QStringLiteral("2\tHmotnost M1"), QStringLiteral("0\tTeplo Q1"),
                                     QStringLiteral("4\tPrůtok Qv1")}));
        // After a set, the command prints the pages now in menu 1 (here 4, then 3) in the order
        // they were given.
        r = elvorctl(profile, words("menu set 1 4 3"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, (QStringList{QStringLiteral("4\tPrůtok Qv1"), QStringLiteral("3\tPrůtok Qm1")}));
        // A set with a menu number but no pages still succeeds, and it prints nothing.
        r = elvorctl(profile, words("menu set 3"));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringList{});
    }

    void menuRefusals_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("args");
        // The rows use page numbers past each device's list (8 on the newer device, 5 on the
        // older, whose pages end at 4), a repeated page, menu 4, a missing menu number and pages
        // given to show.
        QTest::newRow("page beyond the list") << "elvor29" << "menu set 1 8";
        QTest::newRow("older device has 5 pages") << "elvor20" << "menu set 1 5";
        QTest::newRow("page twice") << "elvor29" << "menu set 1 3 3";
        QTest::newRow("menu 4") << "elvor29" << "menu show 4";
        QTest::newRow("no menu") << "elvor29" << "menu show";
        QTest::newRow("show with pages") << "elvor29" << "menu show 1 2";
    }
    void menuRefusals()
    {
        QFETCH(QString, profile);
        QFETCH(QString, args);
        // Splitting on single spaces means no argument in these rows can contain a space.
        const Run r = elvorctl(profile, args.split(u' '));
        // Every row must end with status 2 and empty stdout, so a refused set prints no partial
        // result.
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QStringList{});
    }

    void circuitName()
    {
        Run r = elvorctl(QStringLiteral("elvor29"), words("circuit-name"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, (QStringList{QStringLiteral("line1=Výměníková stanice"), QStringLiteral("line2=Okruh 1 - topení"),
                                     QStringLiteral("encoding=0")}));
        // The C++ text "\\5" is a backslash followed by 5. The echo must print both lines and
        // encoding 1 exactly as they were given.
        r = elvorctl(QStringLiteral("elvor29"), {QStringLiteral("circuit-name"), QStringLiteral("--set"),
                                                  QStringLiteral("\\5Kotelna"), QStringLiteral("Okruh \\A"),
                                                  QStringLiteral("--encoding"), QStringLiteral("1")});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out, (QStringList{QStringLiteral("line1=\\5Kotelna"), QStringLiteral("line2=Okruh \\A"),
                                     QStringLiteral("encoding=1")}));
    }

    void circuitNameRefusals_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("encoding the device lacks") << "elvor29" << words("circuit-name --set A B --encoding 3");
        QTest::newRow("one line") << "elvor29" << words("circuit-name --set A");
        QTest::newRow("encoding without --set") << "elvor29" << words("circuit-name --encoding 0");
    }
    // These rows are already lists built with words(), so they are passed on without being split
    // again.
    void circuitNameRefusals()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, args);
        const Run r = elvorctl(profile, args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QStringList{});
    }

    void errorsShowAndSet()
    {
        // The command prints one line per flag byte: the index, the byte in hex, ro or rw, and the
        // message text.
        Run r = elvorctl(QStringLiteral("elvor29"), words("errors show"));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out.size(), 16);
        QCOMPARE(r.out.first(), QStringLiteral("0\t07\tro\tPorucha napájení"));
        QCOMPARE(r.out.at(1), QStringLiteral("1\t01\trw\tChyba RTC"));
        // The full list is written again with only byte 1 changed to 06. qPrintable turns it into
        // a char string, and words() splits that into 16 separate arguments after "errors set".
        r = elvorctl(QStringLiteral("elvor29"), QStringList{QStringLiteral("errors"), QStringLiteral("set")}
                                                    + words(qPrintable(flagsWith(1, "06"))));
        QCOMPARE(r.err, QString());
        QCOMPARE(r.out.at(1), QStringLiteral("1\t06\trw\tChyba RTC"));
    }

    void errorsRefusals_data()
    {
        QTest::addColumn<QString>("flags");
        // Each row changes the list in one way: byte 13 altered, byte 2 given a value the row
        // calls a missing bit, the last byte dropped, or byte 3 made non-hex.
        QTest::newRow("read-only message changed") << flagsWith(13, "01");
        QTest::newRow("a bit the dialog has not") << flagsWith(2, "0B");
        QTest::newRow("one byte short") << flagsWith(0, "07").left(44);
        QTest::newRow("not hexadecimal") << flagsWith(3, "xy");
    }
    void errorsRefusals()
    {
        QFETCH(QString, flags);
        // Here the whole list goes as one argument that contains spaces, unlike the 16 arguments
        // in errorsShowAndSet.
        const Run r = elvorctl(QStringLiteral("elvor29"), QStringList{QStringLiteral("errors"), QStringLiteral("set"), flags});
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestDisplayCommands)
#include "tst_displaycommands.moc"
