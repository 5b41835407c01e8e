/*
 * Checks OutputSettings, which turns a dialog's choices for a current or pulse output into device
 * records and reads them back. The pure cases call the static applied(), choiceOf() and
 * recommendation() on records built in memory. The device cases build a SimLink with one simulated
 * device and read a record through an OutputSettings bound to its commands. They then write a
 * changed choice and decode the bytes the simulated store holds afterwards. init() resets
 * Locale::current() before each test, because recommendation() formats with its decimal separator;
 * a refused range surfaces as InputError and an absent or mismatched output as DeviceError.
 */
#include "config/OutputSettings.h"

#include "base/Locale.h"
#include "link/LinkError.h"
#include "model/Bytes.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;
using elvor::sim::Profile;

// Registering both enums lets them be used as QFETCH columns in the data-driven tests below.
Q_DECLARE_METATYPE(elvor::RecordForm)
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Builds an output record of the given form with only its two calibration points set, so the range
// tests can check that applied() leaves them alone.
CurrentOutputRecord calibrated(float p4, float p20, RecordForm form = RecordForm::Newer)
{
    CurrentOutputRecord r(form);
    r.setP4mA(p4);
    r.setP20mA(p20);
    return r;
}

// Pairs a simulated link with the device it serves; sim must stay declared before device, since
// device is bound from sim.bus while the object is being constructed.
struct OutputDevice {
    SimLink sim;
    sim::VirtualDevice &device;

    // The device is added at address 0, and the link is opened before any test issues commands.
    explicit OutputDevice(Profile profile) : sim(profile), device(sim.bus->addDevice(0, profile)) { sim.open(); }
    // Returns the raw bytes the simulated store holds for one record, so a test can decode what a
    // write actually left on the device.
    QByteArray bytes(quint8 code, quint32 subcode) { return device.store().find(code, subcode)->bytes; }
};

} // namespace

class TestOutputSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Restores the default locale before every test function, so the separator set in
    // recommendationForTheIncrement does not reach later rows or tests.
    void init() { Locale::current() = Locale(); }
    void slopeOfTheRange_data();
    void slopeOfTheRange();
    void pulseRecordFromTheChoice_data();
    void pulseRecordFromTheChoice();
    void recommendationForTheIncrement_data();
    void recommendationForTheIncrement();
    void recordsAreReadAndWrittenWhereTheyAre_data();
    void recordsAreReadAndWrittenWhereTheyAre();
    void refusedRangeWritesNothing();
};

void TestOutputSettings::slopeOfTheRange_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<double>("tangent");   // NaN: "Zakazany rozsah!"
    // NaN marks the rows where applied() must throw instead of returning a record.
    const double refused = qQNaN();
    // The expected 0.008 equals (0.9 − 0.1) / (100 − 0), the gap between the calibration points
    // set by calibrated() over the range width. The range -50 to 50 has the same width and so the
    // same slope, and inverse only flips the sign.
    QTest::newRow("0 to 100") << 0.0 << 100.0 << false << 0.008;
    QTest::newRow("0 to 100 inverse") << 0.0 << 100.0 << true << -0.008;
    QTest::newRow("-50 to 50") << -50.0 << 50.0 << false << 0.008;
    // A range of zero width, or one with Min above Max, is refused whatever the direction.
    QTest::newRow("empty") << 20.0 << 20.0 << false << refused;
    QTest::newRow("upside down") << 30.0 << 20.0 << true << refused;
    // The record holds Max in single precision, where it equals Min.
    QTest::newRow("apart only in double") << 100.0 << 100.000001 << false << refused;
}

void TestOutputSettings::slopeOfTheRange()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(bool, inverse);
    QFETCH(double, tangent);
    // Both record layouts must give the same result, so every row runs once per form.
    for (RecordForm form : {RecordForm::Newer, RecordForm::Older}) {
        const CurrentOutputRecord before = calibrated(0.1f, 0.9f, form);
        try {
            // The braced choice is variable, min, max, inverse, matching the checks of variable(),
            // min() and max() below.
            const CurrentOutputRecord r = OutputSettings::applied(before, {5, min, max, inverse});
            // Reaching this line on a refused row fails the test, since applied() should have
            // thrown.
            QVERIFY(!qIsNaN(tangent));
            // The tolerance of 1e-7 allows for the tangent being kept as a float and compared with
            // a double.
            QVERIFY2(qAbs(r.tangent() - tangent) < 1e-7, qPrintable(QString::number(r.tangent())));
            QCOMPARE(r.variable(), quint8(5));
            QCOMPARE(r.min(), float(min));
            QCOMPARE(r.max(), float(max));
            // The calibration and the converter's value are not the dialog's.
            QCOMPARE(r.p4mA(), 0.1f);
            QCOMPARE(r.p20mA(), 0.9f);
        } catch (const InputError &e) {
            // An InputError on a row with a real slope fails here and shows its message.
            QVERIFY2(qIsNaN(tangent), qPrintable(e.message()));
            QCOMPARE(e.message(), QStringLiteral("Zakazany rozsah!"));
        }
    }
}

void TestOutputSettings::pulseRecordFromTheChoice_data()
{
    QTest::addColumn<RecordForm>("form");
    QTest::addColumn<quint32>("timeUnit");
    QTest::addColumn<double>("width");
    QTest::addColumn<quint32>("pulseWidth");
    QTest::addColumn<QList<bool>>("ticked");
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QByteArray>("modeBytes");   // newer: byte 17; older: bytes 13 and 14
    // 0.5 s at a time unit of 1000 gives a pulse width of 500. The ticked boxes 1, 3 and 4 become
    // bits 0, 2 and 3, so the mask is 0x0D, and nothing of the earlier mask 0xFFFF0000 survives.
    QTest::newRow("newer 0.5 s of 1000") << RecordForm::Newer << 1000u << 0.5 << 500u << QList<bool>{true, false, true, true}
                                         << 0x0Du << 1 << false << QByteArray::fromHex("01");
    // 0.15 × 10 = 1.5 is rounded up to 2; with no boxes ticked the mask is 0.
    QTest::newRow("newer rounds 0.15 s of 10 up") << RecordForm::Newer << 10u << 0.15 << 2u << QList<bool>{}
                                                  << 0u << 2 << true << QByteArray::fromHex("06");
    // 0.25 × 100 = 25 exactly; ticking only the second box gives the mask 0x02.
    QTest::newRow("older 0.25 s of 100") << RecordForm::Older << 100u << 0.25 << 25u << QList<bool>{false, true}
                                         << 0x02u << 2 << true << QByteArray::fromHex("0201");
    // With mode 0 the width (0.9 × 1000 = 900) and the mask from the one ticked box are still
    // written, and both mode bytes are zero.
    QTest::newRow("older off keeps values") << RecordForm::Older << 1000u << 0.9 << 900u << QList<bool>{true}
                                            << 0x01u << 0 << false << QByteArray::fromHex("0000");
}

void TestOutputSettings::pulseRecordFromTheChoice()
{
    QFETCH(RecordForm, form);
    QFETCH(quint32, timeUnit);
    QFETCH(double, width);
    QFETCH(quint32, pulseWidth);
    QFETCH(QList<bool>, ticked);
    QFETCH(quint32, mask);
    QFETCH(int, mode);
    QFETCH(bool, opening);
    QFETCH(QByteArray, modeBytes);
    PulseOutputRecord before(form);
    before.setTimeUnit(timeUnit);
    // A mask with only the upper bits set shows that applied() replaces the whole mask instead of
    // merging the ticked bits into it.
    before.setErrWordBitMask(0xFFFF0000u);
    PulseOutputChoice c;
    // sum and increment are the same for every row and must come back as index() and increment().
    c.sum = 3;
    c.increment = 0.25;
    c.widthSeconds = width;
    c.mode = mode;
    c.opening = opening;
    c.ticked = ticked;
    const PulseOutputRecord r = OutputSettings::applied(before, c);
    QCOMPARE(r.pulseWidth(), pulseWidth);
    QCOMPARE(r.timeUnit(), timeUnit);
    QCOMPARE(r.errWordBitMask(), mask);
    QCOMPARE(r.index(), quint8(3));
    QCOMPARE(r.increment(), 0.25f);
    const QByteArray bytes = r.encode();
    // Only the mode bytes are compared, at the offsets each layout uses.
    QCOMPARE(form == RecordForm::Newer ? bytes.mid(17, 1) : bytes.mid(13, 2), modeBytes);
    // Read back, the dialog shows what it wrote.
    const PulseOutputChoice shown = OutputSettings::choiceOf(r, int(ticked.size()));
    // choiceOf is given the number of boxes, so it rebuilds exactly that many ticks from the mask
    // and the round trip can be compared list to list.
    QCOMPARE(shown.ticked, ticked);
    QCOMPARE(shown.mode, mode);
    QCOMPARE(shown.opening, opening);
}

void TestOutputSettings::recommendationForTheIncrement_data()
{
    QTest::addColumn<double>("increment");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    // Each expected text scales the increment by 3000 for the usable value and by 3600 for the
    // maximum: 0.01 gives 30 and 36, and 0.25 gives 750 and 900.
    QTest::newRow("0.01") << 0.01 << QChar(u'.')
                          << QStringLiteral("Nastavení je použitelné pro průtok/výkon 30 xx/hod   (max. 36 xx/hod).");
    QTest::newRow("0.25 comma") << 0.25 << QChar(u',')
                                << QStringLiteral("Nastavení je použitelné pro průtok/výkon 750 xx/hod   (max. 900 xx/hod).");
    // Small results keep their fractional digits and use the locale's separator, so 0.0001 gives
    // 0,3 and 0,36.
    QTest::newRow("0.0001 comma") << 0.0001 << QChar(u',')
                                  << QStringLiteral("Nastavení je použitelné pro průtok/výkon 0,3 xx/hod   (max. 0,36 xx/hod).");
}

void TestOutputSettings::recommendationForTheIncrement()
{
    QFETCH(double, increment);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    // This change to the shared locale is undone by init() before the next test.
    Locale::current().setDecimalSeparator(separator);
    QCOMPARE(OutputSettings::recommendation(increment), text);
}

void TestOutputSettings::recordsAreReadAndWrittenWhereTheyAre_data()
{
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("position");
    QTest::addColumn<quint32>("subcode");   // 0xFFFFFFFF: the read fails
    QTest::addColumn<RecordForm>("form");
    // Rows with this subcode expect the read to throw DeviceError instead of returning content.
    const quint32 fails = 0xFFFFFFFFu;
    // On the newer profile the output position goes into the top byte of the subcode as position +
    // 8: 0 gives 0x08000000, 1 gives 0x09000000 and 3 gives 0x0B000000.
    QTest::newRow("29 current 1") << Profile::Elvor29 << true << 0 << 0x08000000u << RecordForm::Newer;
    QTest::newRow("29 current 2") << Profile::Elvor29 << true << 1 << 0x09000000u << RecordForm::Newer;
    // Position 2 on this profile holds a pulse output, so reading it as a current output fails.
    QTest::newRow("29 current 3 is a pulse output") << Profile::Elvor29 << true << 2 << fails << RecordForm::Newer;
    QTest::newRow("29 pulse 4") << Profile::Elvor29 << false << 3 << 0x0B000000u << RecordForm::Newer;
    // The older profile has one output of each kind at subcode 0; position 1 is absent for both
    // kinds.
    QTest::newRow("20 current 1 older") << Profile::Elvor20 << true << 0 << 0u << RecordForm::Older;
    QTest::newRow("20 pulse 1 older") << Profile::Elvor20 << false << 0 << 0u << RecordForm::Older;
    QTest::newRow("20 current 2 missing") << Profile::Elvor20 << true << 1 << fails << RecordForm::Older;
    QTest::newRow("20 pulse 2 missing") << Profile::Elvor20 << false << 1 << fails << RecordForm::Older;
}

void TestOutputSettings::recordsAreReadAndWrittenWhereTheyAre()
{
    QFETCH(Profile, profile);
    QFETCH(bool, current);
    QFETCH(int, position);
    QFETCH(quint32, subcode);
    QFETCH(RecordForm, form);
    // Each row gets its own simulated device, so a write in one row cannot be seen by another.
    OutputDevice d(profile);
    OutputSettings logic(d.sim.commands);
    if (subcode == 0xFFFFFFFFu) {
        // Both arms are cast to void so the conditional has a single type whichever read it takes.
        QVERIFY_THROWS_EXCEPTION(DeviceError, current ? (void)logic.readCurrent(position) : (void)logic.readPulse(position));
        return;
    }
    if (current) {
        const CurrentOutputContent c = logic.readCurrent(position);
        QCOMPARE(c.source.form, form);
        QCOMPARE(c.source.subcode(), subcode);
        // A readable current output must come with a non-empty list of variables for the dialog to
        // offer.
        QVERIFY(!c.variables.isEmpty());
        const CurrentOutputChoice read = OutputSettings::choiceOf(c.record);
        // Flipping the inverse flag read from the device makes the write visible through the sign
        // of the stored tangent.
        logic.write(c, {1, -10.0, 90.0, !read.inverse});
        // The bytes are decoded again from the simulated store rather than taken from the content
        // object. This shows the record reached the device at the subcode it was read from.
        const CurrentOutputRecord stored = CurrentOutputRecord::decode(d.bytes(XIOut, subcode), form);
        QCOMPARE(stored.min(), -10.0f);
        QCOMPARE(stored.variable(), quint8(1));
        QCOMPARE(stored.tangent() < 0, !read.inverse);
    } else {
        const PulseOutputContent c = logic.readPulse(position);
        QCOMPARE(c.source.form, form);
        QCOMPARE(c.source.subcode(), subcode);
        QVERIFY(!c.sums.isEmpty());
        QVERIFY(!c.messages.isEmpty());
        // The choice starts from what the device holds, so only the width and the mode differ from
        // the read record.
        PulseOutputChoice choice = OutputSettings::choiceOf(c.record, int(c.messages.size()));
        choice.widthSeconds = 0.5;
        choice.mode = PulseOutputRecord::Pulses;
        logic.write(c, choice);
        const PulseOutputRecord stored = PulseOutputRecord::decode(d.bytes(XImpOut, subcode), form);
        // The width is checked against the time unit actually stored: 0.5 s times that unit,
        // rounded to the nearest integer.
        QCOMPARE(stored.pulseWidth(), quint32(std::llround(0.5 * stored.timeUnit())));
        QCOMPARE(stored.mode(), int(PulseOutputRecord::Pulses));
    }
}

void TestOutputSettings::refusedRangeWritesNothing()
{
    OutputDevice d(Profile::Elvor29);
    OutputSettings logic(d.sim.commands);
    const CurrentOutputContent c = logic.readCurrent(0);
    // Takes a snapshot of the stored record, and on the next line of the request counter, before
    // the refused write.
    const QByteArray before = d.bytes(XIOut, 0x08000000u);
    const quint64 requests = d.sim.requests();
    // Min equal to Max is one of the refused ranges tested in slopeOfTheRange.
    QVERIFY_THROWS_EXCEPTION(InputError, logic.write(c, {0, 5.0, 5.0, false}));
    // An unchanged request count shows the range is checked before any command goes to the device,
    // and the unchanged bytes confirm nothing was stored.
    QCOMPARE(d.sim.requests(), requests);
    QCOMPARE(d.bytes(XIOut, 0x08000000u), before);
}

QTEST_GUILESS_MAIN(TestOutputSettings)
#include "tst_outputsettings.moc"
