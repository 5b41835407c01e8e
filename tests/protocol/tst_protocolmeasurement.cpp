/*
 * Tests ProtocolMeasurement against an in-memory DatFile plan, kPlan. The tests cover how
 * prepare(circuit, point) chooses inputs, rows, references and tolerances, with fallbacks to other
 * points. They also cover how read fills rows from a MeasurementSource, how values, variables and
 * outputs are written back into the DatFile, and how set values reach calibrators. FakeSource and
 * RecordingSink replace the device and the calibrators with preset values and a write log. Later
 * tests use SimLink's simulated bus and a VirtualCalibrator registered as a transport. Each test
 * constructs on a DatFile, calls prepare, and only then reads, applies calibrators or inserts.
 */
#include "base/Errors.h"
#include "base/Locale.h"
#include "link/CalibratorLink.h"
#include "link/LinkError.h"
#include "protocol/ProtocolDevice.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolMeasurement.h"
#include "sim/VirtualCalibrator.h"
#include "sim/VirtualDevice.h"
#include "support/SimLink.h"
#include "transport/Transport.h"

#include <QHash>
#include <QtTest>

using namespace elvor;

namespace {

// A plan with points of several tables and the fallbacks the measurement relies on.
const QByteArray kPlan =
    "[Tab1]\r\nPocTlak=6\r\nPocTepl=5\r\nPocPrut=5\r\nPocTeplK=3\r\nPocPrutK=2\r\nMereni=2\r\nTol=500\r\nDM1=3\r\nDM2=3\r\n"
    "[Zad1]\r\nt1=180\r\nt2=200\r\npr1=0.9\r\nt101=150\r\nt105=170\r\npr101=1.1\r\ntk101=90,4\r\nQ151=10\r\nQ155=90\r\n"
    "tk201=95\r\nt201=250\r\n"
    "[Sig1]\r\nt1=168.48\r\nt2=175.86\r\npr1=13\r\nt101=157.33\r\npr101=15\r\ntk101=135.1\r\ndph151=5.6\r\ndph153=8\r\n"
    "[KPH1]\r\nP1=23.841\r\nM1=6.25\r\nP101=20\r\nM101=0\r\nP151=3.18\r\nM151=1.25\r\nP155=28\r\nM155=11\r\n"
    "[Tol1]\r\nt1=0.3\r\npr1=0.005\r\nP1=0.05\r\nM1=-0.5\r\nt101=0.2\r\nPk201=0.1\r\n"
    "[Promenne1]\r\nProm1=T1\r\nProm5=P1\r\nProm10=W\r\nProm13=Qm1\r\n";

// Answers reads from the values table and logs every requested name in asked, in order. A name
// missing from values reads as 0.
class FakeSource final : public MeasurementSource {
public:
    QHash<QString, double> values;
    QStringList asked;
    int failAt = -1;   // the read number (from 0) that fails
    double read(const QString &variable) override
    {
        // When the number of reads so far equals failAt, the name is logged first and then
        // LinkError is thrown, so asked also counts the failed read. The default -1 never matches.
        if (int(asked.size()) == failAt) {
            asked << variable;
            throw LinkError(QStringLiteral("silent device"));
        }
        asked << variable;
        return values.value(variable);
    }
};

// Records every calibrator write in order. Only calibrators 1 and 2 exist, and each is switched on
// or off through on.
class RecordingSink final : public CalibratorSink {
public:
    // on[0] is calibrator 1 and on[1] is calibrator 2.
    bool on[2] = {true, true};
    QList<QPair<int, double>> sent;
    bool enabled(int c) const override { return c >= 1 && c <= 2 && on[c - 1]; }
    void setValue(int c, double v) override { sent << qMakePair(c, v); }
};

// Returns the first input whose signal prefix matches, or nullptr so the caller can report which
// prefix was absent.
const MeasurementInput *inputOf(const ProtocolMeasurement &m, const QString &prefix)
{
    for (const MeasurementInput &in : m.inputs())
        if (in.desc.signalPrefix == prefix)
            return &in;
    return nullptr;
}

// Performs the same lookup over the rows, by quantity prefix.
const MeasurementRow *rowOf(const ProtocolMeasurement &m, const QString &prefix)
{
    for (const MeasurementRow &r : m.rows())
        if (r.desc.prefix == prefix)
            return &r;
    return nullptr;
}

// A virtual calibrator on its own port name for one test.
struct CalibratorOnPort {
    QString port;
    std::shared_ptr<sim::VirtualCalibrator> calibrator;
    // Registers a transport factory under the port name. Every transport it creates talks to the
    // same VirtualCalibrator, so the test can inspect what that calibrator received.
    CalibratorOnPort(const QString &name, int number) : port(name), calibrator(std::make_shared<sim::VirtualCalibrator>(number))
    {
        // The lambda captures its own copy of the shared_ptr, keeping the calibrator alive for
        // transports created later.
        auto c = calibrator;
        registerTransport(port, [c] { return std::make_unique<sim::CalibratorTransport>(c); });
    }
    // Unregistering ends the port name's use with the test, which is why each test picks its own
    // port name.
    ~CalibratorOnPort() { unregisterTransport(port); }
};

} // namespace

class TestProtocolMeasurement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before every test function. Resetting the global locale keeps one test's
    // locale from changing another test's number formatting.
    void init() { Locale::current() = Locale(); }

    void inputsFallBackToTheFirstPoint_data();
    void inputsFallBackToTheFirstPoint();
    void referenceAndToleranceFallbacks();
    void captionNamesCircuitAndPoint();
    void waterRowsFollowThePlansTemperatures_data();
    void waterRowsFollowThePlansTemperatures();
    void sumsPointSetsTheCalibrators_data();
    void sumsPointSetsTheCalibrators();
    void calibratorValues_data();
    void calibratorValues();
    void checkFormulaColours_data();
    void checkFormulaColours();
    void failedReadKeepsThePreviousValues();
    void insertWritesUnderTheRowsPoint();
    void variablesAreStoredPerQuantity();
    void outputsSavedTwiceAppendTwoPoints();
    void deviceValuesThroughTheCatalogue();
    void silentDeviceFailsTheReading_data();
    void silentDeviceFailsTheReading();
    void calibratorOnItsLink();
    void calibratorFaultsStopTheMeasurement_data();
    void calibratorFaultsStopTheMeasurement();
};

// from is the point the input's signal and set value were taken from. signal comes from [Sig1] and
// set comes from [Zad1].
void TestProtocolMeasurement::inputsFallBackToTheFirstPoint_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("from");
    QTest::addColumn<double>("signal");
    QTest::addColumn<double>("set");

    // Point 2 has its own t2 signal of 175.86 and set value of 200.
    QTest::newRow("own signal") << 2 << "t" << 2 << 175.86 << 200.0;
    // Point 105 is in pressure table 6 (101..120): without its own signal it uses point 101,
    // and the set value of that same point.
    QTest::newRow("105 uses 101") << 105 << "t" << 101 << 157.33 << 150.0;
    QTest::newRow("105 pressure from 101") << 105 << "pr" << 101 << 15.0 << 1.1;
    // tk101=90,4 is written with a decimal comma and still reads as 90.4.
    QTest::newRow("condensate temperature, comma") << 105 << "tk" << 101 << 135.1 << 90.4;
    // The flow signal dph pairs with the set value Q of the same point: dph151=5.6 and Q151=10.
    QTest::newRow("flow 155 uses 151") << 155 << "dph" << 151 << 5.6 << 10.0;
    // Point 153 has dph153 but no Q153. The set value stays absent rather than coming from 151,
    // because set and signal share one point.
    QTest::newRow("flow 153 has its own signal, no set") << 153 << "dph" << 153 << 8.0 << AbsentValue;
    // Point 172 also reaches back to point 151.
    QTest::newRow("lower range 172 uses 151") << 172 << "dph" << 151 << 5.6 << 10.0;
}

void TestProtocolMeasurement::inputsFallBackToTheFirstPoint()
{
    QFETCH(int, point);
    QFETCH(QString, prefix);
    QFETCH(int, from);
    QFETCH(double, signal);
    QFETCH(double, set);
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    // Circuit 1 selects the kPlan sections whose names end in 1.
    m.prepare(1, point);
    const MeasurementInput *in = inputOf(m, prefix);
    QVERIFY2(in, qPrintable(prefix));
    QCOMPARE(in->point, from);
    QCOMPARE(in->signal, signal);
    QCOMPARE(in->set, set);
}

void TestProtocolMeasurement::referenceAndToleranceFallbacks()
{
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 105);
    // The set temperature of 105 is its own; the power reference falls back to 101.
    QCOMPARE(rowOf(m, "t")->point, 105);
    // 170 comes from t105 in [Zad1]. There is no P105 in [KPH1], so the P row moves to point 101
    // and takes P101=20.
    QCOMPARE(rowOf(m, "t")->reference, 170.0);
    QCOMPARE(rowOf(m, "P")->point, 101);
    QCOMPARE(rowOf(m, "P")->reference, 20.0);
    // Tolerances: own point, then 1, 201, 251.
    QCOMPARE(rowOf(m, "t")->tolerance, 0.3);
    // At point 105 there is no t105 in [Tol1], so t1=0.3 applies even though t101=0.2 exists. At
    // point 101 its own t101=0.2 wins.
    m.prepare(1, 101);
    QCOMPARE(rowOf(m, "t")->tolerance, 0.2);
    // At point 203, P has no P203 and falls back to P1=0.05. Pk has neither Pk203 nor Pk1, so it
    // reaches Pk201=0.1.
    m.prepare(1, 203);
    QCOMPARE(m.family(), TableFamily::Condensate);
    QCOMPARE(rowOf(m, "P")->tolerance, 0.05);
    QCOMPARE(rowOf(m, "Pk")->tolerance, 0.1);
}

void TestProtocolMeasurement::captionNamesCircuitAndPoint()
{
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 151);
    QCOMPARE(m.caption(), QStringLiteral("Protokol - měření : 1. okruh, Měření č.: 151"));
}

void TestProtocolMeasurement::waterRowsFollowThePlansTemperatures_data()
{
    // zad holds [Zad1] keys for point 1 only, and prefixes is the expected row list.
    QTest::addColumn<QByteArray>("zad");
    QTest::addColumn<QString>("prefixes");
    QTest::newRow("supply and return") << QByteArray("tp1=90\r\ntv1=60\r\n") << "tp tv P M Dt";
    QTest::newRow("one temperature") << QByteArray("t1=90\r\n") << "t P M Dt";
}

void TestProtocolMeasurement::waterRowsFollowThePlansTemperatures()
{
    QFETCH(QByteArray, zad);
    QFETCH(QString, prefixes);
    // A minimal plan with one count in [Tab1] and [Zad1] from the row. The rows of point 2 follow
    // which temperature keys point 1 has.
    DatFile dat = DatFile::fromBytes("[Tab1]\r\nPocTepl=3\r\n[Zad1]\r\n" + zad);
    ProtocolMeasurement m(dat, {4});
    m.prepare(1, 2);
    QCOMPARE(m.family(), TableFamily::Water);
    QStringList got;
    for (const MeasurementRow &r : m.rows())
        got << r.desc.prefix;
    QCOMPARE(got.join(QLatin1Char(' ')), prefixes);
}

void TestProtocolMeasurement::sumsPointSetsTheCalibrators_data()
{
    // zad is [Zad1] for point 301. sent lists calibrator:value pairs in send order and is empty
    // when nothing is sent.
    QTest::addColumn<QByteArray>("zad");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("secondOn");
    QTest::addColumn<QString>("sent");
    // Calibrator 1 gets t and calibrator 2 gets tk.
    QTest::newRow("steam: medium and condensate") << QByteArray("t301=200.4\r\ntk301=95.6\r\n") << false << true << "1:200.4 2:95.6";
    QTest::newRow("water: supply and return") << QByteArray("tp301=90\r\ntv301=60\r\n") << false << true << "1:90 2:60";
    // With both t and tp present, calibrator 1 takes t, and calibrator 2 still takes tv.
    QTest::newRow("medium wins over supply") << QByteArray("t301=150\r\ntp301=90\r\ntv301=60\r\n") << false << true << "1:150 2:60";
    // Whole degrees round to the nearest degree: 200.4 to 200 and 95.6 to 96.
    QTest::newRow("whole degrees") << QByteArray("t301=200.4\r\ntk301=95.6\r\n") << true << true << "1:200 2:96";
    QTest::newRow("calibrator 2 not enabled") << QByteArray("tp301=90\r\ntv301=60\r\n") << false << false << "1:90";
    // Values below -299 are withheld, including -299.5, so no calibrator gets anything.
    QTest::newRow("below -299 is not sent") << QByteArray("t301=-300\r\ntp301=-300\r\ntk301=-299.5\r\ntv301=-400\r\n") << false << true << "";
    // Keys of point 302 do not reach point 301.
    QTest::newRow("another series' values") << QByteArray("t302=150\r\n") << false << true << "";
}

void TestProtocolMeasurement::sumsPointSetsTheCalibrators()
{
    QFETCH(QByteArray, zad);
    QFETCH(bool, whole);
    QFETCH(bool, secondOn);
    QFETCH(QString, sent);
    // [Zad2] holds t301=10 for circuit 2, which must never be sent for circuit 1.
    const DatFile dat = DatFile::fromBytes("[Zad1]\r\n" + zad + "[Zad2]\r\nt301=10\r\n");
    RecordingSink sink;
    sink.on[1] = secondOn;
    // applySumsCalibrators reads the plan directly, without a ProtocolMeasurement.
    applySumsCalibrators(dat, 1, 301, whole, sink);
    QStringList got;
    for (const auto &[c, v] : sink.sent)
        got << QStringLiteral("%1:%2").arg(c).arg(v);
    QCOMPARE(got.join(QLatin1Char(' ')), sent);
}

void TestProtocolMeasurement::calibratorValues_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("secondOn");
    QTest::addColumn<QString>("sent");

    // Point 101 has t101=150 and tk101=90.4 in [Zad1]. With whole degrees, 90.4 becomes 90.
    QTest::newRow("temperature to 1, condensate to 2") << 101 << false << true << "1:150 2:90.4";
    QTest::newRow("whole degrees") << 101 << true << true << "1:150 2:90";
    QTest::newRow("calibrator 2 not enabled") << 101 << false << false << "1:150";
    // Point 151 has only Q151 and no temperature, so nothing is sent.
    QTest::newRow("point without set values") << 151 << false << true << "";
}

void TestProtocolMeasurement::calibratorValues()
{
    QFETCH(int, point);
    QFETCH(bool, whole);
    QFETCH(bool, secondOn);
    QFETCH(QString, sent);
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.setWholeTemperatures(whole);
    m.prepare(1, point);
    RecordingSink sink;
    sink.on[1] = secondOn;
    m.applyCalibrators(sink);
    QStringList got;
    for (const auto &[c, v] : sink.sent)
        got << QStringLiteral("%1:%2").arg(c).arg(v);
    QCOMPARE(got.join(QLatin1Char(' ')), sent);
}

void TestProtocolMeasurement::checkFormulaColours_data()
{
    // extra is text placed before kPlan, and reading is the value returned for the row's variable.
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<double>("reading");
    QTest::addColumn<bool>("inside");

    // At point 1, t1 is 180 with tolerance 0.3, so 0.29 off is inside and 0.31 off is outside.
    QTest::newRow("temperature 0.29 off, tolerance 0.3") << QByteArray() << "t" << 180.29 << true;
    QTest::newRow("temperature 0.31 off") << QByteArray() << "t" << 180.31 << false;
    // M1=6.25 with tolerance -0.5 is a percent tolerance whose limit is 0.2 %. 0.012 / 6.25 =
    // 0.192 % is inside, and 0.02 / 6.25 = 0.32 % is outside.
    QTest::newRow("mass, percent tolerance 0.5: limit 0.2 %") << QByteArray() << "M" << 6.262 << true;
    QTest::newRow("mass 0.3 % off") << QByteArray() << "M" << 6.27 << false;
    // Non-positive tolerance: percent of the set value; a set value of 0 makes any difference red.
    QTest::newRow("set 0, reading 0") << QByteArray("[KPH1]\r\nM1=0\r\n") << "M" << 0.0 << true;
    QTest::newRow("set 0, reading 0.001") << QByteArray("[KPH1]\r\nM1=0\r\n") << "M" << 0.001 << false;
}

void TestProtocolMeasurement::checkFormulaColours()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, prefix);
    QFETCH(double, reading);
    QFETCH(bool, inside);
    // A later section of the same name does not override the first: put the change first.
    DatFile dat = DatFile::fromBytes(extra + kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 1);
    FakeSource source;
    // Every variable named in [Promenne1] gets a reading, so each assigned row is filled.
    source.values = {{QStringLiteral("T1"), 180.0}, {QStringLiteral("P1"), 0.9}, {QStringLiteral("W"), 23.841},
                     {QStringLiteral("Qm1"), 6.25}};
    // The tested row's variable is looked up before read and is given the row's reading.
    source.values[rowOf(m, prefix)->variable] = reading;
    m.read(source);
    const MeasurementRow *r = rowOf(m, prefix);
    QVERIFY(r->hasValue);
    QCOMPARE(r->value, reading);
    QCOMPARE(r->inside, inside);
}

void TestProtocolMeasurement::failedReadKeepsThePreviousValues()
{
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 1);
    FakeSource source;
    source.values = {{QStringLiteral("T1"), 180.1}, {QStringLiteral("P1"), 0.9}, {QStringLiteral("W"), 23.8},
                     {QStringLiteral("Qm1"), 6.25}};
    // A first full pass succeeds and fills every row.
    m.read(source);
    source.values[QStringLiteral("T1")] = 999;
    // The third read of the second pass throws. T1 is changed to 999 beforehand, so a partly
    // applied pass would show.
    source.failAt = source.asked.size() + 2;
    QVERIFY_THROWS_EXCEPTION(LinkError, m.read(source));
    // The failed pass leaves the t row at 180.1, not 999.
    QCOMPARE(rowOf(m, "t")->value, 180.1);
    QVERIFY(rowOf(m, "t")->hasValue);
}

void TestProtocolMeasurement::insertWritesUnderTheRowsPoint()
{
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 2);
    FakeSource source;
    source.values = {{QStringLiteral("T1"), 200.125}, {QStringLiteral("P1"), 0.9012}, {QStringLiteral("W"), 23.5},
                     {QStringLiteral("Qm1"), 6.2}};
    m.read(source);
    // insertIntoProtocol writes the read values into [Mer1] under each row's point and returns 4
    // for this plan.
    QCOMPARE(m.insertIntoProtocol(), 4);
    QCOMPARE(dat.number(QStringLiteral("Mer1"), QStringLiteral("t2")), 200.125);
    // The pressure of the table is measured once, at its first point.
    QCOMPARE(dat.number(QStringLiteral("Mer1"), QStringLiteral("pr1")), double(float(0.9012)));
    QVERIFY(!dat.has(QStringLiteral("Mer1"), QStringLiteral("pr2")));
    // A quantity without a variable is neither read nor written.
    QVERIFY(!dat.has(QStringLiteral("Mer1"), QStringLiteral("tk2")));
}

void TestProtocolMeasurement::variablesAreStoredPerQuantity()
{
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 1);
    // Finds the index of the tk row in point 1's row list.
    int tk = -1;
    for (int i = 0; i < m.rows().size(); ++i)
        if (m.rows().at(i).desc.prefix == QLatin1String("tk"))
            tk = i;
    QVERIFY(tk >= 0);
    // setVariable stores the name in [Promenne1] under Prom4, the entry for this quantity.
    m.setVariable(tk, QStringLiteral("T2"));
    QCOMPARE(dat.text(QStringLiteral("Promenne1"), QStringLiteral("Prom4")), QStringLiteral("T2"));
    // The same quantity in another table uses the same variable.
    m.prepare(1, 101);
    // After prepare(1, 101), the tk row takes T2 from the same Prom4 entry.
    QCOMPARE(rowOf(m, "tk")->variable, QStringLiteral("T2"));
    m.setVariable(tk, QString());
    QCOMPARE(dat.text(QStringLiteral("Promenne1"), QStringLiteral("Prom4")), QStringLiteral("???"));
    QVERIFY(!rowOf(m, "tk")->assigned());
}

void TestProtocolMeasurement::outputsSavedTwiceAppendTwoPoints()
{
    // One output, Qm, with one saved point: set 4 and measured 4.01 under Zad1_1 and Mer1_1.
    DatFile dat = DatFile::fromBytes("[PromIout]\r\nPocetIout1=1\r\nNOut1=Qm\r\n[Iout]\r\nZad1_1=4\r\nMer1_1=4.01\r\n");
    ProtocolMeasurement m(dat, {0});
    // outputs() returns at least two entries here, and the second is typed into below.
    QList<MeasurementOutput> typed = m.outputs();
    typed[0].setText = QStringLiteral("12");
    typed[0].measuredText = QStringLiteral("12,02");
    typed[1].setText = QStringLiteral("20");   // no measured value: not saved
    // Only output 1 has both texts, so each save returns {1} and appends one point.
    QCOMPARE(m.saveOutputs(typed), QList<int>{1});
    QCOMPARE(m.saveOutputs(typed), QList<int>{1});
    // One saved point plus two appended makes 3. The measured text is kept as typed, comma
    // included, and point 1 is left as it was.
    QCOMPARE(dat.integer(QStringLiteral("PromIout"), QStringLiteral("PocetIout1"), 0), 3);
    QCOMPARE(dat.text(QStringLiteral("Iout"), QStringLiteral("Mer1_3")), QStringLiteral("12,02"));
    QCOMPARE(dat.text(QStringLiteral("Iout"), QStringLiteral("Zad1_1")), QStringLiteral("4"));
    QVERIFY(!dat.has(QStringLiteral("PromIout"), QStringLiteral("PocetIout2")));
    // saved holds the point number of the latest append.
    QCOMPARE(m.outputs().at(0).saved, 3);
}

void TestProtocolMeasurement::deviceValuesThroughTheCatalogue()
{
    // SimLink provides a simulated bus. One VirtualDevice with a fixed clock is added before the
    // bus is opened.
    SimLink sim;
    sim.bus->addDevice(std::make_shared<sim::VirtualDevice>(0, sim::Profile::Elvor29, QDateTime(QDate(2025, 3, 10), QTime(12, 7))));
    sim.open();
    DeviceMeasurementSource source(sim.commands);
    // names() lists the device's catalogue entries, with the unit in brackets.
    QVERIFY(source.names().contains(QStringLiteral("T1 [°C]")));
    const double t = source.read(QStringLiteral("T1 [°C]"));
    // Only a plausible range is checked, since this test does not fix the simulated value.
    QVERIFY(t > -50 && t < 400);
    // An unknown name fails with InputError, not LinkError.
    QVERIFY_THROWS_EXCEPTION(InputError, source.read(QStringLiteral("Neni [x]")));
}

void TestProtocolMeasurement::silentDeviceFailsTheReading_data()
{
    // fault is a FaultPlan text, applied after the catalogue has been read.
    QTest::addColumn<QString>("fault");
    QTest::newRow("silence") << "silence";
    QTest::newRow("device error") << "device-error:25";
    QTest::newRow("bad checksum") << "bad-fcs";
    QTest::newRow("truncated") << "truncated";
}

void TestProtocolMeasurement::silentDeviceFailsTheReading()
{
    QFETCH(QString, fault);
    SimLink sim;
    sim.bus->addDevice(std::make_shared<sim::VirtualDevice>(0, sim::Profile::Elvor29, QDateTime(QDate(2025, 3, 10), QTime(12, 7))));
    // A 200 ms timeout and one retransmission keep the failing rows short.
    sim.link.portSettings().responseTimeoutMs = 200;
    sim.link.setMaxRetransmission(1);
    sim.open();
    // The variables are set to catalogue names, so each read goes to the device.
    DatFile dat = DatFile::fromBytes(kPlan + "[Promenne1]\r\n");
    dat.setText(QStringLiteral("Promenne1"), QStringLiteral("Prom1"), QStringLiteral("T1 [°C]"));
    dat.setText(QStringLiteral("Promenne1"), QStringLiteral("Prom5"), QStringLiteral("P1 [MPa]"));
    dat.setText(QStringLiteral("Promenne1"), QStringLiteral("Prom10"), QStringLiteral("W [kW]"));
    dat.setText(QStringLiteral("Promenne1"), QStringLiteral("Prom13"), QStringLiteral("Qm1 [t/h]"));
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 1);
    DeviceMeasurementSource source(sim.commands);
    source.names();   // the catalogue is read while the device is well
    sim.bus->setFaults(sim::FaultPlan::parse(fault));
    // Every fault ends the read with LinkError, and no row keeps a value.
    QVERIFY_THROWS_EXCEPTION(LinkError, m.read(source));
    for (const MeasurementRow &r : m.rows())
        QVERIFY(!r.hasValue);
    // Nothing is written to [Mer1] after the failed read.
    QCOMPARE(m.insertIntoProtocol(), 0);
    QVERIFY(dat.keys(QStringLiteral("Mer1")).isEmpty());
    // With the faults removed and the source cleared, the same measurement reads again.
    sim.bus->setFaults({});
    source.clear();
    m.read(source);
    QVERIFY(rowOf(m, "t")->hasValue);
}

void TestProtocolMeasurement::calibratorOnItsLink()
{
    // Calibrator number 1 on port PROTCAL1, opened through a link for calibrator 1.
    CalibratorOnPort port(QStringLiteral("PROTCAL1"), 1);
    CalibratorLink link(1);
    link.open(port.port, CalibratorLink::DefaultSpeedIndex);
    // Only calibrator 1 has a link, so calibrator 2 reports disabled and tk101's 90.4 is not sent.
    LinkCalibratorSink sink(&link, nullptr);
    QVERIFY(sink.enabled(1));
    QVERIFY(!sink.enabled(2));
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 101);
    m.applyCalibrators(sink);
    // What the calibrator was sent, as it stored it: the set value of point 101 with a point.
    QCOMPARE(port.calibrator->commands(), QList<QByteArray>{"A150"});
    QCOMPARE(port.calibrator->value(), 150.0);
}

void TestProtocolMeasurement::calibratorFaultsStopTheMeasurement_data()
{
    // Each row makes the virtual calibrator answer wrongly in one way.
    QTest::addColumn<QString>("faults");
    QTest::newRow("silence") << "silence";
    QTest::newRow("garbled answer") << "garbled";
    QTest::newRow("answer without CR LF") << "missing-crlf";
    // A reply that differs only in letter case also counts as a fault.
    QTest::newRow("OK instead of Ok") << "other-case";
}

void TestProtocolMeasurement::calibratorFaultsStopTheMeasurement()
{
    QFETCH(QString, faults);
    CalibratorOnPort port(QStringLiteral("PROTCAL2"), 1);
    port.calibrator->setFaults(sim::VirtualCalibrator::parseFaults(faults));
    CalibratorLink link(1);
    link.open(port.port, CalibratorLink::DefaultSpeedIndex);
    LinkCalibratorSink sink(&link, nullptr);
    DatFile dat = DatFile::fromBytes(kPlan);
    ProtocolMeasurement m(dat, {2});
    m.prepare(1, 101);
    // The LinkError from the calibrator link reaches the caller of applyCalibrators.
    QVERIFY_THROWS_EXCEPTION(LinkError, m.applyCalibrators(sink));
}

QTEST_GUILESS_MAIN(TestProtocolMeasurement)
#include "tst_protocolmeasurement.moc"
