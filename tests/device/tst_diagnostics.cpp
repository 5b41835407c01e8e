/*
 * Tests decoding of diagnostic records and the Diagnostics, DiagnosticStack and BroadcastClock
 * logic, both on hand-built byte records and against a virtual device behind SimLink. The pure
 * decoders get records built with the Bytes append helpers, so the tests fix the record layouts:
 * counters with their counts first, error pairs with their times first, and a fixed status record
 * size. The device tests call readNames first, then refresh, readEvents or readStack with those
 * names, and change the virtual device's diagnostics state before or after the link opens to
 * control what it answers. The broadcast tests record each station address the caller is asked to
 * apply, which shows that the original address is restored even when a step throws.
 */
#include "device/BroadcastClock.h"
#include "device/DeviceClock.h"
#include "device/Diagnostics.h"
#include "model/Bytes.h"
#include "sim/DeviceTime.h"
#include "sim/FaultPlan.h"
#include "support/SimLink.h"

#include <QTest>

using namespace elvor;

namespace {

// Appends each value as a 32-bit field in list order; the tests build records this way so that
// field offsets follow from the list positions.
QByteArray u32s(std::initializer_list<quint32> values)
{
    QByteArray b;
    for (quint32 v : values)
        appendU32(b, v);
    return b;
}

} // namespace

class TestDiagnostics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void counterRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QList<quint32>>("counts");
        QTest::addColumn<QList<quint32>>("times");
        // With n counters, the n counts come first and the n times follow. 24 bytes give 3
        // counters, so the counts are words 0 to 2 and the times are words 3 to 5.
        QTest::newRow("24 bytes: three counters, counts first")
            << u32s({5, 6, 7, 0x100, 0x200, 0x300}) << QList<quint32>{5, 6, 7} << QList<quint32>{0x100, 0x200, 0x300};
        // 8 + 7 = 15 bytes give 15 div 8 = 1 counter, with its count at offset 0 and its time at
        // offset 4. The trailing 7 bytes are never read.
        QTest::newRow("odd tail ignored") << u32s({1, 2}) + QByteArray(7, 'x') << QList<quint32>{1}
                                          << QList<quint32>{2};
        QTest::newRow("empty") << QByteArray() << QList<quint32>{} << QList<quint32>{};
        // (length div 8) AND 31: 32 counters' worth reads as none.
        QTest::newRow("256 bytes wrap to none") << QByteArray(256, '\1') << QList<quint32>{} << QList<quint32>{};
    }
    void counterRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(QList<quint32>, counts);
        QFETCH(QList<quint32>, times);
        const DiagnosticCounters c = DiagnosticCounters::decode(record);
        QList<quint32> gotCounts, gotTimes;
        for (const auto &x : c.counters) {
            gotCounts << x.count;
            gotTimes << x.time;
        }
        QCOMPARE(gotCounts, counts);
        QCOMPARE(gotTimes, times);
    }

    void stopCausesFromOffsetFour_data()
    {
        QTest::addColumn<quint32>("statusWord");
        QTest::addColumn<quint32>("stopCauses");
        QTest::addColumn<QList<int>>("stopped");
        // Only the second word is read as the stop-cause mask: each set bit marks that cause as
        // stopped, and the all-ones first word has no effect.
        QTest::newRow("5 marks 0 and 2") << 0xFFFFFFFFu << 0x00000005u << QList<int>{0, 2};
        QTest::newRow("status word alone marks nothing") << 0x00000005u << 0u << QList<int>{};
        QTest::newRow("bit 31") << 0u << 0x80000000u << QList<int>{31};
    }
    void stopCausesFromOffsetFour()
    {
        QFETCH(quint32, statusWord);
        QFETCH(quint32, stopCauses);
        QFETCH(QList<int>, stopped);
        // The status record is two words, two floats and one more word, 20 bytes in all;
        // shortStatusRecordIsRefused shows that 19 bytes are too few.
        QByteArray r = u32s({statusWord, stopCauses});
        appendF32(r, 3.3f);
        appendF32(r, 21.5f);
        appendU32(r, 0);
        const DiagnosticStatus s = DiagnosticStatus::decode(r);
        QList<int> got;
        for (int b = 0; b < 32; ++b)
            if (s.stopped(b))
                got << b;
        QCOMPARE(got, stopped);
    }

    void shortStatusRecordIsRefused()
    {
        // One byte short of the 20-byte record must throw rather than read past the end.
        QVERIFY_THROWS_EXCEPTION(InputError, DiagnosticStatus::decode(QByteArray(19, '\0')));
    }

    void errorRecordLengthIsChecked_data()
    {
        QTest::addColumn<int>("pairs");
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as many as names") << 16 << 16 << true;
        QTest::newRow("32 messages") << 32 << 32 << true;
        // The record must hold exactly one 8-byte pair for each message name: 15 or 17 pairs for
        // 16 names are refused, not cut or padded.
        QTest::newRow("one pair missing") << 15 << 16 << false;
        QTest::newRow("one pair too many") << 17 << 16 << false;
    }
    void errorRecordLengthIsChecked()
    {
        QFETCH(int, pairs);
        QFETCH(int, messages);
        QFETCH(bool, accepted);
        QByteArray r;
        for (int i = 0; i < pairs; ++i)
            r += u32s({quint32(0x1000 + i), quint32(i)});
        if (accepted) {
            const auto e = decodeDiagnosticErrors(r, messages);
            QCOMPARE(e.size(), messages);
            // The last pair, i = pairs - 1, holds count pairs - 1 and time 0x1000 + pairs - 1. For
            // 16 pairs that is count 15 and time 0x100F.
            QCOMPARE(e.last().count, quint32(pairs - 1));
            QCOMPARE(e.last().time, quint32(0x1000 + pairs - 1));
            return;
        }
        try {
            decodeDiagnosticErrors(r, messages);
            QFAIL("a record of the wrong length was shown");
        } catch (const InputError &e) {
            QCOMPARE(e.message(), QStringLiteral("Nelze nacist detaily k chybovym zpravam!"));
        }
    }

    void windowRowsFromTheDevice()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Diagnostics d(s.commands);
        const Diagnostics::Names names = d.readNames();
        QCOMPARE(names.status.size(), 5);
        QVERIFY(!names.counters.isEmpty());
        QVERIFY(!names.stopCauses.isEmpty());
        const Diagnostics::Snapshot snap = d.refresh(names);
        // The snapshot lists one row per counter, then 5 status rows, then one row per error
        // message, in that order.
        QCOMPARE(snap.rows.size(), names.counters.size() + 5 + names.errors.size());
        const auto &c0 = s.device().diagnostics().counters.first();
        QCOMPARE(snap.rows.first().count, QString::number(c0.count));
        // A counter row shows the count as a decimal number and its time as clock text.
        QCOMPARE(snap.rows.first().value, PkTimeToText(c0.time));
        // The virtual device records stop causes 0 and 2.
        QCOMPARE(snap.stopped.mid(0, 3), (QList<bool>{true, false, true}));
        QVERIFY(snap.clock != 0);
    }

    // 32 messages of 8 bytes are 256 bytes: one more than a single block holds.
    void thirtyTwoErrorMessages()
    {
        SimLink s;
        s.bus->addDevice(0);
        QStringList many;
        for (int i = 0; i < 32; ++i)
            many << QStringLiteral("Chyba %1").arg(i);
        // This replaces the device's answer for the error names with 32 names, each ending in
        // CRLF, so readNames produces 32 entries.
        s.device().store().find(XErrors, Diagnostics::ErrorNamesSubcode)->read = [&s, many](const sim::ReadArgs &) {
            return s.device().store().encodeText(many.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        };
        // The error record now holds 32 pairs, 256 bytes, which is more than one answer holds; the
        // last row can only be right if the read is assembled from more than one answer.
        s.device().diagnostics().errors.resize(32, {7, 0x12345678});
        s.open();
        Diagnostics d(s.commands);
        const Diagnostics::Names names = d.readNames();
        QCOMPARE(names.errors.size(), 32);
        const Diagnostics::Snapshot snap = d.refresh(names);
        QCOMPARE(snap.rows.last().name, QStringLiteral("Chyba 31"));
        QCOMPARE(snap.rows.last().count, QStringLiteral("7"));
    }

    void foreignErrorRecordIsRefused()
    {
        SimLink s;
        s.bus->addDevice(0);
        // With the device made to send three error pairs, the record no longer matches the names,
        // and refresh throws as in errorRecordLengthIsChecked.
        s.device().diagnostics().errorPairs = 3;
        s.open();
        Diagnostics d(s.commands);
        const Diagnostics::Names names = d.readNames();
        QVERIFY_THROWS_EXCEPTION(InputError, d.refresh(names));
    }

    void resetNeedsTheServiceJumper()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        Diagnostics d(s.commands);
        try {
            d.reset();
            QFAIL("reset without the jumper");
        } catch (const DeviceError &e) {
            // The device refuses the reset, and its message must reach the user inside the
            // DeviceError.
            QVERIFY(e.message().contains(QStringLiteral("propojku")));
        }
        // A refused reset must leave the counters as they were.
        QVERIFY(s.device().diagnostics().counters.first().count != 0);
        s.device().diagnostics().serviceJumper = true;
        d.reset();
        QCOMPARE(s.device().diagnostics().resets, 1);
        const Diagnostics::Snapshot snap = d.refresh(d.readNames());
        QCOMPARE(snap.rows.first().count, QStringLiteral("0"));
    }

    void stackRowsFromTheDump_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lastRowBytes");
        // Rows run from 10 to 32: a 33-row dump gives 23 rows, and any bytes past row 32 are
        // ignored.
        QTest::newRow("full dump: rows 10 to 32") << 33 * 16 << 23 << 16;
        QTest::newRow("longer dump: still only to row 32") << 64 * 16 << 23 << 16;
        // 12 * 16 + 5 bytes fill rows 10 and 11 and leave 5 bytes in row 12, so there are 3 rows
        // and the last holds only 5 bytes.
        QTest::newRow("ends inside row 12") << 12 * 16 + 5 << 3 << 5;
        // A dump of exactly 10 rows ends before row 10 starts, so no rows are shown.
        QTest::newRow("ends before row 10") << 10 * 16 << 0 << 0;
        QTest::newRow("empty") << 0 << 0 << 0;
    }
    void stackRowsFromTheDump()
    {
        QFETCH(int, bytes);
        QFETCH(int, rows);
        QFETCH(int, lastRowBytes);
        QByteArray dump;
        for (int i = 0; i < bytes; ++i)
            dump.append(char(i / 16));   // every byte names its row
        const QList<DiagnosticStackRow> got = DiagnosticStack::rows(dump);
        QCOMPARE(got.size(), rows);
        for (int i = 0; i < got.size(); ++i) {
            const DiagnosticStackRow &r = got.at(i);
            QCOMPARE(r.row, 10 + i);
            // The address is the row's start offset (row * 16) as four upper-case hex digits; row
            // 16 gives "0100".
            QCOMPARE(r.address, QStringLiteral("%1").arg(r.row * 16, 4, 16, QLatin1Char('0')).toUpper());
            QCOMPARE(r.hex.left(2), QStringLiteral("%1").arg(r.row, 2, 16, QLatin1Char('0')).toUpper());
            // Only row 16 is marked.
            QCOMPARE(r.marked, r.row == 16);
        }
        if (rows) {
            QCOMPARE(got.last().ascii.size(), lastRowBytes);
            // The hex column is space-separated, so splitting it gives one entry per byte, even in
            // a short last row.
            QCOMPARE(got.last().hex.split(u' ').size(), lastRowBytes);
        }
    }

    void stackAsciiColumn()
    {
        QByteArray dump(10 * 16, '\0');
        // The dump is zero-filled up to row 10, so this single row is the first one shown.
        dump += QByteArray("AB\x7F\x1F z~\x80\xFF") + QByteArray(7, '0');   // one row
        const QList<DiagnosticStackRow> got = DiagnosticStack::rows(dump);
        // Only bytes from space to '~' appear as themselves in the ASCII column. 0x7F, 0x1F, 0x80
        // and 0xFF each become '.'.
        QCOMPARE(got.first().ascii, QStringLiteral("AB.. z~..0000000"));
        QCOMPARE(got.first().hex.left(23), QStringLiteral("41 42 7F 1F 20 7A 7E 80"));
    }

    void stackFromTheDevice()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.device().diagnostics().stack = QByteArray(33 * 16, 'z');
        // This writes the marker at offset 256, which is row 16.
        s.device().diagnostics().stack.replace(16 * 16, 4, "REGS");
        s.open();
        Diagnostics d(s.commands);
        const QList<DiagnosticStackRow> rows = d.readStack();
        QCOMPARE(rows.size(), 23);
        // Index 6 is row 16, since rows start at 10.
        QCOMPARE(rows.at(6).row, 16);
        QVERIFY(rows.at(6).marked);
        QVERIFY(rows.at(6).ascii.startsWith(QStringLiteral("REGS")));
    }

    // The dump takes several answers: a device that falls silent after the first fails the read.
    void stackReadThatFallsSilentFails()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        // The fault plan is set after open, so the port opens normally and the stack read is the
        // first thing to meet the fault.
        s.bus->setFaults(sim::FaultPlan::parse(QStringLiteral("silence#2-99")));
        Diagnostics d(s.commands);
        // A dump that stops partway must fail the read with a LinkError rather than return the
        // rows received so far.
        QVERIFY_THROWS_EXCEPTION(LinkError, d.readStack());
    }

    void eventLogNamesItsEvents_data()
    {
        QTest::addColumn<int>("events");
        QTest::newRow("none") << 0;
        QTest::newRow("a few") << 5;
        // 120 records of 5 bytes take three answers.
        QTest::newRow("more than one answer holds") << 120;
    }
    void eventLogNamesItsEvents()
    {
        QFETCH(int, events);
        SimLink s;
        s.bus->addDevice(0);
        auto &diag = s.device().diagnostics();
        diag.events.clear();
        for (int i = 0; i < events; ++i)
            diag.events.append({packPkTime(2026, 1, 1 + i % 28, 1, 2, 3), quint8(i % 5)});   // index 4 has no name
        s.open();
        Diagnostics d(s.commands);
        const Diagnostics::Names names = d.readNames();
        QCOMPARE(names.events.size(), 4);
        const QList<Diagnostics::EventRow> rows = d.readEvents(names);
        // An empty log gives no rows and no error.
        QCOMPARE(rows.size(), events);
        for (int i = 0; i < events; ++i) {
            QCOMPARE(rows.at(i).time, PkTimeToText(packPkTime(2026, 1, 1 + i % 28, 1, 2, 3)));
            QCOMPARE(rows.at(i).event, i % 5 < 4 ? names.events.at(i % 5) : QStringLiteral("? 4"));
        }
        // Asked from the first record to the last the log can hold.
        QCOMPARE(diag.lastEventFrom, 0);
        QCOMPARE(diag.lastEventTo, 4095);
    }

    void eventLogEndingInsideARecordIsRefused_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("one byte short") << 1;
        QTest::newRow("four bytes short") << 4;
    }
    void eventLogEndingInsideARecordIsRefused()
    {
        QFETCH(int, cut);
        SimLink s;
        s.bus->addDevice(0);
        // This trims 1 or 4 bytes from the log so that it ends inside a 5-byte record; readEvents
        // must refuse it rather than drop the partial record.
        s.device().diagnostics().eventLogCut = cut;
        s.open();
        Diagnostics d(s.commands);
        const Diagnostics::Names names = d.readNames();
        QVERIFY_THROWS_EXCEPTION(InputError, d.readEvents(names));
    }

    void eventGridHasAHeadingRow()
    {
        const QVector<QStringList> g = Diagnostics::eventGrid({{QStringLiteral("1.1.2026 0:00:00"), QStringLiteral("Zapnutí")}});
        // The grid is one heading row followed by one row per event, so a single event gives two
        // rows.
        QCOMPARE(g.size(), 2);
        QCOMPARE(g.first(), (QStringList{QStringLiteral("Čas"), QStringLiteral("Událost")}));
        QCOMPARE(g.last().last(), QStringLiteral("Zapnutí"));
    }

    void broadcastSetsTheClockAndRestoresTheAddress()
    {
        SimLink s;
        s.bus->addDevice(7);
        s.open(7);
        // The time slot is set before the broadcast runs.
        s.link.setTimeSlot(10);
        QList<int> applied;
        const PkTime t = packPkTime(2031, 5, 6, 7, 8, 9);
        BroadcastClock::run(s.commands, "00000000", t, [&](quint8 a) {
            applied << a;
            s.link.setStationAddress(a);
        });
        // The caller's callback is asked first for broadcast address 255, then for the station's
        // own address 7.
        QCOMPARE(applied, (QList<int>{255, 7}));
        QCOMPARE(s.link.stationAddress(), quint8(7));
        // The device's clock runs on from the time set (and keeps whole seconds).
        const PkTime now = ReadDeviceClock(s.commands);
        // The clock is allowed to differ from the time set by up to 2 clock units, which covers
        // the time passed between setting and reading it back.
        QVERIFY2(qAbs(qint64(now) - qint64(t)) <= 2, qPrintable(PkTimeToText(now) + QStringLiteral(" / ") + PkTimeToText(t)));
    }

    void broadcastRestoresTheAddressWhenAStepFails()
    {
        SimLink s;
        s.bus->addDevice(7);
        s.open(7);
        QList<int> applied;
        // Reopening the port at the broadcast address fails.
        const auto apply = [&](quint8 a) {
            applied << a;
            s.link.setStationAddress(a);
            if (a == 255)
                throw LinkError(QStringLiteral("port gone"));
        };
        QVERIFY_THROWS_EXCEPTION(LinkError, BroadcastClock::run(s.commands, "00000000", 1, apply));
        // Even though the first step threw, run still asked for address 7 before the exception
        // reached the caller.
        QCOMPARE(applied, (QList<int>{255, 7}));
        QCOMPARE(s.link.stationAddress(), quint8(7));
    }

    void broadcastWithAWrongPasswordLeavesTheClock()
    {
        SimLink s;
        s.bus->addDevice(0);
        s.open();
        s.link.setTimeSlot(10);
        const PkTime before = ReadDeviceClock(s.commands);
        // This password differs from the one used in the other broadcast tests. run returns
        // normally, but the device must not take the new time.
        BroadcastClock::run(s.commands, "12345678", packPkTime(2040, 1, 1, 0, 0, 0),
                            [&](quint8 a) { s.link.setStationAddress(a); });
        // The clock has moved only by the time since the first read, not to the value sent.
        QVERIFY(ReadDeviceClock(s.commands) - before < 0x1000);   // not moved to 2040
    }
};

QTEST_GUILESS_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
