/*
 * Tests the parameter load: a simulated device's parameters are saved to a file with
 * saveParameters, then a ParameterLoad built on another simulated device reads that file back.
 * Each test calls prepare(path) first, which reads the file and probes the device to decide which
 * of the LoadGroupCount groups are offered and why others are refused. It then calls run(groups,
 * prompter), which asks the archive questions through a ScriptedPrompter and writes the chosen
 * groups. The device's request log is cleared before run, so it shows exactly what run sent and in
 * what order. Stored bytes are compared with the source device, and every file lives in the one
 * QTemporaryDir member.
 */
#include "paramfile/ParamSim.h"
#include "device/TextObjectReader.h"
#include "support/ScriptedPrompter.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "archive/ArchiveConfig.h"
#include "config/OutputRecords.h"
#include "config/UserMenuRecord.h"
#include "model/Bytes.h"
#include "base/CodePage.h"
#include "model/TextObject.h"
#include "paramfile/DeviceStateImage.h"
#include "paramfile/ParameterFile.h"
#include "paramfile/ParameterLoad.h"
#include "paramfile/ParameterSave.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace elvor;
using namespace paramtest;
using elvor::sim::Profile;

// Registers Profile as a metatype so QFETCH can carry it as a column in the data-driven tests.
Q_DECLARE_METATYPE(elvor::sim::Profile)

namespace {

using Answer = Prompter::Answer;

// Builds the set 0 to LoadGroupCount-1, so run is asked for every group, including ones prepare
// did not enable; whether a group is actually written is then up to run.
QSet<int> allGroups()
{
    QSet<int> s;
    for (int g = 0; g < LoadGroupCount; ++g)
        s.insert(g);
    return s;
}

// Collects the groups prepare enabled in ascending order, so a single QCOMPARE against a literal
// list checks the whole offer.
QList<int> enabledGroups(const ParameterLoad &load)
{
    QList<int> out;
    for (int g = 0; g < LoadGroupCount; ++g)
        if (load.groupEnabled(g))
            out.append(g);
    return out;
}

// Decodes a stored text object with code page 1250 and splits it into lines, so name and page
// checks compare strings rather than raw encoded bytes.
QStringList linesOf(const QByteArray &text) { return TextObject::decode(text, 1250).lines(); }

// A device changed in every group, so that a load into a fresh device of the same kind shows.
void changeEverything(SimDevice &a, Profile profile)
{
    DeviceCommands &c = a.commands;
    // The block is read, patched and written back, so every byte not touched here keeps the
    // device's own value; this matters because some bytes of the block are not carried by the
    // file.
    QByteArray settings = c.readBlock(XConfig, 0);
    settings[15] = char(5);    // contrast
    // XOR with 2 flips one bit, so the byte differs from a fresh device whatever its starting
    // value.
    settings[14] = char(settings.at(14) ^ 2);
    writeU32(settings, 20, 7777);
    c.writeBlock(XConfig, 0, settings);
    // A two-line circuit name; the round trip later expects the first line back padded to sixteen
    // characters.
    c.writeStreamLong(XElvor, 0x18000000, TextObject({QStringLiteral("Kotelna"), QStringLiteral("Okruh 2")}).encode(1250));

    // The two profiles differ in menu record form, output hardware, communication lists and
    // archive names, so several steps below branch on this flag.
    const bool e29 = profile == Profile::Elvor29;
    const auto form = e29 ? UserMenuRecord::Form::Xor : UserMenuRecord::Form::Pairs;
    // The menu record is sized by the number of pages in the device's own page list, so the record
    // matches this device; a file from a device with a different page count is not offered (see
    // menusOfAnotherLengthAreNotOffered).
    const int pages = int(readTextObject(c, XDisplay, 0x44000000).count());
    UserMenuRecord menu(form, pages);
    // Menus 1 and 3 get new entries while menu 2 is left as the device holds it, so the round trip
    // also covers an untouched menu.
    menu.setEntries({3, 1, 5});
    c.writeBlock(XDisplay, UserMenuRecord::subcode(form, 1), menu.encode());
    menu.setEntries({2});
    c.writeBlock(XDisplay, UserMenuRecord::subcode(form, 3), menu.encode());

    QByteArray flags = c.readBlock(XErrors, 0x40000000);
    // XOR with 6 flips two bits of byte 1, and byte 3 is set to a fixed value; both differ from a
    // fresh device.
    flags[1] = char(flags.at(1) ^ 6);
    flags[3] = char(7);
    c.writeBlock(XErrors, 0x40000000, flags);

    // Only the newer profile has current outputs 1 and 2 in the newer record form; the older one
    // has pulse output 1 in the older form.
    if (e29) {
        auto cur = CurrentOutputRecord::decode(c.readBlock(XIOut, 0x08000000), RecordForm::Newer);
        cur.setMin(5.5f);
        cur.setMax(80.0f);
        cur.setVariable(2);
        c.writeBlock(XIOut, 0x08000000, cur.encode());
        auto cur2 = CurrentOutputRecord::decode(c.readBlock(XIOut, 0x09000000), RecordForm::Newer);
        cur2.setMax(200.0f);
        c.writeBlock(XIOut, 0x09000000, cur2.encode());
    } else {
        auto pulse = PulseOutputRecord::decode(c.readBlock(XImpOut, 0), RecordForm::Older);
        pulse.setIncrement(0.5f);
        pulse.setMode(2, true);
        c.writeBlock(XImpOut, 0, pulse.encode());
    }
    // Three bytes go into the first list, the only one both profiles keep; the other three
    // subcodes are written only for the newer profile.
    c.writeBlock(XCommunication, 0x40000000, QByteArray::fromHex("010203"));
    if (e29) {
        c.writeBlock(XCommunication, 0x60000000, QByteArray::fromHex("0001"));
        c.writeBlock(XCommunication, 0x41000000, QByteArray::fromHex("04"));
        c.writeBlock(XCommunication, 0x61000000, QByteArray::fromHex("02"));
    }
    // The first four bytes of the read block are dropped before patching and writing; the
    // round-trip check skips the same four bytes.
    QByteArray constants = c.readBlock(XConst, 0x41000000).mid(4);
    writeF32(constants, 0, 1.25f);   // within the limits of the first constant (0.08 to 1.6)
    c.writeBlock(XConst, 0x41000000, constants);

    auto config = ArchiveConfig::decode(c.readBlock(XArchiveCfg, 0));
    // Block index 3 is the fourth archive block; its record count differs per profile, and the
    // test does not check the count against the profile's memory limits.
    ArchiveBlock b4 = config.block(3);
    b4.setRecordCount(e29 ? 512 : 64);
    config.setBlock(3, b4);
    c.writeBlock(XArchiveCfg, 0, config.encode());
    // Only the newer profile gets archive names. The older device has none, so in the round trip
    // its names come back as the generated defaults listed there.
    if (e29)
        c.writeStream(XArchiveCfg, 0x80000000,
                      TextObject({"Kotelna", "b1", "b2", "b3", "b4"}).encode(1250), 255);
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies rows to the slot of the same
// name without that suffix.
class TestParameterLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function, so an unusable temporary directory stops a
    // test before any path is built in it.
    void init() { QVERIFY(dir_.isValid()); }

    // Device -> file -> another device of the same kind, every group it offers.
    void roundTripOfEveryGroup_data()
    {
        // Columns: the profile, the groups prepare must enable, and the groups whose run must end
        // in Err; neither row expects a failure.
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<QList<int>>("failing");
        // Following the group texts tested below, the newer device lacks groups 7 and 9, the two
        // pulse outputs, since it has current outputs in both places.
        QTest::newRow("elvor29") << Profile::Elvor29 << QList<int>{0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13, 14, 15}
                                 << QList<int>{};
        // The older device: pulse output 1 in the older record, a line record of 8 bytes (no
        // B lines), no output 2. It has no Modbus list: the file leaves it out, so it is not
        // offered.
        QTest::newRow("elvor20") << Profile::Elvor20 << QList<int>{0, 1, 2, 3, 4, 5, 7, 10, 14, 15}
                                 << QList<int>{};
    }
    void roundTripOfEveryGroup()
    {
        QFETCH(Profile, profile);
        QFETCH(QList<int>, enabled);
        QFETCH(QList<int>, failing);
        const bool e29 = profile == Profile::Elvor29;
        const QString path = dir_.filePath(QStringLiteral("round.e20"));
        SimDevice a(profile);
        // The source device is changed in every group and saved, so a load into a fresh device of
        // the same profile shows in each compared block.
        changeEverything(a, profile);
        DeviceStateImage saved;
        saveParameters(a.commands, saved, path);

        // A fresh device of the same profile, so any compared byte that matches must have come
        // from the file.
        SimDevice b(profile);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        QCOMPARE(enabledGroups(load), enabled);
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes, Answer::No, Answer::No};   // erase, really, take the file's names
        // Clearing the log here limits the erase-order check below to writes made by run, not by
        // the probes in prepare.
        b.log->clear();
        const auto results = load.run(allGroups(), prompter);
        QVERIFY(results);
        // Every group is expected to be Err if listed as failing, else Ok if enabled, else NotRun;
        // run received all groups, so disabled groups must report NotRun.
        for (int g = 0; g < LoadGroupCount; ++g)
            QCOMPARE(int((*results)[g]), int(failing.contains(g)   ? ParameterLoad::Result::Err
                                             : enabled.contains(g) ? ParameterLoad::Result::Ok
                                                                   : ParameterLoad::Result::NotRun));

        // Bytes are compared as hex strings so a failing QCOMPARE prints readable values.
        const auto same = [&](quint8 code, quint32 sub) { QCOMPARE(b.bytes(code, sub).toHex(), a.bytes(code, sub).toHex()); };
        // Removes n bytes starting at from in both copies before comparing; for example,
        // sameBut(XConfig, 0, 2, 10) ignores bytes 2 to 11.
        const auto sameBut = [&](quint8 code, quint32 sub, int from, int n) {
            QByteArray x = b.bytes(code, sub), y = a.bytes(code, sub);
            QCOMPARE(x.remove(from, n).toHex(), y.remove(from, n).toHex());
        };
        sameBut(XConfig, 0, 2, 10);   // bytes 2..11 are not in the file
        // The first line is padded to sixteen characters: "Kotelna" is seven characters followed
        // by nine spaces; the second line is not padded.
        QCOMPARE(linesOf(b.bytes(XElvor, 0x18000000)), (QStringList{QStringLiteral("Kotelna         "), QStringLiteral("Okruh 2")}));
        const auto form = e29 ? UserMenuRecord::Form::Xor : UserMenuRecord::Form::Pairs;
        // All three menus are compared, including menu 2, which changeEverything left untouched.
        for (int m = 1; m <= 3; ++m)
            same(XDisplay, UserMenuRecord::subcode(form, m));
        same(XErrors, 0x40000000);
        if (e29) {
            sameBut(XIOut, 0x08000000, 8, 4);   // the converter value is the device's
            sameBut(XIOut, 0x09000000, 8, 4);
        } else {
            same(XImpOut, 0);
        }
        // The older profile saved only the first list, so only that subcode is compared there.
        for (quint32 t : DeviceStateImage::TelegramSubcodes)
            if (e29 || t == 0x40000000u)
                same(XCommunication, t);
        // Skips the first four bytes, matching the offset used when the constants were written.
        QCOMPARE(b.bytes(XConst, 0x41000000).mid(4).toHex(), a.bytes(XConst, 0x41000000).mid(4).toHex());
        same(XArchiveCfg, 0);
        same(XArchiveCfg, 0x10000000);
        // The older device has no names, so the expected names are the generated defaults, a base
        // text followed by the suffixes _#1 to _#4.
        const QStringList names = e29 ? QStringList{"Kotelna", "b1", "b2", "b3", "b4"}
                                      : QStringList{"20000000", "20000000_#1", "20000000_#2", "20000000_#3", "20000000_#4"};
        QCOMPARE(linesOf(b.bytes(XArchiveCfg, 0x80000000)), names);
        QCOMPARE(prompter.questions.size(), e29 ? 3 : 2);   // no names question for a device without names

        // Every block's space was erased, once, in block order.
        QList<int> erased;
        // Collects, in log order, the code of every write to subcode 0 of the four archive block
        // codes; the expected list [2, 3, 4, 5] means each block was written once, in order.
        for (const Request &r : b.log->writes())
            if (r.code >= XArchiveBlock1 && r.code <= XArchiveBlock4 && r.subcode == 0)
                erased.append(r.code);
        QCOMPARE(erased, (QList<int>{2, 3, 4, 5}));
    }

    // Pulse output 2 exists on neither virtual device as delivered.
    void pulseOutputTwoRoundTrip()
    {
        // The current output 2 subcode is made to answer "not present" (code 16), and a 20-byte
        // pulse object is defined in its place, so the device looks like it has pulse output 2 and
        // not current output 2.
        const auto makePulse2 = [](SimDevice &d, char fill) {
            d.store().setNotPresent(XIOut, 0x09000000, 16);
            d.store().define(XImpOut, 0x09000000) = sim::SimObject{};
            d.store().setBytes(XImpOut, 0x09000000, QByteArray(20, fill), true);
        };
        const QString path = dir_.filePath(QStringLiteral("pulse2.e20"));
        SimDevice a(Profile::Elvor29);
        // The source is filled with 5 and the target with 0, so a successful load is visible in
        // the target's bytes.
        makePulse2(a, '\x05');
        DeviceStateImage saved;
        saveParameters(a.commands, saved, path);
        SimDevice b(Profile::Elvor29);
        makePulse2(b, '\0');
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        QVERIFY(load.groupEnabled(GroupPulse2));
        QVERIFY(!load.groupEnabled(GroupCurrent2));
        ScriptedPrompter prompter;
        // Only pulse output 2 is requested, so no archive question is asked and the empty prompter
        // is enough.
        const auto results = load.run({GroupPulse2}, prompter);
        QCOMPARE(int(results->at(GroupPulse2)), int(ParameterLoad::Result::Ok));
        // The file keeps every field of the newer pulse record but its last two bytes.
        QCOMPARE(b.bytes(XImpOut, 0x09000000).left(18), a.bytes(XImpOut, 0x09000000).left(18));
    }

    // The rules that offer a group: a file fits only a device of the same shape.
    void groupRules_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("settings always") << "device menus 14" << int(GroupSettings) << true;
        QTest::newRow("name always") << "device menus 14" << int(GroupCircuitName) << true;
        QTest::newRow("menu 1 same length") << "" << int(GroupMenu1) << true;
        QTest::newRow("menu 1 of 12 into 14") << "device menus 14" << int(GroupMenu1) << false;
        QTest::newRow("menu 2 of 12 into 14") << "device menus 14" << int(GroupMenu2) << false;
        QTest::newRow("menu 3 of 12 into 14") << "device menus 14" << int(GroupMenu3) << false;
        QTest::newRow("menu 2 not read") << "menu 2 not read" << int(GroupMenu2) << false;
        QTest::newRow("menu 3 not read") << "menu 3 not read" << int(GroupMenu3) << false;
        QTest::newRow("messages differ") << "device messages 15" << int(GroupMessages) << false;
        QTest::newRow("current 1") << "" << int(GroupCurrent1) << true;
        QTest::newRow("older current into newer device") << "file older" << int(GroupCurrent1) << false;
        QTest::newRow("current into pulse device") << "device pulse 1" << int(GroupCurrent1) << false;
        QTest::newRow("pulse 1 file current") << "device pulse 1" << int(GroupPulse1) << false;
        QTest::newRow("pulse 1 both") << "both pulse 1" << int(GroupPulse1) << true;
        QTest::newRow("pulse 1 versions differ") << "both pulse 1, file older" << int(GroupPulse1) << false;
        QTest::newRow("current 2") << "" << int(GroupCurrent2) << true;
        QTest::newRow("current 2 needs newer file") << "file older" << int(GroupCurrent2) << false;
        QTest::newRow("current 2 needs newer device") << "device older" << int(GroupCurrent2) << false;
        QTest::newRow("pulse 2 file current") << "" << int(GroupPulse2) << false;
        QTest::newRow("M-Bus A fits") << "" << int(GroupMbusA) << true;
        QTest::newRow("M-Bus A too long") << "file telegrams 21" << int(GroupMbusA) << false;
        QTest::newRow("M-Bus A just fits") << "file telegrams 20" << int(GroupMbusA) << true;
        QTest::newRow("line B with 24-byte record") << "" << int(GroupMbusB) << true;
        QTest::newRow("line B of a 16-byte record") << "file lines 16" << int(GroupMbusB) << false;
        QTest::newRow("Modbus B of a 16-byte record") << "file lines 16" << int(GroupModbusB) << false;
        QTest::newRow("Modbus A of a 16-byte record") << "file lines 16" << int(GroupModbusA) << true;
        QTest::newRow("user constants") << "" << int(GroupUserConstants) << true;
        QTest::newRow("user constants differ") << "device constants 9" << int(GroupUserConstants) << false;
        QTest::newRow("archive") << "" << int(GroupArchive) << true;
        QTest::newRow("archive needs the memory") << "device memory smaller" << int(GroupArchive) << false;
        QTest::newRow("archive needs the same version text") << "file version case" << int(GroupArchive) << false;
    }
    void groupRules()
    {
        QFETCH(QString, change);
        QFETCH(int, group);
        QFETCH(bool, enabled);
        // The file image and device shape below agree on every rule, so a row's change string
        // alters only what it names; an empty string leaves everything matching.
        DeviceStateImage file;
        file.calcVersion = QStringLiteral("TPLYN 4.21/07");
        file.output1Kind = OutputKind::Current;
        file.output2Kind = OutputKind::Current;
        file.output1Newer = true;
        file.serialLineLength = 24;
        file.menuEntries = 12;
        file.menu2Read = file.menu3Read = true;
        file.errorFlags = QByteArray(16, '\0');
        file.userConstants = QByteArray(32, '\0');
        // Four telegram lists of 5, 2, 8 and 0 items; the device takes at most 20 items, as
        // telegramItems sets below.
        file.telegrams = {QByteArray(5, '\0'), QByteArray(2, '\0'), QByteArray(8, '\0'), QByteArray()};
        file.archiveMemory = 262144;
        DeviceShape device;
        device.identity.calcVersion = file.calcVersion;
        device.menuEntries = 12;
        device.messages = 16;
        device.userConstants = 8;
        device.telegramItems = 20;
        device.output1 = device.output2 = OutputKind::Current;
        device.output1Newer = true;
        device.archiveMemory = 262144;

        // has tests for a substring, so "both pulse 1, file older" applies both the pulse change
        // and the file older change.
        const auto has = [&](const char *c) { return change.contains(QLatin1String(c)); };
        if (has("device menus 14"))
            device.menuEntries = 14;
        if (has("menu 2 not read"))
            file.menu2Read = false;
        if (has("menu 3 not read"))
            file.menu3Read = false;
        if (has("device messages 15"))
            device.messages = 15;
        if (has("file older"))
            file.output1Newer = false;
        if (has("device older"))
            device.output1Newer = false;
        if (has("device pulse 1"))
            device.output1 = OutputKind::Pulse;
        if (has("both pulse 1"))
            device.output1 = file.output1Kind = OutputKind::Pulse;
        // With telegramItems at 20, a 21-item list is refused while a 20-item list still fits, so
        // the limit is inclusive.
        if (has("file telegrams 21"))
            file.telegrams[0] = QByteArray(21, '\0');
        if (has("file telegrams 20"))
            file.telegrams[0] = QByteArray(20, '\0');
        if (has("file lines 16"))
            file.serialLineLength = 16;
        if (has("device constants 9"))
            device.userConstants = 9;
        // One byte less than the file's 262144 is enough for the archive group to be refused.
        if (has("device memory smaller"))
            device.archiveMemory = 262143;
        // Only the letter case differs, and the archive is still refused, so the version text
        // comparison is case-sensitive.
        if (has("file version case"))
            file.calcVersion = QStringLiteral("tplyn 4.21/07");
        // The rules are checked through the free function alone, without a device or a file.
        QCOMPARE(loadGroupEnabled(group, file, device), enabled);
    }

    void groupTexts_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "ELVOR - (podsvětlení displeje, jazyk,...";
        QTest::newRow("1") << 1 << "Název okruhu  (Kotelna Okruh 1)";
        QTest::newRow("2") << 2 << "Menu uživatel1 12 - 14";
        QTest::newRow("4") << 4 << "Menu uživatel3 12 - 14";
        QTest::newRow("5") << 5 << "Chybové hlášení 16 - 15";
        QTest::newRow("6") << 6 << "Proudový výstup 1";
        QTest::newRow("7") << 7 << "Impulsní výstup 1";
        QTest::newRow("8") << 8 << "Proudový výstup 2";
        QTest::newRow("9") << 9 << "Impulsní výstup 2";
        QTest::newRow("10") << 10 << "M-Bus telegram linka A 5 <- 20";
        QTest::newRow("11") << 11 << "M-Bus telegram linka B 2 <- 20";
        QTest::newRow("12") << 12 << "ModBus telegram linka A 8 <- 20";
        QTest::newRow("13") << 13 << "ModBus telegram linka B 0 <- 20";
        QTest::newRow("14") << 14 << "Uživatelské konstanty 8 - 9";
        QTest::newRow("15") << 15 << "Archivace !! nastavení smaže uložená data !!";
    }
    void groupTexts()
    {
        QFETCH(int, group);
        QFETCH(QString, text);
        // The counts in the texts come from these values: "12 - 14" are the file's and device's
        // menu entries, "16 - 15" the 16 error-flag bytes and 15 device messages, and "8 - 9" the
        // 32 constant bytes (four per constant) and 9 device constants.
        DeviceStateImage file;
        file.circuitName1 = QStringLiteral("Kotelna");
        file.circuitName2 = QStringLiteral("Okruh 1");
        file.menuEntries = 12;
        file.errorFlags = QByteArray(16, '\0');
        file.userConstants = QByteArray(32, '\0');
        // The telegram lists give the "5 <- 20", "2 <- 20", "8 <- 20" and "0 <- 20" texts, where
        // 20 is the device's telegramItems.
        file.telegrams = {QByteArray(5, '\0'), QByteArray(2, '\0'), QByteArray(8, '\0'), QByteArray()};
        DeviceShape device;
        device.menuEntries = 14;
        device.messages = 15;
        device.userConstants = 9;
        device.telegramItems = 20;
        QCOMPARE(loadGroupText(group, file, device), text);
    }

    // A device with a longer page list than the file's device: no menu can be loaded.
    void menusOfAnotherLengthAreNotOffered()
    {
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice b(Profile::Elvor29);
        QStringList pages;
        for (int i = 0; i < 14; ++i)
            pages << QStringLiteral("Stránka %1").arg(i);
        // The target's page list is replaced by 14 pages, so the file's menu records no longer
        // match its length.
        b.store().define(XDisplay, 0x44000000) = sim::SimObject{};
        b.store().setText(XDisplay, 0x44000000, pages);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        QCOMPARE(load.groupText(GroupMenu1), QStringLiteral("Menu uživatel1 8 - 14"));
        QVERIFY(!load.groupEnabled(GroupMenu1));
        QVERIFY(!load.groupEnabled(GroupMenu2));
        QVERIFY(!load.groupEnabled(GroupMenu3));
        // Ticked or not, a disabled group is never written.
        ScriptedPrompter prompter;
        b.log->clear();
        // Menus 1 and 2 are requested even though they are disabled; the empty log proves that
        // requesting a group does not override its refusal.
        const auto results = load.run({GroupMenu1, GroupMenu2}, prompter);
        QCOMPARE(results->at(GroupMenu1), ParameterLoad::Result::NotRun);
        QVERIFY(b.log->writes().isEmpty());
    }

    void circuitNameGoesOutPaddedToSixteen()
    {
        const QString path = dir_.filePath(QStringLiteral("name.e20"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A minimal file: an empty [IDENT] section, which is enough for prepare, plus the two
        // circuit names, encoded in code page 1250.
        f.write(encodeCodePage(QStringLiteral("[IDENT]\r\n[Okruh]\r\nNazev1=Kotla\r\nNazev2=Topení\r\n"), 1250));
        f.close();
        SimDevice b(Profile::Elvor29);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        QCOMPARE(load.groupText(GroupCircuitName), QStringLiteral("Název okruhu  (Kotla Topení)"));
        ScriptedPrompter prompter;
        b.log->clear();
        // The result is not checked; only what was sent matters here.
        load.run({GroupCircuitName}, prompter);
        QByteArray sent;
        // Every write must go to XElvor; the data is concatenated because the name may go out in
        // several requests.
        for (const Request &r : b.log->writes()) {
            QCOMPARE(int(r.code), int(XElvor));
            sent += r.data;
        }
        // "Kotla" is five characters, so eleven spaces pad it to sixteen; each line ends in CRLF,
        // and the second line is not padded.
        QCOMPARE(sent, encodeCodePage(QStringLiteral("Kotla           \r\nTopení\r\n"), 1250));
        // The stored bytes equal the sent ones, so the device keeps exactly what went out.
        QCOMPARE(b.bytes(XElvor, 0x18000000), sent);
    }

    // The archive questions come before anything is written; only Yes, then No goes on.
    void archiveQuestions_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("written");
        // No to the warning stops after one question; Yes then Yes stops after the second; Yes, No
        // goes on to a third question and writes.
        QTest::newRow("no to the warning") << QList<Answer>{Answer::No} << 1 << false;
        QTest::newRow("yes to 'really not needed'") << QList<Answer>{Answer::Yes, Answer::Yes} << 2 << false;
        QTest::newRow("yes, then no") << QList<Answer>{Answer::Yes, Answer::No, Answer::Yes} << 3 << true;
    }
    void archiveQuestions()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(int, questions);
        QFETCH(bool, written);
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice b(Profile::Elvor29);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        ScriptedPrompter prompter;
        prompter.answers = answers;
        b.log->clear();
        // Settings and the circuit name are requested with the archive, so the empty log when
        // stopping shows that the questions come before any group is written.
        const auto results = load.run({GroupSettings, GroupCircuitName, GroupArchive}, prompter);
        QCOMPARE(prompter.questions.size(), questions);
        QCOMPARE(prompter.questions.first(), QStringLiteral("S nastavením archivace budou smazana archivována data !!!"));
        // When the user stops, run returns an empty result, so has_value matches written.
        QCOMPARE(results.has_value(), written);
        QCOMPARE(b.log->writes().isEmpty(), !written);
        if (written)
            QCOMPARE(ParameterLoad::memoLines(*results),
                     (QStringList{"OK", "OK", "", "", "", "", "", "", "", "", "", "", "", "", "", "OK", "", "", ""}));
    }

    void archiveNames_data()
    {
        QTest::addColumn<QStringList>("device");
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<int>("answer");   // to the names question; -1: no question
        QTest::addColumn<QStringList>("expected");
        // Five empty names stand for a device without archive names, which gets no names question.
        const QStringList none(5, QString());
        // The file leaves names 2 and 4 empty; those slots come out as the generated defaults with
        // the matching _# suffix.
        const QStringList fileNames = {"Soubor", "f1", "", "f3", ""};
        QTest::newRow("device without names") << none << fileNames << -1
                                              << QStringList{"29100000", "29100000_#1", "29100000_#2", "29100000_#3", "29100000_#4"};
        // Yes keeps the device's names: "d1" stays, and every empty slot, including the first,
        // gets a default.
        QTest::newRow("keep the device's") << QStringList{"", "d1", "", "", ""} << fileNames << int(Answer::Yes)
                                           << QStringList{"29100000", "d1", "29100000_#2", "29100000_#3", "29100000_#4"};
        // No takes the file's names: the device's "Zarizeni" is replaced by "Soubor", and the
        // file's empty slots get defaults.
        QTest::newRow("take the file's") << QStringList{"Zarizeni", "", "", "", ""} << fileNames << int(Answer::No)
                                         << QStringList{"Soubor", "f1", "29100000_#2", "f3", "29100000_#4"};
    }
    void archiveNames()
    {
        QFETCH(QStringList, device);
        QFETCH(QStringList, file);
        QFETCH(int, answer);
        QFETCH(QStringList, expected);
        const QString path = saveFrom(Profile::Elvor29);
        {
            IniFile ini(path);
            ini.writeString("Archivace", "Nazev", file[0]);
            for (int k = 0; k < 4; ++k)
                ini.writeString(QStringLiteral("Archivace_%1").arg(k), "NazevBloku", file[k + 1]);
            ini.save();
        }
        SimDevice b(Profile::Elvor29);
        b.commands.writeStream(XArchiveCfg, 0x80000000, TextObject(device).encode(1250), 255);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        ScriptedPrompter prompter;
        // Yes to the warning and No to "really not needed" let the load go on; the names answer is
        // added only when that question is expected.
        prompter.answers = {Answer::Yes, Answer::No};
        if (answer >= 0)
            prompter.answers.append(Answer(answer));
        const auto results = load.run({GroupArchive}, prompter);
        QCOMPARE(int(results->at(GroupArchive)), int(ParameterLoad::Result::Ok));
        QCOMPARE(prompter.questions.size(), answer >= 0 ? 3 : 2);
        QCOMPARE(linesOf(b.bytes(XArchiveCfg, 0x80000000)), expected);
    }

    // The variable list goes out in the length the device's format wants.
    void archiveListLength_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<int>("bytes");
        // The newer format sends only the used entries, 19 of two bytes each, which is 38 bytes;
        // the older format always sends 248 bytes.
        QTest::newRow("format 2: the used entries") << Profile::Elvor29 << 2 * 19;
        QTest::newRow("format 1: the fixed list") << Profile::Elvor20 << 248;
    }
    void archiveListLength()
    {
        QFETCH(Profile, profile);
        QFETCH(int, bytes);
        const QString path = saveFrom(profile);
        SimDevice b(profile);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        QStringList captions;
        load.setProgressCaption([&](const QString &c) { captions.append(c); });
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes, Answer::No, Answer::Yes};
        b.log->clear();
        const auto results = load.run({GroupArchive}, prompter);
        QCOMPARE(int(results->at(GroupArchive)), int(ParameterLoad::Result::Ok));
        QStringList order;
        // requests holds reads as well as writes, which is needed to see the configuration being
        // read before and after the erases.
        for (const Request &r : b.log->requests) {
            // Every write of the variable list must have the expected length.
            if (r.code == XArchiveCfg && r.write && r.subcode == 0x10000000)
                QCOMPARE(r.data.size(), bytes);
            const bool erase = r.code >= XArchiveBlock1 && r.code <= XArchiveBlock4 && r.write && r.subcode == 0;
            const bool archive = r.code == XArchiveCfg && (r.subcode == 0 || r.subcode == 0x10000000 || r.subcode == 0x80000000);
            if (!erase && !archive)
                continue;
            // Each request becomes "R" or "W", the code, "/", and the subcode in hex, for example
            // "W6/10000000".
            const QString e = QStringLiteral("%1%2/%3").arg(r.write ? "W" : "R").arg(r.code).arg(r.subcode, 0, 16);
            // Consecutive identical entries are merged, so one transfer split into several
            // requests counts once.
            if (order.isEmpty() || order.last() != e)
                order.append(e);
        }
        // The device's configuration (for the bytes the file does not keep), the configuration,
        // the four erases, the configuration read back, the list, the names.
        QCOMPARE(order, (QStringList{"R6/0", "W6/0", "W2/0", "W3/0", "W4/0", "W5/0", "R6/0", "W6/10000000", "R6/80000000",
                                     "W6/80000000"}));
        // One caption per erased block, in block order.
        QCOMPARE(captions, (QStringList{"Mažu prostor pro blok číslo 1", "Mažu prostor pro blok číslo 2",
                                        "Mažu prostor pro blok číslo 3", "Mažu prostor pro blok čislo 4"}));
    }

    // Bytes the file does not carry go out as the device holds them, whatever the image held:
    // a load from a fresh program (an empty image) must not send zeros there.
    void bytesTheFileDoesNotCarryStayTheDevices_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("code");
        QTest::addColumn<quint32>("subcode");
        QTest::addColumn<QList<int>>("offsets");
        // Eleven offsets repeat in each of the four 40-byte blocks; for example, block two (b = 1)
        // gives 45, 46, 52 and so on. Offsets 165 to 167 follow the blocks.
        QList<int> archive;
        for (int b = 0; b < 4; ++b)
            for (int i : {5, 6, 12, 13, 14, 15, 17, 18, 37, 38, 39})
                archive.append(40 * b + i);
        archive << 165 << 166 << 167;
        // Bytes 2 to 11 of the settings block, the same range the round trip skips.
        QTest::newRow("settings: tick rate, last clock setting")
            << Profile::Elvor29 << int(GroupSettings) << int(XConfig) << 0u << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("current output: converter value") << Profile::Elvor29 << int(GroupCurrent1) << int(XIOut)
                                                         << 0x08000000u << QList<int>{8, 9, 10, 11, 25, 26, 27};
        QTest::newRow("current output 2") << Profile::Elvor29 << int(GroupCurrent2) << int(XIOut) << 0x09000000u
                                          << QList<int>{8, 9, 10, 11};
        QTest::newRow("older pulse output: byte 15") << Profile::Elvor20 << int(GroupPulse1) << int(XImpOut) << 0u
                                                     << QList<int>{15};
        // A file of an older installation has no condition constants.
        QTest::newRow("archive: unused bytes, constants") << Profile::Elvor29 << int(GroupArchive) << int(XArchiveCfg)
                                                          << 0u << archive;
    }
    void bytesTheFileDoesNotCarryStayTheDevices()
    {
        QFETCH(Profile, profile);
        QFETCH(int, group);
        QFETCH(int, code);
        QFETCH(quint32, subcode);
        QFETCH(QList<int>, offsets);
        const QString path = saveFrom(profile);
        {
            // Removing Akonst and Bkonst from every block section makes the file look like one
            // from an older installation without condition constants.
            IniFile ini(path);
            for (int k = 0; k < 4; ++k) {
                ini.eraseKey(QStringLiteral("Archivace_%1").arg(k), "Akonst");
                ini.eraseKey(QStringLiteral("Archivace_%1").arg(k), "Bkonst");
            }
            ini.save();
        }
        SimDevice b(profile);
        // Give the device its own values in the bytes the file does not carry.
        QByteArray own = b.commands.readBlock(quint8(code), subcode);
        // Each listed offset gets a nonzero value that depends on the offset; for example, offset
        // 8 gets 0x41 + 8 = 0x49. Offset 167 of the archive configuration and offsets below 12 of
        // the current output are not changed.
        for (int i : offsets)
            if (!(code == XArchiveCfg && i == 167) && !(code == XIOut && i < 12))
                own[i] = char(0x41 + i % 50);
        b.commands.writeBlock(quint8(code), subcode, own);
        // The block is read back, so the later comparison uses what the device actually holds
        // rather than what this test wrote.
        own = b.commands.readBlock(quint8(code), subcode);
        // Every offset must now hold a nonzero value, except offset 167 of the archive
        // configuration and offsets 8 to 11 of the current output, which may stay zero.
        for (int i : offsets)
            QVERIFY2(own.at(i) != 0 || (code == XArchiveCfg && i == 167) || (code == XIOut && i >= 8 && i < 12),
                     qPrintable(QString::number(i)));

        // An empty image: a byte taken from the image instead of the device would go out as zero
        // and fail the comparison.
        DeviceStateImage img;   // a fresh program's image
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        QVERIFY(load.groupEnabled(group));
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes, Answer::No, Answer::Yes};
        b.log->clear();
        const auto results = load.run({group}, prompter);
        QCOMPARE(int(results->at(group)), int(ParameterLoad::Result::Ok));
        QByteArray sent;
        // Only the first write to the block is kept and compared.
        for (const Request &r : b.log->writes())
            if (r.code == code && r.subcode == subcode && sent.isEmpty())
                sent = r.data;
        QCOMPARE(sent.size(), own.size());
        for (int i : offsets)
            QVERIFY2(sent.at(i) == own.at(i), qPrintable(QStringLiteral("byte %1: %2, device %3")
                                                            .arg(i)
                                                            .arg(quint8(sent.at(i)))
                                                            .arg(quint8(own.at(i)))));
        // For the settings block, the device's stored bytes 2 to 11 are also unchanged after the
        // load.
        if (code == XConfig)
            QCOMPARE(b.bytes(XConfig, 0).mid(2, 10).toHex(), own.mid(2, 10).toHex());
    }

    // A truncated file: the groups it cut are shown as not available and never written, so
    // nothing goes out as defaults (for the archive: no block is erased).
    void groupsTheFileLacksAreNeverWritten()
    {
        // A new file: a save over an older one moves the list sections to its end.
        const QString path = dir_.filePath(QStringLiteral("cut.e20"));
        {
            SimDevice a(Profile::Elvor29);
            DeviceStateImage img;
            // The file comes from an unchanged newer device, and its image is discarded when the
            // block ends.
            saveParameters(a.commands, img, path);
        }
        QByteArray all;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            all = f.readAll();
        }
        // Cuts the file just before the first "Item1=", so [UZKONST] keeps its earlier keys but
        // loses Item1 and every section after it.
        const qsizetype cut = all.indexOf("Item1=");   // inside [UZKONST]
        QVERIFY(cut > 0);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(all.left(cut));
        }
        SimDevice b(Profile::Elvor29);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        // Only settings, name, the three menus and messages survive the cut.
        QCOMPARE(enabledGroups(load), (QList<int>{0, 1, 2, 3, 4, 5}));
        QCOMPARE(load.groupRefusal(GroupUserConstants), QStringLiteral("sekce [UZKONST] je neúplná, chybí Item1"));
        QCOMPARE(load.groupRefusal(GroupArchive), QStringLiteral("v souboru chybí sekce [Archivace]"));
        QCOMPARE(load.groupRefusal(GroupMbusA), QStringLiteral("v souboru chybí sekce [MBusA]"));
        QCOMPARE(load.groupRefusal(GroupCurrent1), QStringLiteral("v souboru chybí sekce [DA]"));
        // Pulse output 1 has no refusal text, because this device has no pulse output, so the
        // file's state does not matter.
        QCOMPARE(load.groupRefusal(GroupPulse1), QString());   // does not fit the device anyway
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes, Answer::No, Answer::Yes};
        b.log->clear();
        const auto results = load.run(allGroups(), prompter);
        QVERIFY(results);
        // The archive group is disabled, so none of the prepared answers is used.
        QVERIFY(prompter.questions.isEmpty());   // the archive is not even asked about
        QSet<int> written;
        for (const Request &r : b.log->writes())
            written.insert(r.code);
        // Only the codes of the groups still enabled were written; in particular, no archive block
        // was erased.
        QCOMPARE(written, (QSet<int>{XConfig, XElvor, XDisplay, XErrors}));
    }

    // Values the device would not take are refused before anything is sent.
    void valuesTheDeviceDoesNotTakeAreRefused_data()
    {
        QTest::addColumn<Profile>("profile");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("reason");
        const Profile e29 = Profile::Elvor29, e20 = Profile::Elvor20;
        // Indexes count from 0, so 5 is beyond a five-entry list; the reason text gives the
        // section, key, value and list size.
        QTest::newRow("language beyond the list") << e29 << "SetELVOR" << "language" << "5" << int(GroupSettings)
                                                  << "[SetELVOR] language=5 je mimo seznam ELVORu (5 položek)";
        QTest::newRow("encoding beyond the list") << e20 << "SetELVOR" << "charset" << "1" << int(GroupSettings)
                                                  << "[SetELVOR] charset=1 je mimo seznam ELVORu (1 položek)";
        // 64 is not an index into the four-entry list, so it is refused like any out-of-range
        // index.
        QTest::newRow("compensation as seconds") << e29 << "SetELVOR" << "tempRate" << "64" << int(GroupSettings)
                                                 << "[SetELVOR] tempRate=64 je mimo seznam ELVORu (4 položek)";
        QTest::newRow("contrast") << e29 << "SetELVOR" << "contrast" << "-11" << int(GroupSettings)
                                  << "[SetELVOR] contrast=-11 je mimo rozsah -10 až 10";
        QTest::newRow("telegram item beyond the catalogue") << e29 << "MBusA" << "Item0" << "20" << int(GroupMbusA)
                                                            << "[MBusA] Item0=20 je mimo seznam ELVORu (20 položek)";
        QTest::newRow("output variable beyond the list") << e29 << "IOUT" << "Promenna" << "13" << int(GroupCurrent1)
                                                         << "[IOUT] Promenna=13 je mimo seznam ELVORu (13 položek)";
        QTest::newRow("pulse sum beyond the list") << e20 << "IMPOUT" << "index" << "6" << int(GroupPulse1)
                                                   << "[IMPOUT] index=6 je mimo seznam ELVORu (6 položek)";
        QTest::newRow("pulse mode") << e20 << "IMPOUT" << "rezim" << "3" << int(GroupPulse1)
                                    << "[IMPOUT] rezim=3 je mimo rozsah 0 až 2";
        // -1 is not a record count at all, so it gets its own reason text.
        QTest::newRow("record count -1") << e29 << "Archivace_0" << "pocetZaznamuVExterniPameti" << "-1"
                                         << int(GroupArchive)
                                         << "[Archivace_0] pocetZaznamuVExterniPameti=-1 není počet záznamů";
        // The row checks only part of the reason, so any text naming the key and the value passes.
        QTest::newRow("record count off the list") << e29 << "Archivace_2" << "pocetZaznamuVExterniPameti" << "100"
                                                   << int(GroupArchive) << "pocetZaznamuVExterniPameti=100";
        QTest::newRow("period unit beyond the list") << e29 << "Archivace_1" << "typPeriody" << "13" << int(GroupArchive)
                                                     << "[Archivace_1] typPeriody=13 je mimo seznam ELVORu (13 položek)";
        // Only the tail of the reason is checked: the requested bytes are compared with the
        // device's 262144-byte memory.
        QTest::newRow("more records than the memory holds")
            << e29 << "Archivace_3" << "pocetZaznamuVExterniPameti" << "32768" << int(GroupArchive)
            << "B, ELVOR má 262144 B";
        QTest::newRow("trigger type") << e20 << "Archivace_0" << "archType" << "4" << int(GroupArchive)
                                      << "[Archivace_0] archType=4 je mimo rozsah 0 až 3";
    }
    void valuesTheDeviceDoesNotTakeAreRefused()
    {
        QFETCH(Profile, profile);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, group);
        QFETCH(QString, reason);
        const QString path = saveFrom(profile);
        {
            SimDevice a(profile);
            DeviceStateImage img;
            ParameterLoad unchanged(a.commands, img);
            unchanged.prepare(path);
            QVERIFY2(unchanged.groupEnabled(group), qPrintable(unchanged.groupRefusal(group)));
        }
        {
            IniFile ini(path);
            // The key must already exist, so the edit replaces a real value instead of adding a
            // new key.
            QVERIFY(ini.hasKey(section, key));
            ini.writeString(section, key, value);
            ini.save();
        }
        SimDevice b(profile);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        QVERIFY(!load.groupEnabled(group));
        QVERIFY2(load.groupRefusal(group).contains(reason), qPrintable(load.groupRefusal(group)));
        ScriptedPrompter prompter;
        prompter.answers = {Answer::Yes, Answer::No, Answer::Yes};
        b.log->clear();
        const auto results = load.run({group}, prompter);
        // A refused group reports NotRun even though it was requested, and nothing at all is
        // written.
        QCOMPARE(int(results->at(group)), int(ParameterLoad::Result::NotRun));
        QVERIFY(b.log->writes().isEmpty());
    }

    // A list count that is not a number stops the load instead of erasing the device's list.
    void countThatIsNotANumberStopsTheLoad_data()
    {
        QTest::addColumn<QString>("count");
        // A count that overflows 64 bits, one made of letters, and one followed by a note; the
        // note is not stripped, so that count is refused too.
        QTest::newRow("beyond 64 bits") << "99999999999999999999";
        QTest::newRow("letters") << "abc";
        QTest::newRow("with a note") << "3 ;poznamka";
    }
    void countThatIsNotANumberStopsTheLoad()
    {
        QFETCH(QString, count);
        const QString path = saveFrom(Profile::Elvor29);
        {
            IniFile ini(path);
            ini.writeString("MBusA", "Pocet", count);
            ini.save();
        }
        SimDevice b(Profile::Elvor29);
        const QByteArray list = b.bytes(XCommunication, 0x40000000);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        b.log->clear();
        // The error is raised by prepare, before run, as an InputError whose message names the
        // section, key and value.
        try {
            load.prepare(path);
            QFAIL("no error");
        } catch (const InputError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("[MBusA] Pocet=") + count), qPrintable(e.message()));
        }
        QVERIFY(b.log->writes().isEmpty());
        QCOMPARE(b.bytes(XCommunication, 0x40000000), list);
    }

    // One group's failure marks Err and the next group is still written.
    void failedGroupDoesNotStopTheOthers()
    {
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice b(Profile::Elvor29);
        // Reads and writes of the settings block answer "not present" with code 22, so only the
        // settings group fails.
        b.store().setNotPresent(XConfig, 0, 22);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        ScriptedPrompter prompter;
        QList<int> reported;
        // The callback receives each group after it is processed, in order; requested groups that
        // fail are reported too.
        const auto results = load.run({GroupSettings, GroupCircuitName, GroupMessages}, prompter,
                                      [&](int g, ParameterLoad::Result) { reported.append(g); });
        QCOMPARE(reported, (QList<int>{0, 1, 5}));
        // Settings fails, the name and messages still load, and groups not requested show an empty
        // line.
        QCOMPARE(ParameterLoad::memoLines(*results).mid(0, 6), (QStringList{"Err", "OK", "", "", "", "OK"}));
        QVERIFY(prompter.messages.isEmpty());   // the error itself is not shown
        // but kept for a caller that reports it.
        QCOMPARE(load.failure(GroupSettings).returnCode, 22);
        QVERIFY(!load.failure(GroupSettings).message.isEmpty());
        QCOMPARE(load.failure(GroupCircuitName).message, QString());
    }

    // Set-up errors end the command before anything is written.
    void setUpErrors_data()
    {
        // An empty file content means the saved file is used unchanged, and a negative code means
        // no device block is refused.
        QTest::addColumn<QByteArray>("fileContent");   // empty: the saved file
        QTest::addColumn<int>("refusedCode");          // -1: none
        QTest::addColumn<quint32>("refusedSubcode");
        // A constant that is not a number and a file without an [IDENT] section both fail while
        // the file is read.
        QTest::newRow("constant that is no number") << QByteArray("[IDENT]\r\n[UZKONST]\r\nPocet=1\r\nItem0=x\r\n") << -1 << 0u;
        QTest::newRow("not a parameter file") << QByteArray("[Okruh]\r\nNazev1=x\r\n") << -1 << 0u;
        // The other three rows refuse one device read with code 16, so the failure happens while
        // the device is probed.
        QTest::newRow("identity") << QByteArray() << int(XElvor) << 0x30000000u;
        QTest::newRow("message list") << QByteArray() << int(XErrors) << 0x40000000u;
        QTest::newRow("archive memory") << QByteArray() << int(XArchiveCfg) << 0x18000000u;
    }
    void setUpErrors()
    {
        QFETCH(QByteArray, fileContent);
        QFETCH(int, refusedCode);
        QFETCH(quint32, refusedSubcode);
        QString path = saveFrom(Profile::Elvor29);
        if (!fileContent.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(fileContent);
        }
        SimDevice b(Profile::Elvor29);
        if (refusedCode >= 0)
            b.store().setNotPresent(quint8(refusedCode), refusedSubcode, 16);
        DeviceStateImage img;
        img.serial = QStringLiteral("pred");
        ParameterLoad load(b.commands, img);
        b.log->clear();
        // prepare throws an ElvorError in every row, and the log check shows nothing was written
        // first.
        QVERIFY_THROWS_EXCEPTION(ElvorError, load.prepare(path));
        QVERIFY(b.log->writes().isEmpty());
        QCOMPARE(img.serial, QStringLiteral("pred"));
    }

    // Output probes treat any error as absence: the set-up goes on.
    void outputProbeErrorsDoNotEndTheSetUp()
    {
        const QString path = saveFrom(Profile::Elvor29);
        SimDevice b(Profile::Elvor29);
        // All three output subcodes answer with code 22, which is a different code from "not
        // present".
        for (quint32 sub : {0x08000000u, 0x09000000u, 0u})
            b.store().setNotPresent(XIOut, sub, 22);
        DeviceStateImage img;
        ParameterLoad load(b.commands, img);
        load.prepare(path);
        // An error while probing an output is taken to mean no output, and prepare still finishes.
        QCOMPARE(load.device().output1, OutputKind::None);
        QVERIFY(!load.groupEnabled(GroupCurrent1));
        // The identity is still read and evaluated after the failed probes.
        QCOMPARE(securityText(load.device().identity), QStringLiteral("Security NO"));
    }

private:
    // Saves an unchanged device of the given profile under a file name per profile, so another
    // call within a test overwrites that file.
    QString saveFrom(Profile profile)
    {
        const QString path = dir_.filePath(sim::profileName(profile) + QStringLiteral("-saved.e20"));
        SimDevice a(profile);
        DeviceStateImage img;
        saveParameters(a.commands, img, path);
        return path;
    }

    // One temporary directory serves every test function, and Qt removes it with its contents when
    // the test object is destroyed.
    QTemporaryDir dir_;
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestParameterLoad)
#include "tst_parameterload.moc"
