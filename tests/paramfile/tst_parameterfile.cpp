/*
 * Tests WriteParameterFile and ReadParameterFile, which move a DeviceStateImage to and from an INI
 * parameter file through IniFile. Most tests write sampleImage to a file in the shared temporary
 * folder. They then inspect the file with IniFile, or read it back into a fresh image and compare
 * records byte for byte. Writing merges into an existing file: list sections are erased first,
 * other keys and sections stay, and the _zal sections take the calibration the old file held.
 * Reading returns a ParameterFileReport with a gap text per group and masks of the bytes the file
 * carried, and throws InputError on a malformed file while leaving the image unchanged.
 */
#include "base/IniFile.h"
#include "base/Locale.h"
#include "model/DeviceSettingsRecord.h"
#include "base/Errors.h"
#include "model/BinaryFloat.h"
#include "model/Bytes.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <cmath>
#include <limits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace elvor;

namespace {

// Returns a marker instead of empty bytes on failure, so a comparison with expected content fails
// rather than matching an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// QVERIFY and QCOMPARE inside this helper return only from it; the failure is still recorded
// against the running test.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Packs the floats back to back, four little-endian bytes each, in the form the image keeps its
// constant lists.
QByteArray floats(std::initializer_list<float> values)
{
    QByteArray out;
    for (float v : values)
        appendF32(out, v);
    return out;
}

// Floats are compared by their bits, so NaN and exact rounding can be checked; a plain float
// comparison never matches NaN.
quint32 bitsAt(const QByteArray &rec, int at) { return readU32(rec, at); }

// An image with something in every section, in the newer output form.
DeviceStateImage sampleImage()
{
    // Fields get values that differ from the reader's defaults, so a lost key shows up in
    // roundTripKeepsEveryRecord; several values pin a text form checked in
    // valuesAsTheyStandInTheFile.
    DeviceStateImage img;
    img.serial = QStringLiteral("29100007");
    img.typ = QStringLiteral("820 290 110");
    img.calcVersion = QStringLiteral("TPLYN 4.21/07");
    img.output1Kind = OutputKind::Current;
    img.output2Kind = OutputKind::Pulse;
    img.output1Newer = true;
    DeviceSettingsRecord s;
    s.rtcCorrection = -3;
    s.compensationIndex = 1;
    s.contrast = -10;
    // AlwaysOn appears in the file as blackLightingTimeout=4294967295.
    s.backlight = DeviceSettingsRecord::AlwaysOn;
    s.refreshPeriod = 1000;
    img.settings = s.encode();
    img.serialLineLength = 24;
    img.serialLines = QByteArray::fromHex("050103800001ff00" "0702024000ffffff" "05010000ffffff00");
    img.circuitName1 = QStringLiteral("Výměníková stanice");
    img.circuitName2 = QStringLiteral("Okruh 1");
    img.menuEntries = 6;
    img.menuXor = true;
    img.menu2Read = true;
    img.menus[0].replace(0, 8, QByteArray::fromHex("0600010000010005"));
    img.errorFlags = QByteArray::fromHex("0705000103");
    CurrentOutputRecord cur(RecordForm::Newer);
    cur.setP4mA(0.1012f);
    cur.setP20mA(0.9034f);
    cur.setMin(-20.5f);
    cur.setMax(150.0f);
    cur.setTangent(0.005f);
    cur.setVariable(3);
    img.currentOutput1 = cur.encode();
    PulseOutputRecord pulse(RecordForm::Newer);
    pulse.setTimeUnit(1000);
    pulse.setPulseWidth(500);
    pulse.setIncrement(0.01f);
    // The top bit is set, so the file must show the mask unsigned: 0x80000019 = 2147483648 + 25 =
    // 2147483673.
    pulse.setErrWordBitMask(0x80000019u);
    pulse.setIndex(2);
    pulse.setMode(2, true);
    img.pulseOutput2 = pulse.encode();
    // The middle constant is the FloatNanBits pattern, which the file writes as NAN.
    img.userConstants = floats({1.25f, std::bit_cast<float>(FloatNanBits), -3.5e-7f});
    img.metroConstants = floats({1000.0f});
    img.userSums = doubleToExtended(12.5);
    // Both sums are held in the extended format and appear in the file as doubles, so 123456.789
    // is written as given.
    img.sums = doubleToExtended(123456.789) + doubleToExtended(-0.5);
    // Telegram lists 1 and 3 stay empty, so their sections get only a count.
    img.telegrams = {QByteArray::fromHex("000102"), QByteArray(), QByteArray::fromHex("07"), QByteArray()};
    img.balance = QByteArray::fromHex("06000000030000001b00000048000000c8000000");
    img.archiveNames = {QStringLiteral("Kotelna"), QStringLiteral("ctvrthodiny"), QString(), QStringLiteral("dny"), QString()};
    img.archiveMemory = 262144;
    img.archiveConfig[0] = char(0x05);
    writeU32(img.archiveConfig, 32, 4096);
    writeU8(img.archiveConfig, 36, 5);
    writeU32(img.archiveConfig, 160, 0x9A2B3C4Du);   // a pkTime with the top bit set
    writeU8(img.archiveConfig, 164, 6);
    img.archiveVariables[0] = char(0x21);
    img.archiveVariables[1] = char(0x10);
    img.archiveVariables[247] = char(0x7F);
    writeU32(img.operatingTimes, 0, 3600);
    writeU32(img.operatingTimes, 8, 0xFFFFFFFFu);
    // A four-byte head and two inputs of 20 bytes each; the offset float of input i lies at 4 + 20
    // * i + 12 and the scale at + 16, so 36 and 40 belong to input 1.
    img.adConfig = QByteArray(4 + 2 * 20, '\0');
    writeF32(img.adConfig, 16, 0.0012f);
    writeF32(img.adConfig, 20, 30.0f);
    writeF32(img.adConfig, 36, -0.0008f);
    writeF32(img.adConfig, 40, 329.64f);
    return img;
}

class LocaleGuard {
public:
    // The whole Locale is saved, not just the separator, and it is restored on scope exit even
    // when a failed check returns early.
    explicit LocaleGuard(QChar separator) : saved_(Locale::current()) { Locale::current().setDecimalSeparator(separator); }
    ~LocaleGuard() { Locale::current() = saved_; }

private:
    Locale saved_;
};

} // namespace

class TestParameterFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. All tests share one temporary folder, and the rows of a
    // data-driven test reuse one file name, so each row writes over or merges into the previous
    // row's file.
    void init() { QVERIFY(dir_.isValid()); }

    // Everything written reads back into the same records.
    void roundTripKeepsEveryRecord()
    {
        const LocaleGuard point(QLatin1Char('.'));
        const DeviceStateImage out = sampleImage();
        const QString path = file("round.e20");
        WriteParameterFile(out, path);
        DeviceStateImage in;
        ReadParameterFile(in, path);
        QCOMPARE(in.serial, out.serial);
        QCOMPARE(in.typ, out.typ);
        QCOMPARE(in.calcVersion, out.calcVersion);
        QCOMPARE(in.output1Kind, OutputKind::Current);
        QCOMPARE(in.output2Kind, OutputKind::Pulse);
        QVERIFY(in.output1Newer);
        // The file keeps no bytes 2..11 of the settings (tick rate, last clock setting).
        QCOMPARE(in.settings.mid(0, 2), out.settings.mid(0, 2));
        QCOMPARE(in.settings.mid(12), out.settings.mid(12));
        QCOMPARE(in.serialLineLength, 24);
        QCOMPARE(in.serialLines, out.serialLines);
        QCOMPARE(in.circuitName1, out.circuitName1);
        QCOMPARE(in.circuitName2, out.circuitName2);
        QCOMPARE(in.menuEntries, 6);
        QCOMPARE(in.menus[0].left(9), out.menus[0].left(9));
        QVERIFY(in.menu2Read);
        // menu3Read stays false in sampleImage, so the flag must come back false.
        QVERIFY(!in.menu3Read);
        QCOMPARE(in.errorFlags, out.errorFlags);
        // The current output keeps everything but the converter value.
        QCOMPARE(in.currentOutput1.left(8), out.currentOutput1.left(8));
        // Bytes 8..11 are skipped: masksMarkWhatTheFileCarries shows them unmarked in the newer
        // form.
        QCOMPARE(in.currentOutput1.mid(12), out.currentOutput1.mid(12));
        // Bytes 18 and 19 of pulse output 2 are not carried, as the mask test confirms.
        QCOMPARE(in.pulseOutput2.left(18), out.pulseOutput2.left(18));
        QCOMPARE(in.userConstants, out.userConstants);
        QCOMPARE(in.metroConstants, out.metroConstants);
        QCOMPARE(in.userSums, out.userSums);
        QCOMPARE(in.sums, out.sums);
        QCOMPARE(in.telegrams, out.telegrams);
        QCOMPARE(in.balance, out.balance);
        QCOMPARE(in.archiveNames, out.archiveNames);
        QCOMPARE(in.archiveMemory, out.archiveMemory);
        QCOMPARE(in.archiveConfig, out.archiveConfig);
        QCOMPARE(in.archiveVariables, out.archiveVariables);
        QCOMPARE(in.operatingTimes, out.operatingTimes);
        QCOMPARE(in.adConfig.size(), out.adConfig.size());
        QCOMPARE(bitsAt(in.adConfig, 36), bitsAt(out.adConfig, 36));
        QCOMPARE(bitsAt(in.adConfig, 40), bitsAt(out.adConfig, 40));
    }

    // Each row pins the exact text one key holds after sampleImage is written under a point
    // separator. Signed fields keep their sign, unsigned 32-bit fields never turn negative, single
    // floats go out as their double value with 15 significant digits, and extended sums go out as
    // doubles.
    void valuesAsTheyStandInTheFile_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("signed aging offset") << "SetELVOR" << "againOffset" << "-3";
        QTest::newRow("signed contrast") << "SetELVOR" << "contrast" << "-10";
        QTest::newRow("backlight always on") << "SetELVOR" << "blackLightingTimeout" << "4294967295";
        QTest::newRow("line B speed") << "SetELVOR" << "speed1" << "7";
        QTest::newRow("line A M-Bus+ 16 bit") << "SetELVOR" << "mbusPlus0" << "256";
        QTest::newRow("base pointer") << "SetELVOR" << "basePtr" << "65280";
        QTest::newRow("XOR menu keys up to P + 2") << "USER" << "x8" << "0";
        QTest::newRow("menu 2 read") << "USER2" << "Yes" << "1";
        QTest::newRow("flag bit 0 is Blik") << "ErrMsg" << "Blik1" << "1";
        QTest::newRow("flag bit 2 is Msg") << "ErrMsg" << "Msg1" << "1";
        QTest::newRow("flag bit 1 is Hold") << "ErrMsg" << "Hold1" << "0";
        QTest::newRow("float as a double") << "IOUT" << "Min" << "-20.5";
        // 0.1012f is not exact in binary; its double value printed with 15 significant digits is
        // 0.101199999451637.
        QTest::newRow("single float with 15 digits") << "DA" << "P4mA" << "0.101199999451637";
        QTest::newRow("pulse mode byte") << "IMPOUT2" << "mode" << "6";
        QTest::newRow("32-bit mask unsigned") << "IMPOUT2" << "errWordBitMask" << "2147483673";
        QTest::newRow("NaN constant") << "UZKONST" << "Item1" << "NAN";
        QTest::newRow("tiny constant") << "UZKONST" << "Item2" << "-3.49999993431993E-7";
        QTest::newRow("extended sum as a double") << "SUMY" << "Item0" << "123456.789";
        // The pkTime set in sampleImage with its top bit set reads as 2586524749, not as a
        // negative number.
        QTest::newRow("pkTime unsigned") << "Archivace" << "pktime" << "2586524749";
        QTest::newRow("start hour after the blocks") << "Archivace" << "SeStartem" << "6";
        QTest::newRow("empty block name stays empty") << "Archivace_1" << "NazevBloku" << "";
        QTest::newRow("last archive item") << "ArchivRec" << "calcGroup123" << "127";
        QTest::newRow("balance hour") << "Bilance" << "hourIndex" << "200";
        QTest::newRow("operating time") << "Time" << "Error2" << "4294967295";
        QTest::newRow("A/D inputs") << "AD" << "pocetVstupu" << "2";
    }
    void valuesAsTheyStandInTheFile()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const LocaleGuard point(QLatin1Char('.'));
        const QString path = file("values.e20");
        WriteParameterFile(sampleImage(), path);
        const IniFile ini(path);
        // The failure message names the missing section/key pair.
        QVERIFY2(ini.hasKey(section, key), qPrintable(section + QLatin1Char('/') + key));
        QCOMPARE(ini.readString(section, key), value);
    }

    // The section list is compared in full, so a new section or a changed order fails here.
    void sectionsComeInTheirOrder()
    {
        const QString path = file("order.e20");
        WriteParameterFile(sampleImage(), path);
        const QStringList expected = {
            "IDENT", "SetELVOR", "Okruh", "USER", "USER2", "USER3", "ErrMsg", "IOUT", "IMPOUT2", "UZKONST",
            "MKKONST", "USRSUMY", "MBusA", "MBusB", "ModBusA", "ModBusB", "UserGas", "Bilance", "Archivace",
            "Archivace_0", "Archivace_1", "Archivace_2", "Archivace_3", "ArchivRec", "SUMY", "Time", "AD_zal",
            "DA_zal", "DA1_zal", "DA2_zal", "AD", "DA", "DA2"};
        QCOMPARE(IniFile(path).sections(), expected);
        // Only a menu that was read carries its keys; an empty telegram list carries no items.
        QCOMPARE(IniFile(path).keys(QStringLiteral("USER3")), QStringList{QStringLiteral("Yes")});
        QCOMPARE(IniFile(path).keys(QStringLiteral("MBusB")), QStringList{QStringLiteral("Pocet")});
    }

    // With menuXor false, the USER section switches from x keys to pairs. Pocet=2 gives
    // Naslednik_i and Predchudce_i for i = 0, 1 and 2, one pair more than the count, taken from
    // the first six bytes.
    void pairFormMenusUseSuccessorAndPredecessorKeys()
    {
        DeviceStateImage img = sampleImage();
        img.menuXor = false;
        img.menuEntries = 2;
        img.menus[0].replace(0, 6, QByteArray::fromHex("010202000001"));
        const QString path = file("pairs.e20");
        WriteParameterFile(img, path);
        const IniFile ini(path);
        QCOMPARE(ini.readString("USER", "xor"), QStringLiteral("0"));
        QCOMPARE(ini.keys("USER"), (QStringList{"xor", "Pocet", "Naslednik_0", "Predchudce_0", "Naslednik_1",
                                                "Predchudce_1", "Naslednik_2", "Predchudce_2"}));
        QCOMPARE(ini.readString("USER", "Naslednik_1"), QStringLiteral("2"));
        DeviceStateImage in;
        ReadParameterFile(in, path);
        QVERIFY(!in.menuXor);
        QCOMPARE(in.menus[0].left(6), img.menus[0].left(6));
        // Menu 3 was not read: its pair keys default to 255.
        QCOMPARE(in.menus[2].left(6), QByteArray(6, char(255)));
    }

    // The constants of the archive conditions survive the file (files of older installations
    // lack them: the image keeps what it held).
    void conditionConstantsTravelAsRawBits()
    {
        DeviceStateImage img = sampleImage();
        // Archive blocks are 40 bytes apart, so block 1 starts at 40; Akonst lies at +12 and
        // Bkonst at +24.
        writeF32(img.archiveConfig, 40 + 12, 5.0f);
        writeI32(img.archiveConfig, 40 + 24, -7);
        const QString path = file("constants.e20");
        WriteParameterFile(img, path);
        const IniFile ini(path);
        // Akonst is written as the raw bits of 5.0f read as an unsigned integer: 0x40A00000 =
        // 1084227584.
        QCOMPARE(ini.readString("Archivace_1", "Akonst"), QStringLiteral("1084227584"));
        // Bkonst -7 goes out as an unsigned 32-bit value: 4294967296 - 7 = 4294967289.
        QCOMPARE(ini.readString("Archivace_1", "Bkonst"), QStringLiteral("4294967289"));
        DeviceStateImage in;
        ReadParameterFile(in, path);
        QCOMPARE(in.archiveConfig.mid(40, 40).toHex(), img.archiveConfig.mid(40, 40).toHex());

        // A file that has the block but lacks Akonst and Bkonst.
        writeAll(path, "[IDENT]\r\n[Archivace_1]\r\npocetHodnotVBloku=2\r\n");
        DeviceStateImage older;
        writeF32(older.archiveConfig, 40 + 12, 2.5f);
        ReadParameterFile(older, path);
        QCOMPARE(readF32(older.archiveConfig, 40 + 12), 2.5f);
        // Bkonst was 0 in the default image and stays 0.
        QCOMPARE(readU32(older.archiveConfig, 40 + 24), 0u);
    }

    void fileWithoutGeneralSettingsGivesTheDefaults()
    {
        const QString path = file("nosettings.e20");
        writeAll(path, "[IDENT]\r\nserial=1\r\n");
        DeviceStateImage img;
        // The settings are filled with 0x55, so any byte the reader leaves alone stands out.
        img.settings = QByteArray(40, char(0x55));
        ReadParameterFile(img, path);
        const DeviceSettingsRecord r = DeviceSettingsRecord::decode(img.settings);
        const QList<qint64> got = {r.rtcCorrection, r.compensationIndex, r.language, r.encoding,
                                   readU8(img.settings, 14), r.contrast, r.backlight, r.refreshPeriod, r.scrollPeriod,
                                   r.balancePeriod, r.rotationPeriod, r.rotationDelay};
        QCOMPARE(got, (QList<qint64>{0, 64, 0, 0, 0, 0, 0, 21, 4, 5, 3, 10}));
        // Bytes the file never carries keep what the image held.
        QCOMPARE(img.settings.mid(2, 10), QByteArray(10, char(0x55)));
        // A file without sections gives defaults across the whole image, not just in the settings.
        QCOMPARE(img.serialLineLength, 16);
        QCOMPARE(img.calcVersion, QStringLiteral("noname 0.00"));
        QCOMPARE(img.typ, QStringLiteral("820 xxx xxx"));
        QCOMPARE(img.adConfig.size(), 4 + 2 * 20);
        // Offset 20 is the scale of input 0, which defaults to 30.
        QCOMPARE(readF32(img.adConfig, 20), 30.0f);
        QCOMPARE(readF32(img.currentOutput1, 0), 0.1f);
        QCOMPARE(readF32(img.currentOutput1, 4), 0.9f);
        QCOMPARE(img.archiveNames, (QStringList{"Archivace", "blok1", "blok2", "blok3", "blok4"}));
        QCOMPARE(readU8(img.archiveConfig, 2), quint8(1));   // hodnotaPeriody
        QCOMPARE(readU8(img.archiveConfig, 3), quint8(2));   // typPeriody
        QCOMPARE(readU32(img.balance, 0), 6u);
    }

    void secondSaveKeepsTheFirstCalibrationInTheBackups()
    {
        const LocaleGuard point(QLatin1Char('.'));
        const QString path = file("twice.e20");
        DeviceStateImage first = sampleImage();
        // The file does not exist yet, so the backup sections hold the defaults: no inputs, offset
        // 0 and scale 1.
        WriteParameterFile(first, path);
        {
            const IniFile ini(path);   // a new file: the backups hold the defaults
            QCOMPARE(ini.readString("AD_zal", "pocetVstupu"), QStringLiteral("0"));
            QCOMPARE(ini.readString("AD_zal", "offset1"), QStringLiteral("0"));
            QCOMPARE(ini.readString("AD_zal", "scale1"), QStringLiteral("1"));
            QCOMPARE(ini.readString("DA_zal", "P4mA"), QStringLiteral("0"));
        }
        // second keeps the identity of first but has three A/D inputs and a new D/A point, so the
        // file's current sections and backup sections differ.
        DeviceStateImage second = first;
        second.adConfig = QByteArray(4 + 3 * 20, '\0');
        writeF32(second.adConfig, 36, 0.5f);
        writeF32(second.currentOutput1, 0, 0.25f);
        WriteParameterFile(second, path);
        const IniFile ini(path);
        // The backups now hold what the first file's AD and DA sections held before this write
        // replaced them.
        QCOMPARE(ini.readString("AD_zal", "pocetVstupu"), QStringLiteral("2"));
        // Input 1's offset -0.0008f is printed from its double value with 15 significant digits.
        QCOMPARE(ini.readString("AD_zal", "offset1"), QStringLiteral("-0.0007999999797903"));
        QCOMPARE(ini.readString("AD_zal", "scale1"), QStringLiteral("329.640014648438"));
        QCOMPARE(ini.readString("AD_zal", "scale2"), QStringLiteral("1"));   // the first file had no input 3
        QCOMPARE(ini.readString("DA_zal", "P4mA"), QStringLiteral("0.101199999451637"));
        QCOMPARE(ini.readString("DA1_zal", "P4mA"), QStringLiteral("0"));
        QCOMPARE(ini.readString("AD", "pocetVstupu"), QStringLiteral("3"));
        QCOMPARE(ini.readString("AD", "offset1"), QStringLiteral("0.5"));
        QCOMPARE(ini.readString("DA", "P4mA"), QStringLiteral("0.25"));
    }

    // A backup taken under the other separator keeps the value instead of falling to its default.
    void backupReadsTheOldFileUnderEitherSeparator()
    {
        const QString path = file("backupcomma.e20");
        {
            const LocaleGuard comma(QLatin1Char(','));
            // The old file is written under a comma, so its AD values carry commas when the second
            // write takes them into AD_zal.
            WriteParameterFile(sampleImage(), path);
        }
        const LocaleGuard point(QLatin1Char('.'));
        WriteParameterFile(sampleImage(), path);
        // scale1 came from the comma text and is written back under a point; a lost value would
        // show as the default 1.
        QCOMPARE(IniFile(path).readString("AD_zal", "scale1"), QStringLiteral("329.640014648438"));
    }

    void outputSectionsFollowTheKindOfOutput()
    {
        const QString path = file("outputs.e20");
        DeviceStateImage img = sampleImage();
        // Output 1 is a current output, so only IOUT is written for it.
        WriteParameterFile(img, path);
        QVERIFY(IniFile(path).hasSection("IOUT"));
        QVERIFY(!IniFile(path).hasSection("IMPOUT"));

        // The same file, now from a device whose output 1 is a pulse output of the older kind.
        img.output1Kind = OutputKind::Pulse;
        img.output1Newer = false;
        PulseOutputRecord older(RecordForm::Older);
        older.setMode(1, true);
        older.setErrWordBitMask(3);
        img.pulseOutput1 = older.encode();
        WriteParameterFile(img, path);
        const IniFile ini(path);
        QVERIFY(ini.hasSection("IMPOUT"));
        // The older form writes rezim and inverted among its keys; the newer form's mode key is
        // not among them.
        QCOMPARE(ini.keys("IMPOUT"), (QStringList{"errWordBitMask", "pulseWidth", "increment", "index", "rezim",
                                                  "inverted", "TimeUnit"}));
        QCOMPARE(ini.readString("IMPOUT", "inverted"), QStringLiteral("1"));
        QCOMPARE(ini.readString("IMPOUT", "errWordBitMask"), QStringLiteral("3"));
        // The current output of the earlier save stays where it was.
        QCOMPARE(ini.readString("IOUT", "Min"), QStringLiteral("-20.5"));
        // The row expects 2 for a pulse output 1.
        QCOMPARE(ini.readInt("IDENT", "iTypOut", -1), 2);

        DeviceStateImage in;
        ReadParameterFile(in, path);
        // The mode and the second argument of setMode come back through rezim and inverted.
        QCOMPARE(PulseOutputRecord::decode(in.pulseOutput1, RecordForm::Older).mode(), 1);
        QVERIFY(PulseOutputRecord::decode(in.pulseOutput1, RecordForm::Older).opening());
        QCOMPARE(PulseOutputRecord::decode(in.pulseOutput1, RecordForm::Older).errWordBitMask(), 3u);
    }

    void listSectionsAreErasedBeforeWriting()
    {
        const QString path = file("erase.e20");
        writeAll(path, "[UZKONST]\r\nPocet=9\r\nItem8=4\r\n[IMPOUT2]\r\nrezim=1\r\n[IOUT]\r\nstale=1\r\n"
                       "[MBusA]\r\nItem5=1\r\n");
        // The seeded file has stale items past the new counts and a stale key in IOUT.
        WriteParameterFile(sampleImage(), path);
        const IniFile ini(path);
        QVERIFY(!ini.hasKey("UZKONST", "Item8"));
        // UZKONST is rewritten with the three constants of sampleImage, so Item8 of the old count
        // 9 is gone.
        QCOMPARE(ini.readString("UZKONST", "Pocet"), QStringLiteral("3"));
        QVERIFY(!ini.hasKey("IMPOUT2", "rezim"));
        QVERIFY(!ini.hasKey("MBusA", "Item5"));
        QVERIFY(ini.hasKey("IOUT", "stale"));   // not a list: old keys stay
    }

    void zeroCountsWriteNoItems()
    {
        DeviceStateImage img = sampleImage();
        img.metroConstants.clear();
        img.telegrams[0].clear();
        const QString path = file("zero.e20");
        WriteParameterFile(img, path);
        // Zero items still write the count key, so the section exists with Pocet=0.
        QCOMPARE(IniFile(path).keys("MBusA"), QStringList{"Pocet"});
        QCOMPARE(IniFile(path).keys("MKKONST"), QStringList{"Pocet"});
        QCOMPARE(IniFile(path).readString("MBusA", "Pocet"), QStringLiteral("0"));
    }

    // Floats are written with the separator in force and read whatever separator they carry.
    void decimalSeparatorOfEitherLocale_data()
    {
        QTest::addColumn<QChar>("written");
        QTest::addColumn<QChar>("read");
        QTest::newRow("comma to point") << QChar(u',') << QChar(u'.');
        QTest::newRow("point to comma") << QChar(u'.') << QChar(u',');
        QTest::newRow("comma to comma") << QChar(u',') << QChar(u',');
        QTest::newRow("point to point") << QChar(u'.') << QChar(u'.');
    }
    void decimalSeparatorOfEitherLocale()
    {
        QFETCH(QChar, written);
        QFETCH(QChar, read);
        const DeviceStateImage out = sampleImage();
        const QString path = file("sep.e20");
        {
            const LocaleGuard w(written);
            WriteParameterFile(out, path);
        }
        const QString min = IniFile(path).readString("IOUT", "Min");
        // Min -20.5 is written with whichever separator was in force, for example -20,5 under a
        // comma.
        QCOMPARE(min, QStringLiteral("-20") + written + QStringLiteral("5"));
        const LocaleGuard r(read);
        DeviceStateImage in;
        ReadParameterFile(in, path);
        QCOMPARE(in.userConstants, out.userConstants);      // strict: no conversion error
        QCOMPARE(in.currentOutput1.mid(12, 12), out.currentOutput1.mid(12, 12));   // lenient: no default
        QCOMPARE(in.sums, out.sums);
        QCOMPARE(bitsAt(in.adConfig, 36), bitsAt(out.adConfig, 36));
    }

    void notANumber_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("bits");   // at the record offset below
        QTest::addColumn<int>("offset");
        // Strict reads (UZKONST constants) take NAN, nan, INF and -INF as such. Lenient reads (DA
        // points) give the field's default for NAN or text and pass only infinity. Offset 4 is
        // P20mA.
        QTest::newRow("constant NAN") << "UZKONST" << "Item0" << "NAN" << FloatNanBits << 0;
        QTest::newRow("constant nan in lower case") << "UZKONST" << "Item0" << "nan" << FloatNanBits << 0;
        // An empty key leaves Item0 out of a section whose Pocet is 1; the missing constant reads
        // as the NaN pattern.
        QTest::newRow("missing constant is NAN") << "UZKONST" << "" << "" << FloatNanBits << 0;
        QTest::newRow("constant INF") << "UZKONST" << "Item0" << "INF" << 0x7F800000u << 0;
        QTest::newRow("constant -INF") << "UZKONST" << "Item0" << "-INF" << 0xFF800000u << 0;
        // The defaults 0.1 and 0.9 come from the reader, not from the 0.3 and 0.7 of the base
        // file, since the edit replaces that key.
        QTest::newRow("lenient NAN gives the default") << "DA" << "P4mA" << "NAN" << std::bit_cast<quint32>(0.1f) << 0;
        QTest::newRow("lenient text gives the default") << "DA" << "P20mA" << "abc" << std::bit_cast<quint32>(0.9f) << 4;
        QTest::newRow("lenient INF") << "DA" << "P4mA" << "-INF" << 0xFF800000u << 0;
    }
    void notANumber() { checkFloatBitsRead(); }

    // The writer's 15 digits of the largest float lie above it; they must read back as the
    // largest float, not as infinity. Only a value a float conversion rounds up to infinity
    // (from halfway between the largest float and 2^128) is one.
    void floatsAtTheTopOfTheRange_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<int>("offset");
        QTest::newRow("largest as written, lenient") << "DA" << "P4mA" << "3.40282346638529E38" << 0x7F7FFFFFu << 0;
        QTest::newRow("largest as written, strict") << "UZKONST" << "Item0" << "3.40282346638529E38" << 0x7F7FFFFFu << 0;
        QTest::newRow("negative largest as written") << "UZKONST" << "Item0" << "-3.40282346638529E38" << 0xFF7FFFFFu << 0;
        // Halfway between the largest float and 2^128 is about 3.40282356779733E38; this row stays
        // just below it and the next lies just above.
        QTest::newRow("just below halfway to 2^128") << "DA" << "P20mA" << "3.4028235677973E38" << 0x7F7FFFFFu << 4;
        QTest::newRow("beyond halfway to 2^128") << "DA" << "P20mA" << "3.4028236E38" << 0x7F800000u << 4;
        QTest::newRow("negative beyond halfway") << "UZKONST" << "Item0" << "-3.4028236E38" << 0xFF800000u << 0;
    }
    void floatsAtTheTopOfTheRange() { checkFloatBitsRead(); }

    void largestFloatSurvivesWritingAndReading()
    {
        DeviceStateImage img = sampleImage();
        CurrentOutputRecord cur(RecordForm::Newer);
        cur.setMax(std::numeric_limits<float>::max());
        cur.setMin(-std::numeric_limits<float>::max());
        img.currentOutput1 = cur.encode();
        // Both signs of the largest float go through the strict path here and through the lenient
        // path in the current output.
        img.userConstants = floats({std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()});
        const QString path = file("largest.e20");
        WriteParameterFile(img, path);
        DeviceStateImage in;
        ReadParameterFile(in, path);
        QCOMPARE(in.currentOutput1.mid(12, 8).toHex(), img.currentOutput1.mid(12, 8).toHex());   // Min, Max
        QCOMPARE(in.userConstants.toHex(), img.userConstants.toHex());
    }

    void writerPutsEveryNotANumberAsNan()
    {
        DeviceStateImage img = sampleImage();
        // 0x7FC00001 is a NaN with a payload bit; the writer prints it as NAN and the reader
        // returns FloatNanBits, so the payload does not survive.
        img.userConstants = floats({std::bit_cast<float>(0x7FC00001u)});
        const QString path = file("payload.e20");
        WriteParameterFile(img, path);
        QCOMPARE(IniFile(path).readString("UZKONST", "Item0"), QStringLiteral("NAN"));
        DeviceStateImage in;
        ReadParameterFile(in, path);
        QCOMPARE(bitsAt(in.userConstants, 0), FloatNanBits);
    }

    // Malformed files: a clear error that leaves the image as it was, or the defaults.
    void malformedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");   // empty: reads with defaults
        // Each error row gives a fragment of the message ReadParameterFile throws, matched with
        // contains, so a row may give only the section and key.
        QTest::newRow("constant not a number") << QByteArray("[UZKONST]\r\nPocet=2\r\nItem0=1\r\nItem1=1.2.3\r\n")
                                               << "'1.2.3' není platné desetinné číslo ([UZKONST] Item1";
        QTest::newRow("metrological constant text") << QByteArray("[MKKONST]\r\nPocet=1\r\nItem0=abc\r\n")
                                                    << "'abc' není platné desetinné číslo ([MKKONST] Item0";
        QTest::newRow("huge menu count") << QByteArray("[USER]\r\nxor=1\r\nPocet=100000000\r\n")
                                         << "[USER] Pocet=100000000 je mimo rozsah 0 až 253";
        QTest::newRow("pair menu count beyond a record") << QByteArray("[USER]\r\nxor=0\r\nPocet=127\r\n")
                                                         << "[USER] Pocet=127 je mimo rozsah 0 až 126";
        QTest::newRow("negative message count") << QByteArray("[ErrMsg]\r\nPocet=-1\r\n") << "[ErrMsg] Pocet=-1";
        QTest::newRow("constants beyond a block") << QByteArray("[UZKONST]\r\nPocet=64\r\n") << "[UZKONST] Pocet=64";
        QTest::newRow("huge sums count") << QByteArray("[SUMY]\r\nPocet=2147483647\r\n") << "[SUMY] Pocet=2147483647";
        QTest::newRow("telegram count") << QByteArray("[ModBusB]\r\nPocet=256\r\n") << "[ModBusB] Pocet=256";
        QTest::newRow("A/D inputs") << QByteArray("[AD]\r\npocetVstupu=13\r\n") << "[AD] pocetVstupu=13";
        // A count that does not read as a number would make an empty list that a load writes.
        QTest::newRow("count beyond 64 bits") << QByteArray("[MBusA]\r\nPocet=99999999999999999999\r\n")
                                              << "[MBusA] Pocet=99999999999999999999 je mimo rozsah 0 až 255";
        QTest::newRow("count of letters") << QByteArray("[USER]\r\nPocet=abc\r\n") << "[USER] Pocet=abc není počet";
        QTest::newRow("count with a note") << QByteArray("[ErrMsg]\r\nPocet=8 ;note\r\n")
                                           << "[ErrMsg] Pocet=8 ;note není počet";
        QTest::newRow("count as a float") << QByteArray("[SUMY]\r\nPocet=1e3\r\n") << "[SUMY] Pocet=1e3 není počet";
        QTest::newRow("A/D inputs not a number") << QByteArray("[AD]\r\npocetVstupu=x\r\n") << "[AD] pocetVstupu=x";
        // Not a parameter file at all.
        QTest::newRow("empty file") << QByteArray("-") << "chybí sekce [IDENT]";
        QTest::newRow("binary garbage") << QByteArray("\x00\xff[\x01=\x02\r\n=5\r\n[", 13) << "chybí sekce [IDENT]";
        QTest::newRow("another INI file") << QByteArray("[Options]\r\nPocet=3\r\n") << "chybí sekce [IDENT]";
        // Integers that are not numbers give the defaults rather than an error.
        QTest::newRow("non-numeric integers") << QByteArray("[SetELVOR]\r\nagainOffset=abc\r\ntempRate=3.5\r\n") << "";
    }
    void malformedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        const QString path = file("bad.e20");
        // Every row but those about the file's kind is a parameter file with one flaw.
        if (content == "-")
            content.clear();
        else if (!error.contains(QLatin1String("[IDENT]")))
            content.prepend("[IDENT]\r\n");
        writeAll(path, content);
        DeviceStateImage img = sampleImage();
        const DeviceStateImage before = img;
        // A file that reads must still replace sampleImage's values with defaults: serial,
        // constants, menus and settings byte 1 all change.
        if (error.isEmpty()) {
            ReadParameterFile(img, path);
            QCOMPARE(img.serial, QStringLiteral("00000000"));
            QCOMPARE(img.userConstants.size(), 0);
            QCOMPARE(img.menuEntries, 0);
            QCOMPARE(readU8(img.settings, 1), quint8(64));
            return;
        }
        try {
            ReadParameterFile(img, path);
            // Reaching this line means no exception was thrown; QFAIL ends the test.
            QFAIL("no error");
        } catch (const InputError &e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        // Nothing of the file reached the image.
        QCOMPARE(img.serial, before.serial);
        QCOMPARE(img.settings, before.settings);
        QCOMPARE(img.userConstants, before.userConstants);
        QCOMPARE(img.menus, before.menus);
    }

    // A group is usable only when the file holds every key a load of it needs; a truncated or
    // edited file leaves the groups it cut with the reason.
    void groupsTheFileHoldsOnlyInPart_data()
    {
        QTest::addColumn<QString>("edit");   // cut:TEXT (the file ends before TEXT), section:S, key:S/K
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("gap");    // empty: the file holds the group
        // Cutting at Item1=NAN keeps the file up to Item0 of UZKONST, so sections before it are
        // whole and every later one is missing.
        const QString cut = QStringLiteral("cut:Item1=NAN");   // inside [UZKONST]
        QTest::newRow("cut: settings before it") << cut << int(GroupSettings) << "";
        QTest::newRow("cut: messages before it") << cut << int(GroupMessages) << "";
        QTest::newRow("cut: pulse 2 before it") << cut << int(GroupPulse2) << "";
        QTest::newRow("cut: constants incomplete") << cut << int(GroupUserConstants)
                                                   << "sekce [UZKONST] je neúplná, chybí Item1";
        QTest::newRow("cut: telegram list missing") << cut << int(GroupMbusA) << "v souboru chybí sekce [MBusA]";
        QTest::newRow("cut: archive missing") << cut << int(GroupArchive) << "v souboru chybí sekce [Archivace]";
        QTest::newRow("cut: D/A points of output 1 missing") << cut << int(GroupCurrent1) << "v souboru chybí sekce [DA]";
        QTest::newRow("no circuit name") << "section:Okruh" << int(GroupCircuitName) << "v souboru chybí sekce [Okruh]";
        // Erasing x3 leaves menu 1 short of an entry while menu 2 keeps its own keys; erasing
        // Pocet also gives menu 2 a gap naming USER's missing Pocet.
        QTest::newRow("menu 1 without an entry") << "key:USER/x3" << int(GroupMenu1) << "sekce [USER] je neúplná, chybí x3";
        QTest::newRow("menu 2 keeps its keys") << "key:USER/x3" << int(GroupMenu2) << "";
        QTest::newRow("menus without a count") << "key:USER/Pocet" << int(GroupMenu2) << "sekce [USER] je neúplná, chybí Pocet";
        QTest::newRow("settings without a key") << "key:SetELVOR/contrast" << int(GroupSettings)
                                                << "sekce [SetELVOR] je neúplná, chybí contrast";
        // A group can depend on a key of another section: Modbus B on SetELVOR's verzeUSART, and
        // the archive on IDENT's calcVersion.
        QTest::newRow("line B lists without the line record length") << "key:SetELVOR/verzeUSART" << int(GroupModbusB)
                                                                     << "sekce [SetELVOR] je neúplná, chybí verzeUSART";
        QTest::newRow("archive without the calculation version") << "key:IDENT/calcVersion" << int(GroupArchive)
                                                                 << "sekce [IDENT] je neúplná, chybí calcVersion";
        QTest::newRow("archive list cut") << "key:ArchivRec/calcGroup123" << int(GroupArchive)
                                          << "sekce [ArchivRec] je neúplná, chybí calcGroup123";
        // Files of older installations have no condition constants: still whole.
        QTest::newRow("archive without condition constants") << "key:Archivace_2/Akonst" << int(GroupArchive) << "";
    }
    void groupsTheFileHoldsOnlyInPart()
    {
        QFETCH(QString, edit);
        QFETCH(int, group);
        QFETCH(QString, gap);
        const LocaleGuard point(QLatin1Char('.'));
        const QString path = file("part.e20");
        WriteParameterFile(sampleImage(), path);
        // what is the text after the first colon: the cut text, a section name, or section/key.
        const QString what = edit.section(QLatin1Char(':'), 1);
        if (edit.startsWith(QLatin1String("cut:"))) {
            const QByteArray all = readAll(path);
            QVERIFY(all.contains(what.toLatin1()));
            // The file is cut before the first occurrence of the text, which the QVERIFY above
            // makes sure exists.
            writeAll(path, all.left(all.indexOf(what.toLatin1())));
        } else {
            IniFile ini(path);
            if (edit.startsWith(QLatin1String("section:")))
                ini.eraseSection(what);
            else
                ini.eraseKey(what.section(QLatin1Char('/'), 0, 0), what.section(QLatin1Char('/'), 1));
            // save writes the edited INI back to the same path before the read.
            ini.save();
        }
        DeviceStateImage img;
        const ParameterFileReport report = ReadParameterFile(img, path);
        QCOMPARE(report.gaps[size_t(group)], gap);
    }

    // Which bytes of the records a load writes whole came from the file: the rest must go back
    // as the device holds them.
    void masksMarkWhatTheFileCarries()
    {
        const QString path = file("masks.e20");
        WriteParameterFile(sampleImage(), path);
        DeviceStateImage img;
        ParameterFileReport report = ReadParameterFile(img, path);
        // Lists the indexes of zero mask bytes, the bytes the file did not carry.
        const auto unmarked = [](const QByteArray &mask) {
            QList<int> out;
            for (int i = 0; i < mask.size(); ++i)
                if (!mask.at(i))
                    out.append(i);
            return out;
        };
        // Settings bytes 2..11 are never in the file, as roundTripKeepsEveryRecord also shows.
        QCOMPARE(unmarked(report.settingsMask), (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QCOMPARE(unmarked(report.currentOutput1Mask), (QList<int>{8, 9, 10, 11, 25, 26, 27}));   // newer form
        QCOMPARE(unmarked(report.pulseOutput2Mask), (QList<int>{18, 19}));
        QList<int> archive;
        // Each of the four 40-byte archive blocks leaves the same seven bytes unmarked, and bytes
        // 165..167 after the blocks are unmarked too.
        for (int b = 0; b < 4; ++b)
            for (int i : {5, 6, 17, 18, 37, 38, 39})
                archive.append(40 * b + i);
        archive << 165 << 166 << 167;
        QCOMPARE(unmarked(report.archiveConfigMask), archive);

        const QByteArray device(40, '\xAA');
        // overlayFileBytes takes the device byte where the mask is zero and the image byte
        // elsewhere, as the two checks below show.
        const QByteArray sent = overlayFileBytes(device, img.settings, report.settingsMask);
        QCOMPARE(sent.mid(2, 10), device.mid(2, 10));
        QCOMPARE(sent.left(2) + sent.mid(12), img.settings.left(2) + img.settings.mid(12));

        // Without the condition constants their bytes are the device's too.
        {
            IniFile ini(path);
            ini.eraseKey("Archivace_1", "Akonst");
            ini.save();
        }
        report = ReadParameterFile(img, path);
        QCOMPARE(report.archiveConfigMask.mid(40 + 12, 4), QByteArray(4, '\0'));
        // Bkonst is still in the file and stays marked; marked mask bytes are 0xFF.
        QCOMPARE(report.archiveConfigMask.mid(40 + 24, 4), QByteArray(4, '\xFF'));
    }

    // A part the state dump could not read is left out of the file, even where an earlier save
    // put it, and IDENT names it; reading the file tells the groups why they are missing.
    void partsTheDumpCouldNotReadAreLeftOutAndNamed()
    {
        const QString path = file("absent.e20");
        WriteParameterFile(sampleImage(), path);
        DeviceStateImage img = sampleImage();
        for (ImagePart part : {ImagePart::Settings, ImagePart::CircuitName, ImagePart::Menu1, ImagePart::ErrorFlags,
                               ImagePart::MbusA, ImagePart::Balance})
            img.absent.set(size_t(part));
        WriteParameterFile(img, path);
        {
            const IniFile ini(path);
            // nenacteno lists the section of each absent part, comma-separated, in this order.
            QCOMPARE(ini.readString("IDENT", "nenacteno"), QStringLiteral("SetELVOR,Okruh,USER,ErrMsg,MBusA,Bilance"));
            QVERIFY(!ini.hasKey("SetELVOR", "againOffset"));
            QVERIFY(!ini.hasKey("SetELVOR", "menuRotationDelay"));
            // Only the settings keys go; verzeUSART stays, since the line B groups need it.
            QVERIFY(ini.hasKey("SetELVOR", "verzeUSART"));
            QVERIFY(!ini.hasSection("Okruh"));
            // An absent menu 1 keeps xor and Pocet, which menus 2 and 3 also depend on, and drops
            // its entries.
            QCOMPARE(ini.keys("USER"), (QStringList{"xor", "Pocet"}));
            QVERIFY(ini.hasKey("USER2", "x0"));
            QVERIFY(!ini.hasSection("ErrMsg"));
            QVERIFY(!ini.hasSection("MBusA"));
            QVERIFY(ini.hasSection("MBusB"));
            QVERIFY(!ini.hasSection("Bilance"));
        }
        DeviceStateImage in;
        const ParameterFileReport report = ReadParameterFile(in, path);
        for (int g : {GroupSettings, GroupCircuitName, GroupMenu1, GroupMessages, GroupMbusA})
            QVERIFY2(report.gaps[size_t(g)].contains(QStringLiteral("se při uložení nepodařilo načíst z ELVORu")),
                     qPrintable(report.gaps[size_t(g)]));
        // Groups whose parts were read report no gap.
        for (int g : {GroupMenu2, GroupMbusB, GroupUserConstants, GroupArchive})
            QCOMPARE(report.gaps[size_t(g)], QString());

        // A later save that reads everything takes the note away.
        WriteParameterFile(sampleImage(), path);
        QVERIFY(!IniFile(path).hasKey("IDENT", "nenacteno"));
        QVERIFY(IniFile(path).hasSection("Okruh"));
    }

    void integersThatDoNotFitTheirFieldGiveTheDefault_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("offset");
        QTest::addColumn<quint32>("expected");   // the field's bytes, little-endian
        QTest::addColumn<int>("width");
        // Out-of-range values give the field's default: tempRate (byte 1) defaults to 64,
        // againOffset (signed byte 0) to 0, and refreshValues (bytes 20..23) to 21.
        QTest::newRow("byte 255") << "tempRate=255" << 1 << 255u << 1;
        QTest::newRow("byte 256") << "tempRate=256" << 1 << 64u << 1;
        QTest::newRow("signed byte -128") << "againOffset=-128" << 0 << 0x80u << 1;
        QTest::newRow("signed byte -129") << "againOffset=-129" << 0 << 0u << 1;
        // -1 in a 32-bit field is accepted as 0xFFFFFFFF.
        QTest::newRow("32-bit negative from an older file") << "refreshValues=-1" << 20 << 0xFFFFFFFFu << 4;
        QTest::newRow("32-bit beyond") << "refreshValues=4294967296" << 20 << 21u << 4;
        // Blanks around a number are trimmed.
        QTest::newRow("blanks around") << "refreshValues=  300  " << 20 << 300u << 4;
    }
    void integersThatDoNotFitTheirFieldGiveTheDefault()
    {
        QFETCH(QString, line);
        QFETCH(int, offset);
        QFETCH(quint32, expected);
        QFETCH(int, width);
        const QString path = file("ints.e20");
        // The file holds just one settings key; everything else comes from the defaults, so only
        // the field under test varies.
        writeAll(path, "[IDENT]\r\n[SetELVOR]\r\n" + line.toLatin1() + "\r\n");
        DeviceStateImage img;
        ReadParameterFile(img, path);
        QCOMPARE(width == 1 ? quint32(readU8(img.settings, offset)) : readU32(img.settings, offset), expected);
    }

    void missingFileIsAnError()
    {
        DeviceStateImage img;
        QVERIFY_THROWS_EXCEPTION(InputError, ReadParameterFile(img, file("nothere.e20")));
        // A folder path is refused like a missing file.
        QVERIFY_THROWS_EXCEPTION(InputError, ReadParameterFile(img, dir_.path()));
    }

    // A device text cannot add keys or sections to the file.
    void lineBreaksInDeviceTextsStayInTheirValue()
    {
        DeviceStateImage img = sampleImage();
        // These texts contain line breaks followed by a section header and a key; once written,
        // they must stay inside their own values.
        img.circuitName1 = QStringLiteral("A\r\n[IDENT]\r\nserial=evil");
        img.archiveNames[1] = QStringLiteral("blok\n[AD]\npocetVstupu=12");
        const QString path = file("crlf.e20");
        WriteParameterFile(img, path);
        const IniFile ini(path);
        QCOMPARE(ini.readString("IDENT", "serial"), img.serial);
        QCOMPARE(ini.readString("AD", "pocetVstupu"), QStringLiteral("2"));
        QCOMPARE(ini.sections().count(QStringLiteral("IDENT")), 1);
        // No raw line of the file starts with the injected key.
        QVERIFY(!readAll(path).contains("\nserial=evil"));
    }

    void identityAndNamesAreCut()
    {
        DeviceStateImage img = sampleImage();
        img.serial = QStringLiteral("12345678901234567890");
        img.circuitName1 = QString(70, QLatin1Char('x'));
        const QString path = file("long.e20");
        WriteParameterFile(img, path);
        // The serial keeps its first 16 characters and the circuit name its first 64.
        QCOMPARE(IniFile(path).readString("IDENT", "serial"), QStringLiteral("1234567890123456"));
        QCOMPARE(IniFile(path).readString("Okruh", "Nazev1").size(), 64);
    }

    // Blanks at the end of a circuit name (the device pads its lines) read back as written.
    void blanksAroundNamesSurvive()
    {
        DeviceStateImage img = sampleImage();
        img.circuitName2 = QStringLiteral("  Okruh 2   ");
        const QString path = file("blanks.e20");
        WriteParameterFile(img, path);
        DeviceStateImage in;
        ReadParameterFile(in, path);
        QCOMPARE(in.circuitName2, img.circuitName2);
    }

    void unrelatedSectionsAndKeysOfTheFileStay()
    {
        const QString path = file("keep.e20");
        // The seeded file has a leading comment, an unknown section and an unknown key in IDENT.
        writeAll(path, "; poznámka\r\n[Poznamky]\r\ntext=ponechat\r\n[IDENT]\r\nvlastni=1\r\n");
        WriteParameterFile(sampleImage(), path);
        const IniFile ini(path);
        QCOMPARE(ini.readString("Poznamky", "text"), QStringLiteral("ponechat"));
        QCOMPARE(ini.readString("IDENT", "vlastni"), QStringLiteral("1"));
        // The comment is still the first line; only its start is compared.
        QVERIFY(readAll(path).startsWith("; pozn"));
    }

#ifdef Q_OS_UNIX
    // A write that cannot be completed leaves the old file as it was.
    void failedWriteLeavesTheOldFile()
    {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("limited")));
        const QString path = file("limited/old.e20");
        const QByteArray old = "[IDENT]\r\nserial=stary\r\n";
        writeAll(path, old);
        struct rlimit saved {};
        // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // A soft limit of 512 bytes, below the size of the file sampleImage produces, makes the
        // write fail part way.
        small.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        try {
            WriteParameterFile(sampleImage(), path);
        } catch (const InputError &) {
            threw = true;
        }
        // The limit is restored before any check, so a failed check cannot leave it in force for
        // later tests.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        QVERIFY(threw);
        QCOMPARE(readAll(path), old);
        // The folder holds only the old file, so no partial or temporary file is left behind.
        QCOMPARE(QDir(dir_.filePath(QStringLiteral("limited"))).entryList(QDir::Files), QStringList{QStringLiteral("old.e20")});
    }
#endif

    void unreadableTargetIsAnError()
    {
        // A folder where the file should be: reading the old content fails, nothing is written.
        QVERIFY_THROWS_EXCEPTION(InputError, WriteParameterFile(sampleImage(), dir_.path()));
        // A target inside a missing folder is refused too.
        QVERIFY_THROWS_EXCEPTION(InputError, WriteParameterFile(sampleImage(), dir_.filePath("no/such/folder/x.e20")));
    }

private:
    // Paths inside the one temporary folder; a name may hold a subfolder, as in limited/old.e20.
    QString file(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // One float key of a small file set to a text: the bits the reader puts at the offset of
    // the constants (UZKONST) or of current output 1 (DA).
    void checkFloatBitsRead()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(quint32, bits);
        QFETCH(int, offset);
        const QString path = file("float.e20");
        // A minimal file: UZKONST with Pocet=1 and DA with both points, so only the edited key
        // sets it apart from a readable file.
        QByteArray content = "[IDENT]\r\n[UZKONST]\r\nPocet=1\r\n[DA]\r\nP4mA=0.3\r\nP20mA=0.7\r\n";
        // An empty key leaves the content as it is, so UZKONST lacks Item0.
        if (!key.isEmpty()) {
            // The key is set through IniFile, so the text lands in the right section whatever it
            // holds.
            IniFile ini = IniFile::fromBytes(content);
            ini.writeString(section, key, text);
            content = ini.toBytes();
        }
        writeAll(path, content);
        DeviceStateImage img;
        ReadParameterFile(img, path);
        const QByteArray &rec = section == QLatin1String("UZKONST") ? img.userConstants : img.currentOutput1;
        QCOMPARE(bitsAt(rec, offset), bits);
    }
    // Created once for the test object and removed with it; every test writes into it.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestParameterFile)
#include "tst_parameterfile.moc"
