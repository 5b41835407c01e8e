/*
 * Tests CollectionConfig. It covers the period limits for each unit and their length in seconds,
 * and reading .iNet INI files in code page 1250 with out-of-range values brought into range. It
 * also checks the defaults when no file exists, writing that replaces only the item list, and the
 * extension withConfigExtension puts on a chosen path.
 */
#include "base/CodePage.h"
#include "base/Folders.h"
#include "base/IniFile.h"
#include "collect/CollectionConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

class TestCollectionConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periodLimitsAndSeconds_data();
    void periodLimitsAndSeconds();
    void fileValuesAreKeptInRange_data();
    void fileValuesAreKeptInRange();
    void missingFileGivesTheDefaults();
    void writeReplacesTheItemListAndKeepsOtherKeys();
    void configExtension_data();
    void configExtension();

private:
    // Writes raw bytes so each row controls the encoding and the CRLF line ends. qFatal stops the
    // run if the file cannot be written.
    static QString write(const QTemporaryDir &dir, const QByteArray &text)
    {
        const QString path = dir.filePath(QStringLiteral("c.iNet"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

void TestCollectionConfig::periodLimitsAndSeconds_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<int>("seconds");
    // Unit 0 has limits 0 to 0, so any value becomes 0 and gives 0 seconds, which means a cycle
    // every second.
    QTest::newRow("off: a cycle every second") << 0 << 0 << 0 << 10 << 0 << 0;
    QTest::newRow("sec 1") << 1 << 1 << 59 << 1 << 1 << 1;
    QTest::newRow("sec 59") << 1 << 1 << 59 << 59 << 59 << 59;
    // Values beyond the limit move to it: 60 seconds becomes 59, and 0 becomes the minimum 1.
    QTest::newRow("sec 60 moves to 59") << 1 << 1 << 59 << 60 << 59 << 59;
    QTest::newRow("sec 0 moves to 1") << 1 << 1 << 59 << 0 << 1 << 1;
    // Minutes multiply by 60, so 59 gives 3540 s. Hours are capped at 23, so 23 * 3600 = 82800 s.
    QTest::newRow("min 59") << 2 << 1 << 59 << 59 << 59 << 59 * 60;
    QTest::newRow("min 5") << 2 << 1 << 59 << 5 << 5 << 300;
    QTest::newRow("hod 23") << 3 << 1 << 23 << 23 << 23 << 23 * 3600;
    QTest::newRow("hod 59 moves to 23") << 3 << 1 << 23 << 59 << 23 << 23 * 3600;
    QTest::newRow("hod 1") << 3 << 1 << 23 << 1 << 1 << 3600;
}

void TestCollectionConfig::periodLimitsAndSeconds()
{
    QFETCH(int, unit);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, clamped);
    QFETCH(int, seconds);
    QCOMPARE(periodLimits(unit).minimum, minimum);
    QCOMPARE(periodLimits(unit).maximum, maximum);
    QCOMPARE(clampPeriod(unit, value), clamped);
    QCOMPARE(periodSeconds(unit, clamped), seconds);
}

void TestCollectionConfig::fileValuesAreKeptInRange_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("items");
    // Perioda holds the period, JednPer the unit and Polozek the item count, with items P_1 to P_n
    // under [Polozky]. Unit 2 with period 5 gives 300 s.
    QTest::newRow("as written") << QByteArray("[ParSberuDat]\r\nDbfFile=x.dbf\r\nPerioda=5\r\nJednPer=2\r\nPolozek=2\r\n"
                                              "[Polozky]\r\nP_1=T1 [°C]\r\nP_2=Q1\r\n")
                                << 2 << 5 << 300 << QStringList{QStringLiteral("T1 [°C]"), QStringLiteral("Q1")};
    // An unknown JednPer of 7 is read as unit 1, seconds, and keeps period 30.
    QTest::newRow("unknown unit counts as seconds") << QByteArray("[ParSberuDat]\r\nPerioda=30\r\nJednPer=7\r\n") << 1 << 30 << 30
                                                    << QStringList{};
    QTest::newRow("hours beyond 23") << QByteArray("[ParSberuDat]\r\nPerioda=48\r\nJednPer=3\r\n") << 3 << 23 << 23 * 3600
                                     << QStringList{};
    QTest::newRow("negative period") << QByteArray("[ParSberuDat]\r\nPerioda=-5\r\nJednPer=1\r\n") << 1 << 1 << 1 << QStringList{};
    // A count of 2 with only P_1 present gives two items, the second empty. A negative count gives
    // none.
    QTest::newRow("count beyond the keys gives empty names")
        << QByteArray("[ParSberuDat]\r\nPolozek=2\r\n[Polozky]\r\nP_1=A\r\n") << 1 << 10 << 10
        << QStringList{QStringLiteral("A"), QString()};
    QTest::newRow("negative count") << QByteArray("[ParSberuDat]\r\nPolozek=-3\r\n[Polozky]\r\nP_1=A\r\n") << 1 << 10 << 10
                                    << QStringList{};
    // A 70-character name is cut to its first 60.
    QTest::newRow("names cut to 60") << QByteArray("[ParSberuDat]\r\nPolozek=1\r\n[Polozky]\r\nP_1=") + QByteArray(70, 'x') + "\r\n"
                                     << 1 << 10 << 10 << QStringList{QString(60, u'x')};
}

void TestCollectionConfig::fileValuesAreKeptInRange()
{
    QFETCH(QByteArray, text);
    QFETCH(int, unit);
    QFETCH(int, period);
    QFETCH(int, seconds);
    QFETCH(QStringList, items);
    QTemporaryDir dir;
    // The file is in the code page of Windows installations.
    const CollectionConfig r = CollectionConfig::read(write(dir, encodeCodePage(QString::fromUtf8(text), 1250)));
    QCOMPARE(r.unit, unit);
    QCOMPARE(r.period, period);
    QCOMPARE(r.periodSeconds(), seconds);
    QCOMPARE(r.items, items);
}

void TestCollectionConfig::missingFileGivesTheDefaults()
{
    QTemporaryDir dir;
    // Points the folder roots at the temporary folder so the default table path is predictable;
    // they are reset at the end.
    setFolderRoots(dir.path(), dir.path());
    const CollectionConfig c = CollectionConfig::read(dir.filePath(QStringLiteral("none.iNet")));
    QCOMPARE(c.dbfFile, DocumentsFolder() + QStringLiteral("default.dbf"));
    QCOMPARE(c.period, 10);
    QCOMPARE(c.unit, 1);
    QCOMPARE(c.periodSeconds(), 10);
    QVERIFY(c.items.isEmpty());
    setFolderRoots(QString(), QString());
}

void TestCollectionConfig::writeReplacesTheItemListAndKeepsOtherKeys()
{
    QTemporaryDir dir;
    const QString path = write(dir, "[ParSberuDat]\r\nPolozek=3\r\nVlastni=ano\r\n[Polozky]\r\nP_1=A\r\nP_2=B\r\nP_3=C\r\n"
                                     "[Jine]\r\nK=1\r\n");
    CollectionConfig c;
    c.dbfFile = QStringLiteral("D:/data/sber.dbf");
    c.period = 2;
    c.unit = 3;
    c.items = {QStringLiteral("Tprov [s]")};
    // Writes over a file that already has three items, another key in the same section and a
    // further section.
    c.write(path);
    const IniFile ini(path);
    // Only P_1 is left: the old P_2 and P_3 are gone, while Vlastni and the [Jine] section stay.
    QCOMPARE(ini.keys(QStringLiteral("Polozky")), QStringList{QStringLiteral("P_1")});
    QCOMPARE(ini.readString(QStringLiteral("ParSberuDat"), QStringLiteral("Vlastni")), QStringLiteral("ano"));
    QCOMPARE(ini.readString(QStringLiteral("Jine"), QStringLiteral("K")), QStringLiteral("1"));
    const CollectionConfig r = CollectionConfig::read(path);
    QCOMPARE(r.dbfFile, c.dbfFile);
    QCOMPARE(r.period, 2);
    QCOMPARE(r.unit, 3);
    QCOMPARE(r.items, c.items);
}

void TestCollectionConfig::configExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    // Any extension or none becomes .iNet in its exact letter case. Only the part after the last
    // dot is replaced, so "a.b.ini" keeps "a.b".
    QTest::newRow("other extension") << "/d/sber.txt" << "/d/sber.iNet";
    QTest::newRow("none") << "/d/sber" << "/d/sber.iNet";
    QTest::newRow("letter case") << "/d/sber.INET" << "/d/sber.iNet";
    QTest::newRow("dots in the name") << "/d/a.b.ini" << "/d/a.b.iNet";
}

void TestCollectionConfig::configExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(withConfigExtension(chosen), expected);
}

QTEST_GUILESS_MAIN(TestCollectionConfig)
#include "tst_collectionconfig.moc"
