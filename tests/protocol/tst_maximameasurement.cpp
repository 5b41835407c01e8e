/*
 * Tests MaximaMeasurement against a simulated device whose clock stands still until a test
 * advances it. The error of one register against an expected value is checked under both decimal
 * separators. Read rows must equal what MaximaReader returns for both device profiles, and typed
 * expected values must survive reading and zeroing. Evaluation must stop at the first bad expected
 * value, a failed read under injected faults must leave the rows untouched, and saving to an INI
 * file must keep other sections. Each test calls prepare() before using the rows.
 */
#include "support/StoppedClockDevice.h"

#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/Locale.h"
#include "device/MaximaReader.h"
#include "link/LinkError.h"
#include "protocol/MaximaMeasurement.h"
#include "sim/FaultPlan.h"

#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 7, 30));

// The whole current Locale is saved and restored on destruction, so a changed separator never
// leaks into later tests, even when a failing QCOMPARE returns early.
struct LocaleScope {
    elvor::Locale saved = elvor::Locale::current();
    explicit LocaleScope(QChar separator) { elvor::Locale::current().setDecimalSeparator(separator); }
    ~LocaleScope() { elvor::Locale::current() = saved; }
};

QStringList values(const QList<MaximumRow> &rows)
{
    QStringList out;
    for (const MaximumRow &r : rows)
        out << r.value;
    return out;
}

// Absent entries give an empty string, so the lists from MaximaMeasurement and MaximaReader line
// up position by position.
QStringList values(const QList<MaximumEntry> &rows)
{
    QStringList out;
    for (const MaximumEntry &r : rows)
        out << (r.present ? r.valueText() : QString());
    return out;
}

} // namespace

class TestMaximaMeasurement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorOfOneRegister_data();
    void errorOfOneRegister();
    void readsTheLayoutTheDeviceHas_data();
    void readsTheLayoutTheDeviceHas();
    void expectedValuesStayAcrossReadings();
    void badExpectedValueStopsTheEvaluation();
    void failedReadLeavesTheRows_data();
    void failedReadLeavesTheRows();
    void savingKeepsOtherSections();
};

void TestMaximaMeasurement::errorOfOneRegister_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedAfter");
    QTest::addColumn<QString>("error");
    // The error is a percentage with five decimals: (51 − 50) / 50 × 100 = 2.00000 and (49.5 − 50)
    // / 50 × 100 = −1.00000. 1E2 is read as 100, so 150 gives 50.00000. An expected value of 0 or
    // empty gives −100.00000.
    QTest::newRow("51 against 50") << QChar('.') << 51.0 << "50" << "50" << "2.00000";
    QTest::newRow("comma separator") << QChar(',') << 49.5 << "50" << "50" << "-1,00000";
    QTest::newRow("typed with comma") << QChar(',') << 12.5 << "12,5" << "12,5" << "0,00000";
    QTest::newRow("zero expected") << QChar('.') << 7.0 << "0" << "0" << "-100.00000";
    QTest::newRow("empty expected becomes 0") << QChar('.') << 7.0 << "" << "0" << "-100.00000";
    QTest::newRow("exponent") << QChar('.') << 150.0 << "1E2" << "1E2" << "50.00000";
}

void TestMaximaMeasurement::errorOfOneRegister()
{
    QFETCH(QChar, separator);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QFETCH(QString, expectedAfter);
    QFETCH(QString, error);
    LocaleScope scope(separator);
    QCOMPARE(maximumError(value, expected), error);
    // maximumError takes expected by reference and writes "0" back when it was empty; other text
    // stays as typed.
    QCOMPARE(expected, expectedAfter);
}

void TestMaximaMeasurement::readsTheLayoutTheDeviceHas_data()
{
    QTest::addColumn<sim::Profile>("profile");
    QTest::newRow("older objects") << sim::Profile::Elvor20;
    QTest::newRow("newer value-time pairs") << sim::Profile::Elvor29;
}

void TestMaximaMeasurement::readsTheLayoutTheDeviceHas()
{
    QFETCH(sim::Profile, profile);
    // Because the clock is stopped, the measurement's read and the reader's read below see the
    // same device state and must agree row by row.
    StoppedClockDevice dev(profile, kNow);
    MaximaMeasurement m(dev.link.commands);
    m.prepare();
    MaximaReader reader(dev.link.commands);
    const MaximaReading r = reader.read(false);
    QVERIFY(!r.maxima.isEmpty());
    QCOMPARE(values(m.maxima()), values(r.maxima));
    QCOMPARE(values(m.minutePeaks()), values(r.minutePeaks));
    QCOMPARE(values(m.secondPeaks()), values(r.secondPeaks));
    QCOMPARE(m.countText(), r.countText());
    QCOMPARE(m.readAt(), r.time);
    QVERIFY(!m.maxima().first().name.isEmpty());
    QCOMPARE(m.minutePeaks().first().name, m.secondPeaks().first().name);
    // Every row was evaluated against the empty expected value.
    QCOMPARE(m.maxima().first().expected, QStringLiteral("0"));
    QVERIFY(!m.maxima().first().error.isEmpty());
}

void TestMaximaMeasurement::expectedValuesStayAcrossReadings()
{
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    MaximaMeasurement m(dev.link.commands);
    m.prepare();
    m.maxima()[0].expected = QStringLiteral("123");
    // The clock moves 900 seconds so the next read and the zero run at a new device time.
    dev.device->clock().advance(900);
    m.read();
    QCOMPARE(m.maxima()[0].expected, QStringLiteral("123"));
    m.zero();
    QCOMPARE(m.maxima()[0].expected, QStringLiteral("123"));
    // The reset time now shows the moment of the reset.
    QCOMPARE(m.zeroedAt(), DateTimeToPkTime(dev.device->clock().now()));
}

void TestMaximaMeasurement::badExpectedValueStopsTheEvaluation()
{
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    MaximaMeasurement m(dev.link.commands);
    m.prepare();
    QVERIFY(m.maxima().size() >= 3);
    m.maxima()[0].expected = QStringLiteral("1");
    m.maxima()[1].expected = QStringLiteral("x1");
    m.maxima()[2].expected = QStringLiteral("1");
    m.maxima()[2].error = QStringLiteral("old");
    // Rows are evaluated in order: row 0 gets an error, "x1" in row 1 throws InputError, and row 2
    // keeps its old error untouched.
    QVERIFY_THROWS_EXCEPTION(InputError, m.evaluate());
    QVERIFY(!m.maxima()[0].error.isEmpty());
    QVERIFY(m.maxima()[1].error.isEmpty());
    QCOMPARE(m.maxima()[2].error, QStringLiteral("old"));
}

void TestMaximaMeasurement::failedReadLeavesTheRows_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent device") << "silence#3-99";
    QTest::newRow("device refuses the peaks") << "device-error:5#3-99";
    QTest::newRow("answer cut short") << "truncated:9#2-99";
}

void TestMaximaMeasurement::failedReadLeavesTheRows()
{
    QFETCH(QString, fault);
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    // A short time slot and no retransmission make the injected faults fail the read quickly
    // instead of being retried.
    dev.link.link.setTimeSlot(50);
    dev.link.link.setMaxRetransmission(0);
    MaximaMeasurement m(dev.link.commands);
    m.prepare();
    const QStringList before = values(m.maxima());
    const PkTime readBefore = m.readAt();
    dev.device->clock().advance(3600);
    // Request numbers count from the moment the faults are set.
    dev.link.bus->setFaults(sim::FaultPlan::parse(fault));
    QVERIFY_THROWS_EXCEPTION(ElvorError, m.read());
    // A failed read leaves both the rows and readAt as they were before it.
    QCOMPARE(values(m.maxima()), before);
    QCOMPARE(m.readAt(), readBefore);
}

void TestMaximaMeasurement::savingKeepsOtherSections()
{
    QTemporaryDir dir;
    // save is expected to return this path for serial 4711 in the given folder.
    const QString mitPath = dir.filePath(QStringLiteral("Sumy_820_4711.mit"));
    {
        IniFile f;
        f.writeInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 2);
        f.writeString(QStringLiteral("Max9"), QStringLiteral("Name"), QStringLiteral("earlier"));
        // Sections Sum and Max9 exist before the save; the checks below require them afterwards
        // unchanged.
        f.save(mitPath);
    }
    StoppedClockDevice dev(sim::Profile::Elvor29, kNow);
    MaximaMeasurement m(dev.link.commands);
    m.serial = QStringLiteral("4711");
    m.prepare();
    m.maxima()[0].expected = QStringLiteral("10");
    m.evaluate();
    QCOMPARE(m.save(dir.path()), mitPath);
    const IniFile f(mitPath);
    QCOMPARE(f.readInt(QStringLiteral("Sum"), QStringLiteral("PorM"), 0), 2);
    QCOMPARE(f.readString(QStringLiteral("Max9"), QStringLiteral("Name")), QStringLiteral("earlier"));
    // Each list has its own section with a Pocet count, and row sections are numbered from 1, so
    // Max1 holds maxima()[0].
    QCOMPARE(f.readInt(QStringLiteral("Max"), QStringLiteral("Pocet"), -1), int(m.maxima().size()));
    QCOMPARE(f.readInt(QStringLiteral("MinS"), QStringLiteral("Pocet"), -1), int(m.minutePeaks().size()));
    QCOMPARE(f.readInt(QStringLiteral("SecS"), QStringLiteral("Pocet"), -1), int(m.secondPeaks().size()));
    QCOMPARE(f.readString(QStringLiteral("Max1"), QStringLiteral("Name")), m.maxima()[0].name);
    QCOMPARE(f.readString(QStringLiteral("Max1"), QStringLiteral("Hodnota")), m.maxima()[0].value);
    QCOMPARE(f.readString(QStringLiteral("Max1"), QStringLiteral("Zadana")), QStringLiteral("10"));
    QCOMPARE(f.readString(QStringLiteral("Max1"), QStringLiteral("Chyba")), m.maxima()[0].error);
    QCOMPARE(f.readString(QStringLiteral("SecS1"), QStringLiteral("Name")), m.secondPeaks()[0].name);
}

// Runs the test slots without a GUI application; the moc include serves the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestMaximaMeasurement)
#include "tst_maximameasurement.moc"
