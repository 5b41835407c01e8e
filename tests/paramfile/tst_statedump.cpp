/*
 * Drives a simulated device through the state dump and the parameter save, then checks the written
 * INI-style file, the filled DeviceStateImage, or the request log the simulator records. Each test
 * builds a SimDevice for a profile and may alter its object store so chosen objects refuse or
 * answer with another length. It then runs StateDump, saveParameters or saveParametersCommand.
 * Tests that compare written numbers hold a PointLocale, so decimal values come out with a point
 * whatever the machine's locale. Written files go into the temporary folder dir_, which every test
 * of the object shares.
 */
#include "paramfile/ParamSim.h"
#include "support/ScriptedPrompter.h"

#include "base/IniFile.h"
#include "base/Locale.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "archive/ArchiveConfig.h"
#include "config/CircuitName.h"
#include "config/OutputRecords.h"
#include "config/UserMenuRecord.h"
#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "model/TextObject.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterFile.h"
#include "paramfile/ParameterLoad.h"
#include "paramfile/ParameterSave.h"
#include "paramfile/StateDump.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;
using namespace paramtest;
using elvor::sim::Profile;

Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

// Scope guard that copies the current locale, forces a point as decimal separator, and restores
// the copy in its destructor. An early return from a failing QCOMPARE still leaves the locale as
// it was.
class PointLocale {
public:
    PointLocale() : saved_(Locale::current()) { Locale::current().setDecimalSeparator(QLatin1Char('.')); }
    ~PointLocale() { Locale::current() = saved_; }

private:
    Locale saved_;
};

// Path of the stored fixture for a profile: the ELVOR_TEST_DATA string macro, then paramfile/,
// then the profile name from sim::profileName and .e20.
QString fixturePath(Profile p)
{
    return QStringLiteral(ELVOR_TEST_DATA "/paramfile/") + sim::profileName(p) + QStringLiteral(".e20");
}

// Every section and key of a file with its value, in file order.
QList<QStringList> entries(const QString &path)
{
    const IniFile ini(path);
    QList<QStringList> out;
    for (const QString &s : ini.sections())
        for (const QString &k : ini.keys(s))
            out.append({s, k, ini.readString(s, k)});
    return out;
}

} // namespace

// Qt Test creates one instance and runs each private slot as a test. init runs before every test
// function, and a data-driven test runs once per row of its _data slot.
class TestStateDump : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fails any test whose temporary folder could not be created, since every file path below is
    // built from dir_.
    void init() { QVERIFY(dir_.isValid()); }

    // The file of each virtual device, compared key by key with the fixture. With
    // ELVOR_UPDATE_FIXTURES set in the environment the fixtures are written instead.
    void goldenFile_data()
    {
        // One row per profile. The row name is only a label; the fixture file name comes from
        // sim::profileName.
        QTest::addColumn<Profile>("profile");
        QTest::newRow("elvor29") << Profile::Elvor29;
        QTest::newRow("elvor20") << Profile::Elvor20;
    }
    void goldenFile()
    {
        QFETCH(Profile, profile);
        // Held for the whole test so floating values in the written file use a point, as the
        // fixture does.
        const PointLocale point;
        SimDevice dev(profile);
        DeviceStateImage img;
        const QString path = dir_.filePath(sim::profileName(profile) + QStringLiteral(".e20"));
        // The dump goes through a fresh image into a file in dir_, never directly over the
        // fixture.
        saveParameters(dev.commands, img, path);
        // Update mode. The old fixture is removed first because QFile::copy does not overwrite an
        // existing file, and the test is then skipped rather than compared with what it just
        // wrote.
        if (qEnvironmentVariableIsSet("ELVOR_UPDATE_FIXTURES")) {
            QFile::remove(fixturePath(profile));
            QVERIFY(QFile::copy(path, fixturePath(profile)));
            QSKIP("fixture written");
        }
        const QList<QStringList> got = entries(path);
        const QList<QStringList> want = entries(fixturePath(profile));
        // Guards against a fixture that yields no entries, so that case fails with its own message
        // rather than a size mismatch.
        QVERIFY(!want.isEmpty());
        // Compares up to the shorter length first so the first differing section, key or value is
        // reported. The size check after it catches extra or missing trailing entries.
        for (qsizetype i = 0; i < qMin(got.size(), want.size()); ++i)
            QCOMPARE(got[i].join(QLatin1Char('|')), want[i].join(QLatin1Char('|')));
        QCOMPARE(got.size(), want.size());
    }

    // Values known from what each virtual device holds, independent of the fixtures.
    void knownValues_data()
    {
        // Each row names a profile, a section, a key and the exact text expected. Values are
        // compared as strings, so floating values must match the digits the save writes under a
        // point locale.
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const Profile e29 = Profile::Elvor29, e20 = Profile::Elvor20;
        QTest::newRow("29 serial") << e29 << "IDENT" << "serial" << "29100000";
        QTest::newRow("29 type") << e29 << "IDENT" << "typ" << "820 290 110";
        QTest::newRow("29 version") << e29 << "IDENT" << "calcVersion" << "TPLYN 4.21/07";
        QTest::newRow("29 output 1 current") << e29 << "IDENT" << "iTypOut" << "1";
        QTest::newRow("29 output 2 current") << e29 << "IDENT" << "iTypOut2" << "1";
        QTest::newRow("29 newer outputs") << e29 << "IDENT" << "iOutVerze" << "1";
        QTest::newRow("29 aging offset") << e29 << "SetELVOR" << "againOffset" << "3";
        QTest::newRow("29 refresh 1 s") << e29 << "SetELVOR" << "refreshValues" << "1000";
        QTest::newRow("29 backlight 300 s") << e29 << "SetELVOR" << "blackLightingTimeout" << "300000";
        QTest::newRow("29 line record") << e29 << "SetELVOR" << "verzeUSART" << "24";
        QTest::newRow("29 circuit name") << e29 << "Okruh" << "Nazev1" << "Výměníková stanice";
        QTest::newRow("29 XOR menus") << e29 << "USER" << "xor" << "1";
        QTest::newRow("29 pages") << e29 << "USER" << "Pocet" << "8";
        QTest::newRow("29 menu 3 read") << e29 << "USER3" << "Yes" << "1";
        QTest::newRow("29 messages") << e29 << "ErrMsg" << "Pocet" << "16";
        QTest::newRow("29 message 0 flash") << e29 << "ErrMsg" << "Msg0" << "1";
        QTest::newRow("29 output 1 variable") << e29 << "IOUT" << "Promenna" << "3";
        QTest::newRow("29 output 1 max") << e29 << "IOUT" << "Max" << "100";
        QTest::newRow("29 output 2 min") << e29 << "IOUT2" << "Min" << "20";
        QTest::newRow("29 user constants") << e29 << "UZKONST" << "Pocet" << "8";
        QTest::newRow("29 archive memory") << e29 << "Archivace" << "dostupnaPamet" << "262144";
        QTest::newRow("29 block 1 records") << e29 << "Archivace_0" << "pocetZaznamuVExterniPameti" << "4096";
        QTest::newRow("29 A/D inputs") << e29 << "AD" << "pocetVstupu" << "12";
        QTest::newRow("29 gas method read") << e29 << "UserGas" << "Kompres" << "4";
        QTest::newRow("29 balance hour") << e29 << "Bilance" << "hourAlarm" << "6";
        // The full written digits are compared, e.g. 0.101199999451637, so any change in how many
        // digits are written breaks this row and its Elvor20 counterpart.
        QTest::newRow("29 D/A 4 mA") << e29 << "DA" << "P4mA" << "0.101199999451637";
        QTest::newRow("20 serial") << e20 << "IDENT" << "serial" << "20000000";
        QTest::newRow("20 version") << e20 << "IDENT" << "calcVersion" << "TEPLO 2.07/03";
        QTest::newRow("20 output 1 pulse") << e20 << "IDENT" << "iTypOut" << "2";
        QTest::newRow("20 no output 2") << e20 << "IDENT" << "iTypOut2" << "0";
        QTest::newRow("20 older outputs") << e20 << "IDENT" << "iOutVerze" << "0";
        QTest::newRow("20 aging offset") << e20 << "SetELVOR" << "againOffset" << "-2";
        QTest::newRow("20 line record") << e20 << "SetELVOR" << "verzeUSART" << "8";
        QTest::newRow("20 pair menus") << e20 << "USER" << "xor" << "0";
        QTest::newRow("20 pages") << e20 << "USER" << "Pocet" << "5";
        QTest::newRow("20 messages") << e20 << "ErrMsg" << "Pocet" << "12";
        QTest::newRow("20 pulse older layout") << e20 << "IMPOUT" << "rezim" << "1";
        QTest::newRow("20 pulse width") << e20 << "IMPOUT" << "pulseWidth" << "20";
        QTest::newRow("20 pulse mask") << e20 << "IMPOUT" << "errWordBitMask" << "3";
        QTest::newRow("20 D/A of the older current record") << e20 << "DA" << "P4mA" << "0.100500002503395";
        QTest::newRow("20 user constants") << e20 << "UZKONST" << "Pocet" << "5";
        QTest::newRow("20 archive memory") << e20 << "Archivace" << "dostupnaPamet" << "65536";
        QTest::newRow("20 names empty") << e20 << "Archivace_0" << "NazevBloku" << "";
        QTest::newRow("20 A/D inputs") << e20 << "AD" << "pocetVstupu" << "6";
        QTest::newRow("20 operating times of 8 bytes") << e20 << "Time" << "Error2" << "0";
    }
    void knownValues()
    {
        QFETCH(Profile, profile);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Needed for the D/A rows, whose values are written with a decimal separator.
        const PointLocale point;
        SimDevice dev(profile);
        DeviceStateImage img;
        // Every row reuses this file name, and each row writes it again before reading.
        const QString path = dir_.filePath(QStringLiteral("known.e20"));
        saveParameters(dev.commands, img, path);
        const IniFile ini(path);
        // Checks presence separately so a missing key is told apart from an empty value, which the
        // row expecting an empty NazevBloku needs. On failure the message names section/key.
        QVERIFY2(ini.hasKey(section, key), qPrintable(section + QLatin1Char('/') + key));
        QCOMPARE(ini.readString(section, key), value);
    }

    // The sums come in the largest format the device has, always kept as extended values.
    void sumsFallBackToSmallerFormats_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QList<quint32>>("missing");
        QTest::addColumn<QList<quint32>>("asked");
        // missing lists sub-codes made not present on top of what the profile already lacks. asked
        // is the exact sequence of XSum sub-codes the dump must request, and its last entry is the
        // format that answered.
        QTest::newRow("extended") << Profile::Elvor29 << QList<quint32>{} << QList<quint32>{0x03000000};
        QTest::newRow("double after 17") << Profile::Elvor20 << QList<quint32>{} << QList<quint32>{0x03000000, 0x02000000};
        QTest::newRow("single after 17 twice") << Profile::Elvor20 << QList<quint32>{0x02000000}
                                               << QList<quint32>{0x03000000, 0x02000000, 0x01000000};
    }
    void sumsFallBackToSmallerFormats()
    {
        QFETCH(Profile, profile);
        QFETCH(QList<quint32>, missing);
        QFETCH(QList<quint32>, asked);
        SimDevice dev(profile);
        // Each listed sub-code refuses with code 17. The data rows show the dump moving on to the
        // next sub-code after such a refusal.
        for (quint32 sub : missing)
            dev.store().setNotPresent(XSum, sub, 17);
        // Reference bytes: the raw answer of the format that finally answered, taken from the
        // simulator before the dump runs.
        const QByteArray expected = dev.bytes(XSum, asked.last());
        // Element width of that format: 10 bytes for 0x03000000, 8 for 0x02000000, otherwise 4.
        // The reply carries 4 leading bytes before the elements.
        const int width = asked.last() == 0x03000000 ? 10 : asked.last() == 0x02000000 ? 8 : 4;
        DeviceStateImage img;
        StateDump(dev.commands, img);
        QList<quint32> sums;
        // The log keeps every request in order, so filtering for XSum gives the sub-codes tried.
        // They must equal asked exactly, with no extra or repeated tries.
        for (const Request &r : dev.log->requests)
            if (r.code == XSum)
                sums.append(r.subcode);
        QCOMPARE(sums, asked);
        // Element count. For example, a 36-byte reply of width 8 gives n = 4. The image stores 10
        // bytes per sum whatever the width, so img.sums must then hold 40 bytes.
        const int n = int((expected.size() - 4) / width);
        QVERIFY(n > 0);
        QCOMPARE(img.sums.size(), n * 10);
        // Each stored 10-byte value, read back as double, must equal the source element. QCOMPARE
        // on doubles uses Qt's fuzzy comparison.
        for (int k = 0; k < n; ++k) {
            const double want = width == 10 ? extendedToDouble(expected, 4 + 10 * k)
                                : width == 8 ? readF64(expected, 4 + 8 * k)
                                             : double(readF32(expected, 4 + 4 * k));
            QCOMPARE(extendedToDouble(img.sums, 10 * k), want);
        }
    }

    // Elvor20 already refuses the 10-byte form, as the "double after 17" row shows. Refusing the
    // two smaller forms as well leaves no format, and the dump must throw DeviceError.
    void sumsWithoutAnyFormatEndTheDump()
    {
        SimDevice dev(Profile::Elvor20);
        dev.store().setNotPresent(XSum, 0x02000000, 17);
        dev.store().setNotPresent(XSum, 0x01000000, 17);
        DeviceStateImage img;
        QVERIFY_THROWS_EXCEPTION(DeviceError, StateDump(dev.commands, img));
    }

    // Objects some devices lack: the dump goes on and that part is absent. Nothing of what the
    // image held before (another device's dump) stays in any part.
    void tolerantStepsLeaveTheirPartAbsent_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<quint32>("subcode");
        QTest::addColumn<int>("part");   // -1: no part is absent
        // code and subcode pick the object made to refuse. part is the ImagePart index expected in
        // absent afterwards.
        QTest::newRow("identity") << int(XElvor) << 0x30000000u << int(ImagePart::Identity);
        QTest::newRow("operating pages") << int(XDisplay) << 0x44000000u << int(ImagePart::MenuLength);
        QTest::newRow("general settings") << int(XConfig) << 0u << int(ImagePart::Settings);
        QTest::newRow("circuit name") << int(XElvor) << 0x18000000u << int(ImagePart::CircuitName);
        QTest::newRow("menu 1 other refusal") << int(XDisplay) << 0x10000000u << int(ImagePart::Menu1);
        // A refusal of menu 2 marks no part absent. It only clears menu2Read, as the check on
        // menu2Read shows.
        QTest::newRow("menu 2: not read") << int(XDisplay) << 0x20000000u << -1;
        QTest::newRow("error flags") << int(XErrors) << 0x40000000u << int(ImagePart::ErrorFlags);
        QTest::newRow("balance") << int(XBalance) << 0x70000000u << int(ImagePart::Balance);
        QTest::newRow("telegram M-Bus A") << int(XCommunication) << 0x40000000u << int(ImagePart::MbusA);
        QTest::newRow("telegram Modbus B") << int(XCommunication) << 0x61000000u << int(ImagePart::ModbusB);
        QTest::newRow("user sums") << int(XUsrSum) << 0x03000000u << int(ImagePart::UserSums);
        QTest::newRow("metrological constants count 0") << int(XConst) << 0x21000000u << -1;
    }
    void tolerantStepsLeaveTheirPartAbsent()
    {
        QFETCH(int, code);
        QFETCH(quint32, subcode);
        QFETCH(int, part);
        SimDevice dev(Profile::Elvor29);
        DeviceStateImage img;
        // Marks of an earlier dump.
        img.serial = QStringLiteral("stary");
        img.menuEntries = 99;
        img.settings = QByteArray(40, '\x11');
        img.circuitName1 = QStringLiteral("stary");
        img.menus[0] = QByteArray(DeviceStateImage::MenuCapacity, '\x22');
        img.menu2Read = true;
        img.errorFlags = "xyz";
        img.balance = QByteArray(20, '\x33');
        img.telegrams[0] = "abc";
        img.telegrams[3] = "def";
        img.userSums = "0123456789";
        img.metroConstants = "abcd";
        // A stale absent bit too, so the exact bitset comparison below also proves the dump clears
        // absent bits left from before.
        img.absent.set(size_t(ImagePart::Balance));
        // A refusal that is not a not-present code: nothing falls back.
        dev.store().setNotPresent(quint8(code), subcode, 22);
        // Must return normally; an exception here fails the test.
        StateDump(dev.commands, img);
        // Expected set: only the one part of this row, or none for -1. Comparing to_string gives a
        // readable bit pattern on failure.
        std::bitset<size_t(ImagePart::Count)> absent;
        if (part >= 0)
            absent.set(size_t(part));
        QCOMPARE(img.absent.to_string(), absent.to_string());
        // Every stale mark must be replaced, whether its part was read or left absent, so no part
        // keeps data from the earlier dump.
        QVERIFY(img.serial != QLatin1String("stary"));
        QVERIFY(img.menuEntries != 99);
        QVERIFY(img.settings != QByteArray(40, '\x11'));
        QVERIFY(img.circuitName1 != QLatin1String("stary"));
        QVERIFY(img.menus[0] != QByteArray(DeviceStateImage::MenuCapacity, '\x22'));
        // menu2Read is true after the dump except in the row that refuses menu 2, where the
        // earlier true must be reset.
        QCOMPARE(img.menu2Read, code != XDisplay || subcode != 0x20000000u);
        QVERIFY(img.errorFlags != "xyz");
        QVERIFY(img.balance != QByteArray(20, '\x33'));
        QVERIFY(img.telegrams[0] != "abc");
        QVERIFY(img.telegrams[3] != "def");
        QVERIFY(img.userSums != "0123456789");
        QVERIFY(img.metroConstants != "abcd");
        // What an absent part holds is the empty image's.
        const DeviceStateImage empty;
        // Only these three parts are compared with the default image. The other absent parts rely
        // on the inequality checks above.
        if (part == int(ImagePart::Settings))
            QCOMPARE(img.settings, empty.settings);
        if (part == int(ImagePart::MbusA))
            QCOMPARE(img.telegrams[0], QByteArray());
        if (part == int(ImagePart::Identity))
            QCOMPARE(img.serial, QString());
    }

    // Everything else ends the dump, and the save writes no file.
    void otherFailuresEndTheSave_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<quint32>("subcode");
        // Each row names an object whose refusal the dump does not tolerate. Every row refuses
        // with code 16.
        QTest::newRow("serial lines") << int(XCommunication) << 0u;
        QTest::newRow("user constants") << int(XConst) << 0x41000000u;
        QTest::newRow("archive names") << int(XArchiveCfg) << 0x80000000u;
        QTest::newRow("archive configuration") << int(XArchiveCfg) << 0u;
        QTest::newRow("archive variables") << int(XArchiveCfg) << 0x10000000u;
        QTest::newRow("archive memory") << int(XArchiveCfg) << 0x18000000u;
        QTest::newRow("operating times") << int(XTime) << 0x20000000u;
        QTest::newRow("A/D configuration") << int(XADConfig) << 0u;
        QTest::newRow("gas of a gas circuit") << int(XGasArchive) << 0x01000000u;
    }
    void otherFailuresEndTheSave()
    {
        QFETCH(int, code);
        QFETCH(quint32, subcode);
        SimDevice dev(Profile::Elvor29);
        // An object at exactly the requested Subcode answers before the stream form, so the
        // archive names (0x80000000) fail without touching the configuration at 0.
        dev.store().setNotPresent(quint8(code), subcode, 16);
        DeviceStateImage img;
        const QString path = dir_.filePath(QStringLiteral("failed.e20"));
        // Removes a file left by an earlier row, since dir_ and this name are shared, so the
        // existence check below really tests this save.
        QFile::remove(path);
        QVERIFY_THROWS_EXCEPTION(ElvorError, saveParameters(dev.commands, img, path));
        // The save fails as a whole and leaves no partial file at the path.
        QVERIFY(!QFile::exists(path));
    }

    void archiveConfigurationOfAnotherLengthIsRefused()
    {
        SimDevice dev(Profile::Elvor29);
        // A fresh object that answers 100 zero bytes replaces the archive configuration. The dump
        // refuses that length with InputError and its message.
        dev.store().define(XArchiveCfg, 0) = sim::SimObject{};
        dev.store().setBytes(XArchiveCfg, 0, QByteArray(100, '\0'));
        DeviceStateImage img;
        try {
            StateDump(dev.commands, img);
            // Reached only if StateDump returned. Any other exception type escapes the catch and
            // also fails the test.
            QFAIL("no error");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nepodařilo se načíst hlavní konfiguraci archivace!"));
        }
    }

    void outputProbes_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("kind1");
        QTest::addColumn<bool>("newer");
        // kind1 and kind2 are the expected kinds of outputs 1 and 2 as ints; the row names show 0
        // for none, 1 for current and 2 for pulse. newer is the newer flag of output 1's probe.
        QTest::addColumn<int>("kind2");
        QTest::newRow("29 current, current") << Profile::Elvor29 << "" << 1 << true << 1;
        // The older device answers both records of output 1: the pulse answer wins.
        QTest::newRow("20 both records: pulse") << Profile::Elvor20 << "" << 2 << false << 0;
        QTest::newRow("20 current only") << Profile::Elvor20 << "no pulse" << 1 << false << 0;
        QTest::newRow("20 none") << Profile::Elvor20 << "no outputs" << 0 << false << 0;
        QTest::newRow("29 output 2 pulse") << Profile::Elvor29 << "pulse 2" << 1 << true << 2;
        // A current record of another length leaves output 1 at kind 0 with newer false, while
        // output 2 still probes as current.
        QTest::newRow("29 reply of another length") << Profile::Elvor29 << "short current 1" << 0 << false << 1;
    }
    void outputProbes()
    {
        QFETCH(Profile, profile);
        QFETCH(QString, change);
        QFETCH(int, kind1);
        QFETCH(bool, newer);
        QFETCH(int, kind2);
        SimDevice dev(profile);
        sim::ObjectStore &s = dev.store();
        // "no pulse" removes the pulse record at sub-code 0; "no outputs" removes the current
        // record there as well.
        if (change == QLatin1String("no pulse") || change == QLatin1String("no outputs"))
            s.setNotPresent(XImpOut, 0, 16);
        if (change == QLatin1String("no outputs"))
            s.setNotPresent(XIOut, 0, 16);
        // Output 2's current record is refused and a 20-byte pulse record is defined at the same
        // sub-code, so output 2 probes as pulse.
        if (change == QLatin1String("pulse 2")) {
            s.setNotPresent(XIOut, 0x09000000, 16);
            s.define(XImpOut, 0x09000000) = sim::SimObject{};
            s.setBytes(XImpOut, 0x09000000, QByteArray(20, '\x02'), true);
        }
        // A 24-byte answer at the sub-code the probe reads for output 1's current record.
        if (change == QLatin1String("short current 1")) {
            s.define(XIOut, 0x08000000) = sim::SimObject{};
            s.setBytes(XIOut, 0x08000000, QByteArray(24, '\0'));
        }
        // Probes directly, then through readDeviceShape. Both routes must agree on each output's
        // kind.
        const OutputProbe p1 = probeOutput1(dev.commands);
        QCOMPARE(int(p1.kind), kind1);
        QCOMPARE(p1.newer, newer);
        QCOMPARE(int(probeOutput(dev.commands, 1).kind), kind2);
        const DeviceShape shape = readDeviceShape(dev.commands);
        QCOMPARE(int(shape.output1), kind1);
        QCOMPARE(int(shape.output2), kind2);
    }

    void defaultFileNameStaysInTheFolder_data()
    {
        // Each row is a serial and the file name expected from it. For example, C:\Windows\x turns
        // ':' and each '\' into '_', giving C__Windows_x.e20. Each ".." also becomes '_', leading
        // dots and trailing dots or blanks are dropped, and an empty serial gives default.
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "29100007" << "29100007.e20";
        QTest::newRow("slashes") << "../../etc/passwd" << "____etc_passwd.e20";
        QTest::newRow("backslashes and drive") << "C:\\Windows\\x" << "C__Windows_x.e20";
        QTest::newRow("dots alone") << ".." << "_.e20";
        QTest::newRow("reserved characters") << "a*b?c\"d<e>f|g" << "a_b_c_d_e_f_g.e20";
        QTest::newRow("control characters") << QString::fromLatin1("a\x01\tb\r\n") << "a__b__.e20";
        QTest::newRow("empty") << "" << "default.e20";
        QTest::newRow("trailing dot and blank") << "123. " << "123.e20";
        QTest::newRow("hidden") << ".abc" << "abc.e20";
    }
    void defaultFileNameStaysInTheFolder()
    {
        QFETCH(QString, serial);
        QFETCH(QString, name);
        QCOMPARE(parameterFileNameFor(serial), name);
        const QString folder = dir_.path();
        // Joined to the folder, the name must not leave it: the absolute parent of the result is
        // the folder itself.
        QCOMPARE(QFileInfo(QDir(folder).filePath(parameterFileNameFor(serial))).absolutePath(), folder);
    }

    void saveCommandOffersTheSerialAndStoresThePath()
    {
        SimDevice dev(Profile::Elvor29);
        // A serial holding a slash and dots. The offered name shows the same cleaning: 29/../00
        // becomes 29___00.
        dev.device->setSerial(QStringLiteral("29/../00"));
        Settings settings(dir_.path() + QLatin1Char('/'));
        // The last used path sits in a subfolder. The offered name is placed in that path's
        // folder, as the check on offered shows.
        settings.AdresarHW.Adresar = dir_.filePath(QStringLiteral("older/last.e20"));
        const QString chosen = dir_.filePath(QStringLiteral("vybrany"));
        // Records the path offered in the save dialog, then answers from the scripted fileNames.
        struct Recording : ScriptedPrompter {
            QString offered;
            QString saveFileName(const QString &c, const QString &path, const QString &f) override
            {
                offered = path;
                return ScriptedPrompter::saveFileName(c, path, f);
            }
        } recording;
        // The scripted answer has no extension; the command adds .e20, as the check on written
        // shows.
        recording.fileNames = {chosen};
        DeviceStateImage img;
        const QString written = saveParametersCommand(dev.commands, settings, recording, img);
        QCOMPARE(recording.offered, dir_.filePath(QStringLiteral("older/29___00.e20")));
        QCOMPARE(written, chosen + QStringLiteral(".e20"));
        // The written path becomes the remembered last path.
        QCOMPARE(settings.AdresarHW.Adresar, written);
        QVERIFY(QFile::exists(written));
        // Exactly one message is shown, ending with the written path after a CR LF.
        QCOMPARE(recording.messages,
                 QStringList{QStringLiteral("Konfigurace ELVORu je načtena a uložena do souboru\r\n") + written});
    }

    void saveCommandCancelledWritesNothing()
    {
        SimDevice dev(Profile::Elvor29);
        Settings settings(dir_.path() + QLatin1Char('/'));
        const QString before = settings.AdresarHW.Adresar;
        ScriptedPrompter prompter;   // no file name: cancel
        DeviceStateImage img;
        // An empty returned path signals the cancel.
        QCOMPARE(saveParametersCommand(dev.commands, settings, prompter, img), QString());
        QCOMPARE(settings.AdresarHW.Adresar, before);
        QVERIFY(prompter.messages.isEmpty());
        // Every logged request must use XElvor, so the cancel came before any request of the dump.
        for (const Request &r : dev.log->requests)
            QCOMPARE(int(r.code), int(XElvor));   // the identity for the offered name only
    }

    void saveCommandShowsADumpError()
    {
        SimDevice dev(Profile::Elvor29);
        // The serial lines object refuses, which ends the dump, as in otherFailuresEndTheSave.
        dev.store().setNotPresent(XCommunication, 0, 16);
        Settings settings(dir_.path() + QLatin1Char('/'));
        ScriptedPrompter prompter;
        const QString chosen = dir_.filePath(QStringLiteral("chyba.e20"));
        prompter.fileNames = {chosen};
        DeviceStateImage img;
        // On a dump error the command returns an empty path, shows exactly one message and creates
        // no file at the chosen path.
        QCOMPARE(saveParametersCommand(dev.commands, settings, prompter, img), QString());
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(!QFile::exists(chosen));
    }

private:
    // Created with the object and shared by all its tests, so files of earlier tests stay until
    // the object is destroyed.
    QTemporaryDir dir_;
};

// Runs under a non-GUI application, as no test here builds widgets.
QTEST_GUILESS_MAIN(TestStateDump)
#include "tst_statedump.moc"
