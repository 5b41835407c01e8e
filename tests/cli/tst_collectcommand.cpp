/*
 * Tests the collect command on the simulator in four ways. --make-config writes a collection
 * configuration that CollectionConfig::read parses back. A period given in seconds is stored as a
 * unit and a value. Refused arguments must leave no files behind. A real run collects a fixed
 * number of cycles into a table. All test functions share one temporary directory, and init points
 * the folder roots at it while cleanup clears them again.
 */
#include "base/Folders.h"
#include "collect/CollectionConfig.h"
#include "support/ElvorctlRun.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestCollectCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void makeConfigTakesItemsByCatalogueIndex();
    void makeConfigPeriods_data();
    void makeConfigPeriods();
    void usageErrors_data();
    void usageErrors();
    void collectsTheGivenNumberOfCycles();

private:
    // Shared by all test functions and data rows; files are not removed between them.
    QTemporaryDir dir_;
    QString path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

// Both folder roots point at the temporary directory for each test, and cleanup resets them to
// empty strings.
void TestCollectCommand::init() { setFolderRoots(dir_.path(), dir_.path()); }
void TestCollectCommand::cleanup() { setFolderRoots(QString(), QString()); }

void TestCollectCommand::makeConfigTakesItemsByCatalogueIndex()
{
    const ElvorctlRun catalogue = runElvorctlOnSim({QStringLiteral("catalogue")});
    QCOMPARE(catalogue.status, 0);
    QVERIFY(catalogue.out.size() > 5);
    const ElvorctlRun r = runElvorctlOnSim({QStringLiteral("collect"), QStringLiteral("--make-config"), path("a.iNet"),
                                            QStringLiteral("--period"), QStringLiteral("300"), QStringLiteral("5"),
                                            QStringLiteral("0")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The table takes the configuration's base name with a .dbf extension, and items counts the
    // two catalogue indices given.
    QCOMPARE(r.out, (QStringList{QStringLiteral("config=") + path("a.iNet"), QStringLiteral("table=") + path("a.dbf"),
                                 QStringLiteral("period=300"), QStringLiteral("items=2")}));
    const CollectionConfig c = CollectionConfig::read(path("a.iNet"));
    // 300 seconds is stored as 5 in the minutes unit.
    QCOMPARE(c.unit, int(PeriodUnit::Minutes));
    QCOMPARE(c.period, 5);
    QCOMPARE(c.dbfFile, path("a.dbf"));
    // Items keep the order of the indices given, 5 before 0, and each is the third tab-separated
    // field of that catalogue line.
    QCOMPARE(c.items, (QStringList{catalogue.out.at(5).section(u'\t', 2, 2), catalogue.out.at(0).section(u'\t', 2, 2)}));

    // An index beyond the catalogue writes nothing.
    const ElvorctlRun beyond = runElvorctlOnSim({QStringLiteral("collect"), QStringLiteral("--make-config"), path("b.iNet"),
                                                 QStringLiteral("--period"), QStringLiteral("10"),
                                                 QString::number(catalogue.out.size())});
    QCOMPARE(beyond.status, 2);
    QVERIFY(!QFile::exists(path("b.iNet")));
}

void TestCollectCommand::makeConfigPeriods_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("value");
    // The unit column holds the stored unit as an integer and value holds the stored count. Rows
    // that must fail set both to -1, which the test never reads.
    QTest::newRow("0: every second") << "0" << 0 << 0 << 0;
    QTest::newRow("59 s") << "59" << 0 << 1 << 59;
    // 60 s is stored as 1 in unit 2 and 3540 s as 59 in the same unit, while 82800 s becomes 23 in
    // unit 3, that is 82800 / 3600.
    QTest::newRow("60 s is 1 min") << "60" << 0 << 2 << 1;
    QTest::newRow("59 min") << "3540" << 0 << 2 << 59;
    QTest::newRow("1 h") << "3600" << 0 << 3 << 1;
    QTest::newRow("23 h") << "82800" << 0 << 3 << 23;
    // 90 s is not a whole number of minutes and is refused, as is a full day of 86400 s.
    QTest::newRow("90 s has no form") << "90" << 2 << -1 << -1;
    QTest::newRow("a day is too long") << "86400" << 2 << -1 << -1;
    QTest::newRow("negative") << "-1" << 2 << -1 << -1;
    QTest::newRow("text") << "ten" << 2 << -1 << -1;
}

void TestCollectCommand::makeConfigPeriods()
{
    QFETCH(QString, seconds);
    QFETCH(int, status);
    QFETCH(int, unit);
    QFETCH(int, value);
    // The directory is shared between rows, so a file left by an earlier successful row must be
    // removed before checking that a failing row writes none.
    QFile::remove(path("p.iNet"));
    const ElvorctlRun r = runElvorctlOnSim({QStringLiteral("collect"), QStringLiteral("--make-config"), path("p.iNet"),
                                            QStringLiteral("--period"), seconds, QStringLiteral("1")});
    QCOMPARE(r.status, status);
    if (status != 0) {
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFile::exists(path("p.iNet")));
        return;
    }
    const CollectionConfig c = CollectionConfig::read(path("p.iNet"));
    QCOMPARE(c.unit, unit);
    QCOMPARE(c.period, value);
    // periodSeconds must turn the stored unit and value back into exactly the seconds given.
    QCOMPARE(QString::number(c.periodSeconds()), seconds);
}

void TestCollectCommand::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no configuration") << QStringList{QStringLiteral("collect")};
    QTest::newRow("missing configuration file") << QStringList{QStringLiteral("collect"), QStringLiteral("--config"), QStringLiteral("/nonexistent/x.iNet")};
    QTest::newRow("cycles and duration") << QStringList{QStringLiteral("collect"), QStringLiteral("--config"), QStringLiteral("CFG"),
                                                        QStringLiteral("--cycles"), QStringLiteral("2"), QStringLiteral("--duration"),
                                                        QStringLiteral("5")};
    QTest::newRow("zero cycles") << QStringList{QStringLiteral("collect"), QStringLiteral("--config"), QStringLiteral("CFG"),
                                                QStringLiteral("--cycles"), QStringLiteral("0")};
    QTest::newRow("table of another extension") << QStringList{QStringLiteral("collect"), QStringLiteral("--config"), QStringLiteral("CFG"),
                                                               QStringLiteral("--table"), QStringLiteral("x.csv")};
    QTest::newRow("broadcast address") << QStringList{QStringLiteral("--address"), QStringLiteral("255"), QStringLiteral("collect"),
                                                      QStringLiteral("--config"), QStringLiteral("CFG")};
    QTest::newRow("make-config without period") << QStringList{QStringLiteral("collect"), QStringLiteral("--make-config"), QStringLiteral("CFG"),
                                                               QStringLiteral("1")};
    QTest::newRow("make-config with another table extension")
        << QStringList{QStringLiteral("collect"), QStringLiteral("--make-config"), QStringLiteral("CFG"), QStringLiteral("--period"),
                       QStringLiteral("10"), QStringLiteral("--table"), QStringLiteral("x.txt"), QStringLiteral("1")};
}

void TestCollectCommand::usageErrors()
{
    QFETCH(QStringList, args);
    CollectionConfig c;
    // A valid configuration whose table is u.dbf. Every refused run must leave that table
    // uncreated, so the arguments are rejected before any table is made.
    c.dbfFile = path("u.dbf");
    c.write(path("u.iNet"));
    // Each CFG in the data row becomes the path of this configuration.
    args.replaceInStrings(QStringLiteral("CFG"), path("u.iNet"));
    const ElvorctlRun r = runElvorctlOnSim(args);
    QCOMPARE(r.status, 2);
    // Errors begin with the program name prefix, and nothing is printed on the output.
    QVERIFY(r.err.startsWith(QStringLiteral("elvorctl: ")));
    QVERIFY(r.out.isEmpty());
    QVERIFY(!QFile::exists(path("u.dbf")));
}

void TestCollectCommand::collectsTheGivenNumberOfCycles()
{
    // Every second (period 0), two cycles: two lines and two rows.
    const ElvorctlRun made = runElvorctlOnSim({QStringLiteral("collect"), QStringLiteral("--make-config"), path("c.iNet"),
                                               QStringLiteral("--period"), QStringLiteral("0"), QStringLiteral("0"),
                                               QStringLiteral("1")});
    QCOMPARE(made.status, 0);
    // --table replaces the configuration's table, so other.dbf is written and c.dbf never appears.
    const ElvorctlRun r = runElvorctlOnSim({QStringLiteral("collect"), QStringLiteral("--config"), path("c.iNet"),
                                            QStringLiteral("--table"), path("other.dbf"), QStringLiteral("--cycles"),
                                            QStringLiteral("2")});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.out.size(), 2);
    // Each line is a day.month.year date, an h:mm:ss time, a tab and ok. The expression is static
    // so it is compiled once.
    static const QRegularExpression line(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d\tok$"));
    for (const QString &l : r.out)
        QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
    QVERIFY(QFile::exists(path("other.dbf")));
    QVERIFY(!QFile::exists(path("c.dbf")));
    // The row count is read back through the table info command, not taken from the collect
    // output.
    const ElvorctlRun info = ElvorctlRun::of({QStringLiteral("table"), QStringLiteral("info"), path("other.dbf")});
    QVERIFY2(info.out.contains(QStringLiteral("rows=2")), qPrintable(info.out.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestCollectCommand)
#include "tst_collectcommand.moc"
