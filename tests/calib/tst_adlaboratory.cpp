/*
 * Unit and simulator tests for the converter calibration panel model AdLaboratory. The pure tests
 * check how AdLaboratory::view turns a raw AdConfigRecord into displayed numbers and scroll-bar
 * positions, and how AdLaboratory::applied turns typed text back into a record while keeping the
 * bits the panel does not show. The device tests use SimLink to open a simulated Elvor20 bus with
 * one device. They check that reread, save and runCommand reach the device store and the simulated
 * analog bench. Each test builds its own link, so no state passes between test functions.
 */
#include "calib/AdLaboratory.h"

#include "base/Errors.h"
#include "calib/AdDevice.h"
#include "model/Bytes.h"
#include "sim/AnalogBench.h"
#include "sim/FaultPlan.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;

namespace {

// A record of `inputs` inputs with a filter word and, per input, its mode byte and registers.
AdConfigRecord record(int inputs, quint16 filterWord, quint8 flags = 0, quint8 mode = 0, quint32 zero = 0,
                      quint32 full = 0)
{
    // The constructor's input count sets the record's length: the 3-input records here encode to
    // 64 bytes and a 6-input one is refused at 123, which fits a 4-byte header plus 20 bytes per
    // input.
    AdConfigRecord r(inputs);
    r.setFilterWord(filterWord);
    r.setFlags(flags);
    for (int i = 0; i < inputs; ++i) {
        r.setModeByte(i, mode);
        r.setZeroScale(i, zero);
        r.setFullScale(i, full);
        // Only even indices are enabled, so the tests can tell input 0 (enabled) from input 1
        // (disabled) and catch an enabled flag taken from the wrong input.
        r.setInputEnabled(i, i % 2 == 0);
    }
    return r;
}

// Produces the text a user would see in each field before editing, so applied() can be given an
// unchanged Typed value and edits can be made one field at a time.
AdLaboratory::Typed typedOf(const AdConfigRecord &r)
{
    const AdLaboratory::View v = AdLaboratory::view(r);
    AdLaboratory::Typed t;
    t.filter = QString::number(v.filter);
    t.drdy = v.drdy;
    t.unipolar = v.unipolar;
    t.currentBoost = v.currentBoost;
    t.wordLength24 = v.wordLength24;
    for (const auto &in : v.inputs)
        t.inputs.append({in.enabled, QString::number(in.zero), QString::number(in.full), QString::number(in.gain)});
    return t;
}

} // namespace

class TestAdLaboratory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void view_data()
    {
        QTest::addColumn<quint16>("word");
        QTest::addColumn<quint8>("flags");
        QTest::addColumn<quint8>("mode");
        QTest::addColumn<quint32>("zero");
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("filterScroll");
        QTest::addColumn<QList<bool>>("bits");   // drdy, unipolar, current boost, 24 bits
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("gainScroll");
        QTest::addColumn<int>("zeroScroll");
        // The filter is the low 12 bits of the word: 2000 scrolls to 50, the filter step being 40
        // (filterOfScroll(50) would give 2000). Mode 12 has gain bits 3 (12 >> 2), so gain 2^3 =
        // 8. The gain bar has seven steps over 100, and 300/7 ≈ 42.9 rounds to 43. Zero 0x7FE810 =
        // 8382480 divided by the zero step 167772 is 49.96, which rounds to 50.
        QTest::newRow("filter 2000, 24 bits, gain 8") << quint16(0x4000 | 2000) << quint8(0) << quint8(12) << quint32(0x7FE810)
                                                      << 2000 << 50 << QList<bool>{false, false, false, true} << 8 << 43 << 50;
        // 0xFFFFFF is the largest 24-bit register and fills the zero bar (100). Mode 28 gives gain
        // bits 7, hence gain 128 and the top of the gain bar.
        QTest::newRow("all flags, gain 128, bit 12 is no filter") << quint16(0xF000 | 4095) << quint8(0x81) << quint8(28)
                                                                  << quint32(0xFFFFFF) << 4095 << 102
                                                                  << QList<bool>{true, true, true, true} << 128 << 100 << 100;
        // Flags 0xFE sets every bit but bit 0 and still shows none of the four flags, so the high
        // bits of the flags byte are not read as flags.
        QTest::newRow("gain 1, filter 19") << quint16(19) << quint8(0xFE) << quint8(0) << quint32(0) << 19 << 0
                                           << QList<bool>{false, false, false, false} << 1 << 0 << 0;
        // A command left in bits 5 to 7 (a firmware that stores the byte as sent) is no gain.
        QTest::newRow("command bits left in the mode byte") << quint16(0) << quint8(0) << quint8(0x40 | 8) << quint32(83886)
                                                            << 0 << 0 << QList<bool>{false, false, false, false} << 4 << 29 << 1;
        // A register of more than 24 bits shows its 24 bits.
        QTest::newRow("register beyond 24 bits") << quint16(0) << quint8(0) << quint8(4) << quint32(0xFF000010) << 0 << 0
                                                 << QList<bool>{false, false, false, false} << 2 << 14 << 0;
    }
    void view()
    {
        QFETCH(quint16, word);
        QFETCH(quint8, flags);
        QFETCH(quint8, mode);
        QFETCH(quint32, zero);
        QFETCH(int, filter);
        QFETCH(int, filterScroll);
        QFETCH(QList<bool>, bits);
        QFETCH(int, gain);
        QFETCH(int, gainScroll);
        QFETCH(int, zeroScroll);
        // All three inputs share the same mode and registers, so input 1 carries the row's
        // expectations. A fixed full scale of 0x5A3C10 keeps full from masking a bad zero.
        const AdLaboratory::View v = AdLaboratory::view(record(3, word, flags, mode, zero, 0x5A3C10));
        QCOMPARE(v.filter, filter);
        QCOMPARE(v.filterScroll, filterScroll);
        QCOMPARE((QList<bool>{v.drdy, v.unipolar, v.currentBoost, v.wordLength24}), bits);
        QCOMPARE(v.inputs.size(), 3);
        QCOMPARE(v.inputs.at(1).gain, gain);
        QCOMPARE(v.inputs.at(1).gainScroll, gainScroll);
        QCOMPARE(v.inputs.at(1).zeroScroll, zeroScroll);
        // The 24-bit mask matches the last row, where 0xFF000010 must show as 16.
        QCOMPARE(v.inputs.at(1).zero, zero & 0xFFFFFFu);
        QCOMPARE(v.inputs.at(0).enabled, true);
        QCOMPARE(v.inputs.at(1).enabled, false);
    }

    void scrollBars_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<quint32>("scale");
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("filter");
        QTest::newRow("0") << 0 << quint32(0) << 1 << 0;
        // Each scroll step is 167772 of register, so 100 gives 16777200, just under 16777215. The
        // gain bar rounds to the nearest of seven steps of about 14.3, so 7 stays at gain 1 and 8
        // reaches gain 2. The filter is 40 per step: 7 gives 280.
        QTest::newRow("7: below half a gain step") << 7 << quint32(7 * 167772) << 1 << 280;
        QTest::newRow("8: gain 2") << 8 << quint32(8 * 167772) << 2 << 320;
        QTest::newRow("43: gain 8") << 43 << quint32(43 * 167772) << 8 << 1720;
        QTest::newRow("100: the top") << 100 << quint32(16777200) << 128 << 4000;
    }
    void scrollBars()
    {
        QFETCH(int, position);
        QFETCH(quint32, scale);
        QFETCH(int, gain);
        QFETCH(int, filter);
        QCOMPARE(AdLaboratory::scaleOfScroll(position), scale);
        QCOMPARE(AdLaboratory::gainOfScroll(position), gain);
        QCOMPARE(AdLaboratory::filterOfScroll(position), filter);
        // The display of a register puts its bar back where it was.
        QCOMPARE(AdLaboratory::view(record(1, 0, 0, 0, scale)).inputs.first().zeroScroll, position);
    }

    void typedRecord()
    {
        // Mode 0x20 | 4 puts a command bit on top of gain 2 (gain bits 1). Filter bit 12 and flags
        // bit 7 are set so the checks below can show that applied() keeps bits the panel has no
        // field for.
        AdConfigRecord r = record(3, 0x1000 | 100, 0x80, 0x20 | 4, 1, 2);
        QByteArray bytes = r.encode();
        // The byte at offset 6 is set only in the encoded form, so the check at the end shows that
        // decode, applied and encode carry a byte they do not name.
        bytes[4 + 2] = char(0x5A);   // the unnamed byte of input 1
        r = AdConfigRecord::decode(bytes);
        AdLaboratory::Typed t = typedOf(r);
        t.filter = QStringLiteral("4095");
        t.drdy = true;
        t.unipolar = true;
        t.currentBoost = true;
        t.wordLength24 = true;
        t.inputs[0] = {false, QStringLiteral("16777215"), QStringLiteral("0"), QStringLiteral("64")};
        // Input 0 is typed wholly anew. Inputs 1 and 2 keep their text from typedOf, so their gain
        // is typed back as read.
        const AdConfigRecord out = AdLaboratory::applied(r, t);
        QCOMPARE(out.filterWord(), quint16(0xF000 | 4095));   // bit 12 kept
        // The 0x01 bit comes from one of the four typed flags now set to true.
        QCOMPARE(out.flags(), quint8(0x81));                  // the other bits of byte 0 kept
        QCOMPARE(out.inputEnabled(0), false);
        QCOMPARE(out.zeroScale(0), 16777215u);
        QCOMPARE(out.fullScale(0), 0u);
        QCOMPARE(out.modeByte(0), quint8(24));                 // 4 × log2(64), no command
        QCOMPARE(out.modeByte(1), quint8(4));                  // gain 2 as typed back, command gone
        QCOMPARE(quint8(out.encode().at(4 + 2)), quint8(0x5A));
        // The encoded length stays that of a 3-input record.
        QCOMPARE(out.encode().size(), 64);
    }

    void refusedTyping_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // Each row breaks one field only, so the message also shows which field is checked. The
        // filter needs a whole number that fits in 12 bits, so 4096, an empty string and 12.5 are
        // all refused.
        QTest::newRow("filter beyond 12 bits") << "filter" << "4096" << "Filtr musí být celé číslo 0 až 4095.";
        QTest::newRow("filter empty") << "filter" << "" << "Filtr musí být celé číslo 0 až 4095.";
        QTest::newRow("filter with a point") << "filter" << "12.5" << "Filtr musí být celé číslo 0 až 4095.";
        // The messages number inputs from 1: the edited index 1 is reported as input 2.
        QTest::newRow("zero beyond 24 bits") << "zero" << "16777216" << "ZeroScale vstupu 2 musí být celé číslo 0 až 16777215.";
        QTest::newRow("full negative") << "full" << "-1" << "FullScale vstupu 2 musí být celé číslo 0 až 16777215.";
        // Only powers of two from 1 to 128 are gains, so 0, 3 and 256 are refused alike.
        QTest::newRow("gain 0") << "gain" << "0" << "Gain vstupu 2 musí být 1, 2, 4, 8, 16, 32, 64 nebo 128.";
        QTest::newRow("gain 3") << "gain" << "3" << "Gain vstupu 2 musí být 1, 2, 4, 8, 16, 32, 64 nebo 128.";
        QTest::newRow("gain 256") << "gain" << "256" << "Gain vstupu 2 musí být 1, 2, 4, 8, 16, 32, 64 nebo 128.";
    }
    void refusedTyping()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const AdConfigRecord r = record(3, 0x4000 | 2000, 0, 12, 5, 6);
        AdLaboratory::Typed t = typedOf(r);
        if (field == QLatin1String("filter"))
            t.filter = value;
        else if (field == QLatin1String("zero"))
            t.inputs[1].zero = value;
        else if (field == QLatin1String("full"))
            t.inputs[1].full = value;
        else
            t.inputs[1].gain = value;
        // QVERIFY_THROWS_EXCEPTION would not let the message be checked, so the exception is
        // caught by hand.
        try {
            AdLaboratory::applied(r, t);
            QFAIL("accepted");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void commandBitsGoIntoOneInputOnly_data()
    {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("input");
        QTest::addColumn<quint8>("bits");
        QTest::addColumn<bool>("accepted");
        // Bits 0x20 and 0xE0 both lie in bits 5 to 7 of the mode byte, above the gain bits.
        QTest::newRow("self-cal on input 1 of 3") << 3 << 0 << quint8(0x20) << true;
        QTest::newRow("full-scale self-cal on input 3 of 6") << 6 << 2 << quint8(0xE0) << true;
        // With 6 inputs, index 2 is accepted but index 3 is refused.
        QTest::newRow("input 4: the group offers three") << 6 << 3 << quint8(0x20) << false;
        QTest::newRow("no such input") << 3 << -1 << quint8(0x20) << false;
    }
    void commandBitsGoIntoOneInputOnly()
    {
        QFETCH(int, inputs);
        QFETCH(int, input);
        QFETCH(quint8, bits);
        QFETCH(bool, accepted);
        // Mode 12 (gain 8) lets the check below see both the command bits and the gain bits kept
        // beside them.
        const AdConfigRecord r = record(inputs, 0x4000, 0, 12, 1, 2);
        if (!accepted) {
            QVERIFY_THROWS_EXCEPTION(InputError, AdLaboratory::withCommand(r, input, bits));
            return;
        }
        const AdConfigRecord sent = AdLaboratory::withCommand(r, input, bits);
        QCOMPARE(sent.encode().size(), r.encode().size());   // the record's own length
        for (int i = 0; i < inputs; ++i)
            QCOMPARE(sent.modeByte(i), quint8(i == input ? 12 | bits : 12));
        // withCommand works on a copy, so the record it was given still has no command in it.
        QCOMPARE(r.modeByte(input), quint8(12));              // the record itself unchanged
    }

    void converterCalibratesWhatTheCommandSays_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("zeroChanges");
        QTest::addColumn<bool>("fullChanges");
        QTest::addColumn<bool>("system");
        // zeroChanges and fullChanges name the registers the command recalibrates. system picks
        // the bench's per-device system values over the fixed self-calibration values from
        // sim::AnalogBench::selfZero and selfFull.
        QTest::newRow("self") << "self" << true << true << false;
        QTest::newRow("zero-system") << "zero-system" << true << false << true;
        QTest::newRow("full-system") << "full-system" << false << true << true;
        QTest::newRow("system-offset") << "system-offset" << true << false << true;
        QTest::newRow("background") << "background" << true << true << false;
        QTest::newRow("zero-self") << "zero-self" << true << false << false;
        QTest::newRow("full-self") << "full-self" << false << true << false;
    }
    void converterCalibratesWhatTheCommandSays()
    {
        QFETCH(QString, mode);
        QFETCH(bool, zeroChanges);
        QFETCH(bool, fullChanges);
        QFETCH(bool, system);
        SimLink s(sim::Profile::Elvor20);
        s.bus->addDevice(0, sim::Profile::Elvor20);
        s.open();
        AdLaboratory lab(s.commands);
        const AdConfigRecord before = lab.reread();
        const auto &modes = AdLaboratory::modes();
        // The mode is looked up by name in the table AdLaboratory::modes offers, so each row uses
        // the table's command bits rather than a number written into the test.
        const auto m = std::find_if(modes.begin(), modes.end(), [&](const auto &x) { return mode == QLatin1String(x.name); });
        QVERIFY(m != modes.end());
        // runCommand takes the record as it was read, so the command goes on top of the device's
        // current configuration.
        lab.runCommand(before, 1, m->bits);
        const AdConfigRecord after = lab.reread();
        const sim::AnalogBench &bench = s.device().analog();
        // A register the command does not cover must read back exactly as before.
        QCOMPARE(after.zeroScale(1), zeroChanges ? (system ? bench.systemZero(1) : sim::AnalogBench::selfZero(1)) : before.zeroScale(1));
        QCOMPARE(after.fullScale(1), fullChanges ? (system ? bench.systemFull(1) : sim::AnalogBench::selfFull(1)) : before.fullScale(1));
        // The converter is back in normal mode; the other inputs were not touched.
        QCOMPARE(after.modeByte(1), before.modeByte(1));
        QCOMPARE(after.zeroScale(0), before.zeroScale(0));
        // One runCommand makes exactly one converter run, and that run carries the mode's bits
        // unchanged.
        QCOMPARE(s.device().analog().converterRuns().size(), 1);
        QCOMPARE(s.device().analog().converterRuns().first().command, m->bits);
    }

    void saveWritesWhatWasTyped()
    {
        SimLink s(sim::Profile::Elvor20);
        s.bus->addDevice(0, sim::Profile::Elvor20);
        s.open();
        AdLaboratory lab(s.commands);
        const AdConfigRecord before = lab.reread();
        // The simulated Elvor20 reports six inputs, so index 5 below is its last input.
        QCOMPARE(before.inputCount(), 6);
        AdLaboratory::Typed t = typedOf(before);
        t.filter = QStringLiteral("1000");
        t.drdy = true;
        t.inputs[5] = {true, QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("16")};
        const AdConfigRecord saved = lab.save(before, t);
        // save() returns the record it wrote, and the device store at kind 0, subcode 0 must hold
        // exactly those bytes.
        QCOMPARE(s.device().store().bytes(0, 0), saved.encode());
        const AdLaboratory::View v = AdLaboratory::view(lab.reread());
        QCOMPARE(v.filter, 1000);
        QCOMPARE(v.inputs.at(5).gain, 16);
        QCOMPARE(v.inputs.at(5).zero, 100u);
        // DRDY set: every conversion read flashes the display; cleared: none does.
        const int flashes = s.device().analog().displayFlashes();
        // readAdValues performs the conversion reads whose display flashes the DRDY flag controls.
        readAdValues(s.commands, probeAdBoard(s.commands));
        QVERIFY(s.device().analog().displayFlashes() > flashes);
        t = typedOf(lab.reread());
        t.drdy = false;
        // Saving the freshly reread record makes only the DRDY change take effect.
        lab.save(lab.reread(), t);
        const int after = s.device().analog().displayFlashes();
        readAdValues(s.commands, probeAdBoard(s.commands));
        QCOMPARE(s.device().analog().displayFlashes(), after);
    }

    void refusedWriteLeavesTheDeviceRecord()
    {
        SimLink s(sim::Profile::Elvor20);
        s.bus->addDevice(0, sim::Profile::Elvor20);
        s.open();
        AdLaboratory lab(s.commands);
        const AdConfigRecord before = lab.reread();
        AdLaboratory::Typed t = typedOf(before);
        t.filter = QStringLiteral("77");
        // The fault plan makes the device refuse requests, so neither writing path may reach the
        // store or start a converter run.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("device-error:23")));
        QVERIFY_THROWS_EXCEPTION(DeviceError, lab.save(before, t));
        QVERIFY_THROWS_EXCEPTION(DeviceError, lab.runCommand(before, 0, 0x20));
        s.bus->setFaults({});
        // After the faults are cleared, the store still holds the record as first read, so a
        // refused save leaves nothing half written.
        QCOMPARE(s.device().store().bytes(0, 0), before.encode());
        QVERIFY(s.device().analog().converterRuns().isEmpty());
    }

    void shortRecordIsNoOlderBoard_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("60 bytes") << 60;
        // A 6-input record is 124 bytes, so 123 falls one byte short. 60 is shorter than even a
        // 3-input record, and 4 is the header alone.
        QTest::newRow("one byte short of 6 inputs") << 123;
        QTest::newRow("header only") << 4;
    }
    void shortRecordIsNoOlderBoard()
    {
        QFETCH(int, length);
        SimLink s(sim::Profile::Elvor20);
        s.bus->addDevice(0, sim::Profile::Elvor20);
        // The stored record is cut short before the link opens, so the very first reread sees the
        // short length.
        s.device().store().find(0, 0)->bytes.truncate(length);
        s.open();
        AdLaboratory lab(s.commands);
        try {
            lab.reread();
            QFAIL("a short record was taken");
        } catch (const InputError &e) {
            // A short record is not read as a board with fewer inputs. reread refuses it with the
            // same message for every length.
            QCOMPARE(e.message(), QStringLiteral("Nelze nacist konfiguraci prevodniku!"));
        }
    }

    // A firmware that keeps the command in the mode byte still shows the gain of the gain bits.
    void commandKeptByAForeignFirmware()
    {
        SimLink s(sim::Profile::Elvor20);
        s.bus->addDevice(0, sim::Profile::Elvor20);
        // In this mode the simulated converter leaves the command bits in the stored mode byte
        // after a run.
        s.device().analog().setKeepsCommandBits(true);
        s.open();
        AdLaboratory lab(s.commands);
        const AdConfigRecord before = lab.reread();
        // 0xA0 sets bits 5 and 7, both outside the gain bits.
        lab.runCommand(before, 2, 0xA0);
        const AdConfigRecord after = lab.reread();
        // The command stays in the mode byte, yet view() takes the gain from the gain bits alone,
        // so both reads show the same gain.
        QCOMPARE(after.modeByte(2), quint8(before.modeByte(2) | 0xA0));
        QCOMPARE(AdLaboratory::view(after).inputs.at(2).gain, AdLaboratory::view(before).inputs.at(2).gain);
        // Saving from the panel clears the command again.
        const AdConfigRecord saved = lab.save(after, typedOf(after));
        QCOMPARE(saved.modeByte(2), before.modeByte(2));
    }
};

QTEST_GUILESS_MAIN(TestAdLaboratory)
#include "tst_adlaboratory.moc"
