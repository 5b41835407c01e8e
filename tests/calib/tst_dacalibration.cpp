/*
 * Tests for current-output calibration. daCorrect computes new 4 mA and 20 mA constants from
 * measured currents. DaRecord encodes the force mark in its newer and older byte forms.
 * DaCalibration forces and releases outputs on a simulated device, and saveDaConstants and
 * loadDaConstants carry constants through an ini file. The device tests read records straight from
 * the simulated store to check that no output is left forced and that the rest of the output's
 * configuration stays as it was. Bad files are rejected before any request is sent.
 */
#include "base/Errors.h"
#include "base/Locale.h"
#include "calib/DaCalibration.h"
#include "model/Bytes.h"
#include "sim/FaultPlan.h"
#include "support/SimLink.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace elvor;

namespace {

// This subcode addresses output 1 in store kind 17, and 0x09000000 addresses output 2. The record
// holds the 4 mA constant at offset 0, the 20 mA constant at 4 and the output value at 8.
constexpr quint32 Output1 = 0x08000000;

QByteArray recordOf(sim::VirtualDevice &d, quint32 subcode = Output1)
{
    return d.store().bytes(17, subcode);
}

void writeText(const QString &path, const QByteArray &text)
{
    // QVERIFY in a void helper only returns from the helper, so a failed open ends with the test
    // marked failed.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

class TestDaCalibration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Locale::current() = Locale(); }
    void correction_data();
    void correction();
    void forceMarkIsBitSevenOfByte24();
    void olderRecordHasItsOwnFlagByte();
    void forcingAndReleasingAgainstTheDevice();
    void closingReleasesAForcedOutput();
    void constantsFileRoundTrip();
    void badConstantsFileSendsNothing_data();
    void badConstantsFileSendsNothing();
    void loadNeverLeavesAnOutputForced();
    void loadStoppedByADeviceErrorLeavesNoOutputForced();
};

void TestDaCalibration::correction_data()
{
    QTest::addColumn<double>("c4");
    QTest::addColumn<double>("c20");
    QTest::addColumn<double>("m4");
    QTest::addColumn<double>("m20");
    QTest::addColumn<float>("new4");
    QTest::addColumn<float>("new20");
    QTest::newRow("exact currents keep the constants") << 0.1 << 0.9 << 4.0 << 20.0 << 0.1f << 0.9f;
    // The 20 mA step works with the 4 mA constant already corrected: 0.095 gives a span of
    // 0.805, not 0.8 (which would make 0.91).
    QTest::newRow("both corrected") << 0.1 << 0.9 << 4.1 << 19.8 << 0.0949999988079071f << 0.9100624918937683f;
}

void TestDaCalibration::correction()
{
    QFETCH(double, c4);
    QFETCH(double, c20);
    QFETCH(double, m4);
    QFETCH(double, m20);
    const auto c = daCorrect(c4, c20, m4, m20);
    QVERIFY(c);
    QTEST(c->c4, "new4");
    QTEST(c->c20, "new20");
    // Equal constants have no span to correct with.
    QVERIFY(!daCorrect(0.5, 0.5, 4.1, 19.8));
}

void TestDaCalibration::forceMarkIsBitSevenOfByte24()
{
    QByteArray bytes(28, '\0');
    writeU8(bytes, 24, 5);   // the output's variable
    DaRecord r = DaRecord::decode(bytes, RecordForm::Newer);
    r.setConstants(0.1f, 0.9f);
    // Forcing at constant20 stores it as the forced value and sets bit 7 of byte 24 over the
    // variable 5, giving 0x85.
    r.force(r.constant20());
    QVERIFY(r.forced());
    QCOMPARE(readU8(r.encode(), 24), quint8(0x85));
    QCOMPARE(r.forcedValue(), 0.9f);
    r.release();
    QVERIFY(!r.forced());
    // Releasing clears only bit 7, so the variable stays 5.
    QCOMPARE(readU8(r.encode(), 24), quint8(5));
    // The newer form needs all 28 bytes, and 27 is refused.
    QVERIFY_THROWS_EXCEPTION(InputError, DaRecord::decode(bytes.left(27), RecordForm::Newer));
}

void TestDaCalibration::olderRecordHasItsOwnFlagByte()
{
    QByteArray bytes(28, '\0');
    writeU8(bytes, 20, 3);
    DaRecord r = DaRecord::decode(bytes, RecordForm::Older);
    r.force(0.25f);
    // The older form keeps a force flag of its own at byte 23 and the forced value as a float at
    // 24. Byte 20 is untouched.
    QCOMPARE(readU8(r.encode(), 23), quint8(1));
    QCOMPARE(readF32(r.encode(), 24), 0.25f);
    QCOMPARE(readU8(r.encode(), 20), quint8(3));
    r.release();
    QCOMPARE(readU8(r.encode(), 23), quint8(0));
}

void TestDaCalibration::forcingAndReleasingAgainstTheDevice()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    sim::VirtualDevice &d = s.device();
    const QByteArray before = recordOf(d);
    DaCalibration da(s.commands, 0);
    da.read();
    da.force(true);
    // force(true) drives the output at its 20 mA constant, written to offset 8.
    QCOMPARE(readF32(recordOf(d), 8), da.record().constant20());
    da.setConstants(0.11f, 0.89f, false);
    QCOMPARE(readF32(recordOf(d), 0), 0.11f);
    // A forced output follows a change of constants, and false selects the new 4 mA constant.
    QCOMPARE(readF32(recordOf(d), 8), 0.11f);   // forced at the new 4 mA constant
    da.release();
    // The configuration of the output is untouched: range, slope and variable.
    QCOMPARE(recordOf(d).mid(12), before.mid(12));
}

void TestDaCalibration::closingReleasesAForcedOutput()
{
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    sim::VirtualDevice &d = s.device();
    const QByteArray before = recordOf(d, 0x09000000);
    const float p4 = readF32(before, 0), p20 = readF32(before, 4);
    {
        DaCalibration da(s.commands, 1);
        da.read();
        da.force(false);
        QCOMPARE(readF32(recordOf(d, 0x09000000), 8), p4);
    }
    // Destroying the object releases the output. Offset 8 then reads the steady value 37 % of the
    // way from the 4 mA constant to the 20 mA one, and the whole record equals what was read
    // first.
    QCOMPARE(readF32(recordOf(d, 0x09000000), 8), p4 + (p20 - p4) * 0.37f);
    QCOMPARE(recordOf(d, 0x09000000), before);
}

void TestDaCalibration::constantsFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("da.ini"));
    // The comma separator is set to check that writing and reading the file do not depend on the
    // locale.
    Locale::current().setDecimalSeparator(u',');
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    // The return value is the number of outputs written.
    QCOMPARE(saveDaConstants(s.commands, path), 2);   // the virtual ELVOR 29 has two current outputs
    const DaConstantsFile f = DaConstantsFile::read(path);
    QCOMPARE(f.outputs[0]->c4, 0.1012f);
    QCOMPARE(f.outputs[1]->c20, 0.8987f);
    // Outputs not in the file read as the defaults.
    QCOMPARE(f.outputs[3]->c4, 0.1f);
    QCOMPARE(f.outputs[3]->c20, 0.9f);
    // Nothing but the file itself in the folder: it was written through a temporary and renamed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("da.ini")});
}

void TestDaCalibration::badConstantsFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    // Each row is invalid, and in the first row the bad value follows a valid section, so a
    // partial send would show.
    QTest::newRow("not a number") << QByteArray("[DA0]\ni4mA=0.1\ni20mA=0.9\n[DA1]\ni4mA=abc\n");
    QTest::newRow("above 1") << QByteArray("[DA0]\ni4mA=0.1\ni20mA=1.5\n");
    QTest::newRow("negative") << QByteArray("[DA1]\ni4mA=-0.1\n");
    QTest::newRow("NAN") << QByteArray("[DA0]\ni20mA=NAN\n");
}

void TestDaCalibration::badConstantsFileSendsNothing()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.ini"));
    writeText(path, text);
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    const QByteArray before = recordOf(s.device());
    const quint64 requests = s.requests();
    // The file is checked in full before any request, so the request count and the stored record
    // stay as they were.
    QVERIFY_THROWS_EXCEPTION(InputError, loadDaConstants(s.commands, path));
    QCOMPARE(s.requests(), requests);
    QCOMPARE(recordOf(s.device()), before);
}

void TestDaCalibration::loadNeverLeavesAnOutputForced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("da.ini"));
    // The DA1 values use commas, yet the load still reads 0.898 under the default locale.
    writeText(path, "[DA0]\ni4mA=0.102\ni20mA=0.903\n[DA1]\ni4mA=0,099\ni20mA=0,898\n");
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    sim::VirtualDevice &d = s.device();
    // Output 1 forced before the load, as a calibration window left it.
    DaCalibration forced(s.commands, 0);
    forced.read();
    forced.force(true);
    // After detach, the object no longer releases the output, so the load alone must leave it
    // unforced.
    forced.detach();
    const quint8 variable = readU8(recordOf(d), 24);
    QCOMPARE(loadDaConstants(s.commands, path), 2);
    const QByteArray r = recordOf(d);
    QCOMPARE(readF32(r, 0), 0.102f);
    QCOMPARE(readF32(r, 4), 0.903f);
    // The load writes the new constants and releases the output, so offset 8 holds the steady
    // value computed from them. The variable in byte 24 is kept.
    QCOMPARE(readF32(r, 8), 0.102f + (0.903f - 0.102f) * 0.37f);   // released: the steady value
    QCOMPARE(readU8(r, 24), variable);
    QCOMPARE(readF32(recordOf(d, 0x09000000), 4), 0.898f);
}

void TestDaCalibration::loadStoppedByADeviceErrorLeavesNoOutputForced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("da.ini"));
    writeText(path, "[DA0]\ni4mA=0.102\ni20mA=0.903\n[DA1]\ni4mA=0.099\ni20mA=0.898\n");
    SimLink s;
    s.bus->addDevice(0);
    s.open();
    sim::VirtualDevice &d = s.device();
    // Requests: read output 1, write it, read output 2, write it: the last write is refused.
    s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("device-error:23#4")));
    QVERIFY_THROWS_EXCEPTION(DeviceError, loadDaConstants(s.commands, path));
    s.bus->setFaults({});
    const QByteArray one = recordOf(d), two = recordOf(d, 0x09000000);
    // Output 1 was written before the failure and keeps the new constants.
    QCOMPARE(readF32(one, 0), 0.102f);   // done before the failure stays done
    QCOMPARE(readF32(one, 8), 0.102f + (0.903f - 0.102f) * 0.37f);   // and is not forced
    // Output 2 keeps the constants it already had, 0.0998 and 0.8987, and is not left forced
    // either.
    QCOMPARE(readF32(two, 0), 0.0998f);
    QCOMPARE(readF32(two, 8), 0.0998f + (0.8987f - 0.0998f) * 0.37f);
}

QTEST_GUILESS_MAIN(TestDaCalibration)
#include "tst_dacalibration.moc"
