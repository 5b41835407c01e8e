/*
 * Checks how a .pat description becomes a PatFile. It covers the fixture's values and circuits,
 * defaults for absent keys, the circuit-count and medium rules, floats under either decimal
 * separator, errors for missing or unreadable files, and the rule that a record layout names each
 * key once. fromText parses INI bytes without touching disk. recordOf turns a short row name into
 * the PatRecord to inspect, so one data-driven slot can reach every record kind. init resets the
 * shared Locale before every slot because one slot changes its decimal separator.
 */
#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/Errors.h"
#include "model/PatFile.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;

namespace {

// ELVOR_TEST_DATA is a path prefix given at build time. The .pat and its .dat partner carry
// different stamps, which stampsOfAPairThatDiffer relies on.
const QString kFixture = QStringLiteral(ELVOR_TEST_DATA "/pat/kotelna.pat");
const QString kFixtureDat = QStringLiteral(ELVOR_TEST_DATA "/pat/kotelna.dat");

PatFile fromText(const QByteArray &text)
{
    // Lets a slot build a PatFile from a few inline lines. Sections and keys left out take their
    // layout defaults.
    return PatFile::fromIni(IniFile::fromBytes(text));
}

// The record a test names: "device", "tables", "outputs", or "<kind><circuit>" such as "steam1".
PatRecord recordOf(const PatFile &f, const QString &name)
{
    if (name == QLatin1String("device"))
        return f.device;
    if (name == QLatin1String("tables"))
        return f.liquidTables;
    if (name == QLatin1String("outputs"))
        return f.outputs;
    // Only the last character is the circuit, so names reach circuits 1 to 9. A non-digit makes
    // toInt() return 0, and the range check then returns an empty record, just as it does for a
    // circuit beyond the file's count.
    const int c = name.right(1).toInt();
    if (c < 1 || c > f.circuits.size())
        return {};
    const PatCircuit &k = f.circuits[c - 1];
    // Dropping the digit leaves the kind. An unknown kind also yields a default-built record
    // rather than some other circuit's record.
    const QString kind = name.chopped(1);
    if (kind == QLatin1String("steam")) return k.steam;
    if (kind == QLatin1String("condensate")) return k.condensate;
    if (kind == QLatin1String("water")) return k.water;
    if (kind == QLatin1String("gas")) return k.gas;
    if (kind == QLatin1String("composition")) return k.gasComposition;
    if (kind == QLatin1String("constants")) return k.gasConstants;
    if (kind == QLatin1String("steamElement")) return k.steamElement;
    if (kind == QLatin1String("condensateElement")) return k.condensateElement;
    if (kind == QLatin1String("waterElement")) return k.waterElement;
    if (kind == QLatin1String("gasElement")) return k.gasElement;
    return {};
}

} // namespace

class TestPatFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without this reset, the separator set by floatsTakeEitherSeparator would leak into every
    // later slot.
    void init() { Locale::current() = Locale(); }

    void fixtureValues_data();
    void fixtureValues();
    void fixtureCircuits();
    void stampsOfAPairThatDiffer();
    void circuitListingForScripts();
    void defaultsOfAnEmptyFile_data();
    void defaultsOfAnEmptyFile();
    void circuitCount_data();
    void circuitCount();
    void measurementKinds_data();
    void measurementKinds();
    void floatsTakeEitherSeparator_data();
    void floatsTakeEitherSeparator();
    void missingOrUnreadableFileIsAnError();
    void layoutsNameEachKeyOnce();
};

void TestPatFile::fixtureValues_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    // Row names give the rule each value checks: strings cut to a fixed length, floats with either
    // separator, a bad float keeping its default, names decoded from cp1250, and keys that contain
    // a blank.
    QTest::newRow("serial cut to 10") << "device" << "Aplikace-ZD" << "VC" << QVariant(QStringLiteral("1234567890"));
    QTest::newRow("type cut to 6") << "device" << "Aplikace-ZD" << "TYP" << QVariant(QStringLiteral("311111"));
    QTest::newRow("float with comma") << "device" << "Aplikace-ZD" << "Km" << QVariant(1.5);
    QTest::newRow("float with point") << "device" << "Aplikace-ZD" << "Kh" << QVariant(2.5);
    QTest::newRow("bad float keeps default") << "device" << "Aplikace-ZD" << "Atm" << QVariant(0.1);
    QTest::newRow("bool set off") << "device" << "Aplikace-ZD" << "Komfort" << QVariant(false);
    QTest::newRow("bool default on") << "device" << "Aplikace-ZD" << "EMC" << QVariant(true);
    QTest::newRow("key with a blank") << "device" << "Aplikace-ZD" << "tlak vody"
                                      << QVariant(QStringLiteral("Voda 2.50 MPa"));
    QTest::newRow("steam name in cp1250") << "steam1" << "Aplikace-PI" << "NAZOK"
                                          << QVariant(QStringLiteral("Pára kotelny"));
    QTest::newRow("energy unit follows joule") << "steam1" << "Aplikace-PI" << "GENERGIE" << QVariant(1);
    QTest::newRow("steam float") << "steam1" << "Aplikace-PI" << "hmpr" << QVariant(12.5);
    QTest::newRow("steam default") << "steam1" << "Aplikace-PI" << "tepv" << QVariant(180.0);
    QTest::newRow("flow element") << "steamElement1" << "Aplikace-PSE" << "TypClony" << QVariant(2);
    QTest::newRow("flow element exponent") << "steamElement1" << "Aplikace-PSE" << "MiV" << QVariant(2.5e-05);
    QTest::newRow("energy unit given") << "water2" << "Aplikace-N" << "GENERGIE" << QVariant(0);
    QTest::newRow("water bool") << "water2" << "Aplikace-N" << "Chlad" << QVariant(true);
    // Circuit 1 has its own water record even though its medium is steam. That record keeps its
    // own value instead of circuit 2's.
    QTest::newRow("circuit 1 water untouched") << "water1" << "Aplikace-M" << "Chlad" << QVariant(false);
    QTest::newRow("gas name") << "gas3" << "Aplikace-PLYN3" << "NazevPlynu" << QVariant(QStringLiteral("Zemní plyn"));
    QTest::newRow("gas negative") << "gas3" << "Aplikace-PLYN3" << "teplZ" << QVariant(-40.0);
    QTest::newRow("gas default") << "gas3" << "Aplikace-PLYN3" << "tlakQv" << QVariant(0.101325);
    QTest::newRow("component 21") << "composition3" << "Aplikace-AGA3" << "Xj21" << QVariant(0.25);
    QTest::newRow("component 1") << "composition3" << "Aplikace-AGA3" << "Xj1" << QVariant(0.0);
    QTest::newRow("gas constants") << "constants3" << "Leyden3" << "Leyd" << QVariant(2);
    QTest::newRow("liquid table file") << "tables" << "Tabulky-Voda" << "FileH2o"
                                       << QVariant(QStringLiteral("VODA2_5.H2o"));
    // The unit is cut to five characters, which kg/h1 exactly fills.
    QTest::newRow("output unit cut to 5") << "outputs" << "Aplikace-O" << "IoutU1" << QVariant(QStringLiteral("kg/h1"));
    QTest::newRow("output range") << "outputs" << "Aplikace-O" << "Tmax4" << QVariant(700.0);
    QTest::newRow("output default") << "outputs" << "Aplikace-O" << "Pmax2" << QVariant(1.65);
}

void TestPatFile::fixtureValues()
{
    QFETCH(QString, record);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    const PatRecord r = recordOf(PatFile::read(kFixture), record);
    QCOMPARE(r.section(), section);
    QVERIFY(r.has(key));
    const QVariant v = r.value(key);
    // The type must match as well as the value, so an int read as a double, or a number kept as
    // text, fails here.
    QCOMPARE(v.metaType(), expected.metaType());
    // QCOMPARE on doubles compares fuzzily, so a value parsed from text need not equal the literal
    // bit for bit.
    if (expected.typeId() == QMetaType::Double)
        QCOMPARE(v.toDouble(), expected.toDouble());
    else
        QCOMPARE(v, expected);
}

void TestPatFile::fixtureCircuits()
{
    const PatFile f = PatFile::read(kFixture);
    QCOMPARE(f.circuitCount, 3);
    QCOMPARE(f.circuits.size(), 3);
    QCOMPARE(f.circuits[0].measurement, 1);   // 2 with the indirect method
    QVERIFY(f.circuits[0].indirect());
    // A title is the circuit number, .okruh, and the medium's word in capitals.
    QCOMPARE(f.circuits[0].title(), QStringLiteral("1.okruh - PÁRA"));
    QCOMPARE(f.circuits[1].medium, CircuitMedium::Liquid);
    QCOMPARE(f.circuits[1].title(), QStringLiteral("2.okruh - KAPALINA"));
    QCOMPARE(f.circuits[2].medium, CircuitMedium::Gas);
    QCOMPARE(f.circuits[2].title(), QStringLiteral("3.okruh - PLYN"));
    // Circuit 3's gas record reads the section numbered after its circuit.
    QCOMPARE(f.circuits[2].gas.section(), QStringLiteral("Aplikace-PLYN3"));
}

void TestPatFile::stampsOfAPairThatDiffer()
{
    // The protocol only tells the user; the description is still read whole.
    QCOMPARE(PatFile::readTPat(kFixture), QStringLiteral("20240314103712"));
    // The partner's stamp differs, yet read() of the .pat still succeeds and keeps the .pat's own
    // stamp and circuit count.
    QCOMPARE(PatFile::readTPat(kFixtureDat), QStringLiteral("20240101080000"));
    QCOMPARE(PatFile::read(kFixture).tPat, QStringLiteral("20240314103712"));
    QCOMPARE(PatFile::read(kFixture).circuitCount, 3);
}

void TestPatFile::circuitListingForScripts()
{
    // The listing is a header with the count, then one tab-separated line per circuit in order:
    // number, medium word, measurement and title. With no circuits only the header remains.
    QCOMPARE(PatFile::read(kFixture).circuitListing(),
             (QStringList{"circuits=3", "1\tsteam\t1\t1.okruh - PÁRA", "2\tliquid\t4\t2.okruh - KAPALINA",
                          "3\tgas\t6\t3.okruh - PLYN"}));
    QCOMPARE(fromText("[Aplikace-ZD]\r\nPocOkruhu=0\r\n").circuitListing(), QStringList{"circuits=0"});
}

void TestPatFile::defaultsOfAnEmptyFile_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("serial") << "device" << "VC" << QVariant(QStringLiteral("12345678"));
    // PocOkruhu defaults to 255, which circuitCount treats as absent, so the empty file's count
    // comes from the Dvouokr rule.
    QTest::newRow("circuits absent") << "device" << "PocOkruhu" << QVariant(255);
    QTest::newRow("water pressure text") << "device" << "TlakVodyVZ" << QVariant(QStringLiteral("Voda 1.600 MPa"));
    QTest::newRow("steam decimals") << "steam1" << "dmv" << QVariant(3);
    QTest::newRow("steam reed") << "steam2" << "reed" << QVariant(true);
    QTest::newRow("condensate pulses") << "condensate1" << "sigprut" << QVariant(0);
    QTest::newRow("water flow") << "water2" << "Qvpr" << QVariant(10.0);
    QTest::newRow("gas name") << "gas1" << "NazevPlynu" << QVariant(QStringLiteral("???"));
    QTest::newRow("gas low temperature") << "gas2" << "teplZ" << QVariant(-50.0);
    QTest::newRow("composition") << "composition1" << "RM" << QVariant(38.0);
    QTest::newRow("constants") << "constants2" << "Procenta" << QVariant(100.0);
    QTest::newRow("element viscosity") << "gasElement1" << "MiV" << QVariant(1.034e-05);
    QTest::newRow("element flag") << "waterElement2" << "VypMi" << QVariant(true);
    QTest::newRow("tables") << "tables" << "TlakvodyTB" << QVariant(QStringLiteral("Voda 1.60 MPa"));
    // A string key with no default reads as an empty QString, so its type still matches.
    QTest::newRow("output units empty") << "outputs" << "IoutU4" << QVariant(QString());
    QTest::newRow("output low") << "outputs" << "Tmin3" << QVariant(-10.0);
    QTest::newRow("output min current") << "outputs" << "Iout2min" << QVariant(0.0);
    QTest::newRow("output preset") << "outputs" << "Prednastav" << QVariant(true);
}

void TestPatFile::defaultsOfAnEmptyFile()
{
    QFETCH(QString, record);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    // An empty text has no keys, so every value is a layout default. The count comes out as 2,
    // which is why records up to circuit 2, such as steam2 and gas2, exist.
    const PatFile f = fromText({});
    QCOMPARE(f.circuitCount, 2);
    const PatRecord r = recordOf(f, record);
    QVERIFY2(r.has(key), qPrintable(key));
    QCOMPARE(r.value(key).metaType(), expected.metaType());
    QCOMPARE(r.value(key), expected);
}

void TestPatFile::circuitCount_data()
{
    QTest::addColumn<QByteArray>("zd");
    QTest::addColumn<int>("count");
    // With PocOkruhu absent, Dvouokr off gives 1 circuit and on gives 2, and 255 counts as absent.
    // A given count is held to 0..4, so 9 gives 4 and -3 gives 0.
    QTest::newRow("absent, two-circuit flag off") << QByteArray("Dvouokr=0") << 1;
    QTest::newRow("absent, flag on") << QByteArray("Dvouokr=1") << 2;
    QTest::newRow("255 means absent") << QByteArray("PocOkruhu=255\r\nDvouokr=0") << 1;
    QTest::newRow("four") << QByteArray("PocOkruhu=4\r\nDvouokr=0") << 4;
    QTest::newRow("none") << QByteArray("PocOkruhu=0") << 0;
    QTest::newRow("more than the file can describe") << QByteArray("PocOkruhu=9") << 4;
    QTest::newRow("negative") << QByteArray("PocOkruhu=-3") << 0;
}

void TestPatFile::circuitCount()
{
    QFETCH(QByteArray, zd);
    QFETCH(int, count);
    const PatFile f = fromText("[Aplikace-ZD]\r\n" + zd + "\r\n");
    QCOMPARE(f.circuitCount, count);
    QCOMPARE(f.circuits.size(), count);
    // The circuit list must be exactly as long as the count, numbered from 1 in order.
    for (int i = 0; i < count; ++i)
        QCOMPARE(f.circuits[i].number, i + 1);
}

void TestPatFile::measurementKinds_data()
{
    QTest::addColumn<bool>("indirect");
    QTest::addColumn<int>("circuit");
    QTest::addColumn<int>("mereni");
    QTest::addColumn<int>("measurement");
    QTest::addColumn<CircuitMedium>("medium");
    // Neprima=1 turns Mereni 2 into measurement 1, but only on circuits 1 and 2; every other value
    // is kept. The medium follows the measurement: 0 to 3 is steam, 4 and 5 liquid, 6 gas, and
    // anything else Unknown.
    QTest::newRow("indirect rule, circuit 1") << true << 1 << 2 << 1 << CircuitMedium::Steam;
    QTest::newRow("indirect rule, circuit 2") << true << 2 << 2 << 1 << CircuitMedium::Steam;
    QTest::newRow("indirect rule not for circuit 3") << true << 3 << 2 << 2 << CircuitMedium::Steam;
    QTest::newRow("indirect rule only for 2") << true << 1 << 3 << 3 << CircuitMedium::Steam;
    QTest::newRow("direct") << false << 1 << 2 << 2 << CircuitMedium::Steam;
    QTest::newRow("steam 0") << false << 4 << 0 << 0 << CircuitMedium::Steam;
    QTest::newRow("liquid heat") << false << 2 << 4 << 4 << CircuitMedium::Liquid;
    QTest::newRow("liquid 5") << false << 3 << 5 << 5 << CircuitMedium::Liquid;
    QTest::newRow("gas") << false << 4 << 6 << 6 << CircuitMedium::Gas;
    QTest::newRow("beyond the kinds") << false << 1 << 7 << 7 << CircuitMedium::Unknown;
    QTest::newRow("negative") << false << 2 << -1 << -1 << CircuitMedium::Unknown;
}

void TestPatFile::measurementKinds()
{
    QFETCH(bool, indirect);
    QFETCH(int, circuit);
    QFETCH(int, mereni);
    QFETCH(int, measurement);
    QFETCH(CircuitMedium, medium);
    // PocOkruhu=4 makes circuits 1 to 4 exist, so circuits.at(circuit - 1) is valid for every row.
    const QByteArray text = "[Aplikace-ZD]\r\nPocOkruhu=4\r\nNeprima=" + QByteArray(indirect ? "1" : "0") +
                            "\r\nMereni" + QByteArray::number(circuit) + "=" + QByteArray::number(mereni) + "\r\n";
    const PatCircuit c = fromText(text).circuits.at(circuit - 1);
    QCOMPARE(c.measurement, measurement);
    QCOMPARE(c.medium, medium);
    if (medium == CircuitMedium::Unknown)
        QCOMPARE(c.title(), QString::number(circuit) + QStringLiteral(".okruh"));
}

void TestPatFile::floatsTakeEitherSeparator_data()
{
    QTest::addColumn<QChar>("pcSeparator");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");
    // The file's separator need not match the PC's: comma and point are both read, and surrounding
    // blanks are ignored. Empty text or NAN leaves tlakv at its default of 0.9.
    QTest::newRow("comma file, point PC") << QChar(u'.') << QByteArray("0,95") << 0.95;
    QTest::newRow("point file, comma PC") << QChar(u',') << QByteArray("0.95") << 0.95;
    QTest::newRow("blanks") << QChar(u',') << QByteArray("  -1,25 ") << -1.25;
    QTest::newRow("empty keeps default") << QChar(u',') << QByteArray("") << 0.9;
    QTest::newRow("NAN keeps default") << QChar(u'.') << QByteArray("NAN") << 0.9;
}

void TestPatFile::floatsTakeEitherSeparator()
{
    QFETCH(QChar, pcSeparator);
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    Locale::current().setDecimalSeparator(pcSeparator);
    const PatFile f = fromText("[Aplikace-PI]\r\ntlakv=" + text + "\r\n");
    QCOMPARE(f.circuits.at(0).steam.real(QStringLiteral("tlakv")), expected);
}

void TestPatFile::missingOrUnreadableFileIsAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path that does not exist and a path that is a directory must both raise InputError. read()
    // must name the path in its message, and readTPat() must throw too.
    for (const QString &path : {dir.filePath(QStringLiteral("nic.pat")), dir.path()}) {
        try {
            PatFile::read(path);
            // Reaching this line means read() returned, which counts as a failure for these paths.
            QFAIL("no error");
        } catch (const InputError &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(InputError, PatFile::readTPat(path));
    }
}

void TestPatFile::layoutsNameEachKeyOnce()
{
    // A key listed twice would read one value into two places and hide the second's default.
    for (PatRecordKind kind : {PatRecordKind::Device, PatRecordKind::Steam, PatRecordKind::Condensate,
                               PatRecordKind::Water, PatRecordKind::Gas, PatRecordKind::GasComposition,
                               PatRecordKind::GasConstants, PatRecordKind::FlowElement,
                               PatRecordKind::LiquidTables, PatRecordKind::Outputs}) {
        QSet<QString> seen;
        for (const PatKey &k : patLayout(kind)) {
            // Names are case-folded before comparing, so two names that differ only in case count
            // as the same key.
            QVERIFY2(!seen.contains(k.name.toCaseFolded()), qPrintable(k.name));
            seen.insert(k.name.toCaseFolded());
        }
    }
    // Fixed sizes also catch a key dropped from a layout, which the uniqueness loop alone would
    // miss.
    QCOMPARE(patLayout(PatRecordKind::GasComposition).size(), 4 + 21 + 4);
    QCOMPARE(patLayout(PatRecordKind::Outputs).size(), 1 + 4 * 6 + 2 * 2 + 1);
}

QTEST_GUILESS_MAIN(TestPatFile)
#include "tst_patfile.moc"
