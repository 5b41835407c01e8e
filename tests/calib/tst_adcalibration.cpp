/*
 * Tests the analog-input calibration for a 12-input board (Board829) and an older 6-input board
 * (Board820D). Pure functions are checked with worked numbers: deviation, tolerance, gain and
 * offset formulas, code rounding, Pt100 temperature, reply parsing and the listing text.
 * AdCalibrationLogic is driven over a simulated link for the rest: group flags, parameter-set
 * swap, refusals and a full write of the older board's record. Tests using a device add it at
 * address 0 and open the link before building the logic.
 */
#include "base/Locale.h"
#include "base/Settings.h"
#include "calib/AdCalibration.h"
#include "calib/AdCalibrationLogic.h"
#include "calib/AdDevice.h"
#include "model/Bytes.h"
#include "support/SimLink.h"

#include <QTest>
#include <cmath>

using namespace elvor;

class TestAdCalibration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The edit takes digits, either decimal mark and control keys, including an arrow that types
    // nothing and Ctrl+V. It refuses signs, the exponent letter, blanks and letters, and the
    // keypad modifier does not stop a digit.
    void editTakesKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("digit") << int(Qt::Key_7) << 0 << "7" << true;
        QTest::newRow("comma") << int(Qt::Key_Comma) << 0 << "," << true;
        QTest::newRow("point") << int(Qt::Key_Period) << 0 << "." << true;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << true;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << true;
        QTest::newRow("arrow types nothing") << int(Qt::Key_Left) << 0 << "" << true;
        QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "\x7f" << true;
        QTest::newRow("paste shortcut") << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << true;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << "-" << false;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 0 << "+" << false;
        QTest::newRow("letter e") << int(Qt::Key_E) << 0 << "e" << false;
        QTest::newRow("blank") << int(Qt::Key_Space) << 0 << " " << false;
        QTest::newRow("capital with shift") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << false;
        QTest::newRow("keypad digit") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5" << true;
    }
    void editTakesKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QCOMPARE(AdCalibrationLogic::editTakesKey(key, Qt::KeyboardModifiers(modifiers), text), taken);
    }

    // Inputs form three converters of four. Clicking any input copies the converter's first input
    // flag to all four. Example: input 5 lies in 4..7, input 4 is true, so 5, 6 and 7 become true.
    void groupCheckFollowsTheConvertersFirstInput_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<QList<bool>>("before");
        QTest::addColumn<QList<bool>>("after");
        const QList<bool> mixed{false, true, true, false, true, false, false, true, false, true, true, true};
        QTest::newRow("first converter from its first input")
            << 0 << mixed << QList<bool>{false, false, false, false, true, false, false, true, false, true, true, true};
        QTest::newRow("second converter from input 6")
            << 5 << mixed << QList<bool>{false, true, true, false, true, true, true, true, false, true, true, true};
        QTest::newRow("third converter from its last input")
            << 11 << mixed << QList<bool>{false, true, true, false, true, false, false, true, false, false, false, false};
    }
    void groupCheckFollowsTheConvertersFirstInput()
    {
        QFETCH(int, input);
        QFETCH(QList<bool>, before);
        QFETCH(QList<bool>, after);
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Settings settings;
        // A default AdBoardInfo gives twelve inputs, as the twelve refusals further down also
        // show.
        AdCalibrationLogic logic(s.commands, settings, AdBoardInfo{});
        // Inputs 2 and 6 are thermometers: their flags live in the other parameter set.
        logic.setType(1, 1);
        logic.setType(5, 1);
        // Flags are set after setType, so inputs 1 and 5 store theirs in the thermometer set.
        for (int i = 0; i < 12; ++i)
            logic.setCalibrateFlag(i, before.at(i));
        logic.groupCheck(input);
        QList<bool> got;
        for (int i = 0; i < 12; ++i)
            got << logic.calibrateFlag(i);
        QCOMPARE(got, after);
    }

    // On the older board group checking does nothing: clearing input 0 and clicking it leaves
    // every other flag set.
    void groupCheckLeavesTheOlderBoard()
    {
        SimLink s(sim::Profile::Elvor20);
        s.bus->addDevice(0, sim::Profile::Elvor20);
        s.open();
        Settings settings;
        // probeAdBoard asks the device, and the ELVOR 20 profile answers as Board820D.
        AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
        QCOMPARE(logic.board(), AdBoard::Board820D);
        logic.setCalibrateFlag(0, false);
        logic.groupCheck(0);
        for (int i = 1; i < logic.inputs(); ++i)
            QVERIFY(logic.calibrateFlag(i));
    }

    void deviation_data();
    void deviation();
    void colourFollowsTolerance();
    void olderBoard_data();
    void olderBoard();
    void newerBoard_data();
    void newerBoard();
    void newerBoardRefusesWhatDividesByZero_data();
    void newerBoardRefusesWhatDividesByZero();
    void codeIsTheIntegerPartOfXPlusHalf_data();
    void codeIsTheIntegerPartOfXPlusHalf();
    void thermometerTemperature_data();
    void thermometerTemperature();
    void inputValuesByBoard_data();
    void inputValuesByBoard();
    void averagingWithoutSamples();
    void mediumNames_data();
    void mediumNames();
    void listingUsesAPointWhateverTheLocale();
    void switchingTypeSwapsTheParameterSet();
    void calibrationRefusalLeavesConstants();
    void olderBoardCalibrationWritesTheRecordAtItsLength();
};

// Deviation is a percentage of the etalon: (101 − 100) / 100 · 100 = 1. An etalon below 1e-6 gives
// 1000000, results are capped at ±1000000, and a result as small as 1e-13 snaps to 0.
void TestAdCalibration::deviation_data()
{
    QTest::addColumn<double>("etalon");
    QTest::addColumn<double>("measured");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << 100.0 << 101.0 << 1.0;
    QTest::newRow("negative") << 20.0 << 19.0 << -5.0;
    QTest::newRow("etalon below 1e-6") << 5e-7 << 3.0 << 1000000.0;
    QTest::newRow("etalon zero, measured zero") << 0.0 << 0.0 << 1000000.0;
    QTest::newRow("capped up") << 1e-5 << 1e3 << 1000000.0;
    QTest::newRow("capped down") << 1e-5 << -1e3 << -1000000.0;
    QTest::newRow("tiny becomes zero") << 1e6 << 1e6 + 1e-9 << 0.0;
}

void TestAdCalibration::deviation()
{
    QFETCH(double, etalon);
    QFETCH(double, measured);
    QFETCH(double, expected);
    QCOMPARE(adDeviation(etalon, measured), expected);
}

// The limit is inclusive and compares magnitudes: 0.02 passes at 0.02 and −0.021 fails.
void TestAdCalibration::colourFollowsTolerance()
{
    // An etalon of (nearly) zero is red unless the tolerance reaches 1000000.
    QVERIFY(adOutOfTolerance(adDeviation(0, 4), 0.02));
    QVERIFY(!adOutOfTolerance(adDeviation(0, 4), 1000000));
    QVERIFY(!adOutOfTolerance(0.02, 0.02));
    QVERIFY(adOutOfTolerance(-0.021, 0.02));
    // The 12-input board compares 32-bit floats: 0.1 and its float differ as doubles.
    QCOMPARE(adDeviation829(0.1, double(0.1f)), 0.0);
}

// Gain and offset go through float first, so the data equals what the device holds; ps and pe are
// etalon points, ms and me the measured ones. When measured equals etalon, gain and offset stay.
void TestAdCalibration::olderBoard_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("ps");
    QTest::addColumn<double>("pe");
    QTest::addColumn<double>("ms");
    QTest::addColumn<double>("me");
    QTest::addColumn<float>("newGain");
    QTest::addColumn<float>("newOffset");
    QTest::newRow("thermometer") << double(179.49f) << double(0.0183f) << 100.001 << 179.492 << 100.2 << 179.1
                                 << 180.83447265625f << -0.9312465786933899f;
    QTest::newRow("exact measurement keeps gain") << 30.0 << 0.0 << 4.0 << 20.0 << 4.0 << 20.0 << 30.0f << 0.0f;
}

void TestAdCalibration::olderBoard()
{
    QFETCH(double, gain);
    QFETCH(double, offset);
    QFETCH(double, ps);
    QFETCH(double, pe);
    QFETCH(double, ms);
    QFETCH(double, me);
    QFETCH(float, newGain);
    QFETCH(float, newOffset);
    // calibrate820D takes float constants and double readings and returns float gain and offset.
    const Ad820DResult r = calibrate820D(float(gain), float(offset), ps, pe, ms, me);
    QCOMPARE(r.refusal, AdRefusal::None);
    QCOMPARE(r.gain, newGain);
    QCOMPARE(r.offset, newOffset);
}

// Columns are etalon start and end, stop minimum and maximum, zero and full constants, measured
// start and end, converter gain and reference voltage. Expected are the new zero, full and two
// codes. Gain 2 and gain 1 with reference 2.5 share the new zero and full but not the codes.
void TestAdCalibration::newerBoard_data()
{
    QTest::addColumn<double>("etP");
    QTest::addColumn<double>("etK");
    QTest::addColumn<double>("dmin");
    QTest::addColumn<double>("dmax");
    QTest::addColumn<double>("zero");
    QTest::addColumn<double>("full");
    QTest::addColumn<double>("ms");
    QTest::addColumn<double>("me");
    QTest::addColumn<int>("gain");
    QTest::addColumn<double>("vref");
    QTest::addColumn<double>("newZero");
    QTest::addColumn<double>("newFull");
    QTest::addColumn<qint64>("offsetCode");
    QTest::addColumn<qint64>("gainCode");
    // Gain 2 and 4 work with 2^22 and d = 2, every other gain with 2^23 and d = 1.
    QTest::newRow("ohm, gain 4") << 100.0 << 313.7091 << 60.25584 << 329.640125 << 0.0868608 << 0.2724204 << 100.05
                                 << 313.5 << 4 << 1.2 << 0.08690425094507863 << 0.27223921878783464
                                 << qint64(8938449) << qint64(7181469);
    QTest::newRow("mA, gain 8") << 4.0 << 20.0 << 0.0 << 30.0 << 0.04 << 0.2 << 4.01 << 19.98 << 8 << 1.2
                                << 0.04010006692408717 << 0.19980033345218498 << qint64(8395948) << qint64(2801451);
    QTest::newRow("mA, gain 2") << 4.0 << 20.0 << 0.0 << 30.0 << 0.04 << 0.2 << 4.01 << 19.98 << 2 << 1.2
                                << 0.040100074094538335 << 0.19980036917927083 << qint64(8389526) << qint64(11205800);
    QTest::newRow("mA, gain 1, VREF 2.5") << 4.0 << 20.0 << 0.0 << 30.0 << 0.04 << 0.2 << 4.01 << 19.98 << 1 << 2.5
                                          << 0.040100074094538335 << 0.19980036917927083 << qint64(8389048)
                                          << qint64(46690834);
}

void TestAdCalibration::newerBoard()
{
    Ad829Input in;
    QFETCH(double, etP);
    QFETCH(double, etK);
    QFETCH(double, dmin);
    QFETCH(double, dmax);
    QFETCH(double, zero);
    QFETCH(double, full);
    QFETCH(double, ms);
    QFETCH(double, me);
    QFETCH(int, gain);
    QFETCH(double, vref);
    in = {etP, etK, dmin, dmax, zero, full, ms, me, gain, vref};
    const Ad829Result r = calibrate829(in);
    QCOMPARE(r.refusal, AdRefusal::None);
    QTEST(r.zero, "newZero");
    QTEST(r.full, "newFull");
    QTEST(r.offsetCode, "offsetCode");
    QTEST(r.gainCode, "gainCode");
}

// Each row makes one divisor zero: etK equal to the start etalon 4.0, dmax equal to dmin 0, full
// equal to zero 0.04, converter gain 0, or a span so large the gain code rounds to 0.
void TestAdCalibration::newerBoardRefusesWhatDividesByZero_data()
{
    QTest::addColumn<double>("etK");
    QTest::addColumn<double>("dmax");
    QTest::addColumn<double>("full");
    QTest::addColumn<double>("me");
    QTest::addColumn<int>("gain");
    QTest::addColumn<int>("refusal");
    QTest::newRow("equal etalons") << 4.0 << 30.0 << 0.2 << 19.98 << 4 << int(AdRefusal::EqualEtalons);
    QTest::newRow("equal stops") << 20.0 << 0.0 << 0.2 << 19.98 << 4 << int(AdRefusal::EqualStops);
    QTest::newRow("zero span of constants") << 20.0 << 30.0 << 0.04 << 19.98 << 4 << int(AdRefusal::ZeroScale);
    QTest::newRow("zero converter gain") << 20.0 << 30.0 << 0.2 << 19.98 << 0 << int(AdRefusal::ZeroScale);
    // A huge span makes the gain code round to zero.
    QTest::newRow("zero gain code") << 20.0 << 30.0 << 1e9 << 19.98 << 4 << int(AdRefusal::ZeroGain);
}

void TestAdCalibration::newerBoardRefusesWhatDividesByZero()
{
    QFETCH(double, etK);
    QFETCH(double, dmax);
    QFETCH(double, full);
    QFETCH(double, me);
    QFETCH(int, gain);
    QFETCH(int, refusal);
    // All other values are those of the mA rows above.
    const Ad829Input in{4.0, etK, 0.0, dmax, 0.04, full, 4.01, me, gain, 1.2};
    const Ad829Result r = calibrate829(in);
    QCOMPARE(int(r.refusal), refusal);
    // A refusal returns zero and full unchanged.
    QCOMPARE(r.zero, 0.04);
    QCOMPARE(r.full, full);
    // The message names the input number passed in.
    QVERIFY(adRefusalText(r.refusal, 3).startsWith(QStringLiteral("Vstup 3:")));
}

// The code is x + 0.5 cut toward zero: 2.5 gives 3, 2.49 gives 2, and −2.7 gives −2.2 cut to −2,
// where flooring would give −3.
void TestAdCalibration::codeIsTheIntegerPartOfXPlusHalf_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("code");
    QTest::newRow("rounds up") << 2.5 << qint64(3);
    QTest::newRow("rounds down") << 2.49 << qint64(2);
    QTest::newRow("negative is cut toward zero") << -2.7 << qint64(-2);
}

void TestAdCalibration::codeIsTheIntegerPartOfXPlusHalf()
{
    QFETCH(double, x);
    QTEST(adCode(x), "code");
}

// Resistance in ohms is mapped to a whole-degree temperature.
void TestAdCalibration::thermometerTemperature_data()
{
    QTest::addColumn<double>("ohm");
    QTest::addColumn<int>("celsius");
    QTest::newRow("0 °C") << 100.0 << 0;
    QTest::newRow("100 °C") << 138.5055 << 100;
    QTest::newRow("210 °C") << 179.492 << 210;
    QTest::newRow("600 °C") << 313.7091 << 600;
}

void TestAdCalibration::thermometerTemperature()
{
    QFETCH(double, ohm);
    QTEST(pt100Temperature(ohm), "celsius");
}

// The reply is four bytes before floats 1..N. The 12-input board and the first 6-input row read
// from the start. The 6-input board asked for three reads the last three floats, 8 to 10.
void TestAdCalibration::inputValuesByBoard_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("floats");
    QTest::addColumn<float>("first");
    // Floats 1, 2, 3 ... after the time.
    QTest::newRow("12 inputs from the start") << int(AdBoard::Board829) << 12 << 20 << 1.0f;
    QTest::newRow("6 inputs from the start") << int(AdBoard::Board820D) << 6 << 10 << 1.0f;
    QTest::newRow("3 inputs from the end") << int(AdBoard::Board820D) << 3 << 10 << 8.0f;
}

void TestAdCalibration::inputValuesByBoard()
{
    QFETCH(int, board);
    QFETCH(int, inputs);
    QFETCH(int, floats);
    QFETCH(float, first);
    // Four zero bytes come before the floats.
    QByteArray reply(4, '\0');
    for (int i = 1; i <= floats; ++i)
        appendF32(reply, float(i));
    const QVector<float> v = adInputValues(reply, AdBoard(board), inputs);
    QCOMPARE(v.size(), inputs);
    QCOMPARE(v.first(), first);
    QCOMPARE(v.last(), first + float(inputs - 1));
    // A reply shorter than the inputs is refused, not read past its end.
    QVERIFY_THROWS_EXCEPTION(InputError, adInputValues(reply.left(4 + 4 * (inputs - 1)), AdBoard(board), inputs));
}

// Two inputs, with start and end samples kept apart by the bool argument.
void TestAdCalibration::averagingWithoutSamples()
{
    AdSamples s(2);
    QCOMPARE(s.measured(0, false, true, 4.0), 4.0);   // the etalon itself: deviation 0
    QVERIFY(!s.average(0, false));
    // Input 1 gets 5 and 7, averaging 6; measured then yields 7, the latest sample, not the
    // average.
    s.add(false, {3.0f, 5.0f});
    s.add(false, {5.0f, 7.0f});
    QCOMPARE(*s.average(1, false), 6.0);
    QCOMPARE(s.measured(1, false, false, 0), 7.0);
    // Only the false set was filled, so the true set has no average.
    QVERIFY(!s.average(1, true));
    s.clear(false);
    QCOMPARE(s.count(false), 0);
}

void TestAdCalibration::mediumNames_data()
{
    QTest::addColumn<int>("medium");
    QTest::addColumn<QString>("name");
    QTest::newRow("water") << 0 << QStringLiteral("Voda");
    QTest::newRow("condensate") << 6 << QStringLiteral("Kondenzát");
    // The settings have a section for medium 7, so it is named, not "??".
    QTest::newRow("steam condensate") << 7 << QStringLiteral("ParaKondenzat");
    QTest::newRow("unknown") << 8 << QStringLiteral("??");
}

void TestAdCalibration::mediumNames()
{
    QFETCH(int, medium);
    QTEST(adMediumName(medium), "name");
}

// The listing must print points although the locale uses a comma.
void TestAdCalibration::listingUsesAPointWhateverTheLocale()
{
    Locale::current().setDecimalSeparator(u',');
    std::array<AdListingInput, 12> in{};
    for (auto &i : in)
        i = {0.0868608, 0.2724204, 60.25584, 100, 313.7091, 329.640125};
    // One converter gain per converter; each block takes ten lines, so three blocks give 30.
    const QStringList lines = adCalibrationListing({4, 2, 8}, in);
    // The locale is restored before any check, so a failing QCOMPARE cannot leave the comma set.
    Locale::current() = Locale();
    QCOMPARE(lines.at(0), QString(80, u'~'));
    QCOMPARE(lines.at(1), QStringLiteral("1. prevodnik"));
    QCOMPARE(lines.at(3), QStringLiteral("AD_KALIBRACE(4, [1, 1, 1, 1], ["));
    // Columns are padded to fixed widths with set decimals, e.g. 60.25584 prints as 60.255840.
    QCOMPARE(lines.at(4), QStringLiteral("[ 0.0868608,  0.2724204,  60.255840,   100.0000,   313.7091, 329.640125],"));
    QCOMPARE(lines.at(8), QStringLiteral("])"));
    QVERIFY(lines.contains(QStringLiteral("AD_KALIBRACE(8, [1, 1, 1, 1], [")));
    QCOMPARE(lines.size(), 3 * 10);
}

// AD8291 holds the values for type 1. Switching input 4 to type 1 swaps in its etalon 101.5, stop
// and flag, and the unit becomes ohm.
void TestAdCalibration::switchingTypeSwapsTheParameterSet()
{
    SimLink s;
    Settings settings;
    settings.AD8291.EtalonPocatek[4] = 101.5;
    settings.AD8291.Kalibrovat[4] = false;
    AdCalibrationLogic logic(s.commands, settings, AdBoardInfo{});
    QCOMPARE(logic.etalon(4), 4.0);
    QCOMPARE(logic.stopMax(4), 30.0);
    QVERIFY(logic.calibrateFlag(4));
    logic.setType(4, 1);
    QCOMPARE(logic.unit(4), QStringLiteral("ohm"));
    QCOMPARE(logic.etalon(4), 101.5);
    QCOMPARE(logic.stopMin(4), 60.25584);
    QVERIFY(!logic.calibrateFlag(4));
    // Inputs 3, 4, 7, 8, 11, 12 have no type choice.
    logic.setType(2, 1);
    QCOMPARE(logic.type(2), 0);
    // storeSettings writes the chosen type back into AD829.
    logic.storeSettings();
    QCOMPARE(settings.AD829.TypVstupu[4], 1);
}

void TestAdCalibration::calibrationRefusalLeavesConstants()
{
    // Only the start point sampled: every input reports that the end is missing.
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    Settings settings;
    AdCalibrationLogic logic(s.commands, settings, AdBoardInfo{});
    // A single sample covers only the start point.
    logic.sample();
    const double zero = logic.zero(0);
    const QStringList refusals = logic.calibrate();
    QCOMPARE(refusals.size(), 12);
    // Refused inputs keep their old constants.
    QCOMPARE(logic.zero(0), zero);
}

void TestAdCalibration::olderBoardCalibrationWritesTheRecordAtItsLength()
{
    // The 6-input board of the virtual ELVOR 20 is driven by its virtual calibrators.
    SimLink s(sim::Profile::Elvor20);
    s.bus->addDevice(0, sim::Profile::Elvor20);
    s.open();
    sim::VirtualDevice &d = s.device();
    // The calibration record at store position 0, 0 is 124 bytes before and after.
    const QByteArray before = d.store().bytes(0, 0);
    QCOMPARE(before.size(), 124);
    Settings settings;
    AdCalibrationLogic logic(s.commands, settings, probeAdBoard(s.commands));
    QCOMPARE(logic.board(), AdBoard::Board820D);
    QCOMPARE(logic.mediumName(), QStringLiteral("Voda"));
    // Only input 0 is calibrated, so the other inputs' bytes must stay.
    for (int i = 0; i < 6; ++i)
        logic.setCalibrateFlag(i, i == 0);
    logic.setEndPoint(false);   // the older board's window opens at the end point
    // The virtual calibrator feeds the etalon itself, so the measured value shows the device's own
    // error.
    d.analog().setSource(0, logic.etalon(0));
    logic.sample();
    logic.setEndPoint(true);
    d.analog().setSource(0, logic.etalon(0));
    logic.sample();
    const QStringList refusals = logic.calibrate();
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u'\n')));
    const QByteArray after = d.store().bytes(0, 0);
    QCOMPARE(after.size(), 124);
    // Only input 1's offset and gain changed.
    QCOMPARE(after.mid(0, 16), before.mid(0, 16));
    QVERIFY(after.mid(16, 8) != before.mid(16, 8));
    QCOMPARE(after.mid(24), before.mid(24));
    // The device now measures the etalons closer than before.
    logic.setEndPoint(false);
    d.analog().setSource(0, logic.etalon(0));
    logic.sample();
    // After the constants are written, the start point reads within 0.05 of its etalon.
    QVERIFY(std::abs(logic.deviation(0)) < 0.05);
}

QTEST_GUILESS_MAIN(TestAdCalibration)
#include "tst_adcalibration.moc"
